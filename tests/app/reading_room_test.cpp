#include <gtest/gtest.h>

#include <regex>
#include <ostream>
#include <string>
#include <vector>

#include "app/catalogue.h"
#include "app/reading_room.h"
#include "door/session/door_session.h"
#include "pc/machine.h"
#include "support/case_name.h"
#include "support/local_session.h"
#include "support/virtual_pc.h"

namespace {

const std::string page_head = "\x1B[0;1;32m\x1B[2JTolvarin Version 1.0";
const std::string enter_prompt = enter_cue;
const std::string menu_cue = "[E]nde : ";
// In a script of steps, this one stands for Enter at the Enter prompt; any
// other step is a command typed at the menu.
const std::string enter_step = "<enter>";

void play(const std::vector<std::string>& script)
{
    for (const std::string& step : script) {
        if (step == enter_step) type_when_shown(enter_cue, "\r");
        else type_when_shown(menu_cue, step + "\r");
    }
}

// A catalogue of `count` texts T1.TXT ... with titles "Titel n"; each file
// holds "Inhalt n".
void fill_catalogue(const VirtualPc& pc, int count)
{
    catalogue.count = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(i + 1);
        std::snprintf(catalogue.paths[i], CATALOGUE_TEXT_SIZE, "T%s.TXT", number.c_str());
        std::snprintf(catalogue.titles[i], CATALOGUE_TEXT_SIZE, "Titel %s", number.c_str());
        pc.write_file("T" + number + ".TXT", "Inhalt " + number + "\n");
    }
}

// The text numbers listed on each page sent, in order.
std::vector<std::vector<int>> pages_sent(const std::string& console)
{
    std::vector<std::vector<int>> pages;
    const std::regex list_line("\x1B\\[0;1;33m\n\r   ([0-9]+)\\. ");
    size_t at = console.find(page_head);
    while (at != std::string::npos) {
        size_t next = console.find(page_head, at + 1);
        std::string page = console.substr(at, next == std::string::npos ? std::string::npos : next - at);
        std::vector<int> numbers;
        for (std::sregex_iterator it(page.begin(), page.end(), list_line), end; it != end; ++it) {
            numbers.push_back(std::stoi((*it)[1]));
        }
        pages.push_back(numbers);
        at = next;
    }
    return pages;
}

std::vector<int> range(int first, int last)
{
    std::vector<int> numbers;
    for (int i = first; i <= last; ++i) numbers.push_back(i);
    return numbers;
}

struct Paging {
    const char* name;
    int count;
    std::vector<std::string> script;   // after the welcome screen
    std::vector<std::vector<int>> pages;
};

void PrintTo(const Paging& c, std::ostream* out) { *out << c.name; }

class ReadingRoomPages : public testing::TestWithParam<Paging> {};

TEST_P(ReadingRoomPages, ListFifteenTextsAPage)
{
    const Paging& p = GetParam();
    VirtualPc pc;
    fill_catalogue(pc, p.count);
    open_local_session();
    play({enter_step});
    play(p.script);
    run_reading_room();
    EXPECT_EQ(pages_sent(console_output()), p.pages);
    EXPECT_EQ(typing_steps_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, ReadingRoomPages,
    testing::Values(Paging{"empty", 0, {"w", "5", enter_step, "e"}, {{}, {}, {}}},
                    Paging{"fifteen_texts_stay_on_one_page", 15, {"W", "E"}, {range(1, 15), range(1, 15)}},
                    Paging{"sixteen_texts_make_two_pages", 16, {"W", "W", "E"}, {range(1, 15), {16}, range(1, 15)}},
                    Paging{"forty_nine_texts_cycle_through_four_pages", 49, {"W", "W", "W", "W", "E"},
                           {range(1, 15), range(16, 30), range(31, 45), range(46, 49), range(1, 15)}},
                    // Anything else brings the page back; W on the last page
                    // starts over.
                    Paging{"other_commands_resend_the_page", 20, {"w", "0", " 3", "HILFE", " E", "", "E"},
                           {range(1, 15), range(16, 20), range(16, 20), range(16, 20), range(16, 20), range(16, 20),
                            range(16, 20)}}), CaseName());

TEST(ReadingRoom, SendsThePageInItsColours)
{
    VirtualPc pc;
    fill_catalogue(pc, 10);
    open_local_session();
    play({enter_step, "E"});
    run_reading_room();
    const std::string& console = console_output();
    EXPECT_NE(console.find(page_head + "\x1B[0;1;30m\n\r" + std::string(79, '\xC4') + "\n\r"), std::string::npos);
    EXPECT_NE(console.find("\x1B[0;1;33m\n\r   1.  \x1B[0;1;34mTitel 1\x1B"), std::string::npos);
    EXPECT_NE(console.find("\x1B[0;1;33m\n\r   10. \x1B[0;1;34mTitel 10\n\r"), std::string::npos);
    EXPECT_NE(console.find("\n\r\n\r\x1B[0;1;32mAnzahl der Texte : \x1B[0;1;31m10\x1B[0;1;32m"
                           "\n\r[W]eitere Texte, [1-15] Lesen des Textes, [H]ilfe, [E]nde : "),
              std::string::npos);
}

TEST(ReadingRoom, ShowsTheWelcomeScreenFirst)
{
    VirtualPc pc;
    fill_catalogue(pc, 1);
    pc.write_file("tol_welc.ans", "\x1B[1;31mWillkommen\n");
    open_local_session();
    play({enter_step, "E"});
    run_reading_room();
    EXPECT_EQ(console_output().find("\x1B[2J\x1B[1;31mWillkommen\n" + enter_prompt), 0u);
}

TEST(ReadingRoom, NumbersCountFromTheFirstTextOfTheCatalogue)
{
    VirtualPc pc;
    fill_catalogue(pc, 49);
    open_local_session();
    play({enter_step, "20", enter_step, "E"});
    run_reading_room();
    EXPECT_NE(console_output().find("\x1B[2J\x1B[0mInhalt 20\n" + enter_prompt), std::string::npos);
    EXPECT_EQ(pages_sent(console_output()).size(), 2u);
}

TEST(ReadingRoom, NumberBeyondTheCatalogueShowsNoText)
{
    VirtualPc pc;
    fill_catalogue(pc, 49);
    open_local_session();
    // 65537 would wrap round to text 1 in 16 bits.
    play({enter_step, "50", enter_step, "65537", enter_step, "E"});
    run_reading_room();
    const std::string& console = console_output();
    EXPECT_NE(console.find("\x1B[2J\x1B[0m" + enter_prompt), std::string::npos);
    EXPECT_EQ(console.find("Inhalt"), std::string::npos);
    EXPECT_EQ(typing_steps_left(), 0u);
}

TEST(ReadingRoom, HelpShowsTheHelpFile)
{
    VirtualPc pc;
    fill_catalogue(pc, 3);
    pc.write_file("TOLVAR.HLP", "Hilfe zum Lesesaal\n");
    open_local_session();
    play({enter_step, "h", enter_step, "E"});
    run_reading_room();
    EXPECT_NE(console_output().find("\x1B[2JHilfe zum Lesesaal\n" + enter_prompt), std::string::npos);
}

TEST(ReadingRoom, MissingTextIsReportedAndTheRoomGoesOn)
{
    VirtualPc pc;
    fill_catalogue(pc, 2);
    std::filesystem::remove(pc.path("T2.TXT"));
    open_local_session();
    // Nobody presses Enter after the text: the session ends at the prompt,
    // so the screen still shows what the text display left.
    play({enter_step, "2"});
    pc::at_time(pc::now_us() + 30000000, [] { door.session_ended = 1; });
    run_reading_room();
    EXPECT_EQ(pc.row(2).substr(0, 27), "ERROR: Unable to open file!");
    EXPECT_EQ(pages_sent(console_output()).size(), 1u);
}

TEST(ReadingRoom, ReturnsWhenTheSessionEndsAtTheMenu)
{
    VirtualPc pc;
    fill_catalogue(pc, 3);
    open_local_session();
    play({enter_step});
    pc::at_time(pc::now_us() + 30000000, [] { door.session_ended = 1; });
    run_reading_room();
    EXPECT_EQ(pages_sent(console_output()).size(), 1u);
    EXPECT_EQ(console_output().find("Inhalt"), std::string::npos);
}

}  // namespace
