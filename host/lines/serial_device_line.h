// A caller on a real serial port: raw termios, the speed the UART's divisor
// selects, and the device's own modem lines (TIOCMGET / TIOCMSET). A device
// without modem lines (a pseudo-terminal, a three-wire port's driver) is a
// caller wired straight to the port: carrier, DSR and CTS stay up until the
// device itself hangs up (the far end of a pseudo-terminal closes).
#ifndef TOLVARIN_HOST_LINES_SERIAL_DEVICE_LINE_H
#define TOLVARIN_HOST_LINES_SERIAL_DEVICE_LINE_H

#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>

#include "pc/hw/line_backend.h"

namespace host {

class SerialDeviceLine : public pc::LineBackend {
public:
    // nullptr and a message for the sysop when the device cannot be opened
    // or another program holds it.
    static std::unique_ptr<SerialDeviceLine> open(const std::string& device, std::string& error);
    // The same for a device the BBS left open as descriptor `fd`.
    static std::unique_ptr<SerialDeviceLine> adopt(int fd, const std::string& device, std::string& error);
    ~SerialDeviceLine() override;

    size_t receive(uint8_t* buffer, size_t capacity) override;
    size_t transmit(const uint8_t* bytes, size_t count) override;
    bool carrier_detect() const override { return modem_bit(TIOCM_CAR); }
    bool data_set_ready() const override { return modem_bit(TIOCM_DSR); }
    bool clear_to_send() const override { return modem_bit(TIOCM_CTS); }
    bool ring_indicator() const override { return modem_bit(TIOCM_RNG); }
    void set_data_terminal_ready(bool on) override { set_modem_bit(TIOCM_DTR, on); }
    void set_request_to_send(bool on) override { set_modem_bit(TIOCM_RTS, on); }
    void set_speed(uint32_t bits_per_second) override;
    // A hung-up device reads as ready for good; nothing more comes from it.
    WakeDescriptors wake_descriptors() const override
    {
        return {hung_up_ ? -1 : fd_, output_full_ && !hung_up_ ? fd_ : -1};
    }
    // The device took bytes again: the UART's next offer is worth making.
    void flush() override { output_full_ = false; }

private:
    SerialDeviceLine(int fd, const termios& saved, int saved_flags)
        : fd_(fd), saved_(saved), saved_flags_(saved_flags) {}
    bool modem_bit(int bit) const;
    void set_modem_bit(int bit, bool on);

    int fd_;
    termios saved_;
    int saved_flags_;
    bool output_full_ = false;   // the device took less than it was offered
    bool has_modem_lines_ = true;
    mutable bool hung_up_ = false;   // a device without modem lines was found hung up
    mutable int lines_ = 0;
    mutable uint64_t lines_read_us_ = 0;
};

}  // namespace host

#endif
