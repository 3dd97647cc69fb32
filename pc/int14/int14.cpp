#include "pc/int14/int14.h"

#include <array>

#include "pc/hw/byte_fifo.h"
#include "pc/hw/pc_clock.h"
#include "pc/hw/cpu.h"
#include "pc/hw/idle.h"
#include "pc/hw/io_bus.h"
#include "pc/hw/uart_registers.h"
#include "pc/pc.h"

namespace pc {
namespace {

constexpr size_t DRIVER_BUFFER_SIZE = 256;
constexpr size_t DRIVER_PORTS = 4;
// A resident driver waits for room or a byte; ours gives up eventually, so a
// line that never drains cannot freeze the PC for good.
constexpr uint32_t WAIT_LIMIT_MS = 10000;
// DigiBoard sends time out quickly and leave the retry to the program.
constexpr uint32_t DIGI_SEND_LIMIT_MS = 100;

constexpr uint8_t CTRL_C = 0x03;
constexpr uint8_t CTRL_K = 0x0B;

using DriverBuffer = FixedByteFifo<DRIVER_BUFFER_SIZE>;

enum class Personality { fossil, digi };

using namespace uart;

// Like a real resident driver, ours drives the UART of its port; it polls it
// at every entry into the PC instead of taking its interrupt, so the 8259
// and the vectors stay the program's business.
struct DriverPort {
    uint16_t base = 0;
    bool engaged = false;   // the UART is set up for the driver
    size_t fifo_depth = 1;
    Personality personality = Personality::fossil;
    DriverBuffer input;
    DriverBuffer output;
    bool overrun = false;
    bool watch_ctrl_k = false;
    bool ctrl_k_seen = false;
    bool transmitter_stopped = false;

    uint8_t read(uint16_t offset) const { return bus::read_port(static_cast<uint16_t>(base + offset)).value; }
    void write(uint16_t offset, uint8_t value) const { bus::write_port(static_cast<uint16_t>(base + offset), value); }
};

struct Int14State {
    bool fossil = false;
    bool digi = false;
    std::array<DriverPort, DRIVER_PORTS> ports;
};

Int14State state;

char digi_identification[] = "DIGI multiport driver";

// Polled operation: no UART interrupts, FIFOs on where the chip has them,
// DTR and RTS up as the BBS left a connected caller.
void engage(DriverPort& port)
{
    if (port.engaged) return;
    port.write(IER, 0x00);
    port.write(FCR, 0x07);
    port.fifo_depth = (port.read(IIR) & 0xC0) == 0xC0 ? 16 : 1;
    port.write(MCR, MCR_DTR | MCR_RTS);
    port.engaged = true;
}

bool connected(const DriverPort& port) { return (port.read(MSR) & MSR_DCD) != 0; }

void set_dtr(DriverPort& port, bool on)
{
    uint8_t mcr = port.read(MCR);
    port.write(MCR, static_cast<uint8_t>(on ? (mcr | MCR_DTR) : (mcr & ~MCR_DTR)));
}

// Moves what it can between the driver's buffers and the UART. Output into a
// line without carrier goes nowhere, as it would on a modem that hung up.
void pump(DriverPort& port)
{
    while (port.read(LSR) & LSR_DATA_READY) {
        uint8_t byte = port.read(RBR);
        if (port.input.full()) {
            port.overrun = true;
            continue;
        }
        if (port.watch_ctrl_k && (byte == CTRL_C || byte == CTRL_K)) port.ctrl_k_seen = true;
        port.input.push_back(byte);
    }
    if (!connected(port)) {
        port.output.clear();
        return;
    }
    if (port.transmitter_stopped || !(port.read(LSR) & LSR_THR_EMPTY)) return;
    for (size_t n = 0; n < port.fifo_depth && !port.output.empty(); ++n) port.write(THR, port.output.take_front());
}

// The drivers poll their UARTs at every entry.
uint64_t pump_engaged_ports(void*, uint64_t)
{
    for (DriverPort& port : state.ports)
        if (port.engaged) pump(port);
    return 0;
}

// Waits the way a resident driver does, with interrupts enabled so that the
// timer keeps ticking, until `done` or the limit; returns `done`. Nothing
// that `done` looks at changes between two events (the UART's FIFO running
// empty, a tick, a caller's byte, the line taking bytes again), so the PC
// sleeps until the next one instead of looking every millisecond; each wake
// enters the PC, which moves the UART's characters and pumps the ports.
template <typename Done>
bool wait_for(uint32_t limit_ms, Done done)
{
    bool was_enabled = interrupts_enabled();
    enable_interrupts();
    uint64_t deadline = clock::now_us() + uint64_t{limit_ms} * 1000;
    bool finished = done();
    while (!finished && clock::now_us() < deadline) {
        idle::wait_for_event(deadline);
        cpu::enter();
        finished = done();
    }
    if (!was_enabled) disable_interrupts();
    return finished;
}

bool sender_empty(const DriverPort& port) { return (port.read(LSR) & LSR_TX_EMPTY) != 0; }

uint8_t line_status(DriverPort& port)
{
    uint8_t status = 0;
    if (!port.input.empty()) status |= 0x01;
    if (port.overrun) status |= 0x02;
    if (!port.output.full()) status |= 0x20;
    if (port.output.empty() && sender_empty(port)) status |= 0x40;
    port.overrun = false;
    return status;
}

// CTS, DSR, RI and DCD as the UART shows them (bits 4-7).
uint8_t modem_status(const DriverPort& port) { return port.read(MSR) & 0xF0; }

bool sent_everything(DriverPort& port) { return !connected(port) || (port.output.empty() && sender_empty(port)); }

// What the DigiBoard reports as room: the buffer less what is still to go,
// counting a busy UART as one more, so it is back at its idle value only
// once everything is out.
uint16_t digi_room(const DriverPort& port)
{
    size_t unsent = port.output.size() + (sender_empty(port) ? 0 : 1);
    return static_cast<uint16_t>(unsent < DRIVER_BUFFER_SIZE ? DRIVER_BUFFER_SIZE - unsent : 0);
}

bool queue_byte(DriverPort& port, uint8_t byte, uint32_t limit_ms)
{
    if (!wait_for(limit_ms, [&] { return !port.output.full(); })) return false;
    port.output.push_back(byte);
    pump(port);
    return true;
}

// AL = the byte, or AH bit 7 when none came (or the carrier went) in time.
void receive_waiting(DriverPort& port, Registers& r)
{
    wait_for(WAIT_LIMIT_MS, [&] { return !port.input.empty() || !connected(port); });
    r.ax = port.input.empty() ? 0x8000 : port.input.take_front();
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
        port.engaged = false;   // the UART is the program's again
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
        wait_for(WAIT_LIMIT_MS, [&] { return sent_everything(port); });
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
        r.set_es_bx(far_pointer(digi_identification));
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
        r.set_al(static_cast<uint8_t>(modem_status(port) | (port.read(MCR) & MCR_DTR)));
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
        r.ax = digi_room(port);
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
// Whether a call only asks how things stand: what a door waiting for its
// line calls again and again, as it would read a UART's status registers.
bool only_asks(const DriverPort& port, const Registers& r)
{
    if (port.personality == Personality::fossil) return r.ah() == 0x03 || r.ah() == 0x0C;
    return r.ax == 0x0500 || r.ah() == 0x03 || r.ah() == 0x0A || r.ah() == 0x12;
}

void int14_handler(Registers& r)
{
    if (r.dx >= DRIVER_PORTS) return;
    idle::pay_quiet_time();
    DriverPort& port = state.ports[r.dx];
    if (state.fossil && (r.ah() == 0x1C || r.ah() == 0x04)) port.personality = Personality::fossil;
    if (state.digi && (r.ax == 0x06FF || r.ax == 0x2001)) port.personality = Personality::digi;
    engage(port);
    pump(port);
    bool asking = only_asks(port, r);
    if (port.personality == Personality::fossil) {
        fossil_call(port, r);
    } else {
        digi_call(port, r);
    }
    if (asking) idle::note_quiet_access();
}

}  // namespace

void install_int14_drivers(const Config& config)
{
    state = Int14State{};
    state.fossil = config.fossil;
    state.digi = config.digi;
    if (!config.fossil && !config.digi) return;
    for (size_t n = 0; n < DRIVER_PORTS; ++n) {
        state.ports[n].base = config.com[n].base ? config.com[n].base : com_defaults[n].base;
        state.ports[n].personality = config.fossil ? Personality::fossil : Personality::digi;
    }
    set_vector(0x14, int14_handler, InterruptKind::SOFTWARE);
    bus::add_device({nullptr, pump_engaged_ports, nullptr, nullptr});
}

}  // namespace pc
