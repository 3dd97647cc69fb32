#include <gtest/gtest.h>

#include <regex>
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
const std::string enter_prompt = " Press (Enter) to continue: ";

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
    std::string commands;
    std::vector<std::vector<int>> pages;
};

class ReadingRoomPages : public testing::TestWithParam<Paging> {};

TEST_P(ReadingRoomPages, ListFifteenTextsAPage)
{
    const Paging& p = GetParam();
    VirtualPc pc;
    fill_catalogue(pc, p.count);
    open_local_session();
    type_keys("\r" + p.commands);
    run_reading_room();
    EXPECT_EQ(pages_sent(pc.host().console), p.pages);
    EXPECT_EQ(pc::keys_waiting(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, ReadingRoomPages,
    testing::Values(Paging{"empty", 0, "w\r5\r\re\r", {{}, {}, {}}},
                    Paging{"fifteen_texts_stay_on_one_page", 15, "W\rE\r", {range(1, 15), range(1, 15)}},
                    Paging{"sixteen_texts_make_two_pages", 16, "W\rW\rE\r", {range(1, 15), {16}, range(1, 15)}},
                    Paging{"forty_nine_texts_cycle_through_four_pages", 49, "W\rW\rW\rW\rE\r",
                           {range(1, 15), range(16, 30), range(31, 45), range(46, 49), range(1, 15)}},
                    // Anything else brings the page back; W on the last page
                    // starts over.
                    Paging{"other_commands_resend_the_page", 20, "w\r0\r 3\rHILFE\r E\r\rE\r",
                           {range(1, 15), range(16, 20), range(16, 20), range(16, 20), range(16, 20), range(16, 20),
                            range(16, 20)}}), CaseName());

TEST(ReadingRoom, SendsThePageInItsColours)
{
    VirtualPc pc;
    fill_catalogue(pc, 10);
    open_local_session();
    type_keys("\rE\r");
    run_reading_room();
    const std::string& console = pc.host().console;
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
    type_keys("\rE\r");
    run_reading_room();
    EXPECT_EQ(pc.host().console.find("\x1B[2J\x1B[1;31mWillkommen\n" + enter_prompt), 0u);
}

TEST(ReadingRoom, NumbersCountFromTheFirstTextOfTheCatalogue)
{
    VirtualPc pc;
    fill_catalogue(pc, 49);
    open_local_session();
    type_keys("\r20\r\rE\r");
    run_reading_room();
    EXPECT_NE(pc.host().console.find("\x1B[2J\x1B[0mInhalt 20\n" + enter_prompt), std::string::npos);
    EXPECT_EQ(pages_sent(pc.host().console).size(), 2u);
}

TEST(ReadingRoom, NumberBeyondTheCatalogueShowsNoText)
{
    VirtualPc pc;
    fill_catalogue(pc, 49);
    open_local_session();
    // 65537 would wrap round to text 1 in 16 bits.
    type_keys("\r50\r\r65537\r\rE\r");
    run_reading_room();
    const std::string& console = pc.host().console;
    EXPECT_NE(console.find("\x1B[2J\x1B[0m" + enter_prompt), std::string::npos);
    EXPECT_EQ(console.find("Inhalt"), std::string::npos);
    EXPECT_EQ(pc::keys_waiting(), 0u);
}

TEST(ReadingRoom, HelpShowsTheHelpFile)
{
    VirtualPc pc;
    fill_catalogue(pc, 3);
    pc.write_file("TOLVAR.HLP", "Hilfe zum Lesesaal\n");
    open_local_session();
    type_keys("\rh\r\rE\r");
    run_reading_room();
    EXPECT_NE(pc.host().console.find("\x1B[2JHilfe zum Lesesaal\n" + enter_prompt), std::string::npos);
}

TEST(ReadingRoom, MissingTextIsReportedAndTheRoomGoesOn)
{
    VirtualPc pc;
    fill_catalogue(pc, 2);
    std::filesystem::remove(pc.path("T2.TXT"));
    open_local_session();
    // Nobody presses Enter after the text: the session ends at the prompt,
    // so the screen still shows what the text display left.
    type_keys("\r2\r");
    pc::at_time(pc::now_us() + 30000000, [] { door.session_ended = 1; });
    run_reading_room();
    EXPECT_EQ(pc.row(2).substr(0, 27), "ERROR: Unable to open file!");
    EXPECT_EQ(pages_sent(pc.host().console).size(), 1u);
}

TEST(ReadingRoom, ReturnsWhenTheSessionEndsAtTheMenu)
{
    VirtualPc pc;
    fill_catalogue(pc, 3);
    open_local_session();
    type_keys("\r");
    pc::at_time(pc::now_us() + 30000000, [] { door.session_ended = 1; });
    run_reading_room();
    EXPECT_EQ(pages_sent(pc.host().console).size(), 1u);
    EXPECT_EQ(pc.host().console.find("Inhalt"), std::string::npos);
}

}  // namespace
