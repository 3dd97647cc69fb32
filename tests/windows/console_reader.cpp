// A test's look into the Windows console: starts the program after "--" in
// this console (with the variables of any --set=NAME=VALUE before it, as a
// sysop's batch file sets them: Wine gives its own COMSPEC otherwise) and, every tenth of a second until it ends, writes what the
// console's active screen buffer shows (its window) to <dump>: a row of
// UTF-8 text per line, then a line "--", then each row's attributes as two
// hex digits a cell. When a file <dump>.ctrl-c appears, it is removed and a
// Ctrl-C goes to every program in the console, as the console sends one
// for the key. Ends with the program's exit status.
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

void append_utf8(std::string& out, wchar_t c)
{
    auto v = static_cast<unsigned>(c);
    if (v < 0x80) {
        out += static_cast<char>(v);
    } else if (v < 0x800) {
        out += static_cast<char>(0xC0 | v >> 6);
        out += static_cast<char>(0x80 | (v & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | v >> 12);
        out += static_cast<char>(0x80 | (v >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (v & 0x3F));
    }
}

void dump(const std::wstring& path)
{
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info)) {
        CloseHandle(console);
        return;
    }
    SMALL_RECT area = info.srWindow;
    SHORT rows = static_cast<SHORT>(area.Bottom - area.Top + 1);
    SHORT columns = static_cast<SHORT>(area.Right - area.Left + 1);
    std::vector<CHAR_INFO> cells(static_cast<size_t>(rows * columns));
    bool read = ReadConsoleOutputW(console, cells.data(), {columns, rows}, {0, 0}, &area);
    CloseHandle(console);
    if (!read) return;
    std::string text, attributes;
    char hex[3];
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const CHAR_INFO& cell = cells[static_cast<size_t>(row * columns + column)];
            append_utf8(text, cell.Char.UnicodeChar);
            std::snprintf(hex, sizeof hex, "%02x", cell.Attributes & 0xFF);
            attributes += hex;
        }
        text += '\n';
        attributes += '\n';
    }
    std::wstring partial = path + L".new";
    FILE* file = _wfopen(partial.c_str(), L"wb");
    if (file == nullptr) return;
    std::string all = text + "--\n" + attributes;
    std::fwrite(all.data(), 1, all.size(), file);
    std::fclose(file);
    MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: console_reader DUMP [--set=NAME=VALUE...] -- PROGRAM [ARGUMENTS...]\n");
        return 125;
    }
    int program = 2;
    for (; program < argc && std::wstring(argv[program]) != L"--"; ++program) {
        std::wstring setting = argv[program];
        size_t equals = setting.find(L'=', 6);
        if (setting.rfind(L"--set=", 0) == 0 && equals != std::wstring::npos)
            SetEnvironmentVariableW(setting.substr(6, equals - 6).c_str(), setting.substr(equals + 1).c_str());
    }
    if (++program >= argc) return 125;
    std::wstring command;
    for (int i = program; i < argc; ++i) command += (i > program ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process))
        return 126;
    // Its own Ctrl-C is not this program's end; the program started keeps
    // the handling it had.
    SetConsoleCtrlHandler(nullptr, TRUE);
    std::wstring ctrl_c = std::wstring(argv[1]) + L".ctrl-c";
    while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
        dump(argv[1]);
        if (DeleteFileW(ctrl_c.c_str())) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
    dump(argv[1]);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
