// The built program, run as a BBS would run it, in a folder of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/door_process.h"
#include "support/temp_folder.h"
#include "support/tolvar_run.h"

namespace {

struct ProgramRun {
    std::unique_ptr<DoorProcess> door;   // its folder stays until the run is dropped
    std::string output, errors;
    int status = -1;
};

// The words of `text`, split at its blanks.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> list;
    std::istringstream in(text);
    for (std::string word; in >> word;) list.push_back(word);
    return list;
}

// Standard input is empty and standard output a pipe, not a terminal, as
// when a BBS starts the door; C: is left to the door, so host paths outside
// its folder can be named. `files` are written into its folder. The console
// is written line by line unless `environment` sets TOLVAR_SCREEN.
ProgramRun run_program(const std::map<std::string, std::string>& files, const std::string& environment,
                       const std::string& arguments, bool output_into_errors = false)
{
    DoorLaunch launch;
    launch.files = files;
    bool screen_set = environment.find("TOLVAR_SCREEN=") != std::string::npos;
    launch.environment = words((screen_set ? "" : "TOLVAR_SCREEN=line ") + environment);
    launch.arguments = words(arguments);
    launch.map_drive_c = false;
    int nothing = open("/dev/null", O_RDONLY);
    launch.descriptors[0] = nothing;
    if (output_into_errors) launch.descriptors[1] = kSysopFile;
    ProgramRun run;
    run.door = std::make_unique<DoorProcess>(launch);
    close(nothing);
    close(run.door->stdin_fd());
    Caller reader(run.door->stdout_fd(), -1);
    reader.read_to_end();
    run.output = reader.text();
    run.status = run.door->wait_for_exit(std::chrono::seconds(30));
    run.errors = run.door->sysop_output();
    return run;
}

const std::map<std::string, std::string> catalogue = {{"TOLVAR.KFG", "A.TXT\r\nTitel\r\n"}};

struct ProgramCase {
    const char* name;
    const char* environment;
    // "{elsewhere}" stands for the absolute path of a node folder outside the
    // current directory, holding a remote caller's dorinfo1.def.
    const char* arguments;
    int status;
    const char* output;   // UTF-8, as the sysop's terminal shows it; nullptr: nothing
    const char* errors;   // on standard error; nullptr: nothing
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class Program : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(Program, PrintsItsMessagesAsUtf8AndEndsWithItsStatus)
{
    const TempFolder other("tolvar-run");
    const std::filesystem::path& elsewhere = other.path();
    std::ofstream(elsewhere / "dorinfo1.def", std::ios::binary) << remote_dorinfo;

    const ProgramCase& c = GetParam();
    std::string arguments = c.arguments;
    if (size_t at = arguments.find("{elsewhere}"); at != std::string::npos) {
        arguments.replace(at, 11, elsewhere.string());
    }
    ProgramRun run = run_program(catalogue, c.environment, arguments);
    EXPECT_EQ(run.status, c.status);
    if (c.output) EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
    else EXPECT_EQ(run.output, "");
    if (c.errors) EXPECT_NE(run.errors.find(c.errors), std::string::npos) << run.errors;
    else EXPECT_EQ(run.errors, "");
}

const char usage[] = "\nFalscher Aufruf von TOLVAR.EXE !\nSyntax : TOLVAR.EXE <X:\\PFAD\\DORINFOx.DEF> <TOLVAR.KFG>\n";
const char no_drop_file[] = "Fehlernummer : 1\nFehlerklartext : Fehler beim Öffnen des System-Files -> ";
const std::string too_long = "../" + std::string(140, 'x') + "/DORINFO1.DEF TOLVAR.KFG";
const std::string far_too_long = std::string(70'000, 'x') + "/DOOR.SYS TOLVAR.KFG";

INSTANTIATE_TEST_SUITE_P(
    Runs, Program,
    ::testing::Values(
        // A start-up failure: its status, and the report on standard error
        // too, since standard output is no terminal.
        ProgramCase{"no_arguments", "", "", 1, usage, usage},
        ProgramCase{"missing_catalogue", "", "DORINFO1.DEF FEHLT.KFG", 3, "Fehler beim Öffnen des Konfig-Files !",
                    "Fehler beim Öffnen des Konfig-Files !"},
        ProgramCase{"missing_drop_file", "", "DORINFO1.DEF TOLVAR.KFG", 11, no_drop_file, no_drop_file},
        ProgramCase{"drop_file_path_too_long", "", too_long.c_str(), 4, "System-Files ist zu lang",
                    "System-Files ist zu lang"},
        // Longer than any 16-bit index: refused the same way, before any
        // look into it.
        ProgramCase{"drop_file_path_of_70000_characters", "", far_too_long.c_str(), 4, "System-Files ist zu lang",
                    "System-Files ist zu lang"},
        // An absolute host path to a node folder elsewhere, in lower case:
        // the door opens (and ends soon: its line, standard input on
        // /dev/null, hangs up at its first read).
        ProgramCase{"absolute_path_elsewhere", "TOLVAR_COM1=fd:0", "{elsewhere}/dorinfo1.def TOLVAR.KFG", 0,
                    "CARRIER LOST!!", nullptr},
        // A session log the door cannot write is said at once, where the
        // BBS logs it, and the door runs on without one.
        ProgramCase{"log_not_writable", "TOLVAR_LOG=/nonexistent/folder/tolvar.log", "DORINFO1.DEF TOLVAR.KFG", 11,
                    no_drop_file, "tolvar: TOLVAR_LOG: cannot open /nonexistent/folder/tolvar.log"},
        ProgramCase{"log_option_not_writable", "", "--log=/nonexistent/folder/tolvar.log DORINFO1.DEF TOLVAR.KFG", 11,
                    no_drop_file, "tolvar: --log: cannot open /nonexistent/folder/tolvar.log"},
        ProgramCase{"help", "", "--help", 0, "--com1=LINE", nullptr},
        // The package's version, as the Debian package and the manual page say.
        ProgramCase{"version", "", "--version", 0, "Tolvarin " TOLVAR_PACKAGE_VERSION "\n", nullptr},
        ProgramCase{"unknown_option", "", "--bogus DORINFO1.DEF TOLVAR.KFG", 1, nullptr,
                    "tolvar: unknown option --bogus\n"},
        ProgramCase{"option_without_value", "", "--com2= DORINFO1.DEF TOLVAR.KFG", 1, nullptr,
                    "tolvar: --com2= needs a value\n"},
        ProgramCase{"option_without_its_equals", "", "--com1 DORINFO1.DEF TOLVAR.KFG", 1, nullptr,
                    "tolvar: --com1 needs a value: --com1=LINE\n"},
        ProgramCase{"log_option_without_its_equals", "", "--log tolvar.log DORINFO1.DEF TOLVAR.KFG", 1, nullptr,
                    "tolvar: --log needs a value: --log=FILE\n"},
        ProgramCase{"help_names_the_sysop_socket", "", "--help", 0, "--sysop-socket=PATH", nullptr},
        ProgramCase{"attach_without_its_equals", "", "--attach", 1, nullptr,
                    "tolvar: --attach needs a value: --attach=PATH\n"},
        ProgramCase{"attach_to_no_door", "", "--attach=/nonexistent/node1.sock", 1, nullptr,
                    "tolvar: cannot attach to /nonexistent/node1.sock: No such file or directory\n"},
        ProgramCase{"attach_listing_finds_none", "", "--attach=/nonexistent/node*.sock", 1, nullptr,
                    "tolvar: no node to attach at /nonexistent/node*.sock\n"},
        ProgramCase{"short_help", "", "-h", 0, "--com1=LINE", nullptr},
        ProgramCase{"short_help_after_options", "", "--com1=stdio -h", 0, "--com1=LINE", nullptr},
        ProgramCase{"screen_neither_tty_nor_none", "", "--screen=big DORINFO1.DEF TOLVAR.KFG", 1, nullptr,
                    "--screen=big"},
        // The variable is held to the option's rule.
        ProgramCase{"screen_variable_neither_tty_nor_none", "TOLVAR_SCREEN=big", "DORINFO1.DEF TOLVAR.KFG", 1, nullptr,
                    "tolvar: TOLVAR_SCREEN=big: the screen is tty, line or none\n"},
        // Without a transcript nothing of a session reaches standard output;
        // a start-up failure is still said where the BBS logs it.
        ProgramCase{"screen_none_session", "TOLVAR_SCREEN=none", "--com1=fd:0 {elsewhere}/dorinfo1.def TOLVAR.KFG", 0, nullptr,
                    nullptr},
        ProgramCase{"nothing_set_without_a_terminal_session", "TOLVAR_SCREEN=",
                    "--com1=fd:0 {elsewhere}/dorinfo1.def TOLVAR.KFG",
                    0, nullptr, nullptr},
        ProgramCase{"screen_none_failure", "TOLVAR_SCREEN=none", "DORINFO1.DEF FEHLT.KFG", 3, nullptr,
                    "Fehler beim Öffnen des Konfig-Files !"},
        // The option wins over the variable the BBS set.
        ProgramCase{"option_over_variable", "TOLVAR_COM1=fd:987",
                    "--com1=serial:/nonexistent/ttyS9 DORINFO1.DEF TOLVAR.KFG", 2, nullptr,
                    "tolvar: --com1: cannot open serial device /nonexistent/ttyS9"},
        ProgramCase{"variable_named_as_set", "TOLVAR_COM1=serial:/nonexistent/ttyS9", "DORINFO1.DEF TOLVAR.KFG", 2,
                    nullptr, "tolvar: TOLVAR_COM1: cannot open serial device /nonexistent/ttyS9"},
        // After "--" and after the drop file nothing is an option.
        ProgramCase{"door_arguments_untouched", "", "--screen=line -- --help TOLVAR.KFG", 13,
                    "Unbekannter BBS File-Typ", "Unbekannter BBS File-Typ"},
        ProgramCase{"options_end_at_the_drop_file", "", "DORINFO1.DEF TOLVAR.KFG --help", 11, no_drop_file,
                    no_drop_file},
        // Beside each German report, one line that names the file, the
        // system's reason and what to do.
        ProgramCase{"no_arguments_said_in_english", "", "", 1, usage,
                    "tolvar: too few arguments; usage: tolvar [OPTION...] DROPFILE CATALOGUE [PORT:address:irq | PORT:F:n | "
                    "PORT:D:n]; see tolvar --help\n"},
        ProgramCase{"missing_catalogue_named", "", "DORINFO1.DEF FEHLT.KFG", 3, "Fehler beim Öffnen des Konfig-Files !",
                    "tolvar: cannot open the catalogue FEHLT.KFG: No such file or directory; check the path the BBS "
                    "passes"},
        ProgramCase{"missing_drop_file_named", "", "node7/dorinfo1.def TOLVAR.KFG", 11, no_drop_file,
                    "tolvar: cannot open the drop file node7/dorinfo1.def: No such file or directory; check the path "
                    "the BBS passes"},
        // A port option with no UART behind it is refused at once instead
        // of a session in which the caller gets nothing.
        ProgramCase{"port_option_naming_no_uart", "", "{elsewhere}/dorinfo1.def TOLVAR.KFG PORT:0:4", 17,
                    "Port-Syntax Fehler", "tolvar: the port option PORT:0:4: no UART answers at that address on that IRQ"},
        ProgramCase{"port_option_naming_another_irq", "", "{elsewhere}/dorinfo1.def TOLVAR.KFG PORT:3F8:1", 17,
                    "Port-Syntax Fehler",
                    "tolvar: the port option PORT:3F8:1: no UART answers at that address on that IRQ"},
        // A driver's port without the driver: what to give instead.
        ProgramCase{"fossil_port_without_the_driver", "", "{elsewhere}/dorinfo1.def TOLVAR.KFG PORT:F:1", 18,
                    "Fossil nicht installiert",
                    "tolvar: the port option PORT:F:1 needs the FOSSIL driver, and none is loaded; give --fossil "
                    "(TOLVAR_FOSSIL=1)"},
        ProgramCase{"digiboard_port_without_the_driver", "", "{elsewhere}/dorinfo1.def TOLVAR.KFG PORT:D:0", 18,
                    "Fossil nicht installiert",
                    "tolvar: the port option PORT:D:0 needs the DigiBoard driver, and none is loaded; give --digi "
                    "(TOLVAR_DIGI=1)"}),
    CaseName());

// A drop file that is a folder: the reason on standard error and, for a BBS
// that throws away what the door prints, in the session log.
TEST(Program, StartUpFailureIsLoggedWithTheFileAndTheReason)
{
    const TempFolder other("tolvar-run");
    std::filesystem::create_directory(other.path() / "DOOR.SYS");
    const std::string drop_file = (other.path() / "DOOR.SYS").string();
    ProgramRun run = run_program(catalogue, "", "--log=tolvar.log " + drop_file + " TOLVAR.KFG");
    EXPECT_EQ(run.status, 11);
    EXPECT_NE(run.errors.find("tolvar: cannot open the drop file " + drop_file + ": Is a directory;"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.door->read("tolvar.log").find("node - start failed cannot open the drop file " + drop_file +
                                                ": Is a directory"),
              std::string::npos)
        << run.door->read("tolvar.log");

    ProgramRun catalogue_run = run_program({}, "", "--log=tolvar.log DORINFO1.DEF FEHLT.KFG");
    EXPECT_EQ(catalogue_run.status, 3);
    EXPECT_NE(catalogue_run.door->read("tolvar.log").find(
                  "node - start failed cannot open the catalogue FEHLT.KFG: No such file or directory"),
              std::string::npos)
        << catalogue_run.door->read("tolvar.log");
}

// Failures the host finds before the door runs are logged as well.
TEST(Program, LineAndOptionFailuresAreLoggedToo)
{
    const struct {
        const char* arguments;
        int status;
        const char* logged;
    } runs[] = {
        {"--log=tolvar.log --com1=serial:/nonexistent/ttyS9 DORINFO1.DEF TOLVAR.KFG", 2,
         "node - start failed --com1: cannot open serial device /nonexistent/ttyS9: No such file or directory"},
        {"--log=tolvar.log --com1 DORINFO1.DEF TOLVAR.KFG", 1, "node - start failed --com1 needs a value"},
    };
    for (const auto& run : runs) {
        ProgramRun result = run_program(catalogue, "", run.arguments);
        EXPECT_EQ(result.status, run.status) << run.arguments;
        EXPECT_NE(result.door->read("tolvar.log").find(run.logged), std::string::npos)
            << run.arguments << "\n" << result.door->read("tolvar.log");
    }
}

// A drop file the door opened and could not take, or a path it refused:
// beside the German report, what was wrong with it and what to do, on
// standard error and in the session log.
TEST(Program, DropFileTheDoorCannotTakeIsSaidInEnglishAndLogged)
{
    const struct {
        const char* name;
        std::map<std::string, std::string> files;
        std::string arguments;
        int status;
        const char* said;     // after "tolvar: ", up to the advice
        const char* logged;   // after "start failed "
    } runs[] = {
        {"no_kind_in_the_name", catalogue, "TOLVAR.KFG TOLVAR.KFG", 13,
         "the drop file TOLVAR.KFG is of no kind the door knows by its name; its file name must contain "
         "PCBOARD.SYS, CALLINFO.BBS, DORINFOx.DEF, DOOR.SYS, GENERIC.SYS or DOOR32.SYS; see tolvar --help\n",
         "the drop file TOLVAR.KFG is of no kind the door knows by its name\n"},
        {"door32_sys_of_no_comm_type", {{"TOLVAR.KFG", "A.TXT\r\nTitel\r\n"}, {"DOOR32.SYS", "9\r\n"}},
         "DOOR32.SYS TOLVAR.KFG", 12,
         "cannot read the drop file DOOR32.SYS: it ends early, or a line holds what its kind does not allow; check "
         "which kind the BBS writes and that the file's name says it; see tolvar --help\n",
         "cannot read the drop file DOOR32.SYS: it ends early, or a line holds what its kind does not allow\n"},
        {"path_too_long", catalogue, too_long, 4,
         "the drop-file path is 156 characters long, longer than the 127 the door takes; have the BBS write it to a "
         "shorter path; see tolvar --help\n",
         "the drop-file path is 156 characters long, longer than the 127 the door takes\n"},
    };
    for (const auto& run : runs) {
        ProgramRun result = run_program(run.files, "", "--log=tolvar.log " + run.arguments);
        EXPECT_EQ(result.status, run.status) << run.name;
        EXPECT_NE(result.errors.find(std::string("tolvar: ") + run.said), std::string::npos)
            << run.name << "\n" << result.errors;
        EXPECT_NE(result.door->read("tolvar.log").find(std::string("node - start failed ") + run.logged),
                  std::string::npos)
            << run.name << "\n" << result.door->read("tolvar.log");
    }
}

// The screen setting's variable is held to the option's rule, and its
// mistake is logged as the option's is.
TEST(Program, WrongScreenVariableIsLoggedAsTheOptionIs)
{
    ProgramRun run = run_program(catalogue, "TOLVAR_SCREEN=junk", "--log=tolvar.log DORINFO1.DEF TOLVAR.KFG");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.door->read("tolvar.log").find("node - start failed TOLVAR_SCREEN=junk: the screen is tty, line or none"),
              std::string::npos)
        << run.door->read("tolvar.log");
}

// The door opens PCBOARD.SYS to write it back; as the BBS's user, one it
// may only read is refused with the system's reason.
TEST(Program, PcboardSysTheDoorMayNotWriteIsNamedWithTheReason)
{
    DoorLaunch launch;
    launch.files = {{"TOLVAR.KFG", "A.TXT\r\nTitel\r\n"}, {"PCBOARD.SYS", std::string(128, ' ')}};
    launch.environment = {"TOLVAR_SCREEN=none"};
    launch.arguments = {"PCBOARD.SYS", "TOLVAR.KFG"};
    launch.unprivileged = true;
    int nothing = open("/dev/null", O_RDONLY);
    launch.descriptors[0] = nothing;
    DoorProcess door(launch);
    close(nothing);
    Caller reader(door.stdout_fd(), -1);
    reader.read_to_end();
    EXPECT_EQ(door.wait_for_exit(std::chrono::seconds(30)), 11);
    EXPECT_NE(door.sysop_output().find("tolvar: cannot open the drop file PCBOARD.SYS: Permission denied;"),
              std::string::npos)
        << door.sysop_output();
}

// A BBS that logs standard output and standard error into one file finds
// the report there once.
TEST(Program, ReportIsNotRepeatedIntoTheFileStandardOutputAlreadyIs)
{
    ProgramRun run = run_program({}, "", "DORINFO1.DEF FEHLT.KFG", true);
    EXPECT_EQ(run.status, 3);
    const std::string& log = run.errors;
    const std::string report = "Fehler beim Öffnen des Konfig-Files !";
    size_t first = log.find(report);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(report, first + 1), std::string::npos) << log;
}

// --log names the session log over the TOLVAR_LOG the BBS set: the failed
// opening goes into the option's file only.
TEST(Program, LogOptionWinsOverTheVariable)
{
    ProgramRun run = run_program(catalogue, "TOLVAR_LOG=variable.log", "--log=option.log DORINFO1.DEF TOLVAR.KFG");
    EXPECT_EQ(run.status, 11);
    EXPECT_NE(run.door->read("option.log").find("open failed code 1"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(run.door->folder() / "variable.log"));
}

}  // namespace
