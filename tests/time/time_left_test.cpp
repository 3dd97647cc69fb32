#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "door/dropfile/pcboard_sys.h"
#include "door/session/door_session.h"
#include "door/session/kit_reset.h"
#include "door/time/time_of_day.h"
#include "door/time/time_left.h"
#include "pc/pc.h"
#include "pc/machine.h"
#include "support/case_name.h"
#include "support/virtual_pc.h"

namespace {

VirtualPc pc_at(int hour, int minute, int second)
{
    return VirtualPc([=](pc::Config& config) {
        config.start_hour = hour, config.start_minute = minute, config.start_second = second;
    });
}

// The door opens now: the start time is taken from DOS as door opening does.
void open_clock()
{
    format_clock(door.clock_text);
    format_clock(door.door_start_text);
}

// The word at `offset` of the PCBOARD.SYS image the door holds.
int16_t image_word(int offset)
{
    return static_cast<int16_t>(door.drop_file_image[offset] | door.drop_file_image[offset + 1] << 8);
}

// A PCBOARD.SYS in layout B, read as door opening reads it: the event time's
// colon at 114 is what marks the layout.
void read_layout_b(const VirtualPc& pc, int16_t minutes_left, const char* event, const char* event_active = "-1",
                   const char* event_slide = " 0")
{
    std::string bytes(128, ' ');
    auto put = [&](size_t offset, const std::string& text) { bytes.replace(offset, text.size(), text); };
    auto word = [&](size_t offset, int16_t value) {
        put(offset, std::string{char(value & 0xFF), char((value >> 8) & 0xFF)});
    };
    put(18, "Local");
    put(25, "JOHN");
    put(84, "JOHN DOE");
    word(78, 7);   // credit minutes
    word(109, minutes_left);
    put(112, event);
    put(117, event_active);
    put(119, event_slide);
    pc.write_file("PCBOARD.SYS", bytes);
    ASSERT_EQ(read_pcboard_sys("C:\\PCBOARD.SYS"), DOOR_OPEN_OK);
    ASSERT_EQ(door.pcboard_layout_a, 0);
}

struct InDoorCase {
    const char* name;
    int hour, minute, second;
    unsigned wait_seconds;
    int16_t minutes_left, in_door, left;
};

void PrintTo(const InDoorCase& c, std::ostream* out) { *out << c.name; }

class TimeLeftInDoor : public ::testing::TestWithParam<InDoorCase> {};

TEST_P(TimeLeftInDoor, MinutesInDoorCountWholeClockMinutesAcrossMidnight)
{
    const InDoorCase& c = GetParam();
    VirtualPc pc = pc_at(c.hour, c.minute, c.second);
    kit_reset();
    door.minutes_left = c.minutes_left;
    open_clock();
    delay_seconds(static_cast<uint16_t>(c.wait_seconds));
    EXPECT_EQ(minutes_in_door(), c.in_door) << door.door_start_text << " + " << c.wait_seconds << " s";
    EXPECT_EQ(minutes_left_now(), c.left) << door.door_start_text << " + " << c.wait_seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, TimeLeftInDoor,
    ::testing::Values(
        // 23:58 to 00:03
        InDoorCase{"across_midnight", 23, 58, 0, 300, 10, 5, 5},
        // 10:00:59 to 10:01:00 is a whole minute
        InDoorCase{"one_second_into_the_next_minute", 10, 0, 59, 1, 30, 1, 29},
        InDoorCase{"fifty_nine_seconds_in_one_minute", 10, 0, 0, 59, 30, 0, 30},
        // 23:00 to 00:00
        InDoorCase{"an_hour_up_to_midnight", 23, 0, 0, 3600, 90, 60, 30},
        // a huge allowance stays huge
        InDoorCase{"huge_allowance_stays_huge", 12, 0, 0, 120, 32767, 2, 32765},
        // and a negative one stays negative
        InDoorCase{"negative_allowance_stays_negative", 12, 0, 0, 120, -32768, 2, -32768}),
    CaseName());

TEST(TimeLeft, NoMinutesLeftEndsTheSessionWhenTheClockMinuteChangesOnce)
{
    VirtualPc pc = pc_at(10, 0, 30);
    door.minutes_left = 0;
    open_clock();
    start_time_supervision();
    uint64_t opened = pc::now_us();
    while (door.session_ended == 0 && pc::now_us() - opened < 120'000'000u) {
        check_time_left();
        delay_ms(100);
    }
    EXPECT_EQ(door.session_ended, 1);
    EXPECT_EQ(door.exit_reason, 4);
    EXPECT_STREQ(door.clock_text, "10:01:00");
}

struct UsedUpCase {
    const char* name;
    int16_t minutes_left, credit;
    int expected_end;
};

void PrintTo(const UsedUpCase& c, std::ostream* out) { *out << c.name; }

class TimeLeftUsedUp : public ::testing::TestWithParam<UsedUpCase> {};

TEST_P(TimeLeftUsedUp, TimeCheckEndsOnlyWhenMinutesAndCreditAreUsedUp)
{
    const UsedUpCase& c = GetParam();
    VirtualPc pc = pc_at(12, 0, 0);
    kit_reset();
    door.minutes_left = c.minutes_left;
    open_clock();
    door.credit_minutes = c.credit;
    check_time_left();
    EXPECT_EQ(door.session_ended, c.expected_end) << c.minutes_left << " + " << c.credit;
    EXPECT_EQ(door.exit_reason, c.expected_end ? 4 : 0) << c.minutes_left << " + " << c.credit;
}

INSTANTIATE_TEST_SUITE_P(
    Allowances, TimeLeftUsedUp,
    ::testing::Values(UsedUpCase{"minutes_left", 5, 0, 0},
                      UsedUpCase{"minutes_used_up_no_credit", -1, 0, 1},
                      UsedUpCase{"credit_covers_the_minute", -1, 1, 0},
                      UsedUpCase{"credit_too_small", -6, 5, 1},
                      // no wrap into "expired"
                      UsedUpCase{"both_at_most_no_wrap", 32767, 32767, 0},
                      // no wrap into plenty
                      UsedUpCase{"both_at_least_no_wrap", -32768, -32768, 1},
                      UsedUpCase{"least_minutes_most_credit", -32768, 32767, 1},
                      UsedUpCase{"most_minutes_least_credit", 32767, -32768, 1},
                      UsedUpCase{"most_minutes_credit_one_above_least", 32767, -32767, 0}),
    CaseName());

TEST(TimeLeft, LayoutBImageHoldsTheMinutesLeftAtEveryCheck)
{
    VirtualPc pc = pc_at(10, 0, 0);
    read_layout_b(pc, 45, "23:00", " 0");
    open_clock();
    start_time_supervision();
    check_time_left();
    EXPECT_EQ(image_word(109), 45);
    delay_seconds(180);
    check_time_left();
    EXPECT_EQ(image_word(109), 42);

    door.pcboard_layout_a = 1;   // layout A keeps other data at 109
    delay_seconds(60);
    check_time_left();
    EXPECT_EQ(image_word(109), 42);
}

struct NearEventCase {
    const char* name;
    uint16_t slide;
    int16_t minutes_left_after;
    bool warned;   // once, at opening
};

void PrintTo(const NearEventCase& c, std::ostream* out) { *out << c.name; }

class TimeLeftNearEvent : public ::testing::TestWithParam<NearEventCase> {};

TEST_P(TimeLeftNearEvent, NearEventShortensTheTimeOnceUnlessTheEventSlides)
{
    const NearEventCase& c = GetParam();
    VirtualPc pc = pc_at(10, 0, 0);
    kit_reset();
    read_layout_b(pc, 45, "10:20", "-1", c.slide ? "-1" : " 0");
    door.local_mode = 1;
    door.local_display = 1;
    open_clock();
    start_time_supervision();
    EXPECT_EQ(door.minutes_left, c.minutes_left_after) << "slide " << c.slide;
    EXPECT_EQ(door.saved_credit_minutes, 7);
    EXPECT_EQ(door.credit_minutes, 0);
    check_time_left();
    check_time_left();
    const std::string& shown = pc.host().console;
    const std::string warning = "Warning, Time adjusted due to upcoming event!";
    int times_shown = 0;
    for (size_t at = shown.find(warning); at != std::string::npos; at = shown.find(warning, at + 1)) ++times_shown;
    EXPECT_EQ(times_shown, c.warned ? 1 : 0) << "slide " << c.slide;
}

INSTANTIATE_TEST_SUITE_P(Events, TimeLeftNearEvent,
                         ::testing::Values(NearEventCase{"fixed_event", 0, 20, true},
                                           NearEventCase{"sliding_event", 1, 45, false}),
                         CaseName());

TEST(TimeLeft, EventAfterMidnightCountsAcrossIt)
{
    VirtualPc pc = pc_at(23, 50, 0);
    read_layout_b(pc, 60, "00:15");
    open_clock();
    EXPECT_EQ(minutes_to_event(), 25);
    start_time_supervision();
    EXPECT_EQ(door.minutes_left, 25);
}

struct AdjustCase {
    const char* name;
    uint16_t layout_a;
    uint16_t event_active;
    int16_t adjustment, credit_after;
    int credit_offset;
};

void PrintTo(const AdjustCase& c, std::ostream* out) { *out << c.name; }

class TimeLeftAdjust : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(TimeLeftAdjust, AdjustingTheAllowanceStopsAtTheEventAndLandsInTheImage)
{
    const AdjustCase& c = GetParam();
    VirtualPc pc = pc_at(10, 0, 0);
    kit_reset();
    door.local_mode = 1;
    read_layout_b(pc, 20, "10:30", c.event_active ? "-1" : " 0");
    door.pcboard_layout_a = c.layout_a;   // where the credit word goes
    open_clock();
    start_time_supervision();
    adjust_time_allowance(c.adjustment);
    if (c.adjustment == 32767) adjust_time_allowance(10);   // saturates, never wraps
    EXPECT_EQ(door.credit_minutes, c.credit_after) << c.adjustment;
    EXPECT_EQ(image_word(c.credit_offset), c.credit_after) << c.adjustment;
}

INSTANTIATE_TEST_SUITE_P(
    Adjustments, TimeLeftAdjust,
    ::testing::Values(
        // 20 left + 10 is still before the event 30 minutes ahead
        AdjustCase{"still_before_the_event", 0, 1, 10, 10, 78},
        // cut back to the event
        AdjustCase{"cut_back_to_the_event", 0, 1, 25, 10, 78},
        AdjustCase{"cut_back_to_the_event_layout_a", 1, 1, 25, 10, 119},
        // no event, no limit
        AdjustCase{"no_event_no_limit", 0, 0, 25, 25, 78},
        AdjustCase{"taken_away", 0, 1, -30, -30, 78},
        AdjustCase{"saturates", 0, 0, 32767, 32767, 78}),
    CaseName());

TEST(TimeLeft, AdjustingOutsidePcboardChangesNothing)
{
    VirtualPc pc = pc_at(10, 0, 0);
    door.drop_is_text = 1;
    door.minutes_left = 20;
    open_clock();
    start_time_supervision();
    adjust_time_allowance(15);
    EXPECT_EQ(door.credit_minutes, 0);
}

struct LogonCase {
    const char* name;
    int hour, minute;
    const char* logon;
    int16_t allowed, left;
};

void PrintTo(const LogonCase& c, std::ostream* out) { *out << c.name; }

class TimeLeftFromLogon : public ::testing::TestWithParam<LogonCase> {};

TEST_P(TimeLeftFromLogon, LayoutAWorksOutTheMinutesFromTheLogonTime)
{
    const LogonCase& c = GetParam();
    VirtualPc pc = pc_at(c.hour, c.minute, 0);
    kit_reset();
    std::strcpy(door.logon_time, c.logon);
    door.minutes_allowed = c.allowed;
    time_left_from_logon();
    EXPECT_EQ(door.minutes_left, c.left) << c.logon;
}

INSTANTIATE_TEST_SUITE_P(
    Logons, TimeLeftFromLogon,
    ::testing::Values(LogonCase{"half_an_hour_ago", 10, 30, "10:00", 60, 30},
                      // logged on before midnight
                      LogonCase{"before_midnight", 0, 10, "23:50", 60, 40},
                      LogonCase{"least_allowance", 10, 0, "10:00", -32768, -32768},
                      // read as 00:00
                      LogonCase{"unreadable_logon_time", 10, 0, "ab:cd", 700, 100}),
    CaseName());

}  // namespace
