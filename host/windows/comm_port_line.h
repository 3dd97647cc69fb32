// A caller on a serial port of Windows' (COMn): the speed the UART's
// divisor selects, 8N1, and the port's own modem lines. A port whose modem
// lines Windows cannot read (under Wine, a pseudo-terminal behind COMn) is
// a caller wired straight to it: carrier, DSR and CTS stay up until the
// port fails.
#ifndef TOLVARIN_HOST_WINDOWS_COMM_PORT_LINE_H
#define TOLVARIN_HOST_WINDOWS_COMM_PORT_LINE_H

#include <memory>
#include <string>
#include <windows.h>

#include "pc/hw/line_backend.h"

namespace host {

class CommPortLine : public pc::LineBackend {
public:
    // "COM2" (or "\\.\COM12"); nullptr and a message for the sysop when it
    // cannot be opened or another program has it.
    static std::unique_ptr<CommPortLine> open(const std::string& port, std::string& error);
    // The port the BBS left open as the handle `handle` (DOOR32.SYS, comm type 1).
    static std::unique_ptr<CommPortLine> adopt(HANDLE handle, const std::string& port, std::string& error);
    ~CommPortLine() override;

    size_t receive(uint8_t* buffer, size_t capacity) override;
    size_t transmit(const uint8_t* bytes, size_t count) override;
    bool carrier_detect() const override { return modem_bit(MS_RLSD_ON); }
    bool data_set_ready() const override { return modem_bit(MS_DSR_ON); }
    bool clear_to_send() const override { return modem_bit(MS_CTS_ON); }
    bool ring_indicator() const override { return modem_bit(MS_RING_ON); }
    void set_data_terminal_ready(bool on) override;
    void set_request_to_send(bool on) override;
    void set_speed(uint32_t bits_per_second) override;

private:
    CommPortLine(HANDLE handle, bool own) : handle_(handle), own_(own) {}
    // Raw bytes, reads that never wait, writes that wait at most a moment.
    std::string prepare(const std::string& port);
    bool modem_bit(DWORD bit) const;

    HANDLE handle_;
    bool own_;                        // opened here, so closed here
    bool has_modem_lines_ = true;
    mutable bool failed_ = false;     // a read or write failed: the port is gone
};

}  // namespace host

#endif
