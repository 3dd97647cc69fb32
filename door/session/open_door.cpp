#include "door/session/open_door.h"

#include "door/common/text.h"
#include "door/console/status_lines.h"
#include "door/dropfile/local_speed.h"
#include "door/dropfile/pcboard_sys.h"
#include "door/dropfile/text_drop_file.h"
#include "door/output/local_screen.h"
#include "door/output/output.h"
#include "door/serial/com_ports.h"
#include "door/serial/drivers.h"
#include "door/serial/port_driver.h"
#include "door/serial/uart_probe.h"
#include "door/session/session_log.h"
#include "door/time/time_of_day.h"
#include "door/time/time_left.h"
#include "pc/pc.h"

namespace {

enum { WORK_BUFFER_SIZE = 2048 };

uint16_t hex_digit_value(char c)
{
    return c <= '9' ? static_cast<uint16_t>(c - '0') : static_cast<uint16_t>(c - 'A' + 10);
}

DoorOpenError port_option_failed(DoorOpenError code)
{
    door.local_mode = 1;
    return code;
}

const char* drop_file_kind()
{
    if (door.drop_is_pcboard) return "PCBOARD.SYS";
    if (door.drop_is_callinfo) return "CALLINFO.BBS";
    if (door.drop_is_dorinfo) return "DORINFOx.DEF";
    if (door.drop_is_door32) return "DOOR32.SYS";
    if (door.drop_is_door_sys) return "DOOR.SYS";
    if (door.drop_is_generic) return "GENERIC.SYS";
    return "unknown";
}

// Who came in, from which drop file, on which line and at what speed.
void log_door_start(const char* option_text)
{
    LogLine line;
    log_begin(line, "start");
    log_add(line, drop_file_kind());
    log_add(line, "caller");
    log_add_quoted(line, door.caller_name);
    log_add(line, "line");
    if (door.local_mode & 1) {
        log_add(line, "local");
    } else if (door.use_fossil || door.use_digi || door.port_from_option) {
        log_add(line, option_text);
    } else {
        char port[8] = "COM";
        format_decimal(door.com_port, port + 3);
        log_add(line, port);
    }
    log_add(line, "speed");
    log_add(line, door.whole_speed[0] != 0 ? door.whole_speed : door.connect_speed);
    log_end(line);
}

void log_open_failure(DoorOpenError code, const char* drop_file_path)
{
    LogLine line;
    log_begin(line, "open failed code");
    log_add_number(line, code);
    log_add(line, drop_file_path);
    log_end(line);
}

enum DropFileKind { NO_KIND, PCBOARD_KIND, CALLINFO_KIND, DORINFO_KIND, DOOR_SYS_KIND, GENERIC_KIND, DOOR32_KIND };

// The first kind `text` names, in this order; `at` is where the name stands.
DropFileKind kind_named_in(const char* text, const char*& at)
{
    static const struct {
        const char* name;
        DropFileKind kind;
    } names[] = {{"PCBOARD", PCBOARD_KIND},     {"CALLINFO.BBS", CALLINFO_KIND}, {"DORINFO", DORINFO_KIND},
                 {"DOOR.SYS", DOOR_SYS_KIND},   {"GENERIC.SYS", GENERIC_KIND},   {"DOOR32.SYS", DOOR32_KIND}};
    for (const auto& entry : names) {
        at = text_find(text, entry.name);
        if (at != nullptr) return entry.kind;
    }
    return NO_KIND;
}

// What follows the last folder separator (or the drive's colon).
const char* file_name_of(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c != 0; ++c) {
        if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
    }
    return name;
}

}  // namespace

// The kind is told by name alone: the file's own name first, so that a
// DOOR.SYS in a folder named after another BBS is still a DOOR.SYS; the
// whole path only when the file's name names no kind.
DoorOpenError read_drop_file(const char* path)
{
    const char* at = nullptr;
    DropFileKind kind = kind_named_in(file_name_of(path), at);
    if (kind == NO_KIND) kind = kind_named_in(path, at);
    switch (kind) {
    case PCBOARD_KIND: return read_pcboard_sys(path);
    case CALLINFO_KIND: door.drop_is_callinfo = 1; break;
    case DORINFO_KIND:
        door.drop_is_dorinfo = 1;
        door.node_text[0] = at[7];
        door.node_text[1] = 0;
        break;
    case DOOR_SYS_KIND: door.drop_is_door_sys = 1; break;
    case GENERIC_KIND: door.drop_is_generic = 1; break;
    case DOOR32_KIND: door.drop_is_door32 = 1; break;
    case NO_KIND: return UNKNOWN_DROP_FILE_KIND;
    }
    return read_text_drop_file(path);
}

// The opening itself; open_door logs what came of it.
static DoorOpenError open_door_steps(char* drop_file_path, const char* option_text)
{
    set_local_attribute(7);
    text_upper_case(drop_file_path);

    DoorOpenError result = read_drop_file(drop_file_path);
    if (result != DOOR_OPEN_OK) return result;

    // A local caller needs no port, so a port option is not even looked at.
    if (speed_is_local(door.connect_speed)) {
        door.local_mode = 1;
    } else {
        door.local_mode = 0;
        result = apply_port_option(option_text);
        if (result != DOOR_OPEN_OK) return result;
    }

    door.work_buffer = static_cast<uint8_t*>(allocate_memory(WORK_BUFFER_SIZE));
    if (door.work_buffer == nullptr) return OUT_OF_MEMORY;

    // Nothing below can fail: a failed opening leaves the port, the vectors
    // and the screen as the BBS left them.
    format_date(door.today_text);
    format_clock(door.clock_text);
    text_copy(door.door_start_text, door.clock_text, sizeof door.door_start_text - 1);

    open_line(door.com_port);

    blank_status();
    door.command_line[0] = 0;
    door.status_drawing = 0;
    redraw_status();

    start_time_supervision();
    put_newline();
    if (door.pcboard_layout_a == 1) time_left_from_logon();
    return DOOR_OPEN_OK;
}

DoorOpenError open_door(char* drop_file_path, const char* option_text)
{
    // The sysop reads the log on the BBS's system, where the path's case
    // matters; the opening upper-cases the door's copy for DOS.
    char path_as_given[LOG_LINE_SIZE];
    text_copy(path_as_given, drop_file_path, sizeof path_as_given - 1);
    DoorOpenError result = open_door_steps(drop_file_path, option_text);
    if (result == DOOR_OPEN_OK) log_door_start(option_text);
    else log_open_failure(result, path_as_given);
    return result;
}

// Only the first 15 characters count; the rest of the 16 bytes stay NUL,
// so every field taken from it ends inside the buffer.
static void take_option(const char* option_text, char (&option)[16])
{
    fill_bytes(option, 0, sizeof option);
    text_copy(option, option_text, 15);
    text_upper_case(option);
}

bool port_option_given(const char* option_text)
{
    if (option_text == nullptr) return false;
    char option[16];
    take_option(option_text, option);
    return text_find(option, "PORT") != nullptr;
}

DoorOpenError apply_port_option(const char* option_text)
{
    if (!port_option_given(option_text)) return DOOR_OPEN_OK;
    char option[16];
    take_option(option_text, option);

    int16_t colons = 0;
    for (int16_t i = 0; i < 12; ++i) {
        if (option[i] == ':') {
            option[i] = 0;
            ++colons;
        }
    }
    if (colons != 2) return port_option_failed(PORT_OPTION_SYNTAX);

    // The address field starts at the sixth character whatever precedes it;
    // the next field starts after the NUL that ends it (or is that last NUL
    // when the address runs to the end of the buffer).
    const char* field = option + 5;
    const char* field_end = field + text_length(field);
    const char* next_field = field_end < option + 15 ? field_end + 1 : field_end;
    char address[5];
    text_copy(address, field, 4);

    // Without an address there is no port to drive; treat it as a syntax
    // error rather than opening a UART at address 0.
    if (address[0] == 0) return port_option_failed(PORT_OPTION_SYNTAX);

    if (address[0] == 'F') {
        door.com_port = static_cast<int16_t>(next_field[0] - '0' - 1);
        if (start_fossil(door.com_port) == 0) {
            report_driver_missing(option_text, 'F');
            return port_option_failed(PORT_DRIVER_MISSING);
        }
        return DOOR_OPEN_OK;
    }
    if (address[0] == 'D') {
        door.com_port = static_cast<int16_t>(next_field[0] - '0');
        if (start_digi(door.com_port) == 0) {
            report_driver_missing(option_text, 'D');
            return port_option_failed(PORT_DRIVER_MISSING);
        }
        return DOOR_OPEN_OK;
    }

    uint16_t base = 0;
    for (const char* c = address; *c != 0; ++c) base = static_cast<uint16_t>((base << 4) + hex_digit_value(*c));
    door.uart_base = base;

    char irq_text[3];
    text_copy(irq_text, next_field, 2);
    uint16_t irq = static_cast<uint16_t>(parse_decimal(irq_text));
    if (use_irq(irq) == 0) return port_option_failed(PORT_OPTION_SYNTAX);
    // An address or IRQ with no UART behind it would give a session in
    // which the caller gets nothing and a hang-up is never seen.
    if (uart_answers() == 0) {
        report_port_not_found(option_text);
        return port_option_failed(PORT_OPTION_SYNTAX);
    }
    door.port_from_option = 1;
    return DOOR_OPEN_OK;
}
