// What is plugged into a serial port: bytes both ways and the modem lines.
// The UART model and the INT 14h drivers sit on one of these; host/ makes
// them from sockets, standard input and output, or a serial device, and tests
// use a scripted caller. Besides its bytes and modem lines a line keeps two
// facts the UART reads at every step (whether a look may find news, whether
// its bytes wait until taken) and is looked after in time three ways: the
// UART's looks at its host's side, a flush before the PC waits, and the
// descriptors that wake a sleeping PC.
#ifndef TOLVARIN_PC_HW_LINE_BACKEND_H
#define TOLVARIN_PC_HW_LINE_BACKEND_H

#include <cstddef>
#include <cstdint>

namespace pc {

class LineBackend {
public:
    virtual ~LineBackend() = default;

    // Bytes from the caller, without blocking; returns how many were stored.
    virtual size_t receive(uint8_t* buffer, size_t capacity) = 0;
    // Bytes to the caller, without blocking; returns how many were taken.
    virtual size_t transmit(const uint8_t* bytes, size_t count) = 0;

    // Read at every step of the PC before the UART looks at the line (its
    // bytes and modem lines), so the line keeps it rather than being asked.
    // False promises that the look would find nothing new, so the step may
    // skip it; a back-end that cannot tell leaves it true.
    bool may_have_news() const { return news_; }

    // The UART's look at the host's side of the line: once when it is
    // plugged in, and again whenever the spell this returned is over; after
    // it may_have_news tells whether to take bytes and sample. The spell is
    // how long the UART may go without a look while nothing it did itself
    // changed the line. A line whose news waits on the host's side until it
    // is read (a socket, a pipe) names one; 0 (the default) is a line whose
    // bytes and modem lines may change at any moment, which the UART looks
    // at in every step it takes.
    virtual uint64_t look_at_host() { return 0; }

    // True when the caller's bytes wait on the host's side (a socket, a pipe,
    // a tty's input buffer) until they are taken, so a paced receiver that is
    // still full leaves them there. A host that fell behind the character
    // clock (busy, descheduled) would otherwise overrun the receiver with
    // bytes that "arrived" while nobody looked, and lose a caller's keys. A
    // wire with no buffer of its own (a scripted test caller) says false and
    // shows the overrun a slow reader earns.
    bool holds_bytes_until_taken() const { return holds_bytes_; }

    // Modem status as the UART's MSR shows it.
    virtual bool carrier_detect() const = 0;   // DCD: connected
    virtual bool data_set_ready() const = 0;   // DSR
    virtual bool clear_to_send() const = 0;    // CTS: room to send
    virtual bool ring_indicator() const { return false; }
    // The caller's connection ended and nothing can bring it back (unlike a
    // modem's carrier, which may drop for a moment and return).
    virtual bool gone_for_good() const { return false; }

    // Modem control from the UART's MCR. DTR low hangs up where the line can.
    virtual void set_data_terminal_ready(bool on) = 0;
    virtual void set_request_to_send(bool on) = 0;

    // The speed the UART's divisor selects, for back-ends that care (a real
    // serial device); 0 = unpaced.
    virtual void set_speed(uint32_t bits_per_second) { (void)bits_per_second; }

    // Push out whatever the back-end still holds back for batching; the PC
    // calls it before it goes idle, so an echo never waits for the next tick.
    virtual void flush() {}

    // What wakes a real-clock PC that sleeps: a descriptor that becomes
    // readable when something arrives (bytes, a hang-up), and while output
    // is held back by a full connection or device, one that becomes writable
    // when it can move again (the host wakes for it and calls flush()); -1
    // where there is none.
    struct WakeDescriptors {
        int readable = -1;
        int writable = -1;
    };
    virtual WakeDescriptors wake_descriptors() const { return {}; }

protected:
    bool news_ = true;
    bool holds_bytes_ = true;
};

}  // namespace pc

#endif
