#include "pc/hw/oracle.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace pc::oracle {

void differs(const char* device, const char* what, uint64_t kept, uint64_t derived)
{
    std::fprintf(stderr, "tolvar: %s keeps %s = %" PRIu64 " (0x%" PRIx64 "), a full derive gives %" PRIu64
                         " (0x%" PRIx64 ")\n",
                 device, what, kept, kept, derived, derived);
    std::abort();
}

}  // namespace pc::oracle
