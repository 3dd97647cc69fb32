// PCBOARD.SYS files for the tests: blanks with fields put at their offsets,
// and one typical caller in each layout.
#ifndef TOLVARIN_TESTS_DROPFILE_PCBOARD_IMAGES_H
#define TOLVARIN_TESTS_DROPFILE_PCBOARD_IMAGES_H

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

struct PcboardFile {
    std::string bytes;
    explicit PcboardFile(size_t size) : bytes(size, ' ') {}
    PcboardFile& put(size_t offset, const std::string& text)
    {
        bytes.replace(offset, text.size(), text);
        return *this;
    }
    PcboardFile& word(size_t offset, uint16_t value) { return put(offset, std::string{char(value & 0xFF), char(value >> 8)}); }
    PcboardFile& byte(size_t offset, uint8_t value) { return put(offset, std::string(1, char(value))); }
};

inline PcboardFile layout_b(size_t size = 128)
{
    PcboardFile image(size);
    image.put(0, "-1 0-1 0N").put(9, "-1").put(11, "Y").put(12, "U").put(13, "38400").put(18, "2400");
    image.word(23, 7).put(25, "JOHN").put(40, "SECRET").word(52, 600).word(54, uint16_t(-12)).put(56, "10:00");
    image.word(61, 60).word(63, 1024).byte(65, 2).put(66, "ABCDE").put(71, "FGHIJ").word(76, 5).word(78, 3);
    image.put(80, "GER").put(84, "JOHN DOE").word(109, 42).byte(111, 3).put(112, "23:30").put(117, "-1 0");
    image.put(121, "MEMO").put(125, "1");
    if (size > 128) image.byte(128, 1);
    return image;
}

// The BBS event, offset 112, half a day from now: for the tests that run the
// real program on the real clock, so that layout_b's 23:30 never cuts the
// caller's minutes, or ends the session, at the hour the test happens to run.
inline std::string event_half_a_day_away()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", (local.tm_hour + 12) % 24, local.tm_min);
    return text;
}

// Seconds as MBF reals: 36000 (10:00) and 54000 (15:00, past what 16 bits hold).
inline const std::string mbf_36000{'\x00', '\xA0', '\x0C', '\x90'};
inline const std::string mbf_54000{'\x00', '\xF0', '\x52', '\x90'};

inline PcboardFile layout_a(size_t size = 128)
{
    PcboardFile image(size);
    image.put(0, " 0-1 0-1X").put(10, "2400").put(14, "JOHN DOE").put(41, "JOHN").put(56, "-1").put(58, "SECRET");
    image.word(70, 9).put(72, mbf_54000).put(76, mbf_36000).put(84, "15:00").word(89, 4).word(109, 10);
    image.word(119, 5).put(121, "ENG").put(125, "-1").put(127, "A");
    return image;
}

#endif
