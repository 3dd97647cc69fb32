// Every text drop file gives the same session whether the BBS ended its
// lines with CR LF (DOS), LF (Unix packages) or CR, and with or without a
// UTF-8 byte-order mark in front.
#include <gtest/gtest.h>

#include <sstream>

#include "dropfile/drop_files.h"
#include "support/case_name.h"

namespace {

// What the rest of the door takes from a drop file, in one line of text so
// that a failing case shows every field at once.
std::string session_fields()
{
    std::ostringstream out;
    out << "bbs='" << door.bbs_name << "' sysop='" << door.sysop_name << "' name='" << door.caller_name
        << "' first='" << door.caller_first_name << "' speed='" << door.connect_speed << "' port=" << door.com_port
        << " node='" << door.node_text << "' security='" << door.security_text << "' minutes=" << door.minutes_left
        << " display=" << door.local_display << " ansi=" << door.caller_ansi << " colour=" << door.caller_colour
        << " last_on='" << door.last_date_on << "' line_ends=" << int(door.drop_line_count);
    return out.str();
}

// Line n of a file with `count` lines is lines[n - 1]; the lines not given are empty.
Lines numbered(size_t count, std::initializer_list<std::pair<size_t, const char*>> given)
{
    Lines lines(count);
    for (const auto& [number, text] : given) lines[number - 1] = text;
    return lines;
}

struct KindFile {
    const char* name;
    TextKind kind;
    Lines lines;
    std::string fields;
};

const KindFile kind_files[] = {
    {"dorinfo", TextKind::dorinfo,
     {"THE BOARD", "SAM", "SYSOP", "COM1", "38400 BAUD,N,8,1", "0", "ERIKA", "MUSTER", "BERLIN", "3", "110", "45"},
     "bbs='THE BOARD' sysop='SAM SYSOP' name='ERIKA MUSTER' first='ERIKA' speed='38400' port=1 node='     ' "
     "security='110' minutes=45 display=1 ansi=1 colour=1 last_on='' line_ends=12"},
    {"door_sys", TextKind::door_sys,
     numbered(52, {{1, "COM1:"}, {2, "38400"}, {3, "8"}, {4, "3"}, {5, "38400"}, {6, "Y"}, {10, "ERIKA MUSTER"},
                   {11, "BERLIN"}, {15, "110"}, {17, "03-15-94"}, {19, "45"}, {20, "GR"}, {35, "SAM SYSOP"}}),
     "bbs='' sysop='SAM SYSOP' name='ERIKA MUSTER' first='ERIKA' speed='38400' port=1 node='3' security='110' "
     "minutes=45 display=1 ansi=1 colour=1 last_on='940315' line_ends=52"},
    {"callinfo", TextKind::callinfo,
     numbered(38, {{1, "ERIKA MUSTER"}, {2, "3"}, {3, "BERLIN"}, {4, "110"}, {5, "45"}, {6, "COLOR"},
                   {29, "REMOTE"}, {30, "COM1"}, {37, "3"}}),
     "bbs='' sysop='' name='ERIKA MUSTER' first='ERIKA' speed='9600' port=1 node='3' security='110' minutes=45 "
     "display=1 ansi=1 colour=1 last_on='' line_ends=38"},
    {"generic", TextKind::generic, {"SAM SYSOP", "COM1:", "45"},
     "bbs='' sysop='SAM SYSOP' name='' first='' speed='' port=1 node='     ' security='' minutes=45 display=1 "
     "ansi=0 colour=0 last_on='' line_ends=3"},
    {"door32", TextKind::door32,
     {"2", "5", "38400", "THE BOARD 1.0", "7", "ERIKA MUSTER", "EMU", "110", "45", "1", "3"},
     "bbs='THE BOARD 1.0' sysop='' name='ERIKA MUSTER' first='ERIKA' speed='38400' port=1 node='3' "
     "security='110' minutes=45 display=1 ansi=1 colour=1 last_on='' line_ends=11"},
};

struct LineEndStyle {
    const char* name;
    const char* front;   // bytes before line 1
    const char* line_end;
};

const LineEndStyle styles[] = {
    {"crlf", "", "\r\n"},
    {"lf", "", "\n"},
    {"cr", "", "\r"},
    {"byte_order_mark_and_lf", "\xEF\xBB\xBF", "\n"},
};

struct LineEndCase {
    std::string name;
    const KindFile* file;
    const LineEndStyle* style;
};

std::vector<LineEndCase> every_kind_in_every_style()
{
    std::vector<LineEndCase> cases;
    for (const KindFile& file : kind_files)
        for (const LineEndStyle& style : styles)
            cases.push_back({std::string(file.name) + "_" + style.name, &file, &style});
    return cases;
}

void PrintTo(const LineEndCase& c, std::ostream* out) { *out << c.name; }

class LineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, GiveTheSameSession)
{
    const LineEndCase& c = GetParam();
    VirtualPc pc;
    std::string bytes = c.style->front + ended(c.file->lines, c.style->line_end);
    ASSERT_EQ(read_text(pc, c.file->kind, bytes), DOOR_OPEN_OK);
    EXPECT_EQ(session_fields(), c.file->fields);
}

INSTANTIATE_TEST_SUITE_P(KindsAndStyles, LineEnds, ::testing::ValuesIn(every_kind_in_every_style()), CaseName());

}  // namespace
