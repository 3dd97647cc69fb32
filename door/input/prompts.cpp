#include "door/input/prompts.h"

#include "door/common/text.h"
#include "door/input/line_input.h"
#include "door/output/local_screen.h"
#include "door/output/output.h"
#include "door/session/door_session.h"
#include "door/session/heartbeat.h"

enum {
    ENTER_PROMPT = 2,
    ENTER_IS_NONE = 7,
    ENTER_IS_YES = 8,
    ENTER_IS_NO = 9,
};

static const int16_t question_colour = 14;   // yellow
static const int16_t default_colour = 10;    // light green

void show_question(const char* question, const char* default_text)
{
    int16_t previous = local_attribute();
    set_colour(question_colour);
    put_text(question);
    set_colour(default_colour);
    put_text(default_text);
    set_colour(previous);
}

void ask(const char* question, const char* default_text)
{
    show_question(question, default_text);
    read_answer();
}

void read_answer()
{
    read_command_line();
    // An answer ended by a function key the sysop did not use is no answer.
    // Once the session has ended no key can come, so stop asking.
    while (door.local_key_extended == 1 && door.session_ended != 1) {
        door.command_line[0] = 0;
        door.command_line[1] = 0;
        read_command_line();
    }
}

void ask_with_default(const char* question, const char* default_text)
{
    show_question(question, default_text);
    put_ansi_text(door.prompt_texts[ENTER_IS_NONE]);
    read_answer();
}

void ask_optional(const char* question)
{
    show_question(question, door.prompt_texts[ENTER_IS_NONE]);
    read_answer();
}

void ask_yes_no(const char* question, uint16_t default_yes)
{
    show_question(question, door.prompt_texts[default_yes != 0 ? ENTER_IS_YES : ENTER_IS_NO]);
    read_answer();
}

void press_enter()
{
    const char* prompt = door.prompt_texts[ENTER_PROMPT];
    put_ansi_text(prompt);
    while (enter_pressed() == 0 && door.session_ended != 1) {
    }
    // Each step blanks the cell under the cursor and leaves the cursor one
    // column further left: the cell after the prompt, then the prompt itself.
    const char* step = door.caller_ansi != 0 ? " \x1B[2D" : " \b\b";
    uint16_t steps = static_cast<uint16_t>(text_length(prompt) + 1);
    for (uint16_t i = 0; i < steps; ++i) put_ansi_text(step);
}
