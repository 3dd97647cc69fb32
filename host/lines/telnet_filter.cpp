#include "host/lines/telnet_filter.h"

namespace host {

void TelnetFilter::start(std::string& wire)
{
    options_.ask(telnet::will, telnet::echo, wire);
    options_.ask(telnet::will, telnet::suppress_go_ahead, wire);
    options_.ask(telnet::do_, telnet::suppress_go_ahead, wire);
    options_.ask(telnet::will, telnet::binary, wire);
    options_.ask(telnet::do_, telnet::binary, wire);
}

void TelnetFilter::from_wire(const uint8_t* bytes, size_t count, std::string& data_out, std::string& wire)
{
    // The parser never sees a subnegotiation: one for COMPRESS2 would have
    // it take all that the caller sends after it as compressed, and one of
    // any length would have to be kept whole until its end.
    unframed_.clear();
    subnegotiations_.strip(bytes, count, unframed_);
    for (char c : unframed_) {
        auto byte = static_cast<uint8_t>(c);
        switch (parse_) {
        case Parse::data:
            if (byte == telnet::iac) parse_ = Parse::command;
            else data(c, data_out);
            break;
        case Parse::command:
            if (byte == telnet::iac) {
                data(c, data_out);   // an escaped 0xFF
                parse_ = Parse::data;
            } else if (byte >= telnet::will && byte <= telnet::dont) {
                verb_ = byte;
                parse_ = Parse::option;
            } else {
                parse_ = Parse::data;   // every other command is simply dropped from the caller's bytes
            }
            break;
        case Parse::option:
            negotiation(verb_, byte, wire);
            parse_ = Parse::data;
            break;
        }
    }
}

void TelnetFilter::negotiation(uint8_t verb, uint8_t option, std::string& wire)
{
    std::string answer;
    options_.received(verb, option, answer);
    binary_out_ = options_.ours_enabled(telnet::binary);
    if (answer.size() != 3) return;
    // A flood of the same request gets one answer: a refusal stands until
    // the option changes.
    auto answered = static_cast<uint8_t>(answer[1]);
    int side = answered == telnet::do_ || answered == telnet::dont ? 0 : 1;
    uint8_t& last = last_answer_[side][option];
    if (last == answered) return;
    last = answered;
    wire += answer;
}

void TelnetFilter::to_wire(const uint8_t* bytes, size_t count, std::string& wire)
{
    // One pass: plain runs go to the wire as they are, each IAC doubled, and
    // outside binary mode a CR followed by LF or, if anything else comes
    // (in this call or the next), by NUL.
    size_t at = 0;
    while (at < count) {
        if (after_cr_out_) {
            if (bytes[at] != '\n') wire.push_back('\0');
            after_cr_out_ = false;
        }
        size_t end = at;
        while (end < count && bytes[end] != telnet::iac && (binary_out_ || bytes[end] != '\r')) ++end;
        wire.append(reinterpret_cast<const char*>(bytes + at), end - at);
        if (end == count) break;
        if (bytes[end] == telnet::iac) {
            wire.append(2, static_cast<char>(telnet::iac));
        } else {
            wire.push_back('\r');
            after_cr_out_ = true;
        }
        at = end + 1;
    }
}

void TelnetFilter::data(char c, std::string& data_out)
{
    if (after_cr_in_ && (c == '\n' || c == '\0')) {
        after_cr_in_ = false;
        return;
    }
    after_cr_in_ = c == '\r';
    data_out.push_back(c);
}

}  // namespace host
