#include <gtest/gtest.h>

#include <string>

#include "app/catalogue.h"
#include "pc/pc.h"
#include "support/virtual_pc.h"

namespace {

// Loads `content` as TOLVAR.KFG through DOS, as start-up does.
void load(const VirtualPc& pc, const std::string& content)
{
    pc.write_file("TOLVAR.KFG", content);
    Registers r;
    r.ax = 0x3D00;
    r.set_ds_dx(far_pointer("TOLVAR.KFG"));
    interrupt(0x21, r);
    ASSERT_FALSE(r.carry);
    uint16_t handle = r.ax;
    load_catalogue(handle);
    r = Registers{};
    r.ax = 0x3E00;
    r.bx = handle;
    interrupt(0x21, r);
}

std::string pairs(int count)
{
    std::string text;
    for (int n = 1; n <= count; ++n) text += "T" + std::to_string(n) + ".TXT\r\nTitel " + std::to_string(n) + "\r\n";
    return text;
}

struct CatalogueCase {
    const char* name;
    std::string content;
    int count;
    int slot;              // a slot to look at
    std::string path;
    std::string title;
};

void PrintTo(const CatalogueCase& c, std::ostream* out) { *out << c.name; }

class CatalogueCount : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(CatalogueCount, ListsThePairsTheLineRulesLeave)
{
    VirtualPc pc;
    const CatalogueCase& c = GetParam();
    load(pc, c.content);
    EXPECT_EQ(catalogue.count, c.count);
    EXPECT_EQ(std::string(catalogue.paths[c.slot]), c.path);
    EXPECT_EQ(std::string(catalogue.titles[c.slot]), c.title);
}

const std::string long_path(100, 'p');

INSTANTIATE_TEST_SUITE_P(
    Files, CatalogueCount,
    ::testing::Values(
        CatalogueCase{"empty", "", 0, 0, "", ""},
        CatalogueCase{"one_pair", "A.TXT\r\nErster Text\r\n", 1, 0, "A.TXT", "Erster Text"},
        CatalogueCase{"one_pair_without_final_cr_lf", "A.TXT\r\nErster Text", 0, 0, "A.TXT", "Erster Te"},
        CatalogueCase{"sixty_pairs_stop_at_fifty_slots", pairs(60), 49, 49, "T50.TXT", "Titel 50"},
        // Every line end reads as CR LF, so a catalogue from any editor
        // lists what the DOS one lists.
        CatalogueCase{"lf_only_lines", "ABC.TXT\nTitel\nB.TXT\nZweiter\n", 2, 1, "B.TXT", "Zweiter"},
        CatalogueCase{"cr_only_lines", "ABC.TXT\rTitel\rB.TXT\rZweiter\r", 2, 1, "B.TXT", "Zweiter"},
        CatalogueCase{"mixed_line_ends", "ABC.TXT\nTitel\r\nB.TXT\rZweiter\n", 2, 0, "ABC.TXT", "Titel"},
        CatalogueCase{"lf_only_without_final_line_end", "A.TXT\nErster Text", 0, 0, "A.TXT", "Erster Te"},
        CatalogueCase{"byte_order_mark_is_skipped", "\xEF\xBB\xBF" "A.TXT\r\nErster\r\n", 1, 0, "A.TXT", "Erster"},
        CatalogueCase{"over_long_lf_line", long_path + "\nT1\nX.TXT\nT2\n", 2, 1, "T1", "X.TXT"},
        // 79 characters fill the first read; the rest of the line becomes
        // the title and every later line shifts by one.
        CatalogueCase{"over_long_line", long_path + "\r\nT1\r\nX.TXT\r\nT2\r\n", 2, 1, "T1", "X.TXT"},
        CatalogueCase{"over_long_line_is_cut", long_path + "\r\nT1\r\n", 1, 0, std::string(77, 'p'),
                      std::string(21, 'p')},
        CatalogueCase{"two_blank_lines_at_the_end", "A.TXT\r\nErster\r\n\r\n\r\n", 2, 1, "", ""},
        CatalogueCase{"odd_line_count", "A.TXT\r\nErster\r\nB.TXT\r\n", 1, 0, "A.TXT", "Erster"},
        CatalogueCase{"nul_byte_ends_a_text", std::string("A\0B.TXT\r\nTitel\r\n", 16), 1, 0, "", "Titel"},
        CatalogueCase{"no_line_ends_at_all", std::string(20000, 'x'), 49, 0, std::string(77, 'x'),
                      std::string(77, 'x')}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
