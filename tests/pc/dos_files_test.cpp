#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/pc.h"
#include "support/case_name.h"
#include "support/virtual_pc.h"

namespace {

Registers dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, const void* pointer = nullptr, uint16_t dx = 0)
{
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    if (pointer != nullptr) r.set_ds_dx(far_pointer(pointer));
    interrupt(0x21, r);
    return r;
}

// The handle, or minus the DOS error code.
int open_file(const char* path, uint8_t mode)
{
    Registers r = dos(static_cast<uint16_t>(0x3D00 | mode), 0, 0, path);
    return r.carry ? -r.ax : r.ax;
}

constexpr int sharing_violation = -32;

struct SharingCase {
    const char* name;
    uint8_t first, second;
    bool second_opens;
};

class DosSharingModes : public ::testing::TestWithParam<SharingCase> {};

TEST_P(DosSharingModes, AreEnforcedBetweenOpeners)
{
    const SharingCase& c = GetParam();
    VirtualPc machine;
    machine.write_file("shared.dat", "x");
    int first = open_file("SHARED.DAT", c.first);
    ASSERT_GT(first, 0);
    int second = open_file("shared.dat", c.second);
    EXPECT_EQ(second > 0, c.second_opens) << std::hex << int(c.first) << " then " << int(c.second);
    if (!c.second_opens) {
        EXPECT_EQ(second, sharing_violation);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Openers, DosSharingModes,
    ::testing::Values(SharingCase{"deny_all_refuses_a_deny_none_reader", 0x12, 0x40, false},
                      SharingCase{"deny_all_is_refused_while_someone_reads", 0x40, 0x12, false},
                      SharingCase{"deny_all_twice", 0x12, 0x12, false},
                      SharingCase{"deny_none_readers_share", 0x40, 0x40, true},
                      SharingCase{"deny_none_refuses_nothing", 0x40, 0x42, true},
                      SharingCase{"deny_none_writer_then_reader", 0x42, 0x41, true},
                      SharingCase{"deny_write_lets_readers_in", 0x20, 0x40, true},
                      SharingCase{"deny_write_lets_no_writer_in", 0x20, 0x41, false},
                      SharingCase{"deny_write_cannot_deny_a_writer_already_there", 0x41, 0x20, false},
                      SharingCase{"deny_read_keeps_readers_out", 0x30, 0x40, false},
                      SharingCase{"compatibility_readers_share", 0x00, 0x00, true},
                      SharingCase{"compatibility_writer_holds_the_file_alone", 0x02, 0x40, false}),
    CaseName());

// What a fresh program on the same folder gets when it opens `name`.
int open_in_other_process(const VirtualPc& machine, const char* name, uint8_t mode)
{
    pid_t child = fork();
    if (child == 0) {
        pc::Config config;
        config.virtual_clock = true;
        config.drives['C'] = machine.folder().string();
        pc::boot(config);
        int result = open_file(name, mode);
        _exit(result > 0 ? 0 : -result);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DosSharing, HoldsAgainstAnotherProcess)
{
    VirtualPc machine;
    machine.write_file("PCBOARD.SYS", "x");
    machine.write_file("DOOR.SYS", "x");
    ASSERT_GT(open_file("PCBOARD.SYS", 0x12), 0);
    EXPECT_EQ(open_in_other_process(machine, "PCBOARD.SYS", 0x40), 32);
    ASSERT_GT(open_file("DOOR.SYS", 0x40), 0);
    EXPECT_EQ(open_in_other_process(machine, "DOOR.SYS", 0x40), 0);
    EXPECT_EQ(open_in_other_process(machine, "DOOR.SYS", 0x12), 32);
}

TEST(DosFiles, ReadWriteSeekAndTruncate)
{
    VirtualPc machine;
    machine.write_file("data.txt", "0123456789");
    int handle = open_file("DATA.TXT", 0x12);
    ASSERT_GT(handle, 0);
    char buffer[4] = {};
    Registers r = dos(0x3F00, static_cast<uint16_t>(handle), 4, buffer);
    EXPECT_EQ(r.ax, 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");

    r = dos(0x4202, static_cast<uint16_t>(handle), 0, nullptr, 0);   // length
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.dx, 0);
    EXPECT_EQ(r.ax, 10);

    dos(0x4200, static_cast<uint16_t>(handle), 0, nullptr, 2);
    r = dos(0x4000, static_cast<uint16_t>(handle), 2, "ab");
    EXPECT_EQ(r.ax, 2);
    r = dos(0x4000, static_cast<uint16_t>(handle), 0, "");   // cut here
    EXPECT_FALSE(r.carry);
    r = dos(0x3F00, static_cast<uint16_t>(handle), 4, buffer);
    EXPECT_EQ(r.ax, 0);   // at the end
    EXPECT_FALSE(dos(0x3E00, static_cast<uint16_t>(handle)).carry);
    EXPECT_EQ(machine.read_file("data.txt"), "01ab");
}

TEST(DosFiles, CreateNewMakesTheFileOnlyWhenThereIsNone)
{
    VirtualPc machine;
    Registers r = dos(0x5B00, 0, 0, "WALL.TXT");
    ASSERT_FALSE(r.carry);
    EXPECT_EQ(dos(0x4000, r.ax, 5, "first").ax, 5);
    // Held by its creator, the file is nobody else's to open meanwhile.
    EXPECT_EQ(open_file("WALL.TXT", 0x12), sharing_violation);
    dos(0x3E00, r.ax);
    r = dos(0x5B00, 0, 0, "wall.txt");
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 80);
    EXPECT_EQ(machine.read_file("WALL.TXT"), "first");
}

struct ErrorCase {
    const char* name;
    uint16_t ax;
    bool use_handle;   // BX = the handle of a read-only open of "ro.txt"
    uint16_t bx;
    const char* path;
    uint16_t error;
};

const ErrorCase error_cases[] = {
    {"missing_file", 0x3D40, false, 0, "C:\\NONE.TXT", 2},
    {"missing_folder", 0x3D40, false, 0, "C:\\NONE\\FILE.TXT", 3},
    {"unknown_drive", 0x3D40, false, 0, "Q:\\FILE.TXT", 3},
    {"a_folder_is_not_a_file", 0x3D40, false, 0, "C:\\SUB", 5},
    // A FIFO's open would wait for a writer (or reader) for good.
    {"a_FIFO_read_is_as_good_as_missing", 0x3D40, false, 0, "C:\\FIFO", 2},
    {"a_FIFO_written_is_as_good_as_missing", 0x3D41, false, 0, "C:\\FIFO", 2},
    {"a_FIFO_created_over_is_as_good_as_missing", 0x3C00, false, 0, "C:\\FIFO", 2},
    {"invalid_access_code", 0x3D43, false, 0, "RO.TXT", 12},
    {"create_a_new_file_over_one_there_is", 0x5B00, false, 0, "ro.TXT", 80},
    {"write_to_a_read_only_handle", 0x4000, true, 0, "x", 5},
    {"read_from_a_closed_handle", 0x3F00, false, 9, nullptr, 6},
    {"close_a_handle_never_opened", 0x3E00, false, 19, nullptr, 6},
    {"seek_a_DOS_device_handle", 0x4200, false, 0, nullptr, 6},
};

class DosFileFailures : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DosFileFailures, SetCarryAndTheDosErrorCode)
{
    const ErrorCase& c = GetParam();
    VirtualPc machine;
    machine.write_file("ro.txt", "r");
    machine.write_file("sub/inner.txt", "i");
    ASSERT_EQ(mkfifo(machine.path("fifo").c_str(), 0600), 0);
    uint16_t bx = c.bx;
    if (c.use_handle) bx = static_cast<uint16_t>(open_file("RO.TXT", 0x40));
    char buffer[8];
    Registers r = dos(c.ax, bx, 1, c.path ? static_cast<const void*>(c.path) : buffer);
    EXPECT_TRUE(r.carry) << c.name;
    EXPECT_EQ(r.ax, c.error) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Calls, DosFileFailures, ::testing::ValuesIn(error_cases), CaseName());

TEST(DosPaths, ResolveWithoutRegardToCase)
{
    VirtualPc machine;
    machine.write_file("bbs/node1/door.sys", "drop file");
    std::string expected = machine.path("bbs/node1/door.sys").string();
    EXPECT_EQ(pc::host_path("C:\\BBS\\Node1\\DOOR.SYS"), expected);
    EXPECT_EQ(pc::host_path("c:/bbs/NODE1/door.SYS"), expected);
    EXPECT_EQ(pc::host_path("BBS\\NODE1\\DOOR.SYS"), expected);
    EXPECT_EQ(pc::host_path("\\BBS\\..\\..\\BBS\\NODE1\\DOOR.SYS"), expected);   // not above the root
    EXPECT_EQ(pc::host_path("C:\\BBS\\NEW.TXT"), machine.path("bbs").string() + "/NEW.TXT");
    EXPECT_EQ(pc::host_path("C:\\NONE\\NEW.TXT"), "");

    int handle = open_file("C:\\BBS\\NODE1\\DOOR.SYS", 0x40);
    ASSERT_GT(handle, 0);
    char buffer[16] = {};
    EXPECT_EQ(dos(0x3F00, static_cast<uint16_t>(handle), 16, buffer).ax, 9);
    EXPECT_EQ(std::string(buffer), "drop file");
}

std::string upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The two ways C: becomes the host's root: said so, with the test's folder
// as its current directory, or left out, so the process's own current
// directory is C:'s.
struct HostRoot {
    const char* name;
    std::function<void(pc::Config&)> adjust;
};

void PrintTo(const HostRoot& c, std::ostream* out) { *out << c.name; }

class DosPathsOnTheHostRoot : public ::testing::TestWithParam<HostRoot> {};

// A case that moves the process into the test's folder moves it back: the
// folder goes with the test, and every later test needs a current directory.
class BackToTheCurrentDirectory {
public:
    BackToTheCurrentDirectory() = default;
    BackToTheCurrentDirectory(const BackToTheCurrentDirectory&) = delete;
    BackToTheCurrentDirectory& operator=(const BackToTheCurrentDirectory&) = delete;
    ~BackToTheCurrentDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(folder_, ignored);
    }

private:
    std::filesystem::path folder_ = std::filesystem::current_path();
};

TEST_P(DosPathsOnTheHostRoot, HostPathsNameWhatTheyNameOnTheHost)
{
    BackToTheCurrentDirectory back;
    VirtualPc machine(GetParam().adjust);
    machine.write_file("bbs/node1/door.sys", "drop file");
    const std::string folder = machine.folder().string();
    const std::string leaf = machine.folder().filename().string();
    const std::string expected = machine.path("bbs/node1/door.sys").string();
    // As a BBS passes them, then upper-cased as the door's opening leaves them.
    for (const std::string& path : std::vector<std::string>{folder + "/bbs/node1/door.sys", "bbs/node1/door.sys", "./bbs/node1/door.sys",
                                    "../" + leaf + "/bbs/node1/door.sys", "/../../" + folder + "/bbs/node1/door.sys",
                                    "C:" + folder + "/bbs/node1/door.sys", "C:bbs\\node1\\door.sys"}) {
        EXPECT_EQ(pc::host_path(path), expected) << path;
        EXPECT_EQ(pc::host_path(upper(path)), expected) << path;
    }
    EXPECT_EQ(pc::host_path(folder + "/bbs/NEW.TXT"), machine.path("bbs").string() + "/NEW.TXT");
    EXPECT_EQ(pc::host_path("/NONE-SUCH-FOLDER/NEW.TXT"), "");
    EXPECT_EQ(pc::host_path("/"), "/");

    int handle = open_file(upper(folder + "/bbs/node1/door.sys").c_str(), 0x40);
    ASSERT_GT(handle, 0);
    char buffer[16] = {};
    EXPECT_EQ(dos(0x3F00, static_cast<uint16_t>(handle), 16, buffer).ax, 9);
    EXPECT_EQ(std::string(buffer), "drop file");
}

INSTANTIATE_TEST_SUITE_P(
    Roots, DosPathsOnTheHostRoot,
    ::testing::Values(HostRoot{"root_with_its_current_directory",
                               [](pc::Config& config) {
                                   config.current_directories['C'] = config.drives['C'];
                                   config.drives['C'] = "/";
                               }},
                      HostRoot{"no_drive_c_given",
                               [](pc::Config& config) {
                                   ASSERT_EQ(chdir(config.drives['C'].c_str()), 0);
                                   config.drives.erase('C');
                               }}),
    CaseName());

TEST(DosPaths, DriveLettersMapToTheirFolders)
{
    std::string d_folder;
    VirtualPc machine([&](pc::Config& config) {
        d_folder = config.drives['C'] + "/elsewhere";
        config.drives['D'] = d_folder;
    });
    machine.write_file("elsewhere/Text.Txt", "d");
    EXPECT_EQ(pc::host_path("D:\\TEXT.TXT"), d_folder + "/Text.Txt");
    EXPECT_EQ(pc::host_path("E:\\TEXT.TXT"), "");
}

}  // namespace
