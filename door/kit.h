// The door kit for a door of one's own: every operation an application
// calls and the session record it sets and reads. The manual (kit.md)
// describes each. What the application provides in return is in
// door/session/door_program.h.
//
// Built on Linux: g++ mydoor.cpp $(pkg-config --cflags --libs tolvarin-kit)
// or find_package(TolvarinKit) and TolvarinKit::door in CMake.
#ifndef TOLVARIN_DOOR_KIT_H
#define TOLVARIN_DOOR_KIT_H

#include "door/common/dos_file.h"
#include "door/common/error_texts.h"
#include "door/common/text.h"
#include "door/input/choices.h"
#include "door/input/key_input.h"
#include "door/input/line_input.h"
#include "door/input/prompts.h"
#include "door/output/file_display.h"
#include "door/output/formatted_output.h"
#include "door/output/local_screen.h"
#include "door/output/output.h"
#include "door/session/close_door.h"
#include "door/session/door_program.h"
#include "door/session/door_session.h"
#include "door/session/end_session.h"
#include "door/session/heartbeat.h"
#include "door/session/kit_reset.h"
#include "door/session/open_door.h"
#include "door/session/session_log.h"
#include "door/time/time_of_day.h"
#include "door/time/time_left.h"
#include "pc/pc.h"

#endif
