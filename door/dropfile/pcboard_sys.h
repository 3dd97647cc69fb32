// PCBOARD.SYS: read in either layout, held open exclusively, kept in memory
// as an image that door closing writes back.
#ifndef TOLVARIN_DOOR_DROPFILE_PCBOARD_SYS_H
#define TOLVARIN_DOOR_DROPFILE_PCBOARD_SYS_H

#include "door/session/door_session.h"

// Image offsets that other parts of the kit change during the session.
enum : uint16_t {
    PCBOARD_MINUTES_LEFT_OFFSET = 109,       // layout B only
    PCBOARD_CREDIT_OFFSET_LAYOUT_A = 119,
    PCBOARD_CREDIT_OFFSET_LAYOUT_B = 78,
};

DoorOpenError read_pcboard_sys(const char* path);
// A 16-bit little-endian word into the image; nothing happens when there is
// no image or the image is too short to hold the word.
void store_image_word(uint16_t offset, int16_t value);
// Door closing: the image, with the session's changes, back over the file;
// false when it could not be written whole.
bool write_back_drop_file();

#endif
