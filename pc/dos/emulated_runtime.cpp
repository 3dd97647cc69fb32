/*
 * Keeps the program's heap, exit routines and environment in one process-wide state, which reset()
 * replaces whole from the configuration. The functions outside the namespace work for the program
 * and begin with cpu::enter(); those inside it set the state up or wind it down. Memory is counted
 * by the sizes asked for, so the limit holds whatever the host could give.
 */
#include "pc/dos/emulated_runtime.h"

#include <cctype>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "pc/dos/files.h"
#include "pc/host_link.h"
#include "pc/hw/pc_clock.h"
#include "pc/hw/cpu.h"
#include "pc/hw/idle.h"

namespace pc::runtime {
namespace {

// Orders names as if both were in capitals, so "Path" and "PATH" are one key; a name that begins a
// longer one comes first.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            int x = std::toupper(static_cast<unsigned char>(a[i]));
            int y = std::toupper(static_cast<unsigned char>(b[i]));
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }
};

struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size;
};

struct Runtime {
    size_t memory_limit = 0;
    size_t memory_used = 0;
    std::map<void*, Block> blocks;
    std::vector<void (*)()> exit_routines;
    // DOS keeps its environment names in capitals; look them up either way.
    std::map<std::string, std::string, CaseInsensitiveLess> environment;
};

Runtime state;

}  // namespace

void reset(const Config& config)
{
    // This frees the blocks still allocated, so no pointer from before may be used afterwards.
    state = Runtime{};
    state.memory_limit = config.memory_limit;
    state.environment.insert(config.environment.begin(), config.environment.end());
}

// With 1000 bytes in use and 500 to stay free, the limit becomes 1500.
void set_memory_limit(size_t bytes_still_free) { state.memory_limit = state.memory_used + bytes_still_free; }

void run_exit_routines()
{
    // Taken out first: a routine that ends the program runs the rest no more.
    std::vector<void (*)()> routines;
    routines.swap(state.exit_routines);
    // The last registered runs first. A routine registered meanwhile goes into the emptied list
    // and is not run by this call.
    for (auto routine = routines.rbegin(); routine != routines.rend(); ++routine) (*routine)();
}

}  // namespace pc::runtime

using pc::runtime::state;

void delay_ms(uint16_t milliseconds)
{
    pc::cpu::enter();
    uint64_t deadline = pc::clock::now_us() + uint64_t{milliseconds} * 1000;
    while (pc::clock::now_us() < deadline) {
        pc::idle::wait_for_event(deadline);
        pc::cpu::enter();
    }
}

void* allocate_memory(uint16_t size)
{
    pc::cpu::enter();
    // The first test keeps the unsigned subtraction from wrapping round to a huge number.
    if (state.memory_used > state.memory_limit || size > state.memory_limit - state.memory_used) return nullptr;
    // A request for 0 bytes still gets a block with an address of its own, yet counts as 0 against
    // the limit.
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size == 0 ? 1 : size]);
    if (!bytes) return nullptr;
    void* block = bytes.get();
    state.blocks[block] = {std::move(bytes), size};
    state.memory_used += size;
    return block;
}

void release_memory(void* block)
{
    pc::cpu::enter();
    auto found = state.blocks.find(block);
    // Null, a block already released and a pointer that did not come from allocate_memory() all
    // end here, with the count untouched.
    if (found == state.blocks.end()) return;
    state.memory_used -= found->second.size;
    state.blocks.erase(found);
}

int register_exit_routine(void (*routine)())
{
    pc::cpu::enter();
    if (routine == nullptr) return -1;
    state.exit_routines.push_back(routine);
    return 0;
}

void report_port_not_found(const char* option)
{
    pc::cpu::enter();
    pc::host().port_not_found(option != nullptr ? option : "");
}

void report_driver_missing(const char* option, char driver)
{
    pc::cpu::enter();
    pc::host().driver_missing(option != nullptr ? option : "", driver);
}

const char* get_environment(const char* name)
{
    pc::cpu::enter();
    if (name == nullptr) return nullptr;
    auto found = state.environment.find(name);
    // The pointer leads into the map's own string and stays good until reset() replaces the
    // environment.
    return found == state.environment.end() ? nullptr : found->second.c_str();
}
