// The signals the README names, sent to the real program in each phase of
// its run: while a listening line waits for its caller, and in a session
// with and without a line. Before the door opens a signal ends the program
// at once with its status and a message, having written nothing; once the
// door is open it ends the session in order, PCBOARD.SYS written back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

#include "dropfile/pcboard_images.h"
#include "host/signals.h"
#include "support/case_name.h"
#include "support/door_process.h"

namespace {

using namespace std::chrono_literals;

struct SignalCase {
    const char* name;
    int number;
    const char* named;
};

const SignalCase every_signal[] = {
    {"Sigterm", SIGTERM, "SIGTERM"},
    {"Sigint", SIGINT, "SIGINT"},
    {"Sighup", SIGHUP, "SIGHUP"},
};

bool wait_for_text(const DoorProcess& door, const std::string& name, const std::string& cue)
{
    for (int tries = 0; tries < 400; ++tries) {
        if (door.read(name).find(cue) != std::string::npos) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

class SignalBeforeTheDoorOpens : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalBeforeTheDoorOpens, EndsTheWaitForACallerWithItsStatusAndWritesNothing)
{
    DoorLaunch launch;
    launch.files = reading_room_files("x\r\n");
    launch.environment = {"TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(free_port()), "TOLVAR_SCREEN=none"};
    launch.descriptors[1] = kSysopFile;
    DoorProcess door(launch);
    ASSERT_TRUE(wait_for_text(door, "sysop.txt", "waiting for a caller")) << door.sysop_output();
    door.signal(GetParam().number);
    EXPECT_EQ(door.wait_for_exit(20s), host::ended_by_signal_status) << door.sysop_output();
    EXPECT_NE(door.sysop_output().find(std::string(GetParam().named) + " ended the program before the door opened"),
              std::string::npos)
        << door.sysop_output();
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(door.folder())) entries += entry.exists();
    EXPECT_EQ(entries, launch.files.size() + 1);   // only the sysop's transcript is new
    EXPECT_EQ(door.read("DORINFO1.DEF"), launch.files["DORINFO1.DEF"]);
}

INSTANTIATE_TEST_SUITE_P(EverySignal, SignalBeforeTheDoorOpens, testing::ValuesIn(every_signal), CaseName());

// A session that ends in order writes PCBOARD.SYS back: its time stamp
// moves, its length stays. SIGHUP where a caller is on the line is that
// caller hanging up, a lost carrier; every other signal is a Ctrl-Break.
struct SessionCase {
    const char* name;
    int number;
    bool telnet;   // a caller on a telnet line, else a local session without one
    const char* logged;      // the session log's exit line
    const char* exit_line;   // what the sysop sees last
};

void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }

class SignalInASession : public testing::TestWithParam<SessionCase> {};

TEST_P(SignalInASession, EndsTheSessionInOrderWithTheWriteBack)
{
    const SessionCase& c = GetParam();
    PcboardFile image = layout_b().put(112, event_half_a_day_away());
    if (!c.telnet) image.put(18, "Local").put(125, "0");
    DoorLaunch launch;
    launch.files = reading_room_files("x\r\n");
    launch.files.erase("DORINFO1.DEF");
    launch.files["PCBOARD.SYS"] = image.bytes;
    launch.arguments = {"PCBOARD.SYS", "TOLVAR.KFG"};
    uint16_t port = free_port();
    launch.environment = {"TOLVAR_SCREEN=line", "TOLVAR_LOG=session.log"};
    if (c.telnet) launch.environment.push_back("TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port));
    launch.descriptors[1] = kSysopFile;
    DoorProcess door(launch);
    int fd = c.telnet ? connect_to(port) : -1;
    if (c.telnet) {
        ASSERT_GE(fd, 0);
        Caller caller(fd, fd, true);
        ASSERT_TRUE(reach_menu(caller)) << caller.text();
    } else {
        // The sysop's console is the only screen; the welcome's Enter prompt waits there.
        ASSERT_TRUE(wait_for_text(door, "sysop.txt", welcome_enter_cue)) << door.sysop_output();
    }
    std::filesystem::path drop = door.folder() / "PCBOARD.SYS";
    utimbuf long_ago{1000, 1000};
    ASSERT_EQ(utime(drop.c_str(), &long_ago), 0);
    door.signal(c.number);
    EXPECT_EQ(door.wait_for_exit(30s), 0) << door.sysop_output();
    struct stat info{};
    ASSERT_EQ(stat(drop.c_str(), &info), 0);
    EXPECT_NE(info.st_mtime, 1000) << "PCBOARD.SYS was not written back";
    EXPECT_EQ(static_cast<size_t>(info.st_size), image.bytes.size());
    EXPECT_NE(door.sysop_output().find(c.exit_line), std::string::npos) << door.sysop_output();
    std::string log = door.read("session.log");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    if (fd >= 0) close(fd);
}

constexpr char ctrl_break[] = "exit Ctrl-Break reason 0";
constexpr char carrier_lost[] = "exit carrier lost reason 1";
constexpr char returning[] = "Returning to system";

const SessionCase session_cases[] = {
    {"LocalSighup", SIGHUP, false, ctrl_break, returning},
    {"LocalSigterm", SIGTERM, false, ctrl_break, returning},
    {"LocalSigint", SIGINT, false, ctrl_break, returning},
    {"TelnetSighup", SIGHUP, true, carrier_lost, "CARRIER LOST!!"},
    {"TelnetSigterm", SIGTERM, true, ctrl_break, returning},
    {"TelnetSigint", SIGINT, true, ctrl_break, returning},
};

INSTANTIATE_TEST_SUITE_P(EveryKindOfSession, SignalInASession, testing::ValuesIn(session_cases), CaseName());

}  // namespace
