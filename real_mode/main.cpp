// The program's DOS form, entered from startup.S: run the static
// constructors, find the program's own path and split the command tail into
// arguments, run the door and its exit routines, and hand the status back
// for INT 21h 4Ch.
#include "app/tolvar.h"
#include "real_mode/memory_probe.h"
#include "real_mode/real_mode.h"

extern "C" {
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
}

namespace {

constexpr int ARGUMENT_LIMIT = 16;
char command_tail[128];
char program_name[] = "TOLVAR";   // when DOS does not tell the path
char* arguments[ARGUMENT_LIMIT + 1];

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The tail DOS keeps at PSP:80h: a length, the text, a CR.
int split_command_tail()
{
    uint8_t length = peek_byte(psp_segment, 0x80);
    if (length > 126) length = 126;
    for (uint8_t i = 0; i < length; ++i) command_tail[i] = static_cast<char>(peek_byte(psp_segment, 0x81 + i));
    command_tail[length] = 0;
    int count = 0;
    char* path = program_path();
    arguments[count++] = path != nullptr ? path : program_name;
    char* p = command_tail;
    while (*p != 0 && count < ARGUMENT_LIMIT) {
        while (is_blank(*p)) *p++ = 0;
        if (*p == 0 || *p == '\r') break;
        arguments[count++] = p;
        while (*p != 0 && *p != '\r' && !is_blank(*p)) ++p;
        if (*p == '\r') *p = 0;
    }
    arguments[count] = nullptr;
    return count;
}

}  // namespace

extern "C" int dos_start()
{
    for (void (**constructor)() = __init_array_start; constructor != __init_array_end; ++constructor) (*constructor)();
    int count = split_command_tail();
    int status = door_main(count, arguments);
    run_exit_routines();
#ifdef TOLVAR_MEMORY_PROBE
    write_memory_probe();
#endif
    return status;
}
