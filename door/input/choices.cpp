#include "door/input/choices.h"

#include "door/common/text.h"
#include "door/input/prompts.h"
#include "door/output/formatted_output.h"
#include "door/output/output.h"
#include "door/session/door_session.h"
#include "door/session/heartbeat.h"

// The re-prompt and its setting live here rather than in the session
// record's tables, so that a door that never asks for a number (the
// reading room) carries neither: its DOS program has no bytes to spare.
static const char default_number_range_text[] = "Please enter a number from %1 to %2.";
static const char* number_range_text = default_number_range_text;

void set_number_range_text(const char* text)
{
    number_range_text = text != nullptr ? text : default_number_range_text;
}

void choices_reset() { number_range_text = default_number_range_text; }

static bool is_in(char key, const char* keys)
{
    for (; *keys != 0; ++keys) {
        if (*keys == key) return true;
    }
    return false;
}

char ask_key(const char* question, const char* keys)
{
    show_question(question, "");
    for (;;) {
        uint16_t word = wait_key();
        if (door.session_ended == 1) return 0;
        // A function key the sysop did not use is no key of the set.
        if (door.key_source == 1 && door.local_key_extended == 1) continue;
        char key = upper_case(static_cast<char>(word & 0xFF));
        if (key == 0 || !is_in(key, keys)) continue;
        const char echo[2] = {key, 0};
        if (key != '\r') put_text(echo);
        put_newline();
        return key;
    }
}

// A whole number with blanks around it and an optional sign; a value past
// what 32 bits hold is out of any range.
static bool parse_whole_number(const char* text, int32_t& value)
{
    while (*text == ' ') ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (*text < '0' || *text > '9') return false;
    int32_t number = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        int32_t digit = *text - '0';
        if (number > (INT32_MAX - digit) / 10) return false;
        number = number * 10 + digit;
    }
    while (*text == ' ') ++text;
    if (*text != 0) return false;
    value = negative ? -number : number;
    return true;
}

// The range text with low and high put in for %1 and %2.
static void put_range_text(int32_t low, int32_t high)
{
    for (const char* text = number_range_text; *text != 0; ++text) {
        if (text[0] == '%' && (text[1] == '1' || text[1] == '2')) {
            put_decimal(text[1] == '1' ? low : high);
            ++text;
        } else {
            put_char(static_cast<uint8_t>(*text));
        }
    }
}

uint16_t ask_number(const char* question, int32_t low, int32_t high, int32_t& value)
{
    for (;;) {
        ask(question, "");
        if (door.session_ended == 1 || door.command_line[0] == 0) return 0;
        int32_t number = 0;
        if (parse_whole_number(door.command_line, number) && number >= low && number <= high) {
            value = number;
            return 1;
        }
        put_newline();
        put_range_text(low, high);
        put_newline();
    }
}
