#include "pc/program_name.h"

#include <cstdlib>
#include <cstring>

namespace pc {

// The C run-time's argv[0], cut to its base name and without .exe (any
// case) once, at the first call, so that messages read "tolvar: ..." as
// on Linux whichever way the BBS spelled the command.
const char* started_name()
{
    static char name[64] = "";
    static bool made = false;
    if (made) return name;
    made = true;
    if (__argc < 1 || __argv == nullptr || __argv[0] == nullptr) return name;
    const char* start = __argv[0];
    for (const char* at = start; *at != '\0'; ++at) {
        if (*at == '\\' || *at == '/' || *at == ':') start = at + 1;
    }
    size_t length = std::strlen(start);
    if (length > 4 && _stricmp(start + length - 4, ".exe") == 0) length -= 4;
    if (length >= sizeof name) length = sizeof name - 1;
    std::memcpy(name, start, length);
    name[length] = '\0';
    return name;
}

}  // namespace pc
