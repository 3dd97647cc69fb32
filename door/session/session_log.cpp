#include "door/session/session_log.h"

#include "door/common/text.h"
#include "door/session/door_session.h"
#include "door/time/time_of_day.h"
#include "pc/pc.h"

namespace {

enum : uint8_t { FIRST_PRINTABLE = 0x20, DELETE = 0x7F };

void put_byte(LogLine& line, char c)
{
    if (line.length + 1 < LOG_LINE_SIZE) line.text[line.length++] = c;
}

// Drop-file fields come padded with blanks; the log has no use for them.
void put_text(LogLine& line, const char* text)
{
    if (text == nullptr) return;
    uint16_t end = text_length(text);
    while (end > 0 && text[end - 1] == ' ') --end;
    for (uint16_t i = 0; i < end; ++i) {
        uint8_t byte = static_cast<uint8_t>(text[i]);
        put_byte(line, byte < FIRST_PRINTABLE || byte == DELETE ? '?' : text[i]);
    }
}

// The node as the drop file gave it, without the blanks its field is padded with.
void put_node(LogLine& line)
{
    uint16_t start = 0;
    while (door.node_text[start] == ' ') ++start;
    uint16_t end = text_length(door.node_text);
    while (end > start && door.node_text[end - 1] == ' ') --end;
    if (end == start) {
        put_byte(line, '-');
        return;
    }
    for (uint16_t i = start; i < end; ++i) put_byte(line, door.node_text[i]);
}

const char* log_path()
{
    const char* path = get_environment("TOLVAR_LOG");
    return path != nullptr && path[0] != 0 ? path : nullptr;
}

}  // namespace

void log_begin(LogLine& line, const char* event)
{
    line.length = 0;
    char stamp[20];
    format_timestamp(stamp);
    put_text(line, stamp);
    log_add(line, "node");
    put_byte(line, ' ');
    put_node(line);
    log_add(line, event);
}

void log_add(LogLine& line, const char* text)
{
    put_byte(line, ' ');
    put_text(line, text);
}

void log_add_quoted(LogLine& line, const char* text)
{
    put_byte(line, ' ');
    put_byte(line, '"');
    put_text(line, text);
    put_byte(line, '"');
}

void log_add_number(LogLine& line, int32_t value)
{
    char digits[12];
    format_decimal(value, digits);
    log_add(line, digits);
}

void log_end(LogLine& line)
{
    const char* path = log_path();
    if (path == nullptr) return;
    line.text[line.length] = 0;
    append_log_line(path, line.text, line.length);
}

void log_event(const char* event, const char* detail)
{
    if (log_path() == nullptr) return;
    LogLine line;
    log_begin(line, event);
    if (detail != nullptr) log_add(line, detail);
    log_end(line);
}
