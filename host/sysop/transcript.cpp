#include "host/sysop/transcript.h"

#include <cstring>

#include "host/cp437.h"
#include "host/sysop/sysop_descriptors.h"

namespace host {
namespace {

constexpr auto line_flush_interval = std::chrono::milliseconds(20);
constexpr size_t max_parameter_bytes = 16;

// A clear screen or a cursor home shows the caller a fresh screen, so the
// transcript starts a fresh line for it.
bool starts_a_new_screen(const std::string& parameters, uint8_t command)
{
    if (command == 'J') return parameters == "2";
    if (command != 'H' && command != 'f') return false;
    size_t separator = parameters.find(';');
    std::string row = parameters.substr(0, separator);
    std::string column = separator == std::string::npos ? std::string() : parameters.substr(separator + 1);
    auto is_first = [](const std::string& number) {
        size_t digits = number.find_first_not_of('0');
        return digits == std::string::npos || number.substr(digits) == "1";
    };
    return is_first(row) && is_first(column);
}

}  // namespace

Transcript::Transcript(int descriptor) : descriptor_(descriptor), output_(descriptor) {}

void Transcript::escape_or_control(uint8_t byte)
{
    switch (escape_) {
    case Escape::escape:
        escape_ = byte == '[' ? Escape::sequence : Escape::none;
        parameters_.clear();
        return;
    case Escape::sequence:
        if (byte >= 0x40 && byte <= 0x7E) {
            escape_ = Escape::none;
            if (starts_a_new_screen(parameters_, byte)) end_line();
        } else if (byte < 0x20) {
            escape_ = Escape::none;
        } else if (parameters_.size() < max_parameter_bytes) {
            parameters_ += static_cast<char>(byte);
        }
        return;
    case Escape::none: break;
    }
    if (byte == 0x1B) {
        escape_ = Escape::escape;
        return;
    }
    if (byte == '\r' || byte == 0) return;   // a terminal line ends with the LF alone
    if (byte == '\n' || byte == '\a' || byte == '\b' || byte == '\t') hold(static_cast<char>(byte));
    else hold_glyph(byte);
    if (byte == '\n') line_ended();
    else if (byte != '\a') line_started_ = true;
}

void Transcript::hold_glyph(uint8_t byte)
{
    if (pending_size_ > pending_capacity - max_utf8_bytes) flush();
    pending_size_ += static_cast<size_t>(encode_utf8(cp437_glyph(byte), pending_ + pending_size_));
}

void Transcript::bios_text(uint8_t byte, bool teletype)
{
    if (teletype && byte == '\r') return;   // a terminal line ends with the LF alone
    if (teletype && byte == '\n') {
        hold('\n');
        line_ended();
        return;
    }
    if (teletype && byte == '\b') hold('\b');
    else hold_glyph(byte);
    line_started_ = true;
}

void Transcript::line_ended()
{
    line_started_ = false;
    if (std::chrono::steady_clock::now() - last_flush_ >= line_flush_interval) flush();
}

void Transcript::lines_scrolled()
{
    hold('\n');
    line_ended();
}

void Transcript::bell()
{
    hold('\a');
    flush();
}

void Transcript::end_line()
{
    if (!line_started_) return;
    hold('\n');
    line_started_ = false;
    flush();
}

void Transcript::flush()
{
    std::string_view held(pending_, pending_size_);
    if (keeping_before_door_) before_door_ += held;
    output_.write(held);
    pending_size_ = 0;
    last_flush_ = std::chrono::steady_clock::now();
    if (output_.failure() != 0) {
        tell_once_on_stderr(told_lost_, descriptor_,
                            std::string("the sysop's transcript cannot be written (") +
                                std::strerror(output_.failure()) + "); the rest of it is dropped");
    }
}

}  // namespace host
