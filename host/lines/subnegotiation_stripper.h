// Telnet subnegotiations (IAC SB option ... IAC SE) taken out of the
// caller's bytes before anything else reads them. The door uses none, so
// none is kept: one of any length costs nothing to drop, and however the
// reads cut it, none of its bytes can come out as the caller's data.
//
// A subnegotiation ends at IAC SE, or where the caller puts another command
// into it (IAC and anything but SE or a second IAC); that command then
// counts as it would outside, so IAC SB begins the next subnegotiation.
// Everything else passes as it came, commands included.
#ifndef TOLVARIN_HOST_LINES_SUBNEGOTIATION_STRIPPER_H
#define TOLVARIN_HOST_LINES_SUBNEGOTIATION_STRIPPER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

class SubnegotiationStripper {
public:
    // Appends to `kept` what of `bytes` is not a subnegotiation. An IAC at
    // the end of `bytes` waits for the next call, which tells what it begins.
    void strip(const uint8_t* bytes, size_t count, std::string& kept);

private:
    enum class State : uint8_t {
        data,
        command,      // after an IAC, which is held back
        option,       // after IAC WILL, WONT, DO or DONT
        sb_option,    // after IAC SB
        sb_payload,
        sb_command,   // after an IAC inside a subnegotiation
    };
    void take_command(uint8_t byte, std::string& kept);

    State state_ = State::data;
};

}  // namespace host

#endif
