// The Pinnwand tested on the virtual clock: a local session (the sysop's
// keyboard is the caller) in a scratch folder, its keys queued before it
// starts. Built like the door with pinnwand.cpp and run with one case:
//   pinnwand_test pin      a line typed is pinned to the wall
//   pinnwand_test silent   a caller who types nothing is let go after the
//                          five minutes of the inactivity limit, the wall as it was
//   pinnwand_test paged    a ten-row screen (DOOR.SYS) pages the wall with the
//                          More prompt, and N there stops it
//   pinnwand_test twice    two sessions one after the other in this one
//                          process: the first let go for silence, the second
//                          pins a line and is closed as the first was
// Exit status 0 when the case holds.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "door/kit.h"
#include "pc/machine.h"

namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool screen_shows(const std::string& text)
{
    for (int row = 0; row < 25; ++row) {
        if (pc::screen_row_text(row).find(text) != std::string::npos) return true;
    }
    return false;
}

// A local caller on a screen of ten rows.
const char paged_door_sys[] =
    "COM0:\r\n0\r\n8\r\n1\r\n38400\r\nY\r\nN\r\nN\r\nN\r\nJOHN DOE\r\nHAMBURG\r\n040 1\r\n040 2\r\n"
    "SECRET\r\n110\r\n5\r\n03-15-94\r\n2700\r\n45\r\nGR\r\n10\r\nN\r\n1\r\n1\r\n12-31-99\r\n1\r\nZ\r\n"
    "0\r\n0\r\n0\r\n1000\r\n";

// One session: a fresh PC on `folder`, the kit back to its start values,
// `keys` queued for the local caller, the door run to its end.
int run_session(const char* folder, const std::string& keys, const char* drop_file)
{
    pc::Config config;
    config.virtual_clock = true;   // 22 December 2026, 10:00
    config.drives['C'] = folder;
    pc::boot(config);
    // The session before left the kit ended, closed and hooked out: without
    // this the next door_main would find the session over at once.
    kit_reset();
    for (char key : keys) pc::push_key(static_cast<uint8_t>(key));
    char program[] = "PINNWAND";
    char drop[16];
    std::snprintf(drop, sizeof drop, "%s", drop_file);
    char wall_file[] = "WALL.TXT";
    char* arguments[] = {program, drop, wall_file, nullptr};
    int status = door_main(3, arguments);
    pc::run_exit_routines();
    return status;
}

int fail(const std::string& why)
{
    std::fprintf(stderr, "pinnwand_test: %s\n", why.c_str());
    for (int row = 0; row < 25; ++row) std::fprintf(stderr, "|%s|\n", pc::screen_row_text(row).c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string kind = argc > 1 ? argv[1] : "";
    if (kind != "pin" && kind != "silent" && kind != "paged" && kind != "twice") {
        std::fprintf(stderr, "usage: pinnwand_test pin|silent|paged|twice\n");
        return 2;
    }
    char folder[] = "/tmp/pinnwand-test-XXXXXX";
    if (mkdtemp(folder) == nullptr) return fail("no scratch folder");
    std::string wall = "22.12.26 SYSOP: Die erste Zeile\r\n";
    if (kind == "paged") {
        wall.clear();
        for (int n = 1; n <= 15; ++n) wall += "22.12.26 SYSOP: Zeile " + std::string(n < 10 ? "0" : "") +
                                              std::to_string(n) + "\r\n";
    }
    std::ofstream(std::string(folder) + "/DORINFO1.DEF", std::ios::binary)
        << "BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n 0\r\nJOHN\r\nDOE\r\nCITY\r\n2\r\n10\r\n30\r\n";
    std::ofstream(std::string(folder) + "/DOOR.SYS", std::ios::binary) << paged_door_sys;
    std::ofstream(std::string(folder) + "/WALL.TXT", std::ios::binary) << wall;

    // Pin: yes, the saying, Enter. Paged: N at the More prompt, no, Enter.
    std::string keys = kind == "pin" ? "j\rHallo vom Sysop\r\r" : kind == "paged" ? "n\r\r\r" : "";
    int status = 0;
    if (kind == "twice") {
        status = run_session(folder, "", "DORINFO1.DEF");
        if (status == 0) status = run_session(folder, "j\rZweiter Anruf\r\r", "DORINFO1.DEF");
    } else {
        status = run_session(folder, keys, kind == "paged" ? "DOOR.SYS" : "DORINFO1.DEF");
    }

    std::string now = read_file(std::string(folder) + "/WALL.TXT");
    std::string dropped = std::string("rm -rf ") + folder;
    if (status != 0) return fail("exit status " + std::to_string(status));
    if (kind == "pin" && now != wall + "22.12.26 JOHN DOE: Hallo vom Sysop\r\n") return fail("wall: " + now);
    if (kind == "twice") {
        if (now != wall + "22.12.26 JOHN DOE: Zweiter Anruf\r\n") return fail("wall: " + now);
        if (door.exit_reason != CALLER_LEFT) return fail("ended for " + std::to_string(door.exit_reason));
        if (!screen_shows("ck zum System, bitte warten")) return fail("the second session was not closed");
    }
    if (kind == "silent") {
        if (now != wall) return fail("wall changed: " + now);
        if (door.exit_reason != KEYBOARD_TIMEOUT) return fail("ended for " + std::to_string(door.exit_reason));
        if (pc::now_us() < 5ull * 60 * 1000 * 1000) return fail("let go before five minutes");
    }
    if (kind == "paged") {
        if (now != wall) return fail("wall changed: " + now);
        // Two rows of heading and eight lines fill the first page; N ends it.
        if (!screen_shows("Zeile 08") || screen_shows("Zeile 09")) return fail("not paged at ten rows");
    }
    if (std::system(dropped.c_str()) != 0) return 1;
    std::printf("pinnwand_test %s: ok\n", kind.c_str());
    return 0;
}
