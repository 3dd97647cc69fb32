// The speaker on the sysop's terminal: one bell each time it starts, however
// often its tone changes while it sounds.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/program_host.h"
#include "support/case_name.h"

namespace {

struct BellCase {
    const char* name;
    std::vector<std::pair<bool, uint32_t>> speaker;
    long bells;
};

class ProgramHostBell : public ::testing::TestWithParam<BellCase> {};

TEST_P(ProgramHostBell, RingsOncePerStartOfTheSpeaker)
{
    const BellCase& c = GetParam();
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
    EXPECT_EQ(std::count(written.begin(), written.end(), '\a'), c.bells);
}

INSTANTIATE_TEST_SUITE_P(
    Speaker, ProgramHostBell,
    ::testing::Values(BellCase{"one_beep", {{true, 880}, {false, 0}}, 1},
                      BellCase{"tone_changed_while_sounding", {{true, 880}, {true, 440}, {true, 1000}, {false, 0}}, 1},
                      BellCase{"two_beeps", {{true, 880}, {false, 0}, {true, 880}, {false, 0}}, 2},
                      BellCase{"switched_off_only", {{false, 0}, {false, 0}}, 0}),
    CaseName());

}  // namespace
