// The built program run as a BBS runs it: in a folder of its own with the
// files it needs, its standard descriptors wired as the test says, and the
// caller's end of the line read and typed by the test.
#ifndef TOLVARIN_TESTS_SUPPORT_DOOR_PROCESS_H
#define TOLVARIN_TESTS_SUPPORT_DOOR_PROCESS_H

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/temp_folder.h"

// A remote caller's DORINFO1.DEF on COM1, a catalogue of one text, help and
// welcome: the files every line test starts from.
std::map<std::string, std::string> reading_room_files(const std::string& text);

struct DoorLaunch {
    std::string program = TOLVAR_BINARY;         // the door's executable
    std::map<std::string, std::string> files;   // name -> bytes, in the door's folder
    std::vector<std::string> environment;      // NAME=VALUE, added to TOLVAR_DRIVE_C and PATH
    // TOLVAR_DRIVE_C names the door's folder; false leaves it out, as a BBS
    // that sets nothing does, so C: is the host's root and the door's folder
    // its current directory.
    bool map_drive_c = true;
    std::vector<std::string> arguments = {"DORINFO1.DEF", "TOLVAR.KFG"};
    // The door's descriptors 0, 1, 2 and 3; -1: 0 is a pipe the test types
    // into, 1 a pipe it reads, 2 the file sysop.txt, 3 closed. kSysopFile
    // puts the file sysop.txt there.
    int descriptors[4] = {-1, -1, -1, -1};
    // Descriptor 0 becomes the controlling terminal of a new session.
    bool controlling_terminal = false;
    // The largest file the door may write, in bytes, as `ulimit -f` sets it;
    // -1: no limit of the test's own.
    long file_size_limit = -1;
    // As a BBS's own user rather than root (when the test runs as root), so
    // that file permissions hold for the door: as user nobody, its folder
    // open to all, the files in it readable and the sysop file its own.
    bool unprivileged = false;
    // The door's folder and files are someone else's, as when root installed
    // them and the BBS runs the door as its own user: run as root, the test
    // starts the door as nobody on files of mode 0644; run as anyone else,
    // it makes the files 0444, so that they may be read and never written.
    bool files_only_readable = false;
};
constexpr int kSysopFile = -2;

class DoorProcess {
public:
    explicit DoorProcess(const DoorLaunch& launch);
    ~DoorProcess();
    DoorProcess(const DoorProcess&) = delete;
    DoorProcess& operator=(const DoorProcess&) = delete;

    // The exit status, or -1 when the program has not ended within `limit`
    // or was ended by a signal.
    int wait_for_exit(std::chrono::seconds limit);
    std::string sysop_output() const { return read("sysop.txt"); }
    std::string read(const std::string& name) const;
    // The figures the program wrote at its end to TOLVAR_COUNTS=FILE, a file
    // of its folder, by name; empty when it wrote none.
    std::map<std::string, uint64_t> counts(const std::string& file) const;
    const std::filesystem::path& folder() const { return folder_; }
    void signal(int number) const;
    int stdin_fd() const { return stdin_; }
    int stdout_fd() const { return stdout_; }
    // The caller on standard input and output hangs up: the test's ends of
    // both pipes close.
    void close_standard_io();

private:
    // Removed after the destructor has ended the program.
    TempFolder temp_{"tolvar-door"};
    std::filesystem::path folder_ = temp_.path();
    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1;
};

// The caller's end: reads what the door sends (telnet commands left out
// when `telnet`) and types.
class Caller {
public:
    Caller(int read_fd, int write_fd, bool telnet = false) : in_(read_fd), out_(write_fd), telnet_(telnet) {}

    // Reads until `cue` has arrived; false when the door stops sending first.
    bool wait_for(const std::string& cue, std::chrono::seconds limit = std::chrono::seconds(20));
    void type(const std::string& keys);
    // Everything until the door closes the connection.
    void read_to_end();
    const std::string& text() const { return text_; }
    const std::string& telnet_commands() const { return commands_; }

private:
    bool read_some(int milliseconds);
    void take(uint8_t byte);

    int in_, out_;
    bool telnet_;
    std::string text_, commands_;
    size_t looked_ = 0;
    int iac_left_ = 0;
};

// Every session opens the same way: the welcome screen's Enter prompt,
// answered with the caller's `enter`, brings the menu.
inline const char menu_cue[] = "[E]nde : ";
inline const char welcome_enter_cue[] = "Weitermachen";
bool reach_menu(Caller& caller, const std::string& enter = "\r");
// From the menu: the caller reads text 1, which begins with `text`, comes
// back to the menu and leaves with E; false at the first cue that does not
// come.
bool read_text_and_leave(Caller& caller, const std::string& text);

// The exit status of `pid`, or -1 when it has not ended within `limit` or
// was ended by a signal; `pid` becomes -1 once it has been waited for.
int wait_for_exit(pid_t& pid, std::chrono::seconds limit);

// A pseudo-terminal: the test types on and reads the master, the door gets
// the slave.
struct Pty {
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    int master = -1, slave = -1;
};

uint16_t free_port();
// Connects to a loopback port, retrying while the door is not listening yet.
int connect_to(uint16_t port);
// Listens on a free loopback port, which it tells; -1 when it cannot.
int listen_on_loopback(uint16_t& port);
// The connection of whoever calls `server` within `limit`, or -1.
int accept_within(int server, std::chrono::milliseconds limit);

// A file's bytes; empty when it cannot be read.
std::string file_bytes(const std::filesystem::path& file);

#endif
