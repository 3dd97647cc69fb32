#include "host/memory_reserve.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace host {
namespace {

void* reserve = nullptr;
void (*first_failure)() = nullptr;
bool spent = false;

void give_back_the_reserve()
{
    if (reserve == nullptr) {
        std::set_new_handler(nullptr);   // spent: the allocation throws
        return;
    }
    std::free(reserve);
    reserve = nullptr;
    spent = true;
    if (first_failure != nullptr) first_failure();
}

}  // namespace

void hold_memory_reserve(void (*on_first_failure)(), size_t bytes)
{
    first_failure = on_first_failure;
    if (reserve == nullptr) {
        reserve = std::malloc(bytes);
        // Touched, so a limit on resident memory counts it too.
        if (reserve != nullptr) std::memset(reserve, 0, bytes);
    }
    std::set_new_handler(give_back_the_reserve);
}

bool memory_reserve_spent() { return spent; }

}  // namespace host
