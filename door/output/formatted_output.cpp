#include "door/output/formatted_output.h"

#include "door/common/text.h"
#include "door/output/local_screen.h"
#include "door/output/output.h"
#include "door/session/door_session.h"

enum { DECIMAL_SIZE = 12, PLAIN_CHUNK = 64 };

static const char escape = 0x1B;

void put_decimal(int32_t value)
{
    char digits[DECIMAL_SIZE];
    format_decimal(value, digits);
    put_text(digits);
}

static void put_blanks(uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) put_text(" ");
}

void put_column(const char* text, uint16_t width)
{
    uint16_t length = 0;
    char one[2] = {0, 0};
    for (; length < width && text[length] != 0; ++length) {
        one[0] = text[length];
        put_text(one);
    }
    put_blanks(static_cast<uint16_t>(width - length));
}

void put_decimal_column(int32_t value, uint16_t width)
{
    char digits[DECIMAL_SIZE];
    uint16_t length = format_decimal(value, digits);
    if (length < width) put_blanks(static_cast<uint16_t>(width - length));
    put_text(digits);
}

// The length of the escape sequence at `text`: ESC [ parameters and one
// final byte, or ESC and one byte; a sequence cut off by the text's end
// runs to it. `final` is its last byte (0 when cut off).
static uint16_t sequence_length(const char* text, char& final)
{
    uint16_t length = 1;
    final = 0;
    if (text[1] == 0) return length;
    if (text[1] != '[') {
        final = text[1];
        return 2;
    }
    for (length = 2; text[length] != 0; ++length) {
        char c = text[length];
        if (c >= 0x40 && c <= 0x7E) {
            final = c;
            return static_cast<uint16_t>(length + 1);
        }
    }
    return length;
}

void put_ansi_or_plain(const char* text)
{
    if (door.caller_ansi != 0 && door.caller_colour != 0) {
        put_ansi_text(text);
        return;
    }
    if (door.local_display == 1) local_console_text(text);
    bool keep_cursor_moves = door.caller_ansi != 0;
    // The caller's copy goes out in small pieces, so that no text is too
    // long for a buffer on the stack of a DOS program.
    char piece[PLAIN_CHUNK + 1];
    uint16_t used = 0;
    while (*text != 0) {
        uint16_t take = 1;
        if (*text == escape) {
            char final = 0;
            take = sequence_length(text, final);
            // Without colour only the colour sequences go; cursor moves and
            // clears still work on such a terminal.
            if (!keep_cursor_moves || final == 'm') {
                text += take;
                continue;
            }
        }
        if (used + take > PLAIN_CHUNK) {
            piece[used] = 0;
            put_remote_text(piece);
            used = 0;
        }
        // A sequence longer than a piece is no sequence a terminal knows.
        if (take > PLAIN_CHUNK) {
            text += take;
            continue;
        }
        copy_bytes(piece + used, text, take);
        used = static_cast<uint16_t>(used + take);
        text += take;
    }
    piece[used] = 0;
    put_remote_text(piece);
}
