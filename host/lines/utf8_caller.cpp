#include "host/lines/utf8_caller.h"

namespace host {

void Utf8Caller::to_caller(const uint8_t* bytes, size_t count, std::string& out) const
{
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] < 0x80) out += static_cast<char>(bytes[i]);
        else append_cp437_as_utf8(out, bytes[i]);
    }
}

void Utf8Caller::from_caller(const uint8_t* bytes, size_t count, std::string& out)
{
    std::u32string characters;
    for (size_t i = 0; i < count; ++i) reader_.take(bytes[i], characters);
    for (char32_t character : characters) {
        if (character < 0x80) {
            out += static_cast<char>(character);
            continue;
        }
        auto byte = cp437_byte_of(character);
        out += byte ? static_cast<char>(*byte) : '?';
    }
}

}  // namespace host
