#include "door/time/timer_tick.h"

#include "door/serial/line_access.h"
#include "door/serial/modem_control.h"
#include "door/session/door_session.h"
#include "door/session/end_session.h"

namespace {

// Kept by the tick handler itself, not in DoorSession.
struct TimerState {
    uint16_t timer_suspended = 0;
    uint16_t tick_in_second = 0;
    uint8_t minute_tick_seconds = 0;
    uint16_t beep_on = 0;
    uint16_t beep_ticks_left = 4;
    uint16_t carrier_countdown = 10;
    uint16_t no_carrier_samples = 0;
};

TimerState timer_state;

}  // namespace

static InterruptVector previous_timer_handler;

// A timer second is 19 ticks and a timer minute 59 of those seconds: close
// enough to real time for a watch that only needs to be fair to the caller.
static const uint16_t ticks_per_second = 19;
static const uint8_t seconds_per_minute = 59;
static const uint16_t beep_ticks = 4;

// The THR-empty wait for the bell byte runs inside the tick handler, where no
// other tick can end it; a UART that never reports an empty holding register
// must not hold the door in there for good.
static const uint16_t bell_wait_reads = 0xFFFF;

static const uint16_t speaker_port = 0x61;
static const uint16_t timer_command_port = 0x43;
static const uint16_t timer_channel_2_port = 0x42;

static void count_idle_second()
{
    if (++door.idle_seconds < seconds_per_minute) return;
    door.idle_seconds = 0;
    ++door.idle_minutes;
    if (door.idle_minutes < door.idle_warn_minute) return;
    if (door.idle_minutes == door.idle_limit_minute) {
        door.keyboard_timed_out = 1;
        end_session(KEYBOARD_TIMEOUT);
        start_beep();
    } else {
        start_beep();
    }
}

static void count_timer_second()
{
    if (++timer_state.minute_tick_seconds == seconds_per_minute) {
        timer_state.minute_tick_seconds = 0;
        door.minute_tick = 1;
    }
    count_idle_second();
}

// The clock, inactivity and carrier steps; skipped once the carrier is gone.
static void supervise_tick()
{
    if (door.caller_line_lost == 1) return;
    ++timer_state.tick_in_second;
    if ((door.local_mode & 1) == 0 && carrier_watch() == 1) return;
    if (timer_state.tick_in_second < ticks_per_second) return;
    timer_state.tick_in_second = 0;
    count_timer_second();
}

static void count_down_beep()
{
    if (timer_state.beep_on != 1) return;
    if (--timer_state.beep_ticks_left == 0) end_beep();
}

void timer_tick_handler(Registers& registers)
{
    disable_interrupts();
    // A tick that arrives while an earlier one is still at work, or while the
    // sysop's shell runs, is only passed on.
    if (timer_state.timer_suspended != 1) {
        timer_state.timer_suspended = 1;
        // The UART handler must be able to run while this tick works.
        enable_interrupts();
        supervise_tick();
        count_down_beep();
        timer_state.timer_suspended = 0;
    }
    enable_interrupts();
    chain_to(previous_timer_handler, registers);
}

void install_timer_handler()
{
    InterruptsOff off;
    previous_timer_handler = get_vector(0x08);
    set_vector(0x08, timer_tick_handler, InterruptKind::HARDWARE);
}

void remove_timer_handler()
{
    if (previous_timer_handler.is_empty()) return;
    InterruptsOff off;
    set_vector(0x08, previous_timer_handler);
    previous_timer_handler = InterruptVector{};
}

static void sound_local_beep()
{
    timer_state.beep_on = 1;
    uint8_t gate = in_byte(speaker_port);
    if ((gate & 0x03) == 0) {
        out_byte(speaker_port, static_cast<uint8_t>(gate | 0x03));
        // Channel 2, low byte then high byte, square wave.
        out_byte(timer_command_port, 0xB6);
    }
    // Divisor 0x0190: about 2983 Hz.
    out_byte(timer_channel_2_port, 0x90);
    out_byte(timer_channel_2_port, 0x01);
}

// Straight to the line, past the transmit queue: the caller hears the bell
// even while the door is busy sending, as long as the transmitter is idle.
static void send_bell_to_caller()
{
    const uint8_t bell = 0x07;
    if ((door.line_active & 1) == 0) return;
    if (!line_is_uart()) {
        (void)driver_call(0x01, bell);
        return;
    }
    // A line behind CTS low gets no bell. The bytes ahead of it do not leave
    // (a full connection holds them in the UART for good), every tick spent
    // waiting for them here would be lost to the clock and the watches, and
    // a bell put behind them would keep the holding register full for
    // closing's drain.
    if (line_status() == MUST_WAIT) return;
    for (uint16_t reads = 0; reads < bell_wait_reads; ++reads) {
        if ((uart_in(UART_LSR) & LSR_THR_EMPTY) != 0 || door.keyboard_timed_out != 0) break;
    }
    InterruptsOff off;
    uart_out(UART_DATA, bell);
}

void start_local_beep()
{
    if (door.local_display == 1 && door.bell_muted != 1) sound_local_beep();
}

void start_beep()
{
    start_local_beep();
    if ((door.local_mode & 1) == 0 && door.tx_active != 1) send_bell_to_caller();
}

void end_beep()
{
    if (timer_state.beep_on != 1) return;
    timer_state.beep_ticks_left = beep_ticks;
    timer_state.beep_on = 0;
    speaker_off();
}

void speaker_off()
{
    out_byte(speaker_port, static_cast<uint8_t>(in_byte(speaker_port) & 0xFC));
}

uint16_t beep_sounding() { return timer_state.beep_on; }

void suspend_timer()
{
    InterruptsOff off;
    timer_state.timer_suspended = 1;
}

void resume_timer()
{
    InterruptsOff off;
    timer_state.timer_suspended = 0;
}

uint16_t timer_suspended() { return timer_state.timer_suspended; }

uint16_t carrier_sample_due()
{
    if (--timer_state.carrier_countdown != 0) return 0;
    timer_state.carrier_countdown = 9;
    return 1;
}

uint16_t count_sample_without_carrier() { return ++timer_state.no_carrier_samples; }

uint16_t samples_without_carrier() { return timer_state.no_carrier_samples; }

void timer_tick_reset()
{
    timer_state = TimerState{};
    previous_timer_handler = InterruptVector{};
}
