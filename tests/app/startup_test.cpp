#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tolvar.h"
#include "door/session/door_session.h"
#include "dropfile/pcboard_images.h"
#include "support/case_name.h"
#include "support/scripted_line.h"
#include "support/tolvar_run.h"
#include "support/virtual_pc.h"

namespace {

const std::string usage =
    "\nFalscher Aufruf von TOLVAR.EXE !\nSyntax : TOLVAR.EXE <X:\\PFAD\\DORINFOx.DEF> <TOLVAR.KFG>\n";

TEST(StartUp, TooFewArgumentsShowTheUsageAndEndWithStatusOne)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"DORINFO1.DEF"}}) {
        VirtualPc pc;
        pc.write_file("DORINFO1.DEF", remote_dorinfo);
        EXPECT_EQ(run_tolvar(arguments), 1);
        EXPECT_NE(pc.host().console.find(usage), std::string::npos) << pc.host().console;
        EXPECT_EQ(pc.host().console.find("Fehler"), std::string::npos);
    }
}

TEST(StartUp, MissingCatalogueIsReportedAndTheDoorStaysShut)
{
    VirtualPc pc;
    pc.write_file("DORINFO1.DEF", remote_dorinfo);
    EXPECT_EQ(run_tolvar({"DORINFO1.DEF", "FEHLT.KFG", "PORT:3F8"}), EXIT_CATALOGUE_NOT_OPENED);
    const std::string& console = pc.host().console;
    EXPECT_NE(console.find("\nFehler beim \x99" "ffnen des Konfig-Files !"), std::string::npos) << console;
    EXPECT_EQ(console.find("Fehlernummer"), std::string::npos);   // open_door never ran
}

struct FailedOpening {
    const char* name;
    const char* drop_file;
    std::string content;
    const char* option;
    int code;
    const char* text;
    const char* argument = nullptr;   // the drop-file path as the BBS passes it; unset: drop_file
};

void PrintTo(const FailedOpening& c, std::ostream* out) { *out << c.name; }

class StartUpReport : public ::testing::TestWithParam<FailedOpening> {};

TEST_P(StartUpReport, FailedOpeningGivesTheGermanReportAndAStatusOfItsOwn)
{
    const FailedOpening& c = GetParam();
    VirtualPc pc;
    pc.write_file(c.drop_file, c.content);
    pc.write_file("TOLVAR.KFG", "A.TXT\r\nTitel\r\n");
    if (c.code == OUT_OF_MEMORY) pc::set_memory_limit(1024);

    std::vector<std::string> arguments{c.argument != nullptr ? c.argument : c.drop_file, "TOLVAR.KFG"};
    if (c.option != nullptr) arguments.push_back(c.option);
    EXPECT_EQ(run_tolvar(arguments), EXIT_DOOR_NOT_OPENED + c.code);
    pc::run_exit_routines();

    const std::string report = std::string("Es ist ein Fehler aufgetreten !\nFehlernummer : ") +
                               std::to_string(c.code) + "\nFehlerklartext : " + c.text;
    const std::string& console = pc.host().console;
    EXPECT_NE(console.find(report), std::string::npos) << console;
    // The exit routine was never registered: no colour reset after the report.
    EXPECT_EQ(console.substr(console.size() - report.size()), report);
    EXPECT_EQ(pc.read_file(c.drop_file), c.content);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StartUpReport,
    ::testing::Values(
        // The texts that end in an arrow are shown as they stand, with
        // nothing after it, whatever path the BBS passed.
        FailedOpening{"not_opened", "DORINFO1.DEF", remote_dorinfo, nullptr, 1,
                      "Fehler beim \x99" "ffnen des System-Files -> ", "node7/dorinfo1.def"},
        FailedOpening{"not_read", "door32.sys", "", nullptr, 2, "Fehler beim Lesen des System-Files -> "},
        FailedOpening{"unknown_kind", "USERS.DAT", remote_dorinfo, nullptr, 3, "Unbekannter BBS File-Typ -> "},
        FailedOpening{"port_syntax", "DORINFO1.DEF", remote_dorinfo, "PORT:3F8", 7,
                      "Port-Syntax Fehler: SYNTAX: PORT:AAAA:X AAAA=ADDRESSE X=IRQ"},
        // The reader already holds the image a closing would write back.
        FailedOpening{"port_syntax_pcboard", "PCBOARD.SYS", layout_b().bytes, "PORT:3F8", 7,
                      "Port-Syntax Fehler: SYNTAX: PORT:AAAA:X AAAA=ADDRESSE X=IRQ"},
        FailedOpening{"no_fossil", "DORINFO1.DEF", remote_dorinfo, "PORT:F:1", 8, "Fossil nicht installiert"},
        FailedOpening{"no_memory", "DORINFO1.DEF", remote_dorinfo, nullptr, 9, "Unable to allocate memory"}),
    [](const auto& test) { return std::string(test.param.name); });

// The kit holds the drop-file path in 128 bytes. One character more must not
// be cut off: cut, "...DORINFO1.DEFX" would open DORINFO1.DEF.
struct PathLength {
    const char* name;
    const char* tail;   // after the 127 characters of the real file's path
    int status;
    bool door_opens;
};

void PrintTo(const PathLength& c, std::ostream* out) { *out << c.name; }

class StartUpPathLength : public ::testing::TestWithParam<PathLength> {};

TEST_P(StartUpPathLength, APathLongerThanTheBufferIsRefusedNeverCut)
{
    const PathLength& c = GetParam();
    VirtualPc pc;
    const std::string path = std::string(114, 'n') + "/DORINFO1.DEF";
    ASSERT_EQ(path.size(), 127u);
    pc.write_file(path, local_dorinfo);
    pc.write_file("TOLVAR.KFG", "A.TXT\r\nTitel\r\n");
    for (uint16_t key : {0x1C0D, 0x1245, 0x1C0D}) pc::push_key(key);   // Enter, E, Enter

    EXPECT_EQ(run_tolvar({path + c.tail, "TOLVAR.KFG"}), c.status);
    const std::string& console = pc.host().console;
    EXPECT_EQ(!pc.host().hook_events.empty(), c.door_opens) << console;
    EXPECT_EQ(console.find("Fehlernummer"), std::string::npos) << console;
    bool refused = console.find("\nDer Pfad des System-Files ist zu lang (h\x94" "chstens 127 Zeichen) !") !=
                   std::string::npos;
    EXPECT_EQ(refused, !c.door_opens) << console;
}

INSTANTIATE_TEST_SUITE_P(Paths, StartUpPathLength,
                         ::testing::Values(PathLength{"fits", "", EXIT_SESSION_RAN, true},
                                           PathLength{"one_too_long", "X", EXIT_DROP_FILE_PATH_TOO_LONG, false}),
                         CaseName());

TEST(StartUp, OpenedDoorSetsTheApplicationOptionsAndClosesOnceAtExit)
{
    VirtualPc pc;
    pc.write_file("DORINFO1.DEF", local_dorinfo);
    pc.write_file("TOLVAR.KFG", "A.TXT\r\nTitel\r\n");
    // Enter after the welcome screen, then E to leave the reading room.
    for (uint16_t key : {0x1C0D, 0x1245, 0x1C0D}) pc::push_key(key);
    EXPECT_EQ(run_tolvar({"DORINFO1.DEF", "TOLVAR.KFG"}), 0);

    EXPECT_STREQ(door.prompt_texts[2], "Dr\x81" "cke <ENTER> zum Weitermachen");
    EXPECT_STREQ(door.prompt_texts[1], default_prompt_texts[1]);
    EXPECT_STREQ(default_prompt_texts[2], " Press (Enter) to continue: ");
    EXPECT_EQ(door.offhook_after_carrier_loss, 1);
    EXPECT_EQ(door.bell_muted, 0);
    EXPECT_STREQ(door.program_name, "Tolvarin Version 1.0");
    EXPECT_EQ(door.idle_warn_minute, 2);
    EXPECT_EQ(door.idle_limit_minute, 6);
    EXPECT_EQ(pc.host().console.find("Fehler"), std::string::npos);

    const std::string reset = "\x1B[0m";
    const std::string exit_line = "Returning to system, Please wait...";
    const std::string& console = pc.host().console;
    EXPECT_EQ(console.find(exit_line), std::string::npos);
    pc::run_exit_routines();
    ASSERT_GE(console.size(), reset.size());
    EXPECT_EQ(console.substr(console.size() - reset.size()), reset);

    // A second run of the exit routine only resets the colours again.
    program_exit_handler();
    size_t first = console.find(exit_line);
    ASSERT_NE(first, std::string::npos) << console;
    EXPECT_EQ(console.find(exit_line, first + 1), std::string::npos);
    EXPECT_EQ(console.substr(console.size() - 2 * reset.size()), reset + reset);
}

// The reading room over a resident driver: the caller on COM1 reaches it
// through FOSSIL port 0 or DigiBoard port 0.
class StartUpDriver : public ::testing::TestWithParam<const char*> {};

TEST_P(StartUpDriver, CallerIsServedThroughIt)
{
    const char* option = GetParam();
    auto line = std::make_shared<ScriptedLine>();
    VirtualPc pc([&](pc::Config& config) {
        config.fossil = option[5] == 'F';
        config.digi = option[5] == 'D';
        config.com[0].line = line;
    });
    pc.write_file("DORINFO1.DEF", remote_dorinfo);
    pc.write_file("TOLVAR.KFG", "A.TXT\r\nErster Text\r\n");
    // Enter at the welcome screen, later E at the menu.
    pc::at_time(pc::now_us() + 1'000'000, [&] { line->type("\r"); });
    pc::at_time(pc::now_us() + 3'000'000, [&] { line->type("E\r"); });
    EXPECT_EQ(run_tolvar({"DORINFO1.DEF", "TOLVAR.KFG", option}), 0);
    pc::run_exit_routines();
    EXPECT_EQ(door.use_fossil, option[5] == 'F' ? 1 : 0);
    EXPECT_EQ(door.use_digi, option[5] == 'D' ? 1 : 0);
    EXPECT_NE(line->sent.find("1.  \x1B[0;1;34mErster Text"), std::string::npos) << option;
    EXPECT_NE(line->sent.find("Returning to system, Please wait..."), std::string::npos) << line->sent;
}

INSTANTIATE_TEST_SUITE_P(Options, StartUpDriver, ::testing::Values("PORT:F:1", "PORT:D:0"));

}  // namespace
