#include "door/input/line_input.h"

#include "door/common/text.h"
#include "door/output/output.h"
#include "door/session/door_session.h"
#include "door/session/heartbeat.h"
#include "door/time/timer_tick.h"

enum { COMMAND_LINE_MAXIMUM = sizeof(door.command_line) - 1 };

// Where a continued token scan of command_line picks up.
static uint16_t scan_position = 0;

static bool is_delimiter(char c)
{
    return c == ' ' || c == ';';
}

void input_line(char* buffer, uint16_t maximum)
{
    door.stack_tokenising = 0;
    fill_bytes(buffer, 0, static_cast<uint16_t>(maximum + 1));
    uint16_t length = 0;
    // A status redraw due before the line starts waits for the next minute.
    door.minute_tick = 0;
    while (door.session_ended != 1) {
        uint8_t key = static_cast<uint8_t>(poll_key());
        // A function key the sysop did not use ends the line like Enter.
        if (door.key_source == 1 && door.local_key_extended == 1) {
            door.key_source = 0;
            key = 13;
        }
        if (key == 13) return;
        if (key == 0) continue;
        if (key == 8 || key == 127) {
            if (length > 0) {
                erase_back(1);
                --length;
                buffer[length] = 0;
            }
            continue;
        }
        if (key < 32) continue;
        if (length == maximum) {
            // The sysop's bell only starts the speaker. A bell through the
            // BIOS waits out its tone, and a caller pasting a long line would
            // hold the door for that long at every key.
            start_local_beep();
            put_remote_text("\a");
            continue;
        }
        buffer[length] = static_cast<char>(key);
        if (door.echo_char != 0) {
            put_char(door.echo_char);
        } else {
            const char typed[2] = {static_cast<char>(key), 0};
            put_text(typed);
        }
        ++length;
    }
}

void read_command_line()
{
    input_line(door.command_line, COMMAND_LINE_MAXIMUM);
    text_upper_case(door.command_line);
}

void read_command_line_erased(int16_t extra)
{
    read_command_line();
    erase_back(static_cast<int16_t>(text_length(door.command_line) + extra));
}

uint16_t next_stacked_command()
{
    char* line = door.command_line;
    if (line[0] == 0) return 0;
    uint16_t i = door.stack_tokenising == 0 ? 0 : scan_position;
    while (is_delimiter(line[i])) ++i;
    if (line[i] == 0) {
        door.stacked_param[0] = 0;
        door.stack_tokenising = 0;
        line[0] = 0;
        return 0;
    }
    uint16_t start = i;
    while (line[i] != 0 && !is_delimiter(line[i])) ++i;
    // The scan goes on after the delimiter, or stays on the line's end.
    scan_position = i;
    if (line[i] != 0) {
        line[i] = 0;
        ++scan_position;
    }
    // The token is copied before the marker can overwrite its first byte.
    text_copy(door.stacked_param, line + start, COMMAND_LINE_MAXIMUM);
    door.stack_tokenising = 1;
    line[0] = 1;
    return 1;
}

void line_input_reset() { scan_position = 0; }
