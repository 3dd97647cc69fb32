#include "door/common/error_texts.h"

#include "door/session/door_session.h"

namespace {

struct ErrorText {
    uint16_t code;
    const char* text;
};

const ErrorText open_errors[] = {
    {DOOR_OPEN_OK, "no error"},
    {DROP_FILE_OPEN_FAILED, "the drop file does not open"},
    {DROP_FILE_READ_FAILED, "the drop file cannot be read"},
    {UNKNOWN_DROP_FILE_KIND, "the drop file is of no kind the door knows"},
    {PORT_OPTION_SYNTAX, "the port option is malformed"},
    {PORT_DRIVER_MISSING, "the FOSSIL or DigiBoard driver the port option names is not loaded"},
    {OUT_OF_MEMORY, "not enough memory"},
};

// The codes DOS's file calls give.
const ErrorText dos_errors[] = {
    {1, "invalid function"},
    {2, "file not found"},
    {3, "path not found"},
    {4, "too many open files"},
    {5, "access denied"},
    {6, "invalid handle"},
    {8, "not enough memory"},
    {12, "invalid access code"},
    {15, "invalid drive"},
    {25, "seek error"},
    {29, "write fault"},
    {30, "read fault"},
    {32, "sharing violation"},
    {33, "lock violation"},
    {39, "disk full"},
    {80, "file exists"},
};

const char unknown[] = "unknown error";

template <size_t count>
const char* look_up(const ErrorText (&table)[count], uint16_t code)
{
    for (const ErrorText& entry : table) {
        if (entry.code == code) return entry.text;
    }
    return unknown;
}

}  // namespace

const char* open_error_text(int16_t error)
{
    return error < 0 ? unknown : look_up(open_errors, static_cast<uint16_t>(error));
}

const char* dos_error_text(uint16_t error)
{
    return look_up(dos_errors, error);
}
