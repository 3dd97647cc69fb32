// Whatever a telnet client sends: the filter must neither crash nor read
// outside the data, and the door's own bytes must all go back out with every
// 0xFF doubled.
#include <cstdlib>
#include <string>

#include "host/lines/telnet_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::TelnetFilter filter;
    std::string wire, caller;
    filter.start(wire);
    // Split the input in two reads, so sequences cut between reads are met.
    size_t half = size / 2;
    filter.from_wire(data, half, caller, wire);
    filter.from_wire(data + half, size - half, caller, wire);
    std::string out;
    filter.to_wire(data, size, out);
    size_t iacs = 0;
    for (size_t i = 0; i < size; ++i) iacs += data[i] == 0xFF;
    if (out.size() < size + iacs) std::abort();   // every 0xFF doubled, nothing lost
    return 0;
}
