// Telnet option negotiation by the Q method of RFC 1143: each option has a
// state for our side and one for the caller's (no, yes, or waiting for an
// answer to a change we asked for, with a change the other way queued), so
// that a request is answered only where it changes something and two sides
// that both ask never loop.
//
// The door agrees to what it offers (echo, suppress go-ahead and binary on
// its side; suppress go-ahead and binary on the caller's) and refuses every
// other option the caller would enable.
#ifndef TOLVARIN_HOST_LINES_TELNET_OPTIONS_H
#define TOLVARIN_HOST_LINES_TELNET_OPTIONS_H

#include <cstdint>
#include <string>

namespace host {

namespace telnet {
constexpr uint8_t se = 240;
constexpr uint8_t sb = 250;
constexpr uint8_t will = 251;
constexpr uint8_t wont = 252;
constexpr uint8_t do_ = 253;
constexpr uint8_t dont = 254;
constexpr uint8_t iac = 255;
constexpr uint8_t binary = 0;
constexpr uint8_t echo = 1;
constexpr uint8_t suppress_go_ahead = 3;
}  // namespace telnet

class TelnetOptions {
public:
    // We ask for a change: WILL or WONT (our side), DO or DONT (the caller's).
    // The request goes to `wire` unless the option is there or on its way.
    void ask(uint8_t verb, uint8_t option, std::string& wire);
    // The caller's WILL, WONT, DO or DONT: answers go to `wire`.
    void received(uint8_t verb, uint8_t option, std::string& wire);
    bool ours_enabled(uint8_t option) const { return us_[option] == State::yes; }
    bool theirs_enabled(uint8_t option) const { return him_[option] == State::yes; }

private:
    enum class State : uint8_t { no, yes, want_no, want_yes, want_no_then_yes, want_yes_then_no };

    static void send(uint8_t verb, uint8_t option, std::string& wire);
    // One side's state moved by the other side's word (`on`: WILL or DO).
    // `enable` and `disable` are our words for that side (DO/DONT for the
    // caller's, WILL/WONT for ours).
    static void answer(State& state, bool on, bool allowed, uint8_t enable, uint8_t disable, uint8_t option,
                       std::string& wire);
    static void request(State& state, bool on, uint8_t enable, uint8_t disable, uint8_t option, std::string& wire);

    State us_[256] = {};
    State him_[256] = {};
};

}  // namespace host

#endif
