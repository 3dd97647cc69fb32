#include "door/time/time_of_day.h"

#include "door/common/text.h"
#include "pc/pc.h"

// Two decimal digits with a leading zero; DOS never hands out more than two
// digits' worth here, the modulo only keeps a stray value inside the field.
static void put_two_digits(char* at, uint16_t value)
{
    value = static_cast<uint16_t>(value % 100u);
    at[0] = static_cast<char>('0' + value / 10u);
    at[1] = static_cast<char>('0' + value % 10u);
}

void format_clock(char* buffer)
{
    Registers registers;
    registers.set_ah(0x2C);
    interrupt(0x21, registers);
    put_two_digits(buffer, registers.ch());
    buffer[2] = ':';
    put_two_digits(buffer + 3, registers.cl());
    buffer[5] = ':';
    put_two_digits(buffer + 6, registers.dh());
    buffer[8] = 0;
}

void format_date(char* buffer)
{
    Registers registers;
    registers.set_ah(0x2A);
    interrupt(0x21, registers);
    uint16_t year = registers.cx;
    uint16_t two_digit_year = static_cast<uint16_t>(year >= 2000 ? year - 2000 : year - 1900);
    put_two_digits(buffer, registers.dh());
    buffer[2] = '/';
    put_two_digits(buffer + 3, registers.dl());
    buffer[5] = '/';
    put_two_digits(buffer + 6, two_digit_year);
    buffer[8] = 0;
}

// For the session log: the full year, and an order that sorts.
void format_timestamp(char* buffer)
{
    Registers registers;
    registers.set_ah(0x2A);
    interrupt(0x21, registers);
    put_two_digits(buffer, static_cast<uint16_t>(registers.cx / 100u));
    put_two_digits(buffer + 2, registers.cx);
    buffer[4] = '-';
    put_two_digits(buffer + 5, registers.dh());
    buffer[7] = '-';
    put_two_digits(buffer + 8, registers.dl());
    buffer[10] = ' ';
    format_clock(buffer + 11);
}

// One digit pair read the way the DOS run-time reads a number, from a copy
// that ends at the text's own NUL: "9:" is 9, "ab" is 0, "-5" is -5.
static int16_t read_pair(const char* text, uint16_t& position)
{
    char pair[3] = {0, 0, 0};
    for (uint16_t i = 0; i < 2 && text[position] != 0; ++i) pair[i] = text[position++];
    return parse_decimal(pair);
}

static int16_t clamp(int16_t value, int16_t highest)
{
    if (value < 0) return 0;
    return value > highest ? highest : value;
}

// Drop files hand us times of any shape; each field is kept within its range
// so that the minute of the day is always 0..1439 and every difference of two
// such minutes wraps correctly across midnight.
int16_t parse_hhmm(const char* text)
{
    uint16_t position = 0;
    int16_t hours = read_pair(text, position);
    int16_t minutes = 0;
    if (position == 2 && text[2] != 0) {
        position = 3;
        minutes = read_pair(text, position);
    }
    return static_cast<int16_t>(clamp(hours, 23) * 60 + clamp(minutes, 59));
}

void delay_seconds(uint16_t seconds)
{
    // One second at a time: the run-time delay takes 16-bit milliseconds.
    for (uint16_t i = 0; i < seconds; ++i) delay_ms(1000);
}
