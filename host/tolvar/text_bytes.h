// What a text file's bytes say about where it was written: the line ends an
// editor on Linux leaves (LF alone, which a caller's terminal shows as a
// staircase) and UTF-8 (a "ü" arrives as two CP437 characters). The door
// shows texts byte for byte, so these are the sysop's to convert.
#ifndef TOLVARIN_HOST_TOLVAR_TEXT_BYTES_H
#define TOLVARIN_HOST_TOLVAR_TEXT_BYTES_H

#include <cstddef>
#include <string>
#include <vector>

namespace host {

struct TextBytes {
    size_t lines = 0;           // line ends of any kind
    size_t bare_line_feeds = 0; // LF without the CR before it
    bool utf8 = false;          // a byte-order mark, or non-ASCII text that is all UTF-8
};

TextBytes examine_text(const std::string& bytes);

// The length of every line as the catalogue reader splits them (CR LF, LF
// or CR end a line; a leading byte-order mark is no part of the first).
std::vector<size_t> line_lengths(const std::string& bytes);

}  // namespace host

#endif
