#include "text_drop_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    read_as_text_drop_file("DOOR32.SYS", &DoorSession::drop_is_door32, data, size);
    return 0;
}
