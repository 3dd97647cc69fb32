#include "door/common/dos_file.h"
#include "door/dropfile/pcboard_sys.h"

// The whole image in one write from the first byte, never truncating: a write
// that comes up short is tried once more from the start, so the BBS finds a
// file of its old length holding either the new image or, at worst, the new
// image's first part over the old bytes.
bool write_back_drop_file()
{
    if (door.drop_is_text != 0 || door.drop_file_image == nullptr) return false;
    door.saved_credit_minutes = static_cast<int16_t>(door.saved_credit_minutes + door.credit_minutes);
    door.credit_minutes = 0;
    store_image_word(door.pcboard_layout_a == 1 ? PCBOARD_CREDIT_OFFSET_LAYOUT_A : PCBOARD_CREDIT_OFFSET_LAYOUT_B,
                     door.saved_credit_minutes);
    bool whole = false;
    for (int attempt = 0; attempt < 2 && !whole; ++attempt) {
        uint16_t written = 0;
        whole = dos_seek_start(door.drop_file_handle) &&
                dos_write(door.drop_file_handle, door.drop_file_image, door.drop_file_size, written) &&
                written == door.drop_file_size;
    }
    dos_close(door.drop_file_handle);
    return whole;
}
