// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/input/prompts.h"

void show_question(const char* question, const char* default_text)
{
    (void)question;
    (void)default_text;
}

void ask(const char* question, const char* default_text)
{
    (void)question;
    (void)default_text;
}

void read_answer()
{
}

void ask_with_default(const char* question, const char* default_text)
{
    (void)question;
    (void)default_text;
}

void ask_optional(const char* question)
{
    (void)question;
}

void ask_yes_no(const char* question, uint16_t default_yes)
{
    (void)question;
    (void)default_yes;
}

void press_enter()
{
}
