#include "door/dropfile/local_speed.h"

#include "door/common/text.h"

const char LOCAL_SPEED_TEXT[] = "Local";

bool speed_is_local(const char* connect_speed)
{
    static const char word[] = "LOCAL";
    uint16_t n = 0;
    while (n < 5 && connect_speed[n] != 0 && upper_case(connect_speed[n]) == word[n]) ++n;
    if (n < 4) return false;
    while (connect_speed[n] == ' ') ++n;
    return connect_speed[n] == 0;
}
