// One text drop-file kind per fuzz target: the kind flag is set as door
// opening sets it, then the reader runs on the input.
#ifndef TOLVARIN_FUZZ_TEXT_DROP_FILE_FUZZ_H
#define TOLVARIN_FUZZ_TEXT_DROP_FILE_FUZZ_H

#include "door/dropfile/text_drop_file.h"
#include "fuzz_pc.h"

inline void read_as_text_drop_file(const char* name, uint16_t DoorSession::*kind, const uint8_t* data, size_t size)
{
    std::string path = put_input_file(name, data, size);
    door.*kind = 1;
    read_text_drop_file(path.c_str());
    release_session_blocks();
}

#endif
