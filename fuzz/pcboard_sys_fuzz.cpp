// Reading, and after a successful reading the write-back over the same file.
#include "door/dropfile/pcboard_sys.h"
#include "fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = put_input_file("PCBOARD.SYS", data, size);
    if (read_pcboard_sys(path.c_str()) == DOOR_OPEN_OK) write_back_drop_file();
    release_session_blocks();
    return 0;
}
