#include "fuzz_pc.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "door/session/door_session.h"
#include "door/session/kit_reset.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

// Made once and removed at exit; held on the heap so that it outlives the
// other static objects that exit destroys first.
const std::filesystem::path& folder()
{
    static const std::filesystem::path* made = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvar-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder(), ignored);
        });
        return new std::filesystem::path(pattern);
    }();
    return *made;
}

}  // namespace

std::string put_input_file(const char* name, const uint8_t* data, size_t size)
{
    // A whole boot for every input: it costs a few microseconds, and it is
    // what makes sure nothing of the last input (an open DOS file, a heap
    // block, a hooked vector) is still there.
    pc::Config config;
    config.virtual_clock = true;
    config.drives['C'] = folder().string();
    pc::boot(config);
    // Every static of the kit from its start: nothing of the last input (a
    // minute counted, a remembered cursor row) carries into this one.
    kit_reset();
    std::ofstream(folder() / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return std::string("C:\\") + name;
}

void release_session_blocks()
{
    if (door.conference_list != nullptr) release_memory(door.conference_list);
    if (door.drop_file_image != nullptr) release_memory(door.drop_file_image);
    door.conference_list = nullptr;
    door.drop_file_image = nullptr;
}
