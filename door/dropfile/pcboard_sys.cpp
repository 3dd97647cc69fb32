#include "door/dropfile/pcboard_sys.h"

#include "door/common/dos_file.h"
#include "door/common/text.h"
#include "door/dropfile/local_speed.h"
#include "door/dropfile/pcboard_image.h"
#include "pc/pc.h"

enum : uint16_t { LAYOUT_MARK_OFFSET = 114, SHORT_FORM_SIZE = 128 };

// Files longer than 128 bytes, and those that mark byte 111 with 255, keep
// the node number in their last two bytes. Read as unsigned, every number
// fits the five characters of node_text.
static void read_node_number(const PcboardImage& image)
{
    uint16_t node = 0;
    uint8_t short_node = 255;
    image.take_byte(111, short_node);
    if (image.size > SHORT_FORM_SIZE || short_node == 255)
        image.take_word(static_cast<uint16_t>(image.size - 2), node);
    else
        node = short_node;
    format_decimal(node, door.node_text);
}

// False when the first name is empty.
static bool read_layout_b(const PcboardImage& image)
{
    image.take_flag(9, door.error_correcting);
    uint8_t graphics = 0;   // "Y", "N" or "7"
    image.take_byte(11, graphics);
    if (graphics == '7') {
        door.seven_bit = 1;
    } else {
        door.caller_colour = graphics & 1u;
        door.caller_ansi |= door.caller_colour;
    }
    image.take_character(12, door.node_chat_status);
    image.take_cut_text(13, 5, door.port_speed);
    image.take_cut_text(18, 5, door.connect_speed);
    image.take_word(23, door.user_record_number);
    if (!image.holds(25, 15) || image.bytes[25] == ' ') return false;
    image.take_cut_text(25, 15, door.caller_first_name);
    image.take_cut_text(40, 12, door.caller_password);
    image.take_word(52, door.logon_minute);
    uint16_t used_negative = 0;
    image.take_word(54, used_negative);
    door.minutes_used_today = static_cast<int16_t>(0u - used_negative);
    image.take_cut_text(56, 5, door.logon_time);
    image.take_word(61, door.minutes_allowed);
    image.take_word(63, door.download_kb_limit);
    uint8_t conference = 0;
    image.take_byte(65, conference);
    door.conference = conference;
    image.take_raw(66, 5, door.conferences_joined);
    image.take_raw(71, 5, door.conferences_scanned);
    image.take_word(76, door.conference_add_minutes);
    image.take_word(78, door.credit_minutes);
    image.take_cut_text(80, 4, door.language);
    image.take_full_name(84, door.caller_name);
    image.take_word(109, door.minutes_left);
    read_node_number(image);
    image.take_cut_text(112, 5, door.event_time);
    image.take_flag(117, door.event_active);
    image.take_flag(119, door.event_slide);
    image.take_raw(121, 4, door.memorized_message);
    if (image.holds(125, 1)) {
        door.com_port_digit[0] = static_cast<char>(image.bytes[125]);
        door.com_port = static_cast<int16_t>(image.bytes[125] - '0');
        // Port "0" is no line to a caller: the sysop is the caller, as COM0
        // means in every other kind.
        if (door.com_port == 0) text_copy(door.connect_speed, LOCAL_SPEED_TEXT, 5);
    }
    if (image.holds(128, 1)) {
        door.caller_ansi |= image.bytes[128] & 1u;
        door.ansi_capable |= image.bytes[128] & 1u;
    }
    image.take_cut_text(129, 8, door.pcboard_tail_text);
    image.take_word(137, door.pcboard_tail_word_1);
    image.take_byte(139, door.pcboard_tail_byte_1);
    image.take_byte(140, door.pcboard_tail_byte_2);
    image.take_byte(141, door.pcboard_tail_byte_3);
    image.take_word(142, door.pcboard_tail_word_2);
    return true;
}

// False when the first name is empty.
static bool read_layout_a(const PcboardImage& image)
{
    image.take_cut_text(10, 4, door.connect_speed);
    if (speed_is_local(door.connect_speed)) {
        text_copy(door.connect_speed, LOCAL_SPEED_TEXT, 5);   // "Loca" is all the field holds of it
        door.com_port = 0;
    } else {
        door.com_port = 1;
    }
    image.take_full_name(14, door.caller_name);
    if (!image.holds(41, 15) || image.bytes[41] == ' ') return false;
    image.take_cut_text(41, 15, door.caller_first_name);
    if (image.holds(56, 2)) {
        if (image.bytes[56] == '7' && image.bytes[57] == 0) {
            door.seven_bit = 1;
        } else {
            door.caller_colour = image.bytes[56] & 1u;   // "-1" or " 0"
            door.caller_ansi |= door.caller_colour;
        }
    }
    image.take_cut_text(58, 12, door.caller_password);
    image.take_word(70, door.user_record_number);
    image.take_mbf_minutes(72, door.logon_minute);
    image.take_mbf_minutes(76, door.minutes_allowed);
    image.take_cut_text(84, 5, door.logon_time);
    image.take_word(89, door.conference);
    image.take_word(109, door.conference_add_minutes);
    image.take_word(119, door.credit_minutes);
    image.take_cut_text(121, 4, door.language);
    image.take_flag(125, door.error_correcting);
    image.take_character(127, door.node_chat_status);
    return true;
}

// A failed reading gives the file and the image back at once, so the BBS
// finds its file as it was and free to open.
static DoorOpenError give_back(uint16_t handle, DoorOpenError error)
{
    dos_close(handle);
    if (door.drop_file_image != nullptr) release_memory(door.drop_file_image);
    door.drop_file_image = nullptr;
    door.drop_file_size = 0;
    return error;
}

DoorOpenError read_pcboard_sys(const char* path)
{
    uint16_t handle = 0;
    if (!dos_open(path, OPEN_READ_WRITE_DENY_ALL, handle)) return DROP_FILE_OPEN_FAILED;
    door.drop_file_handle = handle;

    uint32_t length = 0;
    if (!dos_file_length(handle, length) || length == 0) return give_back(handle, DROP_FILE_READ_FAILED);
    // The image is written back whole at closing, so it must fit one block.
    if (length > 0xFFFFu) return give_back(handle, OUT_OF_MEMORY);
    door.drop_file_size = static_cast<uint16_t>(length);
    door.drop_file_image = static_cast<uint8_t*>(allocate_memory(door.drop_file_size));
    if (door.drop_file_image == nullptr) return give_back(handle, OUT_OF_MEMORY);

    // Only a complete image may go back over the file at closing.
    uint16_t got = 0;
    if (!dos_read(handle, door.drop_file_image, door.drop_file_size, got) || got != door.drop_file_size ||
        !dos_seek_start(handle))
        return give_back(handle, DROP_FILE_READ_FAILED);

    PcboardImage image{door.drop_file_image, door.drop_file_size};
    door.drop_is_pcboard = 1;
    image.take_flag(0, door.local_display);
    image.take_flag(2, door.printer_on);
    image.take_flag(4, door.page_bell_on);
    image.take_flag(6, door.caller_alarm_on);
    image.take_character(8, door.sysop_flag);

    // Bytes 9-28 hold the speed and the start of the name in both layouts;
    // blanks there (or no bytes at all) mean the BBS wrote no caller.
    if (!image.holds(9, 20)) return give_back(handle, DROP_FILE_READ_FAILED);
    bool all_blank = true;
    for (uint16_t i = 9; i < 29; ++i) all_blank = all_blank && image.bytes[i] == ' ';
    if (all_blank) return give_back(handle, DROP_FILE_READ_FAILED);

    bool layout_b = image.holds(LAYOUT_MARK_OFFSET, 1) && image.bytes[LAYOUT_MARK_OFFSET] == ':';
    door.pcboard_layout_a = layout_b ? 0 : 1;
    if (!(layout_b ? read_layout_b(image) : read_layout_a(image))) return give_back(handle, DROP_FILE_READ_FAILED);
    return DOOR_OPEN_OK;
}

void store_image_word(uint16_t offset, int16_t value)
{
    if (door.drop_file_image == nullptr || static_cast<uint32_t>(offset) + 2 > door.drop_file_size) return;
    door.drop_file_image[offset] = static_cast<uint8_t>(value);
    door.drop_file_image[offset + 1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}
