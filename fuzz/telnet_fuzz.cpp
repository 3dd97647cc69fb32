// Whatever a telnet client sends: the filter must neither crash nor read
// outside the data, the caller's data must not depend on how the reads cut
// the wire, no telnet command may come out as data (every 0xFF the door gets
// stands for an IAC IAC pair), and the door's own bytes must all go back out
// with every 0xFF doubled.
//
// Inputs stay short while the wire they make may be long: when the first
// byte has its top bit set, the middle third of the input is repeated until
// the wire holds the byte's other seven bits times 256 bytes (up to 32 KiB),
// so a subnegotiation begun in the first third and ended in the last runs
// past any buffer a telnet parser keeps. Other inputs are the wire as they
// are, and run fast.
#include <cstdlib>
#include <string>

#include "host/lines/telnet_filter.h"

namespace {

std::string wire_of(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    if (size < 3 || !(data[0] & 0x80)) return input;
    size_t third = size / 3;
    std::string middle = input.substr(third, third), tail = input.substr(2 * third);
    std::string wire = input.substr(0, third);
    size_t wanted = size_t{data[0] & 0x7Fu} * 256;
    while (wire.size() + middle.size() + tail.size() < wanted) wire += middle;
    return wire + middle + tail;
}

// The caller's data, the wire handed over in reads of `piece` bytes.
std::string caller_data(const std::string& wire, size_t piece)
{
    host::TelnetFilter filter;
    std::string answers, data;
    filter.start(answers);
    for (size_t at = 0; at < wire.size(); at += piece) {
        size_t count = std::min(piece, wire.size() - at);
        filter.from_wire(reinterpret_cast<const uint8_t*>(wire.data()) + at, count, data, answers);
    }
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string wire = wire_of(data, size);
    std::string whole = caller_data(wire, wire.size() + 1);
    size_t piece = size > 1 ? size_t{data[1]} + 1 : 1;
    if (caller_data(wire, piece) != whole) std::abort();
    size_t wire_iacs = 0, data_ffs = 0;
    for (char byte : wire) wire_iacs += static_cast<uint8_t>(byte) == 0xFF;
    for (char byte : whole) data_ffs += static_cast<uint8_t>(byte) == 0xFF;
    if (2 * data_ffs > wire_iacs || whole.size() > wire.size()) std::abort();

    host::TelnetFilter filter;
    std::string start;
    filter.start(start);
    std::string out;
    filter.to_wire(data, size, out);
    size_t iacs = 0;
    for (size_t i = 0; i < size; ++i) iacs += data[i] == 0xFF;
    if (out.size() < size + iacs) std::abort();   // every 0xFF doubled, nothing lost
    return 0;
}
