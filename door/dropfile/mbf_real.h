// Microsoft Binary Format single-precision reals, as PCBOARD.SYS layout A
// stores its times in seconds.
#ifndef TOLVARIN_DOOR_DROPFILE_MBF_REAL_H
#define TOLVARIN_DOOR_DROPFILE_MBF_REAL_H

#include <stdint.h>

// The whole-number part of the four bytes, truncated toward zero; false when
// it does not fit a 32-bit signed value.
bool mbf_whole_part(const uint8_t bytes[4], int32_t& whole);

#endif
