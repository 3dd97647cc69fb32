// The session log of whole program runs on the virtual PC: the lines a sysop
// finds in TOLVAR_LOG after a caller's E, a lost carrier, the keyboard left
// alone, the time used up, the sysop's keys and a door that cannot open.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "door/common/dos_file.h"
#include "door/session/door_session.h"
#include "dropfile/pcboard_images.h"
#include "pc/machine.h"
#include "support/case_name.h"
#include "support/local_session.h"
#include "support/scripted_line.h"
#include "support/tolvar_run.h"
#include "support/virtual_pc.h"

namespace {

const char log_name[] = "SESSION.LOG";
const char menu_cue[] = "[E]nde : ";
const char enter_cue[] = "<ENTER> zum Weitermachen";

enum : uint16_t { KEY_F3 = 0x3D00, KEY_F8 = 0x4200, KEY_F10 = 0x4400 };

struct LoggedRun {
    const char* name;
    const char* drop_file;
    std::string drop_content;
    bool caller_on_com1;
    // What the caller and the sysop do, set up before the program starts.
    std::function<void(ScriptedLine& line)> script;
    std::vector<std::string> lines;   // each without its date and time
};

void PrintTo(const LoggedRun& c, std::ostream* out) { *out << c.name; }

// A caller reads text 1 and leaves.
void read_one_text_and_leave(ScriptedLine&)
{
    type_when_shown(enter_cue, "\r");
    type_when_shown(menu_cue, "1\r");
    type_when_shown(enter_cue, "\r");
    type_when_shown(menu_cue, "e\r");
}

void at_second(int second, std::function<void()> action) { pc::at_time(second * 1'000'000ull, std::move(action)); }

const std::string escape_in_name_dorinfo =
    "BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n 0\r\nJOHN\x1B[2J\r\nDOE\r\nCITY\r\n2\r\n10\r\n30\r\n";
const std::string no_time_left_dorinfo =
    "BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n 0\r\nJOHN\r\nDOE\r\nCITY\r\n2\r\n10\r\n0\r\n";

const LoggedRun logged_runs[] = {
    {"caller_leaves", "DORINFO1.DEF", local_dorinfo, false, read_one_text_and_leave,
     {"node 1 start DORINFOx.DEF caller \"JOHN DOE\" line local speed Local",
      "node 1 text 1 A.TXT \"Erster Text\"", "node 1 exit caller left reason 0"}},
    {"pcboard_sys_goes_back", "PCBOARD.SYS", layout_b().put(18, "Local").bytes, false,
     [](ScriptedLine&) {
         type_when_shown(enter_cue, "\r");
         type_when_shown(menu_cue, "e\r");
     },
     {"node 3 start PCBOARD.SYS caller \"JOHN DOE\" line local speed Local", "node 3 exit caller left reason 0",
      "node 3 PCBOARD.SYS written back"}},
    // The BBS's file gone from under the door: the write-back cannot succeed.
    {"pcboard_sys_write_back_fails", "PCBOARD.SYS", layout_b().put(18, "Local").bytes, false,
     [](ScriptedLine&) {
         type_when_shown(enter_cue, "\r");
         at_second(20, [] { dos_close(door.drop_file_handle); });
         at_second(21, [] { type_keys("e\r"); });
     },
     {"node 3 start PCBOARD.SYS caller \"JOHN DOE\" line local speed Local", "node 3 exit caller left reason 0",
      "node 3 PCBOARD.SYS write-back failed"}},
    {"carrier_lost", "DORINFO2.DEF", remote_dorinfo, true,
     [](ScriptedLine& line) {
         line.reply("Weitermachen", "\r");
         at_second(30, [&line] { line.dcd = false; });
     },
     {"node 2 start DORINFOx.DEF caller \"JOHN DOE\" line COM1 speed 2400", "node 2 exit carrier lost reason 1"}},
    {"keyboard_inactivity", "DORINFO1.DEF", remote_dorinfo, true, [](ScriptedLine&) {},
     {"node 1 start DORINFOx.DEF caller \"JOHN DOE\" line COM1 speed 2400",
      "node 1 exit keyboard inactivity reason 2"}},
    // The speed whole, though the status rows show only five characters of it.
    {"door32_sys_speed_whole", "DOOR32.SYS", "2\n0\n115200\nBBS\n7\nJOHN DOE\nJD\n110\n30\n1\n4\n", true,
     [](ScriptedLine&) {},
     {"node 4 start DOOR32.SYS caller \"JOHN DOE\" line COM1 speed 115200",
      "node 4 exit keyboard inactivity reason 2"}},
    {"dorinfo_speed_whole", "DORINFO1.DEF",
     "BBS\r\nSYS\r\nOP\r\nCOM1\r\n115200 BAUD,N,8,1\r\n 0\r\nJOHN\r\nDOE\r\nCITY\r\n2\r\n10\r\n30\r\n", true,
     [](ScriptedLine&) {},
     {"node 1 start DORINFOx.DEF caller \"JOHN DOE\" line COM1 speed 115200",
      "node 1 exit keyboard inactivity reason 2"}},
    {"time_expired", "DORINFO1.DEF", no_time_left_dorinfo, false, [](ScriptedLine&) {},
     {"node 1 start DORINFOx.DEF caller \"JOHN DOE\" line local speed Local", "node 1 exit time expired reason 4"}},
    {"sysop_keys", "DORINFO1.DEF", local_dorinfo, false,
     [](ScriptedLine&) {
         type_when_shown(enter_cue, "\r");
         at_second(10, [] { pc::push_key(KEY_F10); });
         at_second(11, [] { pc::push_key(KEY_ESCAPE); });
         at_second(12, [] { pc::push_key(KEY_F3); });
         at_second(13, [] { pc::push_key(KEY_F8); });
     },
     {"node 1 start DORINFOx.DEF caller \"JOHN DOE\" line local speed Local", "node 1 sysop chat",
      "node 1 sysop chat ended", "node 1 sysop printer on", "node 1 sysop F8",
      "node 1 exit sysop ended the session reason 3"}},
    {"drop_file_missing", "DORINFO3.DEF", "", false, [](ScriptedLine&) {},
     {"node 3 open failed code 1 DORINFO3.DEF"}},
    // The log names the file as the BBS wrote its name, not as DOS sees it.
    {"drop_file_missing_named_as_given", "node3/dorinfo3.def", "", false, [](ScriptedLine&) {},
     {"node 3 open failed code 1 node3/dorinfo3.def"}},
    // A path longer than the door holds (the table's empty name) is refused
    // before the drop file is looked at, so no node is known yet.
    {"drop_file_path_too_long", "", "", false, [](ScriptedLine&) {}, {"node - drop-file path too long"}},
    // A drop file's bytes must not reach the sysop's terminal as commands
    // when the log is looked at.
    {"control_bytes_in_a_name", "DORINFO1.DEF", escape_in_name_dorinfo, false,
     [](ScriptedLine&) {
         type_when_shown(enter_cue, "\r");
         type_when_shown(menu_cue, "e\r");
     },
     {"node 1 start DORINFOx.DEF caller \"JOHN?[2J DOE\" line local speed Local",
      "node 1 exit caller left reason 0"}},
};

class SessionLog : public ::testing::TestWithParam<LoggedRun> {};

TEST_P(SessionLog, WholeRunLeavesOneLinePerEvent)
{
    const LoggedRun& c = GetParam();
    auto line = std::make_shared<ScriptedLine>();
    VirtualPc pc([&](pc::Config& config) {
        // The setting names a host file; here the one that C: shows as SESSION.LOG.
        config.environment["TOLVAR_LOG"] = config.drives['C'] + "/" + log_name;
        if (c.caller_on_com1) {
            config.com[0].line = line;
            config.com[0].paced = false;
        }
    });
    std::string drop_file = *c.drop_file != 0 ? c.drop_file : std::string(120, 'X') + "\\DOOR.SYS";
    if (!c.drop_content.empty()) pc.write_file(drop_file, c.drop_content);
    pc.write_file("TOLVAR.KFG", "A.TXT\r\nErster Text\r\n");
    pc.write_file("A.TXT", "Inhalt\r\n");
    pc.write_file("tol_welc.ans", "Willkommen\r\n");
    c.script(*line);
    run_tolvar({drop_file, "TOLVAR.KFG"});
    pc::run_exit_routines();

    std::istringstream log(pc.read_file(log_name));
    std::vector<std::string> events;
    const std::regex stamped("2026-12-22 1[0-9]:[0-5][0-9]:[0-5][0-9] (.*)");
    for (std::string entry; std::getline(log, entry);) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(entry, match, stamped)) << entry;
        events.push_back(match[1]);
    }
    EXPECT_EQ(events, c.lines);
    // Layout B holds the password "SECRET".
    EXPECT_EQ(pc.read_file(log_name).find("SECRET"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Runs, SessionLog, ::testing::ValuesIn(logged_runs), CaseName());

TEST(SessionLogUnset, NoLogFileAppears)
{
    VirtualPc pc;
    pc.write_file("DORINFO1.DEF", local_dorinfo);
    pc.write_file("TOLVAR.KFG", "A.TXT\r\nErster Text\r\n");
    pc.write_file("A.TXT", "Inhalt\r\n");
    read_one_text_and_leave(*std::make_shared<ScriptedLine>());
    EXPECT_EQ(run_tolvar({"DORINFO1.DEF", "TOLVAR.KFG"}), 0);
    pc::run_exit_routines();
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(pc.folder())) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"A.TXT", "DORINFO1.DEF", "TOLVAR.KFG"}));
}


// A log at a FIFO that nobody reads would hold the door at its first line
// for good; the session runs and ends without those lines instead.
TEST(SessionLogAtAFifo, NobodyReadingHoldsNoSession)
{
    EXPECT_EXIT(
        {
            alarm(20);   // the hang, were there one, ends the child instead of the test run
            // The PC and its folder end before the child exits, so nothing is left behind.
            auto session = [] {
                VirtualPc pc([](pc::Config& config) { config.environment["TOLVAR_LOG"] = config.drives['C'] + "/LOG"; });
                if (mkfifo(pc.path("LOG").c_str(), 0600) != 0) return 2;
                pc.write_file("DORINFO1.DEF", local_dorinfo);
                pc.write_file("TOLVAR.KFG", "A.TXT\r\nErster Text\r\n");
                pc.write_file("A.TXT", "Inhalt\r\n");
                read_one_text_and_leave(*std::make_shared<ScriptedLine>());
                int status = run_tolvar({"DORINFO1.DEF", "TOLVAR.KFG"});
                pc::run_exit_routines();
                return status;
            };
            std::exit(session());
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
