// The speaker on the sysop's terminal: one bell each time it starts, however
// often its tone changes while it sounds.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/program_host.h"

namespace {

TEST(ProgramHostBell, RingsOncePerStartOfTheSpeaker)
{
    struct {
        const char* what;
        std::vector<std::pair<bool, uint32_t>> speaker;
        long bells;
    } cases[] = {
        {"one beep", {{true, 880}, {false, 0}}, 1},
        {"tone changed while sounding", {{true, 880}, {true, 440}, {true, 1000}, {false, 0}}, 1},
        {"two beeps", {{true, 880}, {false, 0}, {true, 880}, {false, 0}}, 2},
        {"switched off only", {{false, 0}, {false, 0}}, 0},
    };
    for (const auto& c : cases) {
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        {
            host::ProgramHost terminal(pipe_ends[1]);
            for (auto [on, hertz] : c.speaker) terminal.speaker(on, hertz);
        }
        close(pipe_ends[1]);
        std::string written;
        char buffer[64];
        ssize_t got;
        while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) written.append(buffer, static_cast<size_t>(got));
        close(pipe_ends[0]);
        EXPECT_EQ(std::count(written.begin(), written.end(), '\a'), c.bells) << c.what;
    }
}

}  // namespace
