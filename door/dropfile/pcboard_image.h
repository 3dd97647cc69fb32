// Field access to the PCBOARD.SYS image for the reader. A field the image
// does not hold whole is left as it was, so a short file never makes the
// reader look past its end.
#ifndef TOLVARIN_DOOR_DROPFILE_PCBOARD_IMAGE_H
#define TOLVARIN_DOOR_DROPFILE_PCBOARD_IMAGE_H

#include <stdint.h>

struct PcboardImage {
    const uint8_t* bytes;
    uint16_t size;

    bool holds(uint16_t offset, uint16_t width) const;
    // "-1" / " 0": bit 0 of the first character.
    void take_flag(uint16_t offset, uint16_t& field) const;
    void take_byte(uint16_t offset, uint8_t& field) const;
    // One character as a one-character text, a blank included.
    void take_character(uint16_t offset, char* field) const;
    // 16-bit little-endian.
    void take_word(uint16_t offset, uint16_t& field) const;
    void take_word(uint16_t offset, int16_t& field) const;
    void take_raw(uint16_t offset, uint16_t width, uint8_t* field) const;
    // Up to the first blank, or the whole field.
    void take_cut_text(uint16_t offset, uint16_t width, char* field) const;
    // The 25-byte name: up to three words, one blank kept after each word
    // that a blank ended.
    void take_full_name(uint16_t offset, char* field) const;
    // Seconds as an MBF real, stored as whole minutes; a value whose minutes
    // do not fit 16 bits reads as 0.
    void take_mbf_minutes(uint16_t offset, int16_t& field) const;
};

#endif
