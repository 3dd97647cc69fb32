// A caller whose terminal speaks UTF-8 (the line option charset=utf8): the
// door's code page 437 goes out as UTF-8, the box characters and umlauts
// included, and what the caller types comes in as the code-page-437 bytes
// the door expects, "?" for a character the code page does not have.
// Control bytes pass as they are, so line ends, escape sequences and the
// bell still work.
#ifndef TOLVARIN_HOST_LINES_UTF8_CALLER_H
#define TOLVARIN_HOST_LINES_UTF8_CALLER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/cp437.h"

namespace host {

class Utf8Caller {
public:
    void to_caller(const uint8_t* bytes, size_t count, std::string& out) const;
    // A character split between two reads is put together all the same.
    void from_caller(const uint8_t* bytes, size_t count, std::string& out);

private:
    Utf8Reader reader_;
};

}  // namespace host

#endif
