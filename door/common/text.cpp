#include "door/common/text.h"

size_t text_length(const char* text)
{
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

bool text_fits(const char* text, uint16_t capacity)
{
    for (uint16_t n = 0; n < capacity; ++n) {
        if (text[n] == 0) return true;
    }
    return false;
}

void text_copy(char* destination, const char* source, uint16_t maximum)
{
    uint16_t i = 0;
    for (; i < maximum && source[i] != 0; ++i) destination[i] = source[i];
    destination[i] = 0;
}

void text_append(char* destination, const char* source, uint16_t capacity)
{
    size_t n = text_length(destination);
    if (n + 1 >= capacity) return;
    text_copy(destination + n, source, static_cast<uint16_t>(capacity - n - 1));
}

bool text_equal(const char* a, const char* b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

const char* text_find(const char* haystack, const char* needle)
{
    for (const char* at = haystack; *at != 0; ++at) {
        size_t k = 0;
        while (needle[k] != 0 && at[k] == needle[k]) ++k;
        if (needle[k] == 0) return at;
    }
    return needle[0] == 0 ? haystack : nullptr;
}

char upper_case(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void text_upper_case(char* text)
{
    for (; *text != 0; ++text) *text = upper_case(*text);
}

uint16_t format_decimal(int32_t value, char* buffer)
{
    char digits[12];
    uint16_t n = 0;
    uint32_t magnitude = value < 0 ? static_cast<uint32_t>(-(value + 1)) + 1u : static_cast<uint32_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    uint16_t out = 0;
    if (value < 0) buffer[out++] = '-';
    while (n > 0) buffer[out++] = digits[--n];
    buffer[out] = 0;
    return out;
}

int16_t parse_decimal(const char* text)
{
    while (*text == ' ') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') {
        negative = *text == '-';
        ++text;
    }
    uint16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = static_cast<uint16_t>(value * 10u + static_cast<uint16_t>(*text - '0'));
    if (negative) value = static_cast<uint16_t>(0u - value);
    return static_cast<int16_t>(value);
}

int16_t parse_typed_number(const char* text)
{
    int32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > 32767) return 32767;
    }
    return static_cast<int16_t>(value);
}

void fill_bytes(void* destination, uint8_t value, uint16_t count)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    for (uint16_t i = 0; i < count; ++i) d[i] = value;
}

void copy_bytes(void* destination, const void* source, uint16_t count)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    for (uint16_t i = 0; i < count; ++i) d[i] = s[i];
}

uint16_t byte_order_mark_length(const uint8_t* bytes, uint16_t length)
{
    bool mark = length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    return mark ? 3 : 0;
}
