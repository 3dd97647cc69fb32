#include "door/output/file_display.h"

#include "door/common/dos_file.h"
#include "door/common/text.h"
#include "door/input/key_input.h"
#include "door/input/line_input.h"
#include "door/input/prompts.h"
#include "door/output/local_screen.h"
#include "door/output/output.h"
#include "door/serial/line_access.h"
#include "door/session/door_session.h"
#include "door/session/heartbeat.h"

enum {
    BLOCK_SIZE = 2000,
    CHUNK_LIMIT = 254,
    // The 82nd character without a line feed starts a new screen line.
    WIDEST_COLUMN = 81,
    MORE_CHOICES = 10,
    MORE_QUESTION = 11,
};

static const uint8_t ctrl_k = 0x0B;
static const uint8_t end_of_file_mark = 0x1A;

// Bytes read, 0 at the end of the file or on a read error.
static uint16_t read_block(uint16_t handle)
{
    uint16_t done = 0;
    dos_read(handle, door.work_buffer, BLOCK_SIZE, done);
    return done;
}

// FOSSIL function 10h: 1 watches for Ctrl-C and Ctrl-K, 0 stops watching and
// reports one seen since the last call, 2 stops the driver's transmitter.
enum : uint8_t { FOSSIL_CTRL_K_CHECK = 0x10, CTRL_K_WATCH_ON = 1, CTRL_K_WATCH_OFF = 0, STOP_TRANSMITTER = 2 };

// Sends the open file page by page; returns when the file ends, the caller
// stops it, or the session ends.
static void show_open_file(uint16_t handle, bool paging)
{
    char line[CHUNK_LIMIT + 1];
    uint16_t fill = 0;
    uint16_t pending = 0;
    uint16_t column = 0;
    uint16_t lines = 0;
    if (door.screen_length == 0) paging = false;
    ctrl_k_watch_on();
    for (;;) {
        uint16_t size = read_block(handle);
        if (size == 0) return;
        for (uint16_t consumed = 0; consumed < size;) {
            if (door.session_ended == 1 || door.display_abort == 1) return;
            uint8_t byte = door.work_buffer[consumed];
            if (byte == '\t') byte = ' ';
            // An end-of-file mark ends the text of its chunk early.
            if (byte == end_of_file_mark) byte = 0;
            line[fill++] = static_cast<char>(byte);
            ++pending;
            ++consumed;
            ++column;
            if (byte == '\n' || column > WIDEST_COLUMN) {
                ++lines;
                column = 0;
            }
            bool page_full = paging && lines >= door.screen_length;
            if (!page_full && consumed < size && fill < CHUNK_LIMIT) continue;

            line[fill] = 0;
            put_ansi_text(line + fill - pending);
            pending = 0;
            // A long file must not count as an idle caller.
            reset_inactivity();
            if (check_ctrl_k() != 0) {
                door.display_abort = 1;
                return;
            }
            if (fill == CHUNK_LIMIT) fill = 0;
            // A page that fills with a block's last byte is asked about
            // after the first chunk of the next block.
            if (consumed == size) break;
            if (!paging) {
                lines = 0;
                continue;
            }
            if (lines < door.screen_length) continue;
            lines = 0;
            MoreChoice choice = more_prompt();
            if (choice == NONSTOP) paging = false;
            if (choice == STOP) return;
        }
    }
}

int16_t show_file(const char* path)
{
    put_newline();
    int16_t attribute = local_attribute();
    bool paging = true;
    if (next_stacked_command() != 0 && door.stacked_param[0] == 'N' && door.stacked_param[1] == 'S') paging = false;
    int16_t result = 0;
    uint16_t handle = 0;
    // Read only, deny none: the display never writes, the door's user may
    // only be allowed to read the texts, and the BBS may have them open too.
    if (dos_open(path, OPEN_READ_ONLY_DENY_NONE, handle)) {
        show_open_file(handle, paging);
        dos_close(handle);
    } else {
        put_text("ERROR: Unable to open file!\a\r\n");
        result = 1;
    }
    set_local_attribute(attribute);
    // Stacked commands left over do not outlive the display.
    door.command_line[0] = 0;
    ctrl_k_watch_off();
    return result;
}

MoreChoice more_prompt()
{
    const char* choices = door.prompt_texts[MORE_CHOICES];
    const char* question = door.prompt_texts[MORE_QUESTION];
    uint16_t width = static_cast<uint16_t>(text_length(choices) + text_length(question));
    ask(question, choices);
    erase_back(static_cast<int16_t>(text_length(door.command_line) + width));
    // Non-stop looks at the raw answer, stop at its first token.
    if (door.command_line[0] == 'N' && door.command_line[1] == 'S') return NONSTOP;
    if (next_stacked_command() == 0) return CONTINUE;
    if (door.stacked_param[0] == 'N' || door.display_abort != 0) return STOP;
    return CONTINUE;
}

void ctrl_k_watch_on()
{
    door.ctrl_k_watch = 1;
    if (door.use_fossil != 0) driver_call(FOSSIL_CTRL_K_CHECK, CTRL_K_WATCH_ON);
}

void ctrl_k_watch_off()
{
    door.ctrl_k_watch = 0;
    door.display_abort = 0;
    if (door.use_fossil != 0) driver_call(FOSSIL_CTRL_K_CHECK, CTRL_K_WATCH_OFF);
}

uint16_t check_ctrl_k()
{
    // The key polled here is consumed whatever it was.
    if (key_is(ctrl_k) != 0) return 1;
    if (door.use_fossil != 0) {
        door.display_abort = driver_call(FOSSIL_CTRL_K_CHECK, CTRL_K_WATCH_OFF).ax;
        // Stop the driver's transmitter: what it still holds is not wanted.
        if (door.display_abort != 0) driver_call(FOSSIL_CTRL_K_CHECK, STOP_TRANSMITTER);
    }
    return door.display_abort;
}
