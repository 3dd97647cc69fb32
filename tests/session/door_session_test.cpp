#include <gtest/gtest.h>

#include <string>

#include "door/session/door_session.h"

namespace {

// Each test is a process of its own, so `door` here is the record as the
// program starts with it, before any application has set anything.
TEST(DoorSession, AnApplicationThatSetsNothingGetsTheKitsOwnSettings)
{
    for (int i = 0; i < PROMPT_TEXT_COUNT; ++i) EXPECT_STREQ(door.prompt_texts[i], default_prompt_texts[i]) << i;
    for (int i = 0; i < EXIT_TEXT_COUNT; ++i) EXPECT_STREQ(door.exit_texts[i], default_exit_texts[i]) << i;
    EXPECT_EQ(door.idle_warn_minute, 2);
    EXPECT_EQ(door.idle_limit_minute, 5);
    EXPECT_EQ(door.offhook_after_carrier_loss, 0);
    EXPECT_EQ(door.exit_colour, 13);
    EXPECT_EQ(door.exit_reason, 0);
    EXPECT_EQ(door.exit_text_to_caller, 1);
}

TEST(DoorSession, FieldsThatDoNotStartAtZero)
{
    EXPECT_STREQ(door.node_text, "     ");
    EXPECT_EQ(door.screen_length, 23);
    EXPECT_EQ(door.fossil_init_function, 0x1C00);
    EXPECT_EQ(door.carrier_watch_on_send, 1);
    EXPECT_EQ(door.drain_steps, 100);
    EXPECT_EQ(door.status_page, 1);
    EXPECT_EQ(door.sysop_flag_key, 2);
    EXPECT_EQ(std::string(door.blank_line), std::string(80, ' '));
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
