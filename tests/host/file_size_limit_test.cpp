// The real program under a file-size limit (`ulimit -f`, as a BBS that
// limits its doors sets it, or a quota that is full), and writing to a full
// device: a write past the limit fails like any other failed write. The
// caller's session runs to its exit line, the transcript and the log lose
// what does not fit (said once on standard error, and the log only whole
// lines), and PCBOARD.SYS, which cannot be written back whole, stays as the
// BBS wrote it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "dropfile/pcboard_images.h"
#include "support/case_name.h"
#include "support/door_process.h"

namespace {

using namespace std::chrono_literals;

size_t count_of(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::string read_all(int descriptor)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    return text;
}

struct LimitCase {
    const char* name;
    long bytes;          // the largest file the door may write; -1: no limit
    bool full_device;    // transcript and log on /dev/full (ENOSPC)
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class FileSizeLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(FileSizeLimit, IsAFailedWriteThatNeverEndsTheSessionNorSpoilsTheDropFile)
{
    const LimitCase& c = GetParam();
    // 128 bytes: more than either limit allows. The event is put half a day
    // away, so that it never shortens the caller's minutes and the image the
    // door writes back stays the one it read, whenever the test runs.
    const std::string drop_file = layout_b().put(112, event_half_a_day_away()).bytes;
    DoorLaunch launch;
    launch.files = reading_room_files("Der Text.\r\n");
    launch.files.erase("DORINFO1.DEF");
    launch.files["PCBOARD.SYS"] = drop_file;
    launch.arguments = {c.full_device ? "--log=/dev/full" : "--log=session.log", "PCBOARD.SYS", "TOLVAR.KFG"};
    uint16_t port = free_port();
    launch.environment = {"TOLVAR_SCREEN=line", "TOLVAR_COM1=listen:127.0.0.1:" + std::to_string(port)};
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    // The transcript: a file that may not grow either, or the full device.
    launch.descriptors[1] = c.full_device ? full : kSysopFile;
    int errors[2];
    ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
    launch.descriptors[2] = errors[1];
    launch.file_size_limit = c.bytes;
    DoorProcess door(launch);
    close(errors[1]);
    close(full);

    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    Caller caller(fd, fd, true);
    EXPECT_TRUE(reach_menu(caller) && read_text_and_leave(caller, "Der Text.")) << caller.text();
    EXPECT_EQ(door.wait_for_exit(30s), 0) << "the door died";
    close(fd);
    std::string said = read_all(errors[0]);
    close(errors[0]);

    // Under a limit the image cannot go back whole and the old file is left
    // as it was; on a full device it goes back as the session left it, unchanged.
    EXPECT_EQ(door.read("PCBOARD.SYS"), drop_file);
    if (c.bytes >= 0) {
        std::string log = door.read("session.log");
        EXPECT_LE(log.size(), static_cast<size_t>(c.bytes));
        EXPECT_TRUE(log.empty() || log.back() == '\n') << "a log line was cut: " << log;
    }
    EXPECT_EQ(count_of(said, "session log"), 1u) << said;
    EXPECT_EQ(count_of(said, "transcript"), 1u) << said;
}

INSTANTIATE_TEST_SUITE_P(Limits, FileSizeLimit,
                         testing::Values(LimitCase{"NoFileMayGrow", 0, false},
                                         LimitCase{"SmallerThanTheDropFile", 100, false},
                                         LimitCase{"FullDevice", -1, true}),
                         CaseName());

}  // namespace
