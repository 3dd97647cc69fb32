#include "door/dropfile/mbf_real.h"

// Byte 3 is the exponent with bias 128 (0 is the value 0), bit 7 of byte 2
// the sign, and the other 23 bits the mantissa below an implied leading 1,
// with the binary point in front of that 1.
bool mbf_whole_part(const uint8_t bytes[4], int32_t& whole)
{
    whole = 0;
    int16_t integer_bits = static_cast<int16_t>(bytes[3] - 128);
    if (bytes[3] == 0 || integer_bits <= 0) return true;
    if (integer_bits > 31) return false;
    uint32_t mantissa = 0x800000u | (static_cast<uint32_t>(bytes[2] & 0x7F) << 16) |
                        (static_cast<uint32_t>(bytes[1]) << 8) | bytes[0];
    // At most 31 bits: the shift left is 7 at the most.
    uint32_t magnitude = integer_bits <= 24 ? mantissa >> (24 - integer_bits) : mantissa << (integer_bits - 24);
    whole = (bytes[2] & 0x80) != 0 ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
    return true;
}
