#include "host/tolvar/text_bytes.h"

#include <cstdint>

namespace host {
namespace {

const std::string byte_order_mark = "\xEF\xBB\xBF";

bool starts_with_byte_order_mark(const std::string& bytes)
{
    return bytes.compare(0, byte_order_mark.size(), byte_order_mark) == 0;
}

// Code points a German text written in UTF-8 plausibly holds: Latin letters
// with their accents, general punctuation (dashes, quotes), the euro sign,
// arrows, box drawing and blocks. CP437 art read as UTF-8 happens to decode
// now and then too (0xDB 0xB2 is a valid pair), but into Arabic or Hebrew,
// which tells it apart.
bool plausible(uint32_t code_point)
{
    return (code_point >= 0xA0 && code_point <= 0x24F) || (code_point >= 0x2000 && code_point <= 0x25FF);
}

// True when every non-ASCII byte belongs to a well-formed, plausible UTF-8
// sequence and there is at least one.
bool all_utf8(const std::string& bytes)
{
    size_t sequences = 0;
    for (size_t at = 0; at < bytes.size();) {
        uint8_t lead = static_cast<uint8_t>(bytes[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : 0;
        if (length == 0 || at + length > bytes.size()) return false;
        uint32_t code_point = lead & (length == 2 ? 0x1F : 0x0F);
        for (size_t n = 1; n < length; ++n) {
            uint8_t next = static_cast<uint8_t>(bytes[at + n]);
            if ((next & 0xC0) != 0x80) return false;
            code_point = code_point << 6 | (next & 0x3F);
        }
        if (!plausible(code_point)) return false;
        ++sequences;
        at += length;
    }
    return sequences > 0;
}

}  // namespace

TextBytes examine_text(const std::string& bytes)
{
    TextBytes found;
    for (size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\n') {
            ++found.lines;
            if (at == 0 || bytes[at - 1] != '\r') ++found.bare_line_feeds;
        } else if (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n')) {
            ++found.lines;
        }
    }
    found.utf8 = starts_with_byte_order_mark(bytes) || all_utf8(bytes);
    return found;
}

std::vector<size_t> line_lengths(const std::string& bytes)
{
    std::vector<size_t> lengths;
    size_t at = starts_with_byte_order_mark(bytes) ? byte_order_mark.size() : 0;
    size_t length = 0;
    for (; at < bytes.size(); ++at) {
        char byte = bytes[at];
        if (byte != '\r' && byte != '\n') {
            ++length;
            continue;
        }
        if (byte == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
        lengths.push_back(length);
        length = 0;
    }
    if (length > 0) lengths.push_back(length);
    return lengths;
}

}  // namespace host
