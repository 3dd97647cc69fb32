// The name door/time/time_of_day.h had in the kit's first release; a door
// written against that release still builds.
#ifndef TOLVARIN_DOOR_TIME_CLOCK_H
#define TOLVARIN_DOOR_TIME_CLOCK_H

#include "door/time/time_of_day.h"

#endif
