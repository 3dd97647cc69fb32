// A reserve of memory held from the start and given back the first time an
// allocation fails. The failure then ends the session as a Ctrl-Break does:
// the door closes in order on the reserve (exit line, the BBS's drop file
// written back, the terminal given back) instead of aborting with
// std::bad_alloc and leaving the BBS's files as they were mid-session. A
// second failure, with the reserve spent, is an ordinary bad_alloc.
#ifndef TOLVARIN_HOST_MEMORY_RESERVE_H
#define TOLVARIN_HOST_MEMORY_RESERVE_H

#include <cstddef>

namespace host {

constexpr size_t memory_reserve_bytes = 8u << 20;

// Holds `bytes` and installs the new-handler; `on_first_failure` runs once,
// from inside the failed allocation, after the reserve is given back (it
// must only post, not allocate much).
void hold_memory_reserve(void (*on_first_failure)(), size_t bytes = memory_reserve_bytes);
bool memory_reserve_spent();

}  // namespace host

#endif
