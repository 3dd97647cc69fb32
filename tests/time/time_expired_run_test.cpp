// The real program, started as a BBS would start it, for a caller whose time
// is already used up.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

#include "support/door_process.h"

TEST(TimeExpiredRun, NoMinutesLeftEndsTheDoorWithinTheNextClockMinute)
{
    DoorLaunch launch;
    launch.files = {
        {"DORINFO1.DEF",
         "TEST BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n0\r\nERIKA\r\nMUSTER\r\nBERLIN\r\n1\r\n10\r\n0\r\n"},
        {"TOLVAR.KFG", "TEXT1.TXT\r\nErster Text\r\n"},
        {"TEXT1.TXT", "Hallo.\r\n"},
    };
    launch.environment = {"TOLVAR_SCREEN=line"};
    // Nothing typed: standard input a pipe at its end (on /dev/null the
    // door would refuse a local session with nobody at it); standard output
    // into a file.
    launch.descriptors[1] = kSysopFile;

    auto clock_minute = [] {
        return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const auto launch_minute = clock_minute();
    auto started = std::chrono::steady_clock::now();
    DoorProcess door(launch);
    door.close_standard_io();
    // Bounded: a door that never ends must not hang the suite.
    int status = door.wait_for_exit(std::chrono::seconds(75));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto end_minute = clock_minute();
    std::string output = door.sysop_output();

    ASSERT_NE(status, -1) << "still running or killed after " << seconds << " s; output:\n" << output;
    EXPECT_EQ(status, 0) << output;
    // The caller may stay until the clock minute changes, and no longer: one
    // clock minute at most, and a little for starting up and closing.
    EXPECT_GT(end_minute, launch_minute) << "ended after " << seconds << " s; output:\n" << output;
    EXPECT_LT(seconds, 62.0) << output;
    // Headless, the console's text goes to standard output, the exit line too.
    EXPECT_NE(output.find(" Returning to system, time Expired!"), std::string::npos) << output;
    std::cout << "door ended by itself after " << seconds << " s\n";
}
