#include "door/session/heartbeat.h"

#include "door/console/status_lines.h"
#include "door/console/sysop_keys.h"
#include "door/input/key_input.h"
#include "door/session/door_session.h"
#include "door/time/time_left.h"
#include "pc/pc.h"

static const uint16_t enter_key = 13;

// The time check, the status redraw and the local keyboard, where the
// sysop's keys act.
static uint16_t heartbeat_and_local_key()
{
    check_time_left();
    if (door.minute_tick != 0) redraw_status();
    door.key_source = 0;
    return read_local_keyboard();
}

void poll_sysop_side()
{
    (void)heartbeat_and_local_key();
}

uint16_t poll_key()
{
    uint16_t local = heartbeat_and_local_key();
    if (local == 1 || local == 2) {
        door.key_source = 1;
        return door.last_local_key;
    }
    return poll_caller_key();
}

uint16_t poll_local_key()
{
    if (read_local_keyboard() == 0) return 0;
    door.key_source = 1;
    return door.last_local_key;
}

uint16_t read_local_keyboard()
{
    door.local_key_extended = 0;
    Registers registers;
    registers.set_ah(0x01);
    interrupt(0x16, registers);
    if (registers.zero) {
        door.last_local_key = 0;
        return 0;
    }
    registers.set_ah(0x00);
    interrupt(0x16, registers);
    uint16_t key_word = registers.ax;
    reset_inactivity();
    if ((key_word & 0xFF) != 0) {
        door.last_local_key = key_word & 0xFF;
        return 1;
    }
    // Function keys and Alt combinations belong to the sysop first.
    door.local_key_extended = 1;
    if (sysop_key_dispatch(key_word) != 0) {
        door.local_key_extended = 0;
        door.key_source = 1;
        door.last_local_key = 0;
        return 0;
    }
    door.last_local_key = key_word;
    return 2;
}

uint16_t key_is(uint16_t code)
{
    return poll_key() == code ? 1 : 0;
}

uint16_t enter_pressed()
{
    return key_is(enter_key);
}

uint16_t wait_key()
{
    for (;;) {
        uint16_t key = poll_key();
        if (door.session_ended == 1) return 1;
        if (key != 0) return key;
    }
}

void wait_then_beat(uint16_t milliseconds)
{
    delay_ms(milliseconds);
    (void)poll_key();
}
