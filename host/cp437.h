// Code page 437, the PC's character set, as Unicode for modern terminals.
#ifndef TOLVARIN_HOST_CP437_H
#define TOLVARIN_HOST_CP437_H

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// The glyph the PC shows for `byte` (0x00 as a blank, 0x01-0x1F and 0x7F as
// their pictures).
char32_t cp437_glyph(uint8_t byte);
// That glyph as UTF-8, appended to `out`.
void append_utf8(std::string& out, char32_t code_point);
void append_cp437_as_utf8(std::string& out, uint8_t byte);
// A code point as UTF-8 in `out`, which has room for max_utf8_bytes; the
// count of bytes written.
constexpr int max_utf8_bytes = 4;
int encode_utf8(char32_t code_point, char* out);
// The byte 0x80-0xFF whose glyph is `character`, if code page 437 has one.
std::optional<uint8_t> cp437_byte_of(char32_t character);

// UTF-8 put together byte by byte, also across reads. A byte that cannot
// stand where it stands, and a character cut short by it, come out as
// U+FFFD, one for each such byte or cut-short start; so do overlong forms,
// surrogates and values past U+10FFFF, at the byte that makes them so.
constexpr char32_t replacement_character = 0xFFFD;

class Utf8Reader {
public:
    void take(uint8_t byte, std::u32string& out);

private:
    char32_t partial_ = 0;
    int continuations_ = 0;   // bytes the character begun still needs
    // What the next continuation byte may be: narrower than 80-BF only
    // right after a lead byte whose shortest forms it has to enforce.
    uint8_t lowest_next_ = 0x80;
    uint8_t highest_next_ = 0xBF;
};

}  // namespace host

#endif
