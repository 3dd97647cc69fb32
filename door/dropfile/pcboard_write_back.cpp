#include "door/common/dos_file.h"
#include "door/dropfile/pcboard_sys.h"
#include "pc/pc.h"

// The file's own bytes, read again just before they are overwritten (the
// door has held the file to itself since reading it, so they are the BBS's).
// nullptr when they cannot be had.
static uint8_t* old_bytes_of_drop_file()
{
    uint8_t* old = static_cast<uint8_t*>(allocate_memory(door.drop_file_size));
    if (old == nullptr) return nullptr;
    uint16_t got = 0;
    if (dos_seek_start(door.drop_file_handle) && dos_read(door.drop_file_handle, old, door.drop_file_size, got) &&
        got == door.drop_file_size)
        return old;
    release_memory(old);
    return nullptr;
}

// Puts the old bytes back over the first `changed` bytes, which a write that
// came up short (a full disk, a file-size limit) has already replaced.
static void restore_old_bytes(const uint8_t* old, uint16_t changed)
{
    uint16_t written = 0;
    if (changed > 0 && dos_seek_start(door.drop_file_handle)) dos_write(door.drop_file_handle, old, changed, written);
}

// The whole image in one write from the first byte, never truncating: a write
// that comes up short is tried once more from the start. The BBS then finds
// its file either holding the whole new image or as it was: when the image
// cannot go whole, the old bytes go back over what did. Only when there is
// no memory left to hold the old bytes is the image written without that
// net, since the caller's time credit should reach the BBS all the same.
bool write_back_drop_file()
{
    if (door.drop_is_text != 0 || door.drop_file_image == nullptr) return false;
    door.saved_credit_minutes = static_cast<int16_t>(door.saved_credit_minutes + door.credit_minutes);
    door.credit_minutes = 0;
    store_image_word(door.pcboard_layout_a == 1 ? PCBOARD_CREDIT_OFFSET_LAYOUT_A : PCBOARD_CREDIT_OFFSET_LAYOUT_B,
                     door.saved_credit_minutes);
    uint8_t* old = old_bytes_of_drop_file();
    bool whole = false;
    uint16_t changed = 0;
    for (int attempt = 0; attempt < 2 && !whole; ++attempt) {
        uint16_t written = 0;
        bool wrote = dos_seek_start(door.drop_file_handle) &&
                     dos_write(door.drop_file_handle, door.drop_file_image, door.drop_file_size, written);
        if (written > changed) changed = written;
        whole = wrote && written == door.drop_file_size;
    }
    if (old != nullptr) {
        if (!whole) restore_old_bytes(old, changed);
        release_memory(old);
    }
    dos_close(door.drop_file_handle);
    return whole;
}
