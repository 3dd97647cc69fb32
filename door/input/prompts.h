// Questions in the kit's one style, and the Enter prompt.
#ifndef TOLVARIN_DOOR_INPUT_PROMPTS_H
#define TOLVARIN_DOOR_INPUT_PROMPTS_H

#include <stdint.h>

void show_question(const char* question, const char* default_text);
void ask(const char* question, const char* default_text);
void read_answer();
void ask_with_default(const char* question, const char* default_text);
void ask_optional(const char* question);
void ask_yes_no(const char* question, uint16_t default_yes);
void press_enter();

#endif
