// Code page 437, the PC's character set, as Unicode for modern terminals.
#ifndef TOLVARIN_HOST_CP437_H
#define TOLVARIN_HOST_CP437_H

#include <cstdint>
#include <string>

namespace host {

// The glyph the PC shows for `byte` (0x00 as a blank, 0x01-0x1F and 0x7F as
// their pictures).
char32_t cp437_glyph(uint8_t byte);
// That glyph as UTF-8, appended to `out`.
void append_utf8(std::string& out, char32_t code_point);
void append_cp437_as_utf8(std::string& out, uint8_t byte);

}  // namespace host

#endif
