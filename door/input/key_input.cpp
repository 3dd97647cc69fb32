#include "door/input/key_input.h"

#include "door/common/interrupts_off.h"
#include "door/serial/port_driver.h"
#include "door/session/door_session.h"

static const uint8_t caller_nul = 0x00;
// A terminal's second byte after a NUL that does not complete the key yet.
static const uint8_t nul_continuation = 0x0E;
static const uint16_t enter_key = 13;

uint16_t poll_caller_key()
{
    if (bytes_waiting() == 0) return 0;
    door.key_source = 2;
    uint8_t byte = static_cast<uint8_t>(receive_byte());
    // Terminals send some keys as a NUL and a second byte; the pair is read
    // as Enter, and the second byte is never passed on as itself.
    if (door.caller_nul_pending != 0) {
        if (byte == nul_continuation) return 0;
        door.caller_nul_pending = 0;
        return enter_key;
    }
    if (byte == caller_nul) {
        door.caller_nul_pending = 1;
        return 0;
    }
    return byte;
}

void set_inactivity_limits(uint16_t warn_minute, uint16_t disconnect_minute)
{
    door.idle_warn_minute = static_cast<uint8_t>(warn_minute);
    door.idle_limit_minute = static_cast<uint8_t>(disconnect_minute);
    reset_inactivity();
}

void reset_inactivity()
{
    // The timer must not see one count cleared and the other not.
    InterruptsOff off;
    door.idle_seconds = 0;
    door.idle_minutes = 0;
}
