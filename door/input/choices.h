// The two questions a door asks most after yes or no: one key of a set
// ("1234Q"), and a whole number in a range.
#ifndef TOLVARIN_DOOR_INPUT_CHOICES_H
#define TOLVARIN_DOOR_INPUT_CHOICES_H

#include <stdint.h>

// Shows `question` in the prompts' colour and waits for one of `keys`
// (letters in upper case; the caller may type either case). Other keys,
// Enter among them unless it is in the set, are ignored. The key is echoed
// and the line ended. Returns the key (upper case), or 0 once the session
// has ended.
char ask_key(const char* question, const char* keys);

// Shows `question` and reads an answer: a whole number from `low` to `high`
// gives 1 with the number in `value`. An answer that is no number or lies
// outside the range gets the range text (set_number_range_text) on a line
// of its own and the question again. An empty answer (Enter)
// or the session's end gives 0, `value` unchanged. The answer is also in
// door.command_line; the cursor stays after it.
uint16_t ask_number(const char* question, int32_t low, int32_t high, int32_t& value);
// The range text in the door's language, "%1" and "%2" standing for low and
// high ("Bitte eine Zahl von %1 bis %2 eingeben."); nullptr gives back the
// kit's "Please enter a number from %1 to %2.".
void set_number_range_text(const char* text);
// The kit's range text again (kit_reset).
void choices_reset();

#endif
