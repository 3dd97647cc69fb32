// The real program in a terminal multiplexer pane, driven as a sysop would:
// the status rows, Alt-H paging, a shell that exits, and F8.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "support/tmux_pane.h"

namespace {

void write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SysopTerminal, StatusRowsPagingShellAndExitAsTheSysopSeesThem)
{
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    const TempFolder temp("tolvar-console");
    const std::filesystem::path& folder = temp.path();
    write(folder / "DORINFO1.DEF",
          "TEST BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n 0\r\nJOHN\r\nDOE\r\nBERLIN\r\n1\r\n100\r\n60\r\n");
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\r\n";
    write(folder / "LONG.TXT", text);
    write(folder / "TOLVAR.KFG", "LONG.TXT\r\nA long text\r\n");
    write(folder / "tol_welc.ans", "Welcome\r\n");
    write(folder / "TOLVAR.HLP", "Help\r\n");
    write(folder / "shell.sh", "#!/bin/sh\necho ran > \"$(dirname \"$0\")/shell.ran\"\n");
    chmod((folder / "shell.sh").c_str(), 0755);

    {
        std::string f = shell_quoted(folder.string());
        TmuxPane pane("cd " + f + " && env TERM=tmux-256color TOLVAR_SCREEN=tty TOLVAR_DRIVE_C=" + f +
                          " COMSPEC=" + shell_quoted((folder / "shell.sh").string()) + " " +
                          shell_quoted(TOLVAR_BINARY) + " 'C:\\DORINFO1.DEF' 'C:\\TOLVAR.KFG'; echo DOOR-EXIT=$?; sleep 60",
                      80, 25);
        ASSERT_TRUE(pane.wait_for([&] { return pane.row(25).find("ALT-H=Help") != std::string::npos; }))
            << pane.screen();
        std::string row_24 = pane.row(24);
        std::string row_25 = pane.row(25);
        EXPECT_EQ(row_24.substr(0, 24), "1 (Local) JOHN DOE - BER") << row_24;
        EXPECT_EQ(row_25.substr(45, 10), "ALT-H=Help") << row_25;
        EXPECT_EQ(row_25.substr(59, 20), "Tolvarin Version 1.0") << row_25;

        const char* pages[] = {"Alt ->  N=Next X=DOS H=Com port status", "DTE Baud:", "(Local) JOHN DOE"};
        for (const char* page : pages) {
            pane.keys("M-h");
            EXPECT_TRUE(pane.wait_for([&] { return pane.row(24).find(page) != std::string::npos; }))
                << page << "\n" << pane.screen();
        }

        pane.keys("F5");
        EXPECT_TRUE(pane.wait_for_text("Sysop has returned. Thanks for waiting.")) << pane.screen();
        EXPECT_TRUE(std::filesystem::exists(folder / "shell.ran"));
        EXPECT_TRUE(pane.wait_for([&] { return pane.row(25).find("ALT-H=Help") != std::string::npos; }))
            << pane.screen();

        pane.keys("F8");
        EXPECT_TRUE(pane.wait_for_text("DOOR-EXIT=0")) << pane.screen();
        EXPECT_NE(pane.screen().find("Sysop has requested your return to the board..."), std::string::npos)
            << pane.screen();
    }
}

}  // namespace
