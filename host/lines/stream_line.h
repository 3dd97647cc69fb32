// A caller on a byte stream: a TCP socket (listening, connecting or handed
// over by the BBS) or standard input and output. The stream's state shows as
// the modem lines: an open stream is DCD and DSR, room in the send buffer is
// CTS, the far end closing (or SIGHUP) drops DCD for good, and DTR falling
// hangs up.
// RTS low stops reading, so the far end is held back by the stream itself.
// Without telnet the caller's bytes pass as they came, except the NUL a
// telnet client pads a CR with (which telnet removes on a telnet line).
#ifndef TOLVARIN_HOST_LINES_STREAM_LINE_H
#define TOLVARIN_HOST_LINES_STREAM_LINE_H

#include <cstdint>
#include <memory>
#include <string>

#include "host/lines/telnet_filter.h"
#include "host/lines/utf8_caller.h"
#include "pc/hw/line_backend.h"

namespace host {

class StreamLine : public pc::LineBackend {
public:
    // What may wait unsent, the door's bytes and telnet answers together.
    // At this much CTS drops, and nothing more is read from the caller (whose
    // bytes could bring more answers) until the caller takes some: a caller
    // who sends and never reads is held back by the connection itself.
    static constexpr size_t unsent_limit = 64 * 1024;

    // Takes ownership of the descriptors (one for a socket). `close_on_hangup`
    // is false for standard input and output, which stay open for the program.
    // `utf8`: the caller's terminal takes and sends UTF-8.
    StreamLine(int input_fd, int output_fd, bool telnet, bool close_on_hangup, bool utf8 = false);
    ~StreamLine() override;

    // While the PC is busy its UART looks at the socket this often, on the
    // PC's clock; when it is idle it sleeps on the descriptors instead.
    // Between looks the modem lines change only through the UART's own
    // calls or a SIGHUP, and bytes come only from a read: news_ says when a
    // step should look.
    uint64_t look_at_host() override
    {
        read_due_ = true;
        news_ = true;
        return 200;
    }
    size_t receive(uint8_t* buffer, size_t capacity) override;
    size_t transmit(const uint8_t* bytes, size_t count) override;
    bool carrier_detect() const override;
    bool data_set_ready() const override { return carrier_detect(); }
    bool clear_to_send() const override;
    // A connection does not come back once it ended.
    bool gone_for_good() const override { return !carrier_detect(); }
    void set_data_terminal_ready(bool on) override;
    void set_request_to_send(bool on) override
    {
        rts_ = on;
        news_ = true;
    }
    void flush() override;
    // Program end: keep writing for at most this long. Only the first call
    // waits; a later one (the exit handler and the destructor both come)
    // writes what the connection takes at once.
    void flush_before_exit(int milliseconds);
    WakeDescriptors wake_descriptors() const override
    {
        return {connected_ && rts_ && room_to_read() > 0 ? input_fd_ : -1,
                connected_ && unsent_bytes() > 0 ? output_fd_ : -1};
    }
    size_t unsent_bytes() const { return outgoing_.size() - outgoing_sent_; }

private:
    void read_some();
    // The caller's bytes on a line without telnet, a NUL after CR left out.
    void take_raw(const uint8_t* bytes, size_t count, std::string& out);
    size_t queue_for_wire(const uint8_t* bytes, size_t count);
    // One byte of the door's, in the caller's charset and telnet's framing.
    void put_on_wire(uint8_t byte);
    size_t room_to_read() const;
    void hang_up();

    int input_fd_, output_fd_;
    bool close_on_hangup_;
    bool socket_;
    std::unique_ptr<TelnetFilter> telnet_;
    std::unique_ptr<Utf8Caller> utf8_;
    std::string incoming_;      // the caller's bytes, telnet removed
    size_t incoming_taken_ = 0;
    bool after_cr_in_ = false;  // without telnet: the caller's last byte was CR
    std::string outgoing_;      // wire bytes not yet written
    size_t outgoing_sent_ = 0;
    bool connected_ = true;
    bool dtr_ = true;
    bool rts_ = true;
    // The PC asks for bytes at every step it takes, far more often than a
    // socket needs a look. The socket is read at the UART's periodic look
    // (the spell above, timed by the PC's clock) and after a flush (the PC
    // about to idle, or a batch written), so a caller's key after an idle
    // wait is taken at once.
    bool read_due_ = false;
    uint64_t last_flush_us_ = 0;
    bool output_held_ = false;   // the last flush left bytes the connection did not take
    bool exit_flush_done_ = false;   // the program's end has had its time to write
};

}  // namespace host

#endif
