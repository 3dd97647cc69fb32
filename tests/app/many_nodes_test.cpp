// Several nodes at once, as a BBS runs them: one door process per node, each
// with its own folder, PCBOARD.SYS and caller, all reading the one catalogue
// and texts on a shared drive and appending to the one session log.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dropfile/pcboard_images.h"
#include "support/door_process.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

constexpr int node_count = 4;
constexpr int reads_per_caller = 12;

std::string caller_name(int node) { return "ANRUFER " + std::to_string(node); }

PcboardFile node_drop_file(int node)
{
    // A remote caller at 2400 bit/s on COM1, the node number in byte 111.
    return layout_b().put(112, event_half_a_day_away()).put(84, caller_name(node)).put(40, "GEHEIM" + std::to_string(node)).byte(111, uint8_t(node));
}

struct CallerRun {
    bool done = false;
    std::string where;   // the cue it waited for in vain
    std::string text;
};

// The caller of one node reads the two texts in turn and leaves.
void call(DoorProcess& door, CallerRun& run)
{
    Caller caller(door.stdout_fd(), door.stdin_fd());
    auto step = [&](const std::string& keys, const std::string& cue) {
        caller.type(keys);
        if (caller.wait_for(cue, 30s)) return true;
        run.where = cue;
        return false;
    };
    bool ok = caller.wait_for(welcome_enter_cue, 30s) && step("\r", menu_cue);
    for (int i = 0; ok && i < reads_per_caller; ++i) {
        ok = step(i % 2 == 0 ? "1\r" : "2\r", i % 2 == 0 ? "Erster Text." : "Zweiter Text.") &&
             caller.wait_for(welcome_enter_cue, 30s) && step("\r", menu_cue);
    }
    run.done = ok && step("E\r", "Returning to system, Please wait...");
    run.text = caller.text();
}

TEST(ManyNodes, RunAtOnceOnSharedTextsAndLogAndNothingCrosses)
{
    const TempFolder temp("tolvar-nodes");
    const std::filesystem::path& shared = temp.path();
    std::ofstream(shared / "TOLVAR.KFG", std::ios::binary) << "D:\\TEXT1.TXT\r\nErster\r\nD:\\TEXT2.TXT\r\nZweiter\r\n";
    std::ofstream(shared / "TEXT1.TXT", std::ios::binary) << "Erster Text.\r\n";
    std::ofstream(shared / "TEXT2.TXT", std::ios::binary) << "Zweiter Text.\r\n";
    const std::filesystem::path log = shared / "tolvar.log";

    std::vector<std::unique_ptr<DoorProcess>> doors;
    for (int node = 1; node <= node_count; ++node) {
        DoorLaunch launch;
        launch.files = {{"PCBOARD.SYS", node_drop_file(node).bytes},
                        {"tol_welc.ans", "Willkommen auf Knoten " + std::to_string(node) + "!\r\n"},
                        {"TOLVAR.HLP", "Hilfe.\r\n"}};
        launch.environment = {"TOLVAR_COM1=stdio", "TOLVAR_SCREEN=none", "TOLVAR_DRIVE_D=" + shared.string()};
        launch.arguments = {"--log=" + log.string(), "PCBOARD.SYS", "D:\\TOLVAR.KFG"};
        doors.push_back(std::make_unique<DoorProcess>(launch));
    }
    std::vector<CallerRun> runs(node_count);
    std::vector<std::thread> callers;
    for (int n = 0; n < node_count; ++n) callers.emplace_back(call, std::ref(*doors[n]), std::ref(runs[n]));
    for (std::thread& caller : callers) caller.join();

    for (int node = 1; node <= node_count; ++node) {
        DoorProcess& door = *doors[node - 1];
        const CallerRun& run = runs[node - 1];
        EXPECT_TRUE(run.done) << "node " << node << " waited for " << run.where << ":\n" << run.text;
        EXPECT_EQ(door.wait_for_exit(30s), 0) << "node " << node;
        // Each caller saw its own node's welcome and no other's.
        for (int other = 1; other <= node_count; ++other) {
            bool own = other == node;
            EXPECT_EQ(run.text.find("Knoten " + std::to_string(other) + "!") != std::string::npos, own)
                << "node " << node << " and welcome " << other;
        }
        // Its PCBOARD.SYS went back with its own caller and node and only the
        // minutes left changed.
        PcboardFile expected = node_drop_file(node);
        std::string written = door.read("PCBOARD.SYS");
        ASSERT_EQ(written.size(), expected.bytes.size()) << "node " << node;
        EXPECT_EQ(written.substr(0, 109), expected.bytes.substr(0, 109)) << "node " << node;
        EXPECT_EQ(written.substr(111), expected.bytes.substr(111)) << "node " << node;
    }

    // The shared log: whole lines only, and each node's own story in order.
    std::ifstream in(log);
    std::map<std::string, std::vector<std::string>> events;
    const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node (\d+) (.*))");
    for (std::string entry; std::getline(in, entry);) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(entry, match, stamped)) << entry;
        events[match[1]].push_back(match[2]);
    }
    EXPECT_EQ(events.size(), size_t{node_count});
    for (int node = 1; node <= node_count; ++node) {
        std::vector<std::string> expected = {"start PCBOARD.SYS caller \"" + caller_name(node) +
                                             "\" line COM1 speed 2400"};
        for (int i = 0; i < reads_per_caller; ++i)
            expected.push_back(i % 2 == 0 ? "text 1 D:\\TEXT1.TXT \"Erster\"" : "text 2 D:\\TEXT2.TXT \"Zweiter\"");
        expected.push_back("exit caller left reason 0");
        expected.push_back("PCBOARD.SYS written back");
        EXPECT_EQ(events[std::to_string(node)], expected) << "node " << node;
    }
}

}  // namespace
