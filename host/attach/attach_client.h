// tolvar --attach=PATH: the sysop's console of a door that runs without one
// (--sysop-socket), on the terminal this runs in. The door's screen is
// drawn by the sysop screen's own code, the terminal's keys decoded by its
// own decoder and sent to the door as the local keyboard's. F12, a key the
// door has no use for, detaches; F11 hands the keyboard to the next
// terminal that watches. The door and its caller go on as before either way.
//
// PATH a folder, or a pattern with * ? or [: the nodes found there that
// can be attached, with their callers, minutes left and since when.
#ifndef TOLVARIN_HOST_ATTACH_ATTACH_CLIENT_H
#define TOLVARIN_HOST_ATTACH_ATTACH_CLIENT_H

#include <cstdint>
#include <string>

namespace host::attach {

constexpr uint16_t detach_key_word = 0x8600;      // F12
constexpr uint16_t hand_over_key_word = 0x8500;   // F11

// The exit status: 0 after a detach or the door's end, 1 when it could not
// attach (or a listing found nothing).
int run_attach(const std::string& command, const std::string& path);

}  // namespace host::attach

#endif
