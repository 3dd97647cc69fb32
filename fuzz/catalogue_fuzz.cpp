#include "app/catalogue.h"
#include "door/common/dos_file.h"
#include "fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = put_input_file("TOLVAR.KFG", data, size);
    catalogue = TextCatalogue{};
    uint16_t handle = 0;
    if (!dos_open(path.c_str(), OPEN_READ_ONLY_DENY_NONE, handle)) return 0;
    load_catalogue(handle);
    dos_close(handle);
    return 0;
}
