// The sysop's record of the session: one line per event, appended to the
// file that TOLVAR_LOG names, nothing when it is unset. Every line starts
// with the date, the time and the node ("2026-12-22 10:00:00 node 1 ...");
// what follows comes from the parts of the kit that saw the event. Text from
// outside (names, paths, titles) goes in with its control bytes as '?', so
// no drop file or catalogue can start a line of its own. The caller's
// password is never written.
#ifndef TOLVARIN_DOOR_SESSION_SESSION_LOG_H
#define TOLVARIN_DOOR_SESSION_SESSION_LOG_H

#include <stdint.h>

enum { LOG_LINE_SIZE = 240 };

struct LogLine {
    char text[LOG_LINE_SIZE];
    uint16_t length;
};

// Date, time, node and the event's first word(s).
void log_begin(LogLine& line, const char* event);
// " " and the text; a text that does not fit is cut.
void log_add(LogLine& line, const char* text);
void log_add_quoted(LogLine& line, const char* text);
void log_add_number(LogLine& line, int32_t value);
// Writes the line when a log is set.
void log_end(LogLine& line);

// A line of the event alone, or with one word after it.
void log_event(const char* event, const char* detail = nullptr);

#endif
