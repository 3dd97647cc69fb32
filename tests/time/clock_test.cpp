#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "door/time/clock.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "support/virtual_pc.h"

TEST(Clock, DateAndClockTextsFromDos)
{
    struct Case {
        int year, month, day, hour, minute, second;
        const char* date;
        const char* clock;
    };
    const Case cases[] = {
        {1994, 3, 7, 9, 5, 3, "03/07/94", "09:05:03"},
        {2005, 12, 31, 23, 59, 59, "12/31/05", "23:59:59"},
        {1999, 1, 1, 0, 0, 0, "01/01/99", "00:00:00"},
        {2000, 2, 29, 12, 30, 0, "02/29/00", "12:30:00"},
        {2026, 11, 22, 10, 0, 7, "11/22/26", "10:00:07"},
    };
    for (const Case& c : cases) {
        VirtualPc pc([&](pc::Config& config) {
            config.start_year = c.year, config.start_month = c.month, config.start_day = c.day;
            config.start_hour = c.hour, config.start_minute = c.minute, config.start_second = c.second;
        });
        char date[9] = "????????";
        char clock[9] = "????????";
        format_date(date);
        format_clock(clock);
        EXPECT_STREQ(date, c.date) << c.year;
        EXPECT_STREQ(clock, c.clock) << c.date;
    }
}

TEST(Clock, ParseHhmmKeepsEveryTextInsideTheDay)
{
    struct Case {
        const char* text;
        int16_t minute_of_day;
    };
    const Case cases[] = {
        {"10:30", 630},  {"00:00", 0},    {"23:59", 1439}, {"12.45", 765},   // separator not looked at
        {"08:05:59", 485},                                                      // seconds ignored
        {"ab:cd", 0},    {"", 0},         {"7", 420},      {"12", 720},      {"12:", 720},
        {"12:3", 723},   {"9:30", 540},   {" 9:05", 545},  {"25:99", 1439},  {"-1:-5", 0},
    };
    for (const Case& c : cases) {
        // Exactly as long as the text, so that a read past its NUL shows
        // under the address sanitizer.
        std::string source = c.text;
        std::unique_ptr<char[]> text(new char[source.size() + 1]);
        source.copy(text.get(), source.size());
        text[source.size()] = 0;
        EXPECT_EQ(parse_hhmm(text.get()), c.minute_of_day) << '"' << c.text << '"';
    }
}

TEST(Clock, DelaySecondsWaitsWholeSecondsBeyondTheMillisecondRange)
{
    VirtualPc pc;
    uint64_t before = pc::now_us();
    delay_seconds(70);   // 70 000 ms does not fit the run-time's 16-bit delay
    uint64_t waited = pc::now_us() - before;
    EXPECT_GE(waited, 70'000'000u);
    EXPECT_LT(waited, 70'500'000u);
}
