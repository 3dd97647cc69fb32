// The telnet side of a socket line: what the door offers (echo, suppress
// go-ahead, binary both ways), every command stripped from the caller's
// bytes, 0xFF doubled on the way out, and the client's CR NUL and CR LF
// turned into one CR so that a NUL never reaches the door after Enter.
// Subnegotiations, of which the door uses none, are dropped whole whatever
// their length, before the rest is read; the options are negotiated as
// telnet_options.h does it.
//
// Answers are what the caller asked for, and no more: a request already
// answered the same way is not answered again (a refusal stands until the
// option changes), so a flood of the same requests makes no flood of answers.
// A caller who keeps changing an offered option does get each change
// answered; the line bounds what waits unsent.
#ifndef TOLVARIN_HOST_LINES_TELNET_FILTER_H
#define TOLVARIN_HOST_LINES_TELNET_FILTER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/lines/subnegotiation_stripper.h"
#include "host/lines/telnet_options.h"

namespace host {

class TelnetFilter {
public:
    // The opening offers, appended to `wire`.
    void start(std::string& wire);
    // Bytes off the wire: the caller's data goes to `data`, answers to
    // negotiation to `wire`.
    void from_wire(const uint8_t* bytes, size_t count, std::string& data, std::string& wire);
    // The door's bytes, encoded for the wire.
    void to_wire(const uint8_t* bytes, size_t count, std::string& wire);

    bool binary_out() const { return binary_out_; }

private:
    enum class Parse : uint8_t { data, command, option };

    void data(char byte, std::string& data);
    // The caller's negotiation, answered unless the same answer went last.
    void negotiation(uint8_t verb, uint8_t option, std::string& wire);

    TelnetOptions options_;
    SubnegotiationStripper subnegotiations_;
    std::string unframed_;          // the current read without its subnegotiations
    Parse parse_ = Parse::data;     // where the last read left off
    uint8_t verb_ = 0;              // of the negotiation being read
    bool binary_out_ = false;       // the client agreed that we send binary
    bool after_cr_in_ = false;      // the caller's last byte was CR
    bool after_cr_out_ = false;     // our last byte was a CR, outside binary mode
    // The last answer sent for each option, one for each side of it (DO or
    // DONT about the caller's, WILL or WONT about ours); 0: none yet.
    uint8_t last_answer_[2][256] = {};
};

}  // namespace host

#endif
