// The built program, run as a BBS would run it, in a folder of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct ProgramRun {
    std::string output;
    int status = -1;
};

ProgramRun run_program(const std::filesystem::path& folder, const std::string& arguments)
{
    std::string command = "cd '" + folder.string() + "' && TOLVAR_SCREEN=none '" TOLVAR_BINARY "' " + arguments +
                          " </dev/null 2>/dev/null";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[512];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct ProgramCase {
    const char* name;
    const char* arguments;
    int status;
    const char* output;   // UTF-8, as the sysop's terminal shows it
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class Program : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(Program, PrintsItsMessagesAsUtf8AndEndsWithItsStatus)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvar-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    std::filesystem::path folder = pattern;
    std::ofstream(folder / "TOLVAR.KFG", std::ios::binary) << "A.TXT\r\nTitel\r\n";

    const ProgramCase& c = GetParam();
    ProgramRun run = run_program(folder, c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Program,
    ::testing::Values(
        ProgramCase{"no_arguments", "", 1, "Syntax : TOLVAR.EXE <X:\\PFAD\\DORINFOx.DEF> <TOLVAR.KFG>"},
        ProgramCase{"missing_catalogue", "DORINFO1.DEF FEHLT.KFG", 0, "Fehler beim Öffnen des Konfig-Files !"},
        ProgramCase{"missing_drop_file", "DORINFO1.DEF TOLVAR.KFG", 0,
                    "Fehlernummer : 1\nFehlerklartext : Fehler beim Öffnen des System-Files -> "}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
