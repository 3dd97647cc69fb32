#include "pc/int14.h"

#include <algorithm>
#include <array>
#include <memory>

#include "pc/pc.h"

namespace pc {
namespace {

constexpr size_t DRIVER_BUFFER_SIZE = 256;
constexpr size_t DRIVER_PORTS = 4;
// A resident driver waits for room or a byte; ours gives up eventually, so a
// line that never drains cannot freeze the PC for good.
constexpr uint32_t WAIT_LIMIT_MS = 30000;
// DigiBoard sends time out quickly and leave the retry to the program.
constexpr uint32_t DIGI_SEND_LIMIT_MS = 100;

constexpr uint8_t CTRL_C = 0x03;
constexpr uint8_t CTRL_K = 0x0B;

class ByteRing {
public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    size_t room() const { return bytes_.size() - count_; }
    uint8_t front() const { return bytes_[head_]; }
    void push(uint8_t byte)
    {
        bytes_[(head_ + count_) % bytes_.size()] = byte;
        ++count_;
    }
    uint8_t pop()
    {
        uint8_t byte = bytes_[head_];
        head_ = (head_ + 1) % bytes_.size();
        --count_;
        return byte;
    }
    // The bytes from the front up to the wrap point, for one transmit call.
    const uint8_t* run(size_t& length) const
    {
        length = std::min(count_, bytes_.size() - head_);
        return &bytes_[head_];
    }
    void drop(size_t n)
    {
        head_ = (head_ + n) % bytes_.size();
        count_ -= n;
    }
    void clear() { head_ = count_ = 0; }

private:
    std::array<uint8_t, DRIVER_BUFFER_SIZE> bytes_{};
    size_t head_ = 0;
    size_t count_ = 0;
};

enum class Personality { fossil, digi };

struct DriverPort {
    std::shared_ptr<LineBackend> line;
    Personality personality = Personality::fossil;
    ByteRing input;
    ByteRing output;
    bool dtr = false;
    bool overrun = false;
    bool watch_ctrl_k = false;
    bool ctrl_k_seen = false;
    bool transmitter_stopped = false;
};

struct Int14State {
    bool fossil = false;
    bool digi = false;
    std::array<DriverPort, DRIVER_PORTS> ports;
};

Int14State state;

char digi_identification[] = "DIGI multiport driver";

bool connected(const DriverPort& port) { return port.line && port.line->carrier_detect(); }

void set_dtr(DriverPort& port, bool on)
{
    port.dtr = on;
    if (port.line) port.line->set_data_terminal_ready(on);
}

// Moves what it can between the driver's buffers and the line. Output into a
// line without carrier goes nowhere, as it would on a modem that hung up.
void pump(DriverPort& port)
{
    if (!connected(port)) {
        port.output.clear();
        return;
    }
    uint8_t arrived[DRIVER_BUFFER_SIZE];
    size_t n = port.line->receive(arrived, port.input.room());
    for (size_t i = 0; i < n; ++i) {
        if (port.watch_ctrl_k && (arrived[i] == CTRL_C || arrived[i] == CTRL_K)) port.ctrl_k_seen = true;
        port.input.push(arrived[i]);
    }
    if (port.input.room() == 0) port.overrun = true;
    if (port.transmitter_stopped) return;
    while (!port.output.empty()) {
        size_t length = 0;
        const uint8_t* bytes = port.output.run(length);
        size_t sent = port.line->transmit(bytes, length);
        port.output.drop(sent);
        if (sent < length) break;
    }
}

// Waits the way a resident driver does, with interrupts enabled so that the
// timer keeps ticking, until `done` or the limit; returns `done`.
template <typename Done>
bool wait_for(DriverPort& port, uint32_t limit_ms, Done done)
{
    bool was_enabled = interrupts_enabled();
    enable_interrupts();
    bool finished = done();
    for (uint32_t waited = 0; !finished && waited < limit_ms; ++waited) {
        delay_ms(1);
        pump(port);
        finished = done();
    }
    if (!was_enabled) disable_interrupts();
    return finished;
}

uint8_t line_status(DriverPort& port)
{
    uint8_t status = 0;
    if (!port.input.empty()) status |= 0x01;
    if (port.overrun) status |= 0x02;
    if (port.output.room() > 0) status |= 0x20;
    if (port.output.empty()) status |= 0x40;
    port.overrun = false;
    return status;
}

uint8_t modem_status(const DriverPort& port)
{
    if (!port.line) return 0;
    uint8_t status = 0;
    if (port.line->carrier_detect()) status |= 0x80;
    if (port.line->ring_indicator()) status |= 0x40;
    if (port.line->data_set_ready()) status |= 0x20;
    if (port.line->clear_to_send()) status |= 0x10;
    return status;
}

bool queue_byte(DriverPort& port, uint8_t byte, uint32_t limit_ms)
{
    if (!wait_for(port, limit_ms, [&] { return port.output.room() > 0; })) return false;
    port.output.push(byte);
    pump(port);
    return true;
}

// AL = the byte, or AH bit 7 when none came (or the carrier went) in time.
void receive_waiting(DriverPort& port, Registers& r)
{
    wait_for(port, WAIT_LIMIT_MS, [&] { return !port.input.empty() || !connected(port); });
    r.ax = port.input.empty() ? 0x8000 : port.input.pop();
}

void fossil_call(DriverPort& port, Registers& r)
{
    switch (r.ah()) {
    case 0x1C:
    case 0x04:
        set_dtr(port, true);
        r.ax = 0x1954;
        r.bx = 0x051B;
        break;
    case 0x1D:
    case 0x05:
        break;
    case 0x01: {
        bool taken = queue_byte(port, r.al(), WAIT_LIMIT_MS);
        r.set_al(static_cast<uint8_t>(modem_status(port) | 0x08));
        r.set_ah(static_cast<uint8_t>(line_status(port) | (taken ? 0 : 0x80)));
        break;
    }
    case 0x02:
        receive_waiting(port, r);
        break;
    case 0x03:
        r.set_al(static_cast<uint8_t>(modem_status(port) | 0x08));
        r.set_ah(line_status(port));
        break;
    case 0x06:
        set_dtr(port, r.al() != 0);
        break;
    case 0x08:
        wait_for(port, WAIT_LIMIT_MS, [&] { return port.output.empty(); });
        break;
    case 0x0C:
        r.ax = port.input.empty() ? 0xFFFF : port.input.front();
        break;
    case 0x10:
        port.watch_ctrl_k = (r.al() & 0x01) != 0;
        port.transmitter_stopped = (r.al() & 0x02) != 0;
        r.ax = port.ctrl_k_seen ? 1 : 0;
        port.ctrl_k_seen = false;
        if (!port.transmitter_stopped) pump(port);
        break;
    default:
        break;
    }
}

void digi_call(DriverPort& port, Registers& r)
{
    if (r.ax == 0x06FF) {
        r.pointer = digi_identification;
        return;
    }
    if (r.ax == 0x0500) {
        r.ax = modem_status(port);
        return;
    }
    switch (r.ah()) {
    case 0x01: {
        bool taken = queue_byte(port, r.al(), DIGI_SEND_LIMIT_MS);
        r.set_ah(static_cast<uint8_t>(line_status(port) | (taken ? 0 : 0x80)));
        break;
    }
    case 0x02:
        receive_waiting(port, r);
        break;
    case 0x03:
        r.set_al(static_cast<uint8_t>(modem_status(port) | (port.dtr ? 0x01 : 0)));
        r.set_ah(line_status(port));
        break;
    case 0x09:
        port.input.clear();
        break;
    case 0x0A:
        r.ax = static_cast<uint16_t>(port.input.size());
        break;
    case 0x0B:
        set_dtr(port, false);
        break;
    case 0x12:
        r.ax = static_cast<uint16_t>(port.output.room());
        break;
    case 0x13:
        set_dtr(port, true);
        break;
    default:  // 2001h and anything else: accepted, nothing to do
        break;
    }
}

// With both drivers configured, a port belongs to whichever driver the
// program last initialised on it; otherwise to the one that is there.
void int14_handler(Registers& r)
{
    if (r.dx >= DRIVER_PORTS) return;
    DriverPort& port = state.ports[r.dx];
    if (state.fossil && (r.ah() == 0x1C || r.ah() == 0x04)) port.personality = Personality::fossil;
    if (state.digi && (r.ax == 0x06FF || r.ax == 0x2001)) port.personality = Personality::digi;
    pump(port);
    if (port.personality == Personality::fossil) {
        fossil_call(port, r);
    } else {
        digi_call(port, r);
    }
}

}  // namespace

void install_int14_drivers(const Config& config)
{
    state = Int14State{};
    state.fossil = config.fossil;
    state.digi = config.digi;
    for (size_t n = 0; n < DRIVER_PORTS; ++n) {
        state.ports[n].line = config.com[n].line;
        state.ports[n].personality = config.fossil ? Personality::fossil : Personality::digi;
    }
    if (config.fossil || config.digi) set_vector(0x14, int14_handler);
}

}  // namespace pc
