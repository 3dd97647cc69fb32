#include "door/session/door_session.h"

DoorSession door;

const char* default_prompt_texts[PROMPT_TEXT_COUNT] = {
    "<Screen Display On>",
    "Warning, Time adjusted due to upcoming event!",
    " Press (Enter) to continue: ",
    "Press (ESC) to end chat mode. Sysop chat active. ",
    "\r\nSysop chat ended. ",
    "Sysop has exited to DOS, please standby ...",
    "Sysop has returned. Thanks for waiting. ",
    "(Enter=none)? ",
    "(Enter=yes) ",
    "(Enter=no) ",
    " (Enter) or (Y)es, (N)o, (NS)nonstop? ",
    "More: ",
};

const char* default_exit_texts[EXIT_TEXT_COUNT] = {
    "Returning to system, Please wait...      \r\n",
    "\r\n\aCARRIER LOST!!",
    "\r\n\aAutomatic disconnect, Keyboard Timeout!",
    "\r\n\aSysop has requested your return to the board...",
    "\r\n\a Returning to system, time Expired!",
};

const char default_local_session_text[] = "This door runs a local session on this node and cannot serve you now.";
const char* local_session_text = default_local_session_text;

// Building the record where it lies: an assignment from DoorSession{} would
// first build all of it as a temporary on the stack, 3.5 KB of a DOS
// program's few. The tag keeps this apart from the library's placement form.
namespace {
struct InPlace {};
}  // namespace

void* operator new(size_t, void* where, InPlace) noexcept { return where; }

// The tables the session points at are copies, so that an application can
// replace single entries without touching the kit's defaults.
static const char* prompt_table[PROMPT_TEXT_COUNT];
static const char* exit_table[EXIT_TEXT_COUNT];

// What no initializer of the record can give it: the tables point at the
// session's own copies of the defaults, and the blank line is 80 blanks.
static void fill_tables_and_blank_line()
{
    for (int i = 0; i < PROMPT_TEXT_COUNT; ++i) prompt_table[i] = default_prompt_texts[i];
    for (int i = 0; i < EXIT_TEXT_COUNT; ++i) exit_table[i] = default_exit_texts[i];
    door.prompt_texts = prompt_table;
    door.exit_texts = exit_table;
    for (int i = 0; i < 80; ++i) door.blank_line[i] = ' ';
    door.blank_line[80] = 0;
}

void door_session_reset()
{
    new (&door, InPlace{}) DoorSession{};
    fill_tables_and_blank_line();
    local_session_text = default_local_session_text;
}

// Program start: the record is loaded with its initializers' values, so only
// the rest is filled in before anything runs. (A whole reset here would keep
// door_session_reset, most of a kilobyte, in a DOS program that never needs
// it again.)
namespace {
struct SessionStartValues {
    SessionStartValues() { fill_tables_and_blank_line(); }
} session_start_values;
}
