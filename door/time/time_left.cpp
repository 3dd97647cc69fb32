#include "door/time/time_left.h"

#include "door/dropfile/pcboard_sys.h"
#include "door/output/output.h"
#include "door/session/door_session.h"
#include "door/session/end_session.h"
#include "door/time/time_of_day.h"

// Drop files may carry any 16-bit minute count; sums and differences are
// worked out wide and brought back into range, so that a huge allowance
// stays huge and a negative one stays negative instead of wrapping round.
static int16_t saturate(int32_t value)
{
    if (value > 32767) return 32767;
    if (value < -32768) return -32768;
    return static_cast<int16_t>(value);
}

// Minutes from `earlier` to `later` (minutes of the day), across midnight.
static int16_t minutes_between(int16_t earlier, int16_t later)
{
    int16_t difference = static_cast<int16_t>(later - earlier);
    if (difference < 0) difference = static_cast<int16_t>(difference + 1440);
    return difference;
}

static bool image_is_layout_b()
{
    return door.drop_is_text == 0 && door.pcboard_layout_a == 0 && door.drop_file_image != nullptr;
}

static bool event_limits_time()
{
    return door.event_active == 1 && door.event_slide != 1;
}

int16_t minutes_in_door()
{
    format_clock(door.clock_text);
    return minutes_between(parse_hhmm(door.door_start_text), parse_hhmm(door.clock_text));
}

int16_t minutes_left_now()
{
    return saturate(int32_t(door.minutes_left) - minutes_in_door());
}

void check_time_left()
{
    int16_t left = minutes_left_now();
    if (image_is_layout_b()) store_image_word(PCBOARD_MINUTES_LEFT_OFFSET, left);
    if (int32_t(door.credit_minutes) + left < 0) {
        end_session(TIME_USED_UP);
    }
}

int16_t minutes_to_event()
{
    return minutes_between(parse_hhmm(door.clock_text), parse_hhmm(door.event_time));
}

void start_time_supervision()
{
    if (event_limits_time() && image_is_layout_b()) {
        int16_t until_event = minutes_to_event();
        if (door.minutes_left > until_event) {
            door.minutes_left = until_event;
            warn_time_adjusted();
        }
    }
    door.saved_credit_minutes = door.credit_minutes;
    door.credit_minutes = 0;
}

void warn_time_adjusted()
{
    put_newline();
    set_colour(12);
    put_ansi_text(door.prompt_texts[1]);
}

void adjust_time_allowance(int16_t minutes)
{
    if (door.drop_is_pcboard != 1) return;
    door.credit_minutes = saturate(int32_t(door.credit_minutes) + minutes);
    int32_t total = int32_t(minutes_left_now()) + door.credit_minutes;
    if (event_limits_time()) {
        int16_t until_event = minutes_to_event();
        if (total > until_event) {
            door.credit_minutes = saturate(int32_t(door.credit_minutes) - (total - until_event));
            warn_time_adjusted();
        }
    }
    uint16_t credit_offset =
        door.pcboard_layout_a == 1 ? PCBOARD_CREDIT_OFFSET_LAYOUT_A : PCBOARD_CREDIT_OFFSET_LAYOUT_B;
    store_image_word(credit_offset, door.credit_minutes);
}

void time_left_from_logon()
{
    format_clock(door.clock_text);
    int16_t used = minutes_between(parse_hhmm(door.logon_time), parse_hhmm(door.clock_text));
    door.minutes_left = saturate(int32_t(door.minutes_allowed) - used);
}
