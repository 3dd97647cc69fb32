// The ground every fuzz target stands on: each input becomes a file in a
// temporary folder that is drive C: of a freshly booted virtual PC, with the
// session record back at its start values.
#ifndef TOLVARIN_FUZZ_FUZZ_PC_H
#define TOLVARIN_FUZZ_FUZZ_PC_H

#include <cstddef>
#include <cstdint>
#include <string>

// Boots the PC, resets the session and writes the bytes as C:\<name>;
// returns the DOS path of the file.
std::string put_input_file(const char* name, const uint8_t* data, size_t size);

// Gives back what a reading keeps for the session (the conference list, the
// PCBOARD.SYS image), so that runs do not add up.
void release_session_blocks();

#endif
