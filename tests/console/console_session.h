// A door session for the console tests, filled in as each drop-file reader
// would leave it, and helpers to compare status rows column by column.
#ifndef TOLVARIN_TESTS_CONSOLE_CONSOLE_SESSION_H
#define TOLVARIN_TESTS_CONSOLE_CONSOLE_SESSION_H

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "door/common/text.h"
#include "door/output/local_screen.h"
#include "door/session/door_session.h"
#include "pc/pc.h"
#include "support/virtual_pc.h"

template <size_t N>
void text_copy_into(char (&field)[N], const char* text)
{
    text_copy(field, text, N - 1);
}

enum class Drop { dorinfo, generic, pcboard, pcboard_layout_a, door_sys, callinfo, door32 };

// Filled like a PCBOARD.SYS image: toggles " 0", sysop-next flag blank.
inline std::vector<uint8_t> pcboard_image()
{
    std::vector<uint8_t> image(128, 'z');
    for (int offset : {0, 2, 4, 6}) {
        image[offset] = ' ';
        image[offset + 1] = '0';
    }
    image[8] = ' ';
    return image;
}

// The caller as the drop file described him and the door as opening leaves
// it: local display on, attribute 7. The screen guards come with the line
// (open_line) or, in tests without one, from install_screen_guards.
inline void fill_session(Drop kind, std::vector<uint8_t>& image)
{
    door.program_name = "Tolvarin Version 1.0";
    door.local_display = 1;
    text_copy_into(door.caller_name, "JOHN DOE");
    text_copy_into(door.caller_city, "BERLIN");
    text_copy_into(door.caller_password, "SESAME");
    text_copy_into(door.today_text, "12/22/26");
    text_copy_into(door.logon_time, "09:55");
    text_copy_into(door.security_text, "110");
    text_copy_into(door.port_speed, "38400");
    door.drop_is_text = 1;
    switch (kind) {
    case Drop::dorinfo:
        door.drop_is_dorinfo = 1;
        text_copy_into(door.node_text, "1");
        text_copy_into(door.connect_speed, "2400 ");
        break;
    case Drop::generic:
        door.drop_is_generic = 1;
        text_copy_into(door.connect_speed, "2400");
        break;
    case Drop::pcboard:
    case Drop::pcboard_layout_a:
        door.drop_is_pcboard = 1;
        door.pcboard_layout_a = kind == Drop::pcboard_layout_a;
        door.drop_is_text = 0;
        image = pcboard_image();
        door.drop_file_image = image.data();
        door.drop_file_size = static_cast<uint16_t>(image.size());
        text_copy_into(door.node_text, "3");
        text_copy_into(door.connect_speed, "9600");
        door.error_correcting = 1;
        break;
    case Drop::door_sys:
        door.drop_is_door_sys = 1;
        text_copy_into(door.node_text, "2");
        text_copy_into(door.connect_speed, "14400");
        break;
    case Drop::callinfo:
        door.drop_is_callinfo = 1;
        text_copy_into(door.connect_speed, "2400");
        break;
    case Drop::door32:
        door.drop_is_door32 = 1;
        text_copy_into(door.node_text, "12");
        text_copy_into(door.connect_speed, "38400");
        door.caller_city[0] = 0;   // the file has no city line
        break;
    }
    set_local_attribute(7);
}

// An 80-column row of blanks with texts placed at 1-based columns.
inline std::string layout(std::initializer_list<std::pair<int, std::string>> items)
{
    std::string row(80, ' ');
    for (const auto& [column, text] : items) row.replace(column - 1, text.size(), text);
    return row;
}

struct AttributeSpan {
    int from, to;
    uint8_t attribute;
};

// 80 attributes of `fill` with spans (1-based, inclusive) laid over them.
inline std::vector<uint8_t> attribute_layout(uint8_t fill, std::initializer_list<AttributeSpan> spans)
{
    std::vector<uint8_t> row(80, fill);
    for (const auto& span : spans)
        for (int column = span.from; column <= span.to; ++column) row[column - 1] = span.attribute;
    return row;
}

inline std::vector<uint8_t> attributes_of(const VirtualPc& pc, int row)
{
    std::vector<uint8_t> attributes;
    for (int column = 1; column <= 80; ++column) attributes.push_back(pc.attribute(row, column));
    return attributes;
}

inline void bios_cursor(uint8_t row)
{
    Registers cursor;
    cursor.ax = 0x0200;
    cursor.dx = static_cast<uint16_t>(row << 8);
    interrupt(0x10, cursor);
}

// Every cell of the screen holds '#', so anything left untouched shows; the
// cursor ends at the top left, inside the caller window.
inline void fill_screen_with_marks()
{
    for (uint8_t row = 0; row < 25; ++row) {
        bios_cursor(row);
        Registers cells;
        cells.ax = 0x0900 | '#';
        cells.bx = 0x1E;
        cells.cx = 80;
        interrupt(0x10, cells);
    }
    bios_cursor(0);
}

#endif
