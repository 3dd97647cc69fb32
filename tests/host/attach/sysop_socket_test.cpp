// The sysop socket's place: made 0600 in a folder of the door's user alone,
// a dead door's socket replaced, a live one's and anything else left alone,
// and gone with the door.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "host/attach/sysop_socket.h"
#include "support/temp_folder.h"

namespace {

using host::attach::SysopSocket;
namespace fs = std::filesystem;

// A socket bound at `path` and closed without removing it: what a door
// killed with SIGKILL leaves behind.
void leave_dead_socket(const fs::path& path)
{
    int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and at most size minus one bytes are copied, so the path always
    // ends in a null byte; a longer path would be cut short without an error.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // ASSERT_EQ returns from this helper alone, not from the test that called it.
    ASSERT_EQ(bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(descriptor);
}

TEST(SysopSocket, IsTheDoorUsersAloneAndGoesWithTheDoor)
{
    TempFolder folder("tolvar-socket");
    fs::path path = folder.path() / "node1.sock";
    {
        std::string error;
        SysopSocket socket(path.string(), error);
        ASSERT_TRUE(socket.is_open()) << error;
        struct stat status{};
        // lstat does not follow a symbolic link, so the checks below are about the entry at the
        // path itself.
        ASSERT_EQ(lstat(path.c_str(), &status), 0);
        EXPECT_TRUE(S_ISSOCK(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_EQ(status.st_uid, geteuid());

        // A second door on the same path finds this one alive.
        std::string second_error;
        // Built while the first socket is still in scope; its refusal must leave that one's file
        // in place.
        SysopSocket second(path.string(), second_error);
        EXPECT_FALSE(second.is_open());
        EXPECT_NE(second_error.find("another door is listening there"), std::string::npos) << second_error;
    }
    // The inner scope has ended, so both destructors have run before this looks for the file.
    EXPECT_FALSE(fs::exists(path));
}

TEST(SysopSocket, ReplacesTheSocketOfAKilledDoor)
{
    TempFolder folder("tolvar-socket");
    fs::path path = folder.path() / "node1.sock";
    leave_dead_socket(path);
    std::string error;
    SysopSocket socket(path.string(), error);
    ASSERT_TRUE(socket.is_open()) << error;
    // A path left with the dead socket would refuse this connection, so a descriptor of 0 or more
    // shows that the new one is listening.
    int client = host::attach::connect_to_socket(path.string());
    EXPECT_GE(client, 0);
    close(client);
}

TEST(SysopSocket, RefusesAPlaceOthersCouldTamperWith)
{
    struct Case {
        const char* name;
        fs::perms folder_mode;
        bool regular_file_there;
        const char* says;
    };
    // The sticky bit in 01777 does not make a folder acceptable. The last case has a 0700 folder,
    // so only the regular file can cause its refusal.
    const Case cases[] = {
        {"a folder all may write", fs::perms(0777), false, "may be written by other users"},
        {"a folder like /tmp", fs::perms(01777), false, "may be written by other users"},
        {"a folder its group may write", fs::perms(0770), false, "may be written by other users"},
        {"a file in the socket's place", fs::perms(0700), true, "something else is there"},
    };
    for (const Case& c : cases) {
        TempFolder folder("tolvar-socket");
        fs::permissions(folder.path(), c.folder_mode);
        fs::path path = folder.path() / "node1.sock";
        // The temporary stream is destroyed at the end of this statement, so the text is written
        // out before SysopSocket sees the file.
        if (c.regular_file_there) std::ofstream(path) << "keep me";
        std::string error;
        SysopSocket socket(path.string(), error);
        EXPECT_FALSE(socket.is_open()) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        if (c.regular_file_there) {
            std::ifstream kept(path);
            std::string text;
            std::getline(kept, text);
            EXPECT_EQ(text, "keep me") << c.name;
        }
        fs::permissions(folder.path(), fs::perms(0700));
    }
}

}  // namespace
