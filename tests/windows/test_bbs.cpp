// A Windows BBS of the tests' own, as small as it can be: it listens on a
// loopback port (which it prints as "port N"), takes one telnet caller,
// writes the node's drop file with the caller's socket handle in it and
// starts the door with its handles inherited, as the Windows BBSes start a
// DOOR32.SYS door; it waits for the door, closes the caller's socket and
// ends with the door's exit status.
//
//   test_bbs TEMPLATE DROP_FILE [--console=SYSOP_FILE] [--hold=FILE | --write=FILE]
//            [--serial=COMn] -- DOOR [ARGUMENT...]
//
// TEMPLATE is the drop file's bytes; in them and in the door's arguments
// {handle} stands for the socket's handle. The door's standard output and
// error go to SYSOP_FILE when given, else to the BBS's own. --hold keeps
// FILE open while the door runs, sharing it with nobody, as a BBS (or its
// editor) that has a file open keeps a DOS program out of it; --write keeps
// it open for writing, sharing it with every reader and writer. --serial
// takes the caller on a serial port instead (it prints "serial"), and
// {handle} is the port's handle, as for a DOOR32.SYS of comm type 1.
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string replaced(std::string text, const std::string& name, const std::string& value)
{
    for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
    return text;
}

bool read_file(const char* path, std::string& bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
    std::fclose(file);
    return true;
}

bool write_file(const char* path, const std::string& bytes)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// One argument of a command line, quoted as the C run-time reads it back.
std::string quoted(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string text = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, '\\');
    return text + "\"";
}

int fail(const char* what)
{
    std::fprintf(stderr, "test_bbs: %s (error %lu)\n", what, GetLastError());
    return 100;
}

}  // namespace

int main(int argc, char** argv)
{
    int at = 1;
    if (argc < 5) {
        std::fprintf(stderr, "usage: test_bbs TEMPLATE DROP_FILE [--console=FILE] -- DOOR [ARGUMENT...]\n");
        return 100;
    }
    std::string template_bytes;
    if (!read_file(argv[at++], template_bytes)) return fail("cannot read the template");
    const char* drop_file = argv[at++];
    const char* console = nullptr;
    const char* hold = nullptr;
    const char* serial = nullptr;
    DWORD hold_access = GENERIC_READ | GENERIC_WRITE, hold_sharing = 0;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        if (std::strncmp(argv[at], "--console=", 10) == 0) console = argv[at] + 10;
        if (std::strncmp(argv[at], "--hold=", 7) == 0) hold = argv[at] + 7;
        if (std::strncmp(argv[at], "--serial=", 9) == 0) serial = argv[at] + 9;
        if (std::strncmp(argv[at], "--write=", 8) == 0) {
            hold = argv[at] + 8;
            hold_access = GENERIC_WRITE;
            hold_sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
        }
    }
    if (at + 1 >= argc) return fail("no door to start");
    ++at;

    HANDLE caller = INVALID_HANDLE_VALUE;
    SOCKET socket_caller = INVALID_SOCKET;
    if (serial != nullptr) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        caller = CreateFileA((std::string("\\\\.\\") + serial).c_str(), GENERIC_READ | GENERIC_WRITE, 0, &inherited,
                             OPEN_EXISTING, 0, nullptr);
        if (caller == INVALID_HANDLE_VALUE) return fail("cannot open the serial port");
        std::printf("serial\n");
        std::fflush(stdout);
    } else {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        SOCKET server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (server == INVALID_SOCKET || bind(server, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(server, 1) != 0 || getsockname(server, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return fail("cannot listen");
        std::printf("port %u\n", ntohs(address.sin_port));
        std::fflush(stdout);
        socket_caller = accept(server, nullptr, nullptr);
        closesocket(server);
        if (socket_caller == INVALID_SOCKET) return fail("accept failed");
        caller = reinterpret_cast<HANDLE>(socket_caller);
        // The door inherits the caller's connection, as every Windows BBS hands it on.
        SetHandleInformation(caller, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    std::string handle = std::to_string(reinterpret_cast<uintptr_t>(caller));
    if (!write_file(drop_file, replaced(template_bytes, "{handle}", handle))) return fail("cannot write the drop file");
    HANDLE held = INVALID_HANDLE_VALUE;
    if (hold != nullptr) {
        held = CreateFileA(hold, hold_access, hold_sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) return fail("cannot hold the file");
    }

    std::string command_line;
    for (int i = at; i < argc; ++i) {
        if (i > at) command_line += ' ';
        command_line += quoted(replaced(argv[i], "{handle}", handle));
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    HANDLE sysop = INVALID_HANDLE_VALUE;
    if (console != nullptr) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        sysop = CreateFileA(console, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        SECURITY_ATTRIBUTES nowhere_inherited{sizeof nowhere_inherited, nullptr, TRUE};
        HANDLE nowhere = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &nowhere_inherited,
                                     OPEN_EXISTING, 0, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nowhere;
        startup.hStdOutput = sysop;
        startup.hStdError = sysop;
    }
    PROCESS_INFORMATION door{};
    std::vector<char> writable(command_line.begin(), command_line.end());
    writable.push_back('\0');
    if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &door))
        return fail("cannot start the door");
    WaitForSingleObject(door.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(door.hProcess, &status);
    CloseHandle(door.hThread);
    CloseHandle(door.hProcess);
    if (sysop != INVALID_HANDLE_VALUE) CloseHandle(sysop);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // The BBS takes the caller back, or here: says goodbye.
    if (socket_caller != INVALID_SOCKET) {
        shutdown(socket_caller, SD_BOTH);
        closesocket(socket_caller);
    } else {
        CloseHandle(caller);
    }
    std::printf("door ended %lu\n", status);
    return static_cast<int>(status);
}
