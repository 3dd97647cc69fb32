#include "door/dropfile/pcboard_image.h"

#include "door/common/text.h"
#include "door/dropfile/mbf_real.h"

bool PcboardImage::holds(uint16_t offset, uint16_t width) const
{
    return static_cast<uint32_t>(offset) + width <= size;
}

void PcboardImage::take_flag(uint16_t offset, uint16_t& field) const
{
    if (holds(offset, 2)) field = bytes[offset] & 1u;
}

void PcboardImage::take_byte(uint16_t offset, uint8_t& field) const
{
    if (holds(offset, 1)) field = bytes[offset];
}

void PcboardImage::take_character(uint16_t offset, char* field) const
{
    if (!holds(offset, 1)) return;
    field[0] = static_cast<char>(bytes[offset]);
    field[1] = 0;
}

void PcboardImage::take_word(uint16_t offset, uint16_t& field) const
{
    if (holds(offset, 2)) field = static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void PcboardImage::take_word(uint16_t offset, int16_t& field) const
{
    uint16_t word = static_cast<uint16_t>(field);
    take_word(offset, word);
    field = static_cast<int16_t>(word);
}

void PcboardImage::take_raw(uint16_t offset, uint16_t width, uint8_t* field) const
{
    if (holds(offset, width)) copy_bytes(field, bytes + offset, width);
}

void PcboardImage::take_cut_text(uint16_t offset, uint16_t width, char* field) const
{
    if (!holds(offset, width)) return;
    uint16_t n = 0;
    while (n < width && bytes[offset + n] != ' ') {
        field[n] = static_cast<char>(bytes[offset + n]);
        ++n;
    }
    field[n] = 0;
}

void PcboardImage::take_full_name(uint16_t offset, char* field) const
{
    const uint16_t width = 25;
    if (!holds(offset, width)) return;
    uint16_t from = 0, to = 0;
    for (int word = 0; word < 3; ++word) {
        while (from < width && bytes[offset + from] != ' ') field[to++] = static_cast<char>(bytes[offset + from++]);
        if (from == width || word == 2) break;
        field[to++] = ' ';
        ++from;
    }
    field[to] = 0;
}

void PcboardImage::take_mbf_minutes(uint16_t offset, int16_t& field) const
{
    if (!holds(offset, 4)) return;
    int32_t seconds = 0;
    int32_t minutes = mbf_whole_part(bytes + offset, seconds) ? seconds / 60 : 0;
    field = minutes >= -32768 && minutes <= 32767 ? static_cast<int16_t>(minutes) : 0;
}
