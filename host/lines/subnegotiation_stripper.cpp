#include "host/lines/subnegotiation_stripper.h"

#include <cstring>

namespace host {

namespace {

constexpr uint8_t iac = 255;
constexpr uint8_t sb = 250;
constexpr uint8_t se = 240;
constexpr uint8_t will = 251;
constexpr uint8_t dont = 254;

}  // namespace

void SubnegotiationStripper::strip(const uint8_t* bytes, size_t count, std::string& kept)
{
    size_t at = 0;
    while (at < count) {
        uint8_t byte = bytes[at];
        switch (state_) {
        case State::data: {
            // The caller's text comes in runs between commands.
            const void* found = std::memchr(bytes + at, iac, count - at);
            size_t end = found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes) : count;
            kept.append(reinterpret_cast<const char*>(bytes + at), end - at);
            if (end == count) return;
            state_ = State::command;
            at = end + 1;
            continue;
        }
        case State::command:
            take_command(byte, kept);
            break;
        case State::option:
            kept.push_back(static_cast<char>(byte));
            state_ = State::data;
            break;
        case State::sb_option:
            state_ = State::sb_payload;
            break;
        case State::sb_payload:
            if (byte == iac) state_ = State::sb_command;
            break;
        case State::sb_command:
            if (byte == se) state_ = State::data;
            else if (byte == iac) state_ = State::sb_payload;   // an escaped 0xFF of the payload
            else take_command(byte, kept);
            break;
        }
        ++at;
    }
}

void SubnegotiationStripper::take_command(uint8_t byte, std::string& kept)
{
    if (byte == sb) {
        state_ = State::sb_option;
        return;
    }
    kept.push_back(static_cast<char>(iac));
    kept.push_back(static_cast<char>(byte));
    state_ = byte >= will && byte <= dont ? State::option : State::data;
}

}  // namespace host
