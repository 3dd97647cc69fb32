/*
 * Checks the door's clock helpers against a virtual PC: the date and clock texts made from the DOS
 * time, the reading of HH:MM texts, and the wait in whole seconds. The texts are compared
 * character by character, since other code reads times from fixed positions. The parser is given
 * broken input as well as good, because its result must be a minute of the day whatever the text
 * holds. The delay is measured on the virtual clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "door/time/time_of_day.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "support/case_name.h"
#include "support/virtual_pc.h"

namespace {

struct DateCase {
    const char* name;
    int year, month, day, hour, minute, second;
    const char* date;
    const char* clock;
};

void PrintTo(const DateCase& c, std::ostream* out) { *out << c.name; }

class ClockTexts : public ::testing::TestWithParam<DateCase> {};

TEST_P(ClockTexts, DateAndClockTextsFromDos)
{
    const DateCase& c = GetParam();
    VirtualPc pc([&](pc::Config& config) {
        config.start_year = c.year, config.start_month = c.month, config.start_day = c.day;
        config.start_hour = c.hour, config.start_minute = c.minute, config.start_second = c.second;
    });
    // Eight filler characters and the NUL fill the nine bytes exactly, so a position that the
    // formatter leaves unwritten shows up as a question mark.
    char date[9] = "????????";
    char clock[9] = "????????";
    format_date(date);
    format_clock(clock);
    EXPECT_STREQ(date, c.date) << c.year;
    EXPECT_STREQ(clock, c.clock) << c.date;
}

// The year keeps only its last two digits, with a leading zero: 2005 gives 05 and 2000 gives 00.
INSTANTIATE_TEST_SUITE_P(
    Dates, ClockTexts,
    ::testing::Values(DateCase{"single_digits", 1994, 3, 7, 9, 5, 3, "03/07/94", "09:05:03"},
                      DateCase{"last_second_of_the_year", 2005, 12, 31, 23, 59, 59, "12/31/05", "23:59:59"},
                      DateCase{"first_second_of_the_year", 1999, 1, 1, 0, 0, 0, "01/01/99", "00:00:00"},
                      DateCase{"leap_day_2000", 2000, 2, 29, 12, 30, 0, "02/29/00", "12:30:00"},
                      DateCase{"year_2026", 2026, 11, 22, 10, 0, 7, "11/22/26", "10:00:07"}),
    CaseName());

struct HhmmCase {
    const char* name;
    const char* text;
    int16_t minute_of_day;
};

void PrintTo(const HhmmCase& c, std::ostream* out) { *out << c.name; }

class ClockParseHhmm : public ::testing::TestWithParam<HhmmCase> {};

TEST_P(ClockParseHhmm, ParseHhmmKeepsEveryTextInsideTheDay)
{
    const HhmmCase& c = GetParam();
    // Exactly as long as the text, so that a read past its NUL shows
    // under the address sanitizer.
    std::string source = c.text;
    std::unique_ptr<char[]> text(new char[source.size() + 1]);
    source.copy(text.get(), source.size());
    // std::string::copy adds no terminator, so the NUL is set by hand. For the empty text the
    // buffer is this one byte, and even a look at a second character is out of bounds.
    text[source.size()] = 0;
    EXPECT_EQ(parse_hhmm(text.get()), c.minute_of_day) << '"' << c.text << '"';
}

// The result is hours times 60 plus minutes, held to 0 through 1439. A missing part counts as 0,
// and a single digit is taken as units: "12:3" is 720 + 3 = 723, not half past. "25:99" would be
// 1599 and is cut to 1439.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClockParseHhmm,
    ::testing::Values(HhmmCase{"half_past_ten", "10:30", 630},
                      HhmmCase{"midnight", "00:00", 0},
                      HhmmCase{"last_minute", "23:59", 1439},
                      // separator not looked at
                      HhmmCase{"dot_separator", "12.45", 765},
                      // seconds ignored
                      HhmmCase{"seconds_ignored", "08:05:59", 485},
                      HhmmCase{"letters", "ab:cd", 0},
                      HhmmCase{"empty", "", 0},
                      HhmmCase{"one_digit_hour_only", "7", 420},
                      HhmmCase{"two_digit_hour_only", "12", 720},
                      HhmmCase{"hour_and_colon", "12:", 720},
                      HhmmCase{"one_digit_minute", "12:3", 723},
                      HhmmCase{"one_digit_hour", "9:30", 540},
                      HhmmCase{"leading_blank", " 9:05", 545},
                      HhmmCase{"past_the_day_is_cut", "25:99", 1439},
                      HhmmCase{"negative_is_cut", "-1:-5", 0}),
    CaseName());

}  // namespace

TEST(Clock, DelaySecondsWaitsWholeSecondsBeyondTheMillisecondRange)
{
    VirtualPc pc;
    uint64_t before = pc::now_us();
    delay_seconds(70);   // 70 000 ms does not fit the run-time's 16-bit delay
    uint64_t waited = pc::now_us() - before;
    // Squeezed into 16 bits, 70 000 would become 4464 and the wait would last under five seconds,
    // which this lower bound catches. The upper bound allows half a second of overrun.
    EXPECT_GE(waited, 70'000'000u);
    EXPECT_LT(waited, 70'500'000u);
}
