#include <gtest/gtest.h>

#include <string>

#include "door/session/door_session.h"

namespace {

// The record as the program starts with it, before any application (or any
// test, when all of them run in one process) has set anything: taken once,
// before the first test runs.
DoorSession at_start;
const char* prompts_at_start[PROMPT_TEXT_COUNT];
const char* exits_at_start[EXIT_TEXT_COUNT];

class StartValues : public testing::Environment {
public:
    void SetUp() override
    {
        at_start = door;
        for (int i = 0; i < PROMPT_TEXT_COUNT; ++i) prompts_at_start[i] = door.prompt_texts[i];
        for (int i = 0; i < EXIT_TEXT_COUNT; ++i) exits_at_start[i] = door.exit_texts[i];
    }
};

testing::Environment* const start_values = testing::AddGlobalTestEnvironment(new StartValues);

TEST(DoorSession, AnApplicationThatSetsNothingGetsTheKitsOwnSettings)
{
    for (int i = 0; i < PROMPT_TEXT_COUNT; ++i) EXPECT_STREQ(prompts_at_start[i], default_prompt_texts[i]) << i;
    for (int i = 0; i < EXIT_TEXT_COUNT; ++i) EXPECT_STREQ(exits_at_start[i], default_exit_texts[i]) << i;
    EXPECT_EQ(at_start.idle_warn_minute, 2);
    EXPECT_EQ(at_start.idle_limit_minute, 5);
    EXPECT_EQ(at_start.offhook_after_carrier_loss, 0);
    EXPECT_EQ(at_start.exit_colour, 13);
    EXPECT_EQ(at_start.exit_reason, 0);
    EXPECT_EQ(at_start.exit_text_to_caller, 1);
}

TEST(DoorSession, FieldsThatDoNotStartAtZero)
{
    EXPECT_STREQ(at_start.node_text, "     ");
    EXPECT_EQ(at_start.screen_length, 23);
    EXPECT_EQ(at_start.fossil_init_function, 0x1C00);
    EXPECT_EQ(at_start.carrier_watch_on_send, 1);
    EXPECT_EQ(at_start.drain_steps, 100);
    EXPECT_EQ(at_start.status_page, 1);
    EXPECT_EQ(at_start.sysop_flag_key, 2);
    EXPECT_EQ(std::string(at_start.blank_line), std::string(80, ' '));
}

// The tables are the session's own copies: replacing an entry, as an
// application may, leaves the kit's defaults for the next reset.
TEST(DoorSession, ReplacedTextsGoBackToTheDefaultsOnReset)
{
    door.prompt_texts[2] = "eigener Text";
    door.exit_texts[0] = "eigene Zeile";
    EXPECT_STREQ(default_prompt_texts[2], " Press (Enter) to continue: ");
    door_session_reset();
    EXPECT_STREQ(door.prompt_texts[2], " Press (Enter) to continue: ");
    EXPECT_STREQ(door.exit_texts[0], "Returning to system, Please wait...      \r\n");
}

}  // namespace
