#include "host/lines/telnet_options.h"

namespace host {
namespace {

bool we_may_enable(uint8_t option)
{
    return option == telnet::echo || option == telnet::suppress_go_ahead || option == telnet::binary;
}

bool they_may_enable(uint8_t option) { return option == telnet::suppress_go_ahead || option == telnet::binary; }

}  // namespace

void TelnetOptions::send(uint8_t verb, uint8_t option, std::string& wire)
{
    wire.push_back(static_cast<char>(telnet::iac));
    wire.push_back(static_cast<char>(verb));
    wire.push_back(static_cast<char>(option));
}

void TelnetOptions::answer(State& state, bool on, bool allowed, uint8_t enable, uint8_t disable, uint8_t option,
                           std::string& wire)
{
    if (on) {
        switch (state) {
        case State::no:
            if (allowed) {
                state = State::yes;
                send(enable, option, wire);
            } else {
                send(disable, option, wire);
            }
            break;
        case State::yes: break;
        case State::want_no: state = State::no; break;               // our "no" answered by "yes": let it be
        case State::want_no_then_yes: state = State::yes; break;
        case State::want_yes: state = State::yes; break;
        case State::want_yes_then_no:
            state = State::want_no;
            send(disable, option, wire);
            break;
        }
        return;
    }
    switch (state) {
    case State::no: break;
    case State::yes:
        state = State::no;
        send(disable, option, wire);
        break;
    case State::want_no: state = State::no; break;
    case State::want_no_then_yes:
        state = State::want_yes;
        send(enable, option, wire);
        break;
    case State::want_yes:
    case State::want_yes_then_no: state = State::no; break;
    }
}

void TelnetOptions::request(State& state, bool on, uint8_t enable, uint8_t disable, uint8_t option, std::string& wire)
{
    switch (state) {
    case State::no:
        if (on) {
            state = State::want_yes;
            send(enable, option, wire);
        }
        break;
    case State::yes:
        if (!on) {
            state = State::want_no;
            send(disable, option, wire);
        }
        break;
    case State::want_no:
        if (on) state = State::want_no_then_yes;
        break;
    case State::want_no_then_yes:
        if (!on) state = State::want_no;
        break;
    case State::want_yes:
        if (!on) state = State::want_yes_then_no;
        break;
    case State::want_yes_then_no:
        if (on) state = State::want_yes;
        break;
    }
}

void TelnetOptions::ask(uint8_t verb, uint8_t option, std::string& wire)
{
    if (verb == telnet::will || verb == telnet::wont)
        request(us_[option], verb == telnet::will, telnet::will, telnet::wont, option, wire);
    else
        request(him_[option], verb == telnet::do_, telnet::do_, telnet::dont, option, wire);
}

void TelnetOptions::received(uint8_t verb, uint8_t option, std::string& wire)
{
    if (verb == telnet::will || verb == telnet::wont)
        answer(him_[option], verb == telnet::will, they_may_enable(option), telnet::do_, telnet::dont, option, wire);
    else
        answer(us_[option], verb == telnet::do_, we_may_enable(option), telnet::will, telnet::wont, option, wire);
}

}  // namespace host
