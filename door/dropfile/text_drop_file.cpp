#include "door/dropfile/text_drop_file.h"

#include "door/common/dos_file.h"
#include "door/common/text.h"
#include "door/dropfile/text_branches.h"
#include "door/time/time_of_day.h"
#include "pc/pc.h"

enum : uint8_t { END_MARK = 0x1A };

// A line ends at CR LF, at a lone LF or at a lone CR: BBS packages on Unix
// write LF, DOS ones CR LF, a few tools a bare CR, and every one of them must
// give the same fields. Every line end becomes one NUL and is counted. A
// leading byte-order mark is no part of line 1. The first end mark ends the
// data. Returns the index of the NUL that ends the last line.
static uint16_t split_lines(char* data, uint16_t length)
{
    door.drop_line_count = 0;
    uint16_t from = byte_order_mark_length(reinterpret_cast<const uint8_t*>(data), length), to = 0;
    while (data[from] != END_MARK) {
        char c = data[from++];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && data[from] == '\n') ++from;
            data[to++] = 0;
            ++door.drop_line_count;
        } else {
            data[to++] = c;
        }
    }
    data[to] = 0;
    return to;
}

static DoorOpenError read_kind_lines(LineCursor& cursor)
{
    if (door.drop_is_callinfo != 0) return read_callinfo_lines(cursor);
    if (door.drop_is_dorinfo != 0) return read_dorinfo_lines(cursor);
    if (door.drop_is_generic != 0) return read_generic_lines(cursor);
    if (door.drop_is_door32 != 0) return read_door32_lines(cursor);
    return read_door_sys_lines(cursor);
}

// Every reading ends here, a failed one too: the file is closed and the
// buffer given back, since the door keeps nothing of a text drop file.
static DoorOpenError close_and_release(uint16_t handle, void* buffer, DoorOpenError result)
{
    dos_close(handle);
    if (buffer != nullptr) release_memory(buffer);
    door.drop_file_image = nullptr;
    return result;
}

DoorOpenError read_text_drop_file(const char* path)
{
    uint16_t handle = 0;
    if (!dos_open(path, OPEN_READ_ONLY_DENY_NONE, handle)) return DROP_FILE_OPEN_FAILED;
    door.drop_file_handle = handle;

    uint32_t length = 0;
    if (!dos_file_length(handle, length)) return close_and_release(handle, nullptr, DROP_FILE_READ_FAILED);
    // The whole file and its end mark must fit one block.
    if (length > 0xFFFFu - 2) return close_and_release(handle, nullptr, OUT_OF_MEMORY);
    char* buffer = static_cast<char*>(allocate_memory(static_cast<uint16_t>(length + 2)));
    if (buffer == nullptr) return close_and_release(handle, nullptr, OUT_OF_MEMORY);
    door.drop_file_image = reinterpret_cast<uint8_t*>(buffer);

    uint16_t got = 0;
    if (!dos_read(handle, buffer, static_cast<uint16_t>(length), got) || got == 0)
        return close_and_release(handle, buffer, DROP_FILE_READ_FAILED);
    buffer[got] = static_cast<char>(END_MARK);

    LineCursor cursor{buffer, 0, split_lines(buffer, got)};
    door.local_display = 1;
    door.drop_is_pcboard = 0;
    door.pcboard_layout_a = 0;
    DoorOpenError result = read_kind_lines(cursor);
    if (result != DOOR_OPEN_OK) return close_and_release(handle, buffer, result);

    // The log-on time shown is the moment the door read the file, whatever
    // the file said.
    char clock[9] = {};
    format_clock(clock);
    text_copy(door.logon_time, clock, 5);
    door.drop_is_text = 1;
    return close_and_release(handle, buffer, DOOR_OPEN_OK);
}
