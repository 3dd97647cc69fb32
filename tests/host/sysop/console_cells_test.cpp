// The PC's screen as a Windows console's cells: the attribute byte as the
// console's, the glyphs of code page 437, and the fold of row 25 on a
// console of 24 rows.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "host/sysop/console_cells.h"
#include "host/sysop/folded_status_row.h"

namespace {

// Checks how the PC's 80 by 25 text screen becomes a list of console cells. A test writes text
// into this in-memory screen with put, hands it to host::console_cells with a console size, and
// reads the result back through row_text or by index. Both sides store rows one after another, 80
// cells each, so row * 80 + column finds a cell in either.
class FixedCells : public host::ScreenCells {
public:
    FixedCells() { cells_.fill(pc::Cell{' ', 0x07}); }
    void put(int row, int column, const std::string& text, uint8_t attribute)
    {
        // There is no bounds check: text past column 79 runs on into the next row, and row * 80 +
        // column must stay below 2000.
        for (char c : text) cells_[static_cast<size_t>(row * 80 + column++)] = {static_cast<uint8_t>(c), attribute};
    }
    pc::Cell cell(int row, int column) const override { return cells_[static_cast<size_t>(row * 80 + column)]; }
    uint64_t generation() const override { return 1; }
    int cursor_row() const override { return 0; }
    int cursor_column() const override { return 0; }

private:
    std::array<pc::Cell, 80 * 25> cells_;
};

// The caller must make sure the row exists, since an empty result would be read out of bounds.
std::u16string row_text(const std::vector<host::ConsoleCell>& cells, int row)
{
    std::u16string text;
    for (int column = 0; column < 80; ++column) text += cells[static_cast<size_t>(row * 80 + column)].character;
    return text;
}

TEST(ConsoleCells, AttributesKeepTheirColoursAndDropTheBlinkBit)
{
    struct Case {
        uint8_t pc;
        uint16_t console;
    };
    // Only bit 7 goes: 0x8C becomes 0x0C and 0xF0 becomes 0x70, while 0x4E stays.
    for (Case c : {Case{0x07, 0x07}, Case{0x1F, 0x1F}, Case{0x4E, 0x4E}, Case{0x70, 0x70}, Case{0x8C, 0x0C},
                   Case{0xF0, 0x70}}) {
        EXPECT_EQ(host::console_attributes(c.pc), c.console) << std::hex << int(c.pc);
    }
}

TEST(ConsoleCells, GlyphsAreCodePage437s)
{
    FixedCells screen;
    screen.put(0, 0, std::string("\x81\xB3\xC4\x01", 4), 0x1E);
    // Built by count, because a plain "\0" literal would give an empty string. The zero cell must
    // come out as a space.
    screen.put(0, 4, std::string(1, '\0'), 0x07);
    std::vector<host::ConsoleCell> cells = host::console_cells(screen, 25, 80);
    ASSERT_EQ(cells.size(), 25u * 80u);
    EXPECT_EQ(row_text(cells, 0).substr(0, 5), u"\u00FC\u2502\u2500\u263A ");
    EXPECT_EQ(cells[0].attributes, 0x1E);
    EXPECT_EQ(cells[4].attributes, 0x07);
}

TEST(ConsoleCells, TheConsolesRowsDecideWhatIsShown)
{
    FixedCells screen;
    screen.put(23, 0, "1 (Local) ERIKA MUSTER", 0x70);
    screen.put(24, 0, "ALT-H=Help", 0x70);
    struct Case {
        int rows, columns;
        size_t cells;
        bool folded;
    };
    // A larger console still gets 2000 cells; one under 24 rows or 80 columns gets none.
    for (Case c : {Case{25, 80, 25 * 80, false}, Case{50, 120, 25 * 80, false}, Case{24, 80, 24 * 80, true},
                   Case{23, 80, 0, false}, Case{25, 79, 0, false}}) {
        std::vector<host::ConsoleCell> cells = host::console_cells(screen, c.rows, c.columns);
        ASSERT_EQ(cells.size(), c.cells) << c.rows << "x" << c.columns;
        if (cells.empty()) continue;
        std::u16string status = row_text(cells, 23);
        EXPECT_EQ(status.find(u"(row 25 folded away)") != std::u16string::npos, c.folded) << c.rows;
        // The fold note must leave these 22 characters of row 24 intact.
        EXPECT_EQ(status.substr(0, 22), u"1 (Local) ERIKA MUSTER");
    }
}

}  // namespace
