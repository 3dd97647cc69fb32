// The few text helpers the kit needs, written once: the kit is freestanding,
// so there is no C library to lean on.
#ifndef TOLVARIN_DOOR_COMMON_TEXT_H
#define TOLVARIN_DOOR_COMMON_TEXT_H

#include <stdint.h>
#include <stddef.h>

// Indexes are size_t throughout: a text from outside (a path on the command
// line) may be longer than any 16-bit count, and an index that wraps would
// walk off the end or never stop.
size_t text_length(const char* text);
// Whether `text` and its NUL fit into `capacity` bytes; looks at no more
// than that, so an outside text of any length is measured safely.
bool text_fits(const char* text, uint16_t capacity);
// Copies at most `maximum` characters and always NUL-terminates, so the
// destination must hold maximum + 1 bytes.
void text_copy(char* destination, const char* source, uint16_t maximum);
// Appends like text_copy; `capacity` is the destination's size in bytes.
void text_append(char* destination, const char* source, uint16_t capacity);
bool text_equal(const char* a, const char* b);
// Where `needle` first occurs in `haystack`, or nullptr.
const char* text_find(const char* haystack, const char* needle);
char upper_case(char c);                 // a-z only; other bytes unchanged
void text_upper_case(char* text);
// Decimal text of a signed value into `buffer` (7 bytes hold any int16_t);
// returns the number of characters written.
uint16_t format_decimal(int32_t value, char* buffer);
// Leading blanks, an optional sign, digits up to the first non-digit; no
// digits give 0. The result wraps to 16 bits as the DOS run-time does.
int16_t parse_decimal(const char* text);
// The leading digits of a number someone typed; a value too large for 16 bits
// stays at 32767 instead of wrapping round to a small one.
int16_t parse_typed_number(const char* text);
// 3 when `bytes` begin with a UTF-8 byte-order mark, which editors and BBS
// packages on other systems put in front of a text file; else 0.
uint16_t byte_order_mark_length(const uint8_t* bytes, uint16_t length);
void fill_bytes(void* destination, uint8_t value, uint16_t count);
void copy_bytes(void* destination, const void* source, uint16_t count);

#endif
