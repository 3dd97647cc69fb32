#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "host/program_host.h"

namespace {

struct LineModeCase {
    const char* name;
    const char* bytes;   // code page 437 as the program writes it
    const char* shown;   // UTF-8 on the sysop's terminal
};

TEST(ProgramHost, LineModeShowsConsoleBytesAsUtf8WithoutEscapes)
{
    const LineModeCase cases[] = {
        {"plain", "Hallo\r\n", "Hallo\n"},
        {"code page 437 letters", "Gr\x81\xE1" "e", "Gr\u00FC\u00DFe"},
        {"box drawing", "\xC4\xB3\xDB", "\u2500\u2502\u2588"},
        {"colour sequence left out", "\x1B[1;31mrot\x1B[0m", "rot"},
        {"cursor sequence left out", "a\x1B[10;20Hb\x1B[2Jc", "abc"},
        {"other escape left out", "a\x1B" "7b", "ab"},
    };
    for (const LineModeCase& c : cases) {
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        {
            host::ProgramHost terminal(pipe_ends[1]);
            for (const char* p = c.bytes; *p; ++p) terminal.console_byte(static_cast<uint8_t>(*p));
        }
        close(pipe_ends[1]);
        std::string shown;
        char buffer[256];
        ssize_t got;
        while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) shown.append(buffer, static_cast<size_t>(got));
        close(pipe_ends[0]);
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

}  // namespace
