// The door as a sysop installs it: `cmake --install` into a scratch root,
// then the installed program run on the installed samples in a terminal,
// from a copy a sysop makes of the examples.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "support/temp_folder.h"
#include "support/tmux_pane.h"

namespace {

namespace fs = std::filesystem;

const std::string press_enter = "Dr\xC3\xBC" "cke <ENTER> zum Weitermachen";
const std::string menu = "Anzahl der Texte : 18";

class Installed : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string command = "DESTDIR=" + shell_quoted(root_.string()) + " " + shell_quoted(TOLVAR_CMAKE) +
                              " --install " + shell_quoted(TOLVAR_BUILD_DIR) + " --prefix /usr >" +
                              shell_quoted((root_ / "install.txt").string()) + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void TearDown() override
    {
        pane_.reset();
    }

    TempFolder temp_{"tolvar-install"};
    fs::path root_ = temp_.path();
    std::unique_ptr<TmuxPane> pane_;
};

TEST_F(Installed, PutsProgramManualAndSamplesWhereASysopLooks)
{
    EXPECT_EQ(access((root_ / "usr/bin/tolvar").c_str(), X_OK), 0);
    EXPECT_TRUE(fs::is_regular_file(root_ / "usr/share/man/man1/tolvar.1.gz"));
    // What Debian asks of a package's documentation folder.
    EXPECT_TRUE(fs::is_regular_file(root_ / "usr/share/doc/tolvarin/copyright"));
    EXPECT_TRUE(fs::is_regular_file(root_ / "usr/share/doc/tolvarin/changelog.gz"));
    fs::path examples = root_ / "usr/share/doc/tolvarin/examples";
    for (const char* name : {"DORINFO1.DEF", "TOLVAR.KFG", "TOLVAR.HLP", "tol_welc.ans", "texte/lesestub.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(examples / name)) << name;
    }
    // Nothing of the build's own (tests, benchmarks) goes with it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "usr/bin"), fs::directory_iterator{}), 1);
}

TEST_F(Installed, InstalledDoorRunsOnTheInstalledSamples)
{
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
    // Installed files are the package's; a sysop works in a copy.
    fs::path work = root_ / "lesestube";
    fs::copy(root_ / "usr/share/doc/tolvarin/examples", work, fs::copy_options::recursive);
    fs::path log = root_ / "tolvar.log";
    std::string command = "cd " + shell_quoted(work.string()) + " && env -u TOLVAR_SCREEN TERM=tmux-256color " +
                          "TOLVAR_LOG=" + shell_quoted(log.string()) + " " +
                          shell_quoted((root_ / "usr/bin/tolvar").string()) +
                          " DORINFO1.DEF TOLVAR.KFG; echo DOOR-EXIT=$?; sleep 60";
    pane_ = std::make_unique<TmuxPane>(command, 80, 25);
    ASSERT_TRUE(pane_->wait_for_text(press_enter)) << pane_->screen();
    pane_->keys("Enter");
    ASSERT_TRUE(pane_->wait_for_text(menu)) << pane_->screen();
    pane_->type("4");
    pane_->keys("Enter");
    ASSERT_TRUE(pane_->wait_for_text("Wie man ein Nullmodemkabel l\xC3\xB6tet")) << pane_->screen();
    ASSERT_TRUE(pane_->wait_for_text(press_enter)) << pane_->screen();
    pane_->keys("Enter");
    ASSERT_TRUE(pane_->wait_for_text(menu)) << pane_->screen();
    pane_->type("e");
    pane_->keys("Enter");
    ASSERT_TRUE(pane_->wait_for_text("DOOR-EXIT=0")) << pane_->screen();

    // The program's log is UTF-8 for the sysop who reads it here.
    std::ifstream in(log);
    std::string logged((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(logged.find(" node 1 text 4 TEXTE\\KABEL.TXT \"Wie man ein Nullmodemkabel l\xC3\xB6tet\"\n"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find(" node 1 exit caller left reason 0\n"), std::string::npos) << logged;
}

}  // namespace
