// Drop files for the reader tests: lines with their line ends, written into the
// virtual PC's drive C: and read the way door opening reads them.
#ifndef TOLVARIN_TESTS_DROPFILE_DROP_FILES_H
#define TOLVARIN_TESTS_DROPFILE_DROP_FILES_H

#include <string>
#include <vector>

#include "door/dropfile/text_drop_file.h"
#include "door/session/door_session.h"
#include "door/time/time_of_day.h"
#include "support/virtual_pc.h"

using Lines = std::vector<std::string>;

// Every line followed by `line_end`.
inline std::string ended(const Lines& lines, const std::string& line_end)
{
    std::string text;
    for (const std::string& line : lines) text += line + line_end;
    return text;
}

// Every line followed by CR LF, as DOS BBSes write them.
inline std::string crlf(const Lines& lines) { return ended(lines, "\r\n"); }

enum class TextKind { dorinfo, door_sys, callinfo, generic, door32 };

// The kind flag is set as door opening sets it before it calls the reader.
inline DoorOpenError read_text(const VirtualPc& pc, TextKind kind, const std::string& bytes)
{
    static const char* const names[] = {"DORINFO1.DEF", "DOOR.SYS", "CALLINFO.BBS", "GENERIC.SYS", "DOOR32.SYS"};
    const char* name = names[static_cast<int>(kind)];
    pc.write_file(name, bytes);
    door.drop_is_dorinfo = kind == TextKind::dorinfo;
    door.drop_is_door_sys = kind == TextKind::door_sys;
    door.drop_is_callinfo = kind == TextKind::callinfo;
    door.drop_is_generic = kind == TextKind::generic;
    door.drop_is_door32 = kind == TextKind::door32;
    return read_text_drop_file((std::string("C:\\") + name).c_str());
}

// HH:MM of the PC's clock now: the log-on time a text drop file gets.
inline std::string clock_hhmm()
{
    char clock[9] = {};
    format_clock(clock);
    return std::string(clock).substr(0, 5);
}

#endif
