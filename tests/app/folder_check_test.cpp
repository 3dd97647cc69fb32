// `tolvar --check CATALOGUE` run as a sysop runs it: the real program in a
// door's folder, as an ordinary user (nobody, when the tests run as root,
// since root reads every file), one fault per folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct CheckRun {
    std::vector<std::string> lines;   // standard output
    int status = -1;
};

std::string shell_quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// As the BBS's user: root would read a file its owner keeps to himself.
std::string as_bbs_user(const std::string& command)
{
    if (geteuid() != 0) return command;
    return "setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c " + shell_quoted(command);
}

CheckRun run_in(const fs::path& folder, const std::string& command, bool bbs_user = true)
{
    CheckRun run;
    std::string line = "cd " + shell_quoted(folder.string()) + " && " + command + " 2>&1";
    if (bbs_user) line = as_bbs_user(line);
    std::FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return run;
    std::string output;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(output);
    for (std::string text; std::getline(in, text);) run.lines.push_back(text);
    return run;
}

CheckRun check(const fs::path& folder)
{
    return run_in(folder, shell_quoted(TOLVAR_BINARY) + " --check TOLVAR.KFG");
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A door's folder the BBS's user may read: a catalogue of two texts, one in
// a folder of its own named in DOS fashion, the welcome screen and the help.
class DoorFolder {
public:
    DoorFolder()
    {
        fs::permissions(path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        fs::create_directory(path() / "texte");
        write("TOLVAR.KFG", "texte\\kabel.txt\r\nKabel l\x94ten\r\nGRUSS.TXT\r\nEin Gru\xE1\r\n");
        write("texte/kabel.txt", "Ein Text\r\nin CP437: \x84\x94\x81\r\n");
        write("GRUSS.TXT", "Gr\x81\xE1" "e\r\n");
        write("tol_welc.ans", "\x1B[1;33mWillkommen!\r\n");
        write("TOLVAR.HLP", "Hilfe.\r\n");
    }
    const fs::path& path() const { return temp_.path(); }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path() / name, std::ios::binary) << bytes;
    }

private:
    TempFolder temp_{"tolvar-check"};
};

TEST(FolderCheck, SaysAllIsWellOfAGoodFolder)
{
    DoorFolder folder;
    CheckRun run = check(folder.path());
    EXPECT_EQ(run.status, 0) << joined(run.lines);
    ASSERT_EQ(run.lines.size(), 1u) << joined(run.lines);
    EXPECT_EQ(run.lines.back(), "TOLVAR.KFG: 2 texts, the welcome screen and the help checked: all well");
}

struct Fault {
    const char* name;
    const char* file;       // written into the folder, replacing or adding
    std::string bytes;
    const char* finding;    // the start of the line that must name it
    const char* advice;     // what that line must also say
    // The summary; a line too long shifts the entries after it, and what
    // the shift leaves empty is found too.
    const char* summary = "2 texts, the welcome screen and the help checked: 1 problem";
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class FolderCheckFinds : public ::testing::TestWithParam<Fault> {};

TEST_P(FolderCheckFinds, EachProblemOnALineOfItsOwnNamingTheFile)
{
    const Fault& fault = GetParam();
    DoorFolder folder;
    folder.write(fault.file, fault.bytes);
    CheckRun run = check(folder.path());
    EXPECT_EQ(run.status, 1);
    ASSERT_GE(run.lines.size(), 2u) << joined(run.lines);
    EXPECT_EQ(run.lines[0].rfind(fault.finding, 0), 0u) << run.lines[0];
    EXPECT_NE(run.lines[0].find(fault.advice), std::string::npos) << run.lines[0];
    EXPECT_EQ(run.lines.back(), std::string("TOLVAR.KFG: ") + fault.summary) << joined(run.lines);
}

const std::string long_title(78, 'T');

INSTANTIATE_TEST_SUITE_P(
    Faults, FolderCheckFinds,
    ::testing::Values(
        Fault{"text_with_lf_line_ends", "texte/kabel.txt", "eins\nzwei\r\ndrei\n",
              "texte\\kabel.txt (text 1): LF-only line ends (2 of 3 lines)", "unix2dos texte/kabel.txt"},
        Fault{"text_in_utf8", "GRUSS.TXT", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x9E" "da\xE2\x80\x9C\r\n",
              "GRUSS.TXT (text 2): UTF-8", "iconv -f UTF-8 -t CP437//TRANSLIT GRUSS.TXT"},
        Fault{"welcome_in_utf8_with_byte_order_mark", "tol_welc.ans", "\xEF\xBB\xBFWillkommen\r\n",
              "tol_welc.ans (the welcome screen): UTF-8", "iconv"},
        Fault{"help_with_lf_line_ends", "TOLVAR.HLP", "Hilfe\n", "TOLVAR.HLP (the help): LF-only", "unix2dos"},
        Fault{"catalogue_line_too_long", "TOLVAR.KFG",
              "texte\\kabel.txt\r\nKabel\r\nGRUSS.TXT\r\n" + long_title + "\r\n\r\n",
              "TOLVAR.KFG line 4: 78 characters, at most 77 fit", "next line",
              "3 texts, the welcome screen and the help checked: 3 problems"},
        Fault{"title_empty", "TOLVAR.KFG", "texte\\kabel.txt\r\n\r\nGRUSS.TXT\r\nGru\xE1\r\n",
              "TOLVAR.KFG line 2: the title of text 1 is empty", "empty"},
        Fault{"text_missing", "TOLVAR.KFG", "texte\\kabel.txt\r\nKabel\r\nFEHLT.TXT\r\nFehlt\r\n",
              "FEHLT.TXT (text 2): missing", "missing"},
        Fault{"path_empty", "TOLVAR.KFG", "\r\nKabel\r\nGRUSS.TXT\r\nGru\xE1\r\n",
              "TOLVAR.KFG line 1: text 1 names no file", "no file"},
        Fault{"catalogue_in_utf8", "TOLVAR.KFG", "texte\\kabel.txt\r\nKabel l\xC3\xB6ten\r\nGRUSS.TXT\r\nGru\xC3\x9F\r\n",
              "TOLVAR.KFG: UTF-8", "iconv -f UTF-8 -t CP437//TRANSLIT TOLVAR.KFG"}),
    CaseName());

// A file that only its owner may read is one the BBS's user cannot show.
TEST(FolderCheck, NamesWhatTheBbsUserCannotRead)
{
    DoorFolder folder;
    fs::permissions(folder.path() / "TOLVAR.HLP", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(folder.path() / "texte", fs::perms::owner_all);
    CheckRun run = check(folder.path());
    EXPECT_EQ(run.status, 1);
    std::string output = joined(run.lines);
    EXPECT_NE(output.find("texte\\kabel.txt (text 1): missing\n"), std::string::npos) << output;
    EXPECT_NE(output.find("TOLVAR.HLP (the help): not readable by this user ("), std::string::npos) << output;
    EXPECT_EQ(run.lines.back(), "TOLVAR.KFG: 2 texts, the welcome screen and the help checked: 2 problems");
}

TEST(FolderCheck, MissingCatalogueIsAProblemAndTheFilesBesideItAreStillChecked)
{
    DoorFolder folder;
    fs::remove(folder.path() / "TOLVAR.KFG");
    folder.write("TOLVAR.HLP", "Hilfe\n");
    CheckRun run = check(folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(joined(run.lines), "TOLVAR.KFG: missing\n"
                                 "TOLVAR.HLP (the help): LF-only line ends (1 of 1 lines): it staircases on a "
                                 "caller's screen; convert it: unix2dos TOLVAR.HLP\n"
                                 "TOLVAR.KFG: 0 texts, the welcome screen and the help checked: 2 problems\n");
}

// The commands the check gives, run as the sysop copies them, mend the
// folder: what was LF-only and UTF-8 is CP437 with CR LF, each file
// converted once although two entries name it.
TEST(FolderCheck, TheCommandsItGivesMendTheFolder)
{
    if (std::system("command -v unix2dos >/dev/null") != 0) GTEST_SKIP() << "unix2dos (dos2unix) is not installed";
    DoorFolder folder;
    folder.write("TOLVAR.KFG", "texte\\kabel.txt\r\nKabel\r\nGRUSS.TXT\r\nGru\xE1\r\nTEXTE/KABEL.TXT\r\nNochmal\r\n");
    folder.write("texte/kabel.txt", "K\xC3\xA4" "bel \xE2\x80\x9Egel\xC3\xB6tet\xE2\x80\x9C\n");
    CheckRun before = check(folder.path());
    ASSERT_EQ(before.status, 1);
    for (const std::string& line : before.lines) {
        size_t at = line.find("convert it: ");
        if (at == std::string::npos) continue;
        CheckRun mended = run_in(folder.path(), line.substr(at + 12), false);   // the sysop's own files
        ASSERT_EQ(mended.status, 0) << line << "\n" << joined(mended.lines);
    }
    CheckRun after = check(folder.path());
    EXPECT_EQ(after.status, 0) << joined(before.lines) << joined(after.lines);
    std::ifstream in(folder.path() / "texte/kabel.txt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "K\x84" "bel ,,gel\x94tet\"\r\n");   // iconv's nearest to the German quotes
}

}  // namespace
