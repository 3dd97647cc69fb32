// pc/pc.h on a real PC in real mode: ports, the interrupt flag, the vector
// table and software interrupts.
#include "pc/pc.h"

#include "real_mode/real_mode.h"

uint8_t in_byte(uint16_t port)
{
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void out_byte(uint16_t port, uint8_t value)
{
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

void disable_interrupts() { asm volatile("cli" ::: "memory"); }
void enable_interrupts() { asm volatile("sti" ::: "memory"); }

bool interrupts_enabled()
{
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags));
    return (flags & FLAG_INTERRUPT) != 0;
}

// ---- the vector table ----------------------------------------------------

// A handler of the program's sits in the vector table as one of a few
// entries in far_calls.S; the slot says which handler it stands for.
extern "C" {
void vector_entry_0();
void vector_entry_1();
void vector_entry_2();
void vector_entry_3();
void vector_entry_4();
void vector_entry_5();
void vector_entry_6();
void vector_entry_7();
}

namespace {

constexpr int SLOT_COUNT = 8;
void (*const entries[SLOT_COUNT])() = {vector_entry_0, vector_entry_1, vector_entry_2, vector_entry_3,
                                       vector_entry_4, vector_entry_5, vector_entry_6, vector_entry_7};

struct VectorSlot {
    InterruptHandler handler;
    uint8_t vector;
    InterruptKind kind;
};
VectorSlot slots[SLOT_COUNT];

uint16_t entry_offset(int slot)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entries[slot]));
}

uint32_t read_vector(uint8_t number)
{
    return far_address(peek_word(0, static_cast<uint16_t>(number * 4 + 2)),
                       peek_word(0, static_cast<uint16_t>(number * 4)));
}

// Through DOS function 25h, which passes the program's own DOS hook while
// it is installed: the hook hands DS:DX on as it got them. An empty vector
// has no segment to hand over and goes straight into the table.
void write_vector(uint8_t number, uint32_t far)
{
    if (far == 0) {
        bool were_enabled = interrupts_enabled();
        disable_interrupts();
        poke_word(0, static_cast<uint16_t>(number * 4), 0);
        poke_word(0, static_cast<uint16_t>(number * 4 + 2), 0);
        if (were_enabled) enable_interrupts();
        return;
    }
    Registers registers;
    registers.ax = static_cast<uint16_t>(0x2500 | number);
    registers.set_ds_dx(FarPointer{far});
    interrupt(0x21, registers);
}

int slot_of_entry(uint32_t far)
{
    if ((far >> 16) != code_segment()) return -1;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (slots[i].handler != nullptr && entry_offset(i) == static_cast<uint16_t>(far)) return i;
    }
    return -1;
}

int slot_for(uint8_t number)
{
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (slots[i].handler != nullptr && slots[i].vector == number) return i;
    }
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (slots[i].handler == nullptr) return i;
    }
    return -1;
}

void release_slot(uint8_t number)
{
    for (VectorSlot& slot : slots) {
        if (slot.handler != nullptr && slot.vector == number) slot.handler = nullptr;
    }
}

uint16_t segment_of(FarPointer at) { return static_cast<uint16_t>(at.address >> 16); }
uint16_t offset_of(FarPointer at) { return static_cast<uint16_t>(at.address); }

// A far field that is set gives its segment, one left null the program's
// own; the offsets are DX and BX.
void frame_from_registers(const Registers& registers, CpuFrame& frame)
{
    frame.ax = registers.ax;
    frame.bx = registers.bx;
    frame.cx = registers.cx;
    frame.dx = registers.dx;
    frame.si = registers.si;
    frame.di = registers.di;
    frame.ds = registers.ds_dx.is_null() ? program_data_segment() : segment_of(registers.ds_dx);
    frame.es = registers.es_bx.is_null() ? program_data_segment() : segment_of(registers.es_bx);
}

void registers_from_frame(const CpuFrame& frame, Registers& registers)
{
    registers.ax = frame.ax;
    registers.bx = frame.bx;
    registers.cx = frame.cx;
    registers.dx = frame.dx;
    registers.si = frame.si;
    registers.di = frame.di;
    registers.carry = (frame.flags & FLAG_CARRY) != 0;
    registers.zero = (frame.flags & FLAG_ZERO) != 0;
    registers.es_bx = FarPointer{far_address(frame.es, frame.bx)};
}

void call_far(uint32_t target, Registers& registers)
{
    CpuFrame frame{};
    frame_from_registers(registers, frame);
    dos_far_call(&frame, target);
    registers_from_frame(frame, registers);
}

}  // namespace

// Called by every vector entry with the interrupted code's registers. A
// hardware interrupt's handler gets a scratch set and changes nothing the
// interrupted code sees; a software interrupt's answer goes back to its caller.
extern "C" void dos_interrupt_entry(uint32_t slot_number, CpuFrame* frame)
{
    const VectorSlot& slot = slots[slot_number];
    if (slot.handler == nullptr) return;
    Registers registers;
    if (slot.kind == InterruptKind::HARDWARE) {
        slot.handler(registers);
        return;
    }
    registers_from_frame(*frame, registers);
    registers.ds_dx = FarPointer{far_address(frame->ds, frame->dx)};
    slot.handler(registers);
    // The caller's other flags (IF above all) come back as they were.
    uint16_t flags = frame->flags;
    frame_from_registers(registers, *frame);
    frame->flags = static_cast<uint16_t>((flags & ~(FLAG_CARRY | FLAG_ZERO)) | (registers.carry ? FLAG_CARRY : 0) |
                                         (registers.zero ? FLAG_ZERO : 0));
}

FarPointer far_pointer(const void* object)
{
    return FarPointer{far_address(program_data_segment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object)))};
}

uint8_t far_read_byte(FarPointer at, uint16_t index)
{
    return peek_byte(segment_of(at), static_cast<uint16_t>(offset_of(at) + index));
}

InterruptVector get_vector(uint8_t number)
{
    uint32_t far = read_vector(number);
    int slot = slot_of_entry(far);
    if (slot >= 0) return InterruptVector{slots[slot].handler, slots[slot].kind, 0};
    return InterruptVector{nullptr, InterruptKind::SOFTWARE, far};
}

void set_vector(uint8_t number, const InterruptVector& vector)
{
    if (vector.handler == nullptr) {
        write_vector(number, vector.far_address);
        release_slot(number);
        return;
    }
    int slot = slot_for(number);
    if (slot < 0) return;   // more hooks than entries: the vector stays as it was
    // The slot is complete before the vector table names it.
    slots[slot].vector = number;
    slots[slot].kind = vector.kind;
    slots[slot].handler = vector.handler;
    write_vector(number, far_address(code_segment(), entry_offset(slot)));
}

void set_vector(uint8_t number, InterruptHandler handler, InterruptKind kind)
{
    set_vector(number, InterruptVector{handler, kind, 0});
}

void chain_to(const InterruptVector& previous, Registers& registers)
{
    if (previous.handler != nullptr) {
        previous.handler(registers);
    } else if (previous.far_address != 0) {
        call_far(previous.far_address, registers);
    }
}

void interrupt(uint8_t number, Registers& registers)
{
    call_far(read_vector(number), registers);
}

void far_interrupt(uint8_t number, CpuFrame& frame)
{
    dos_far_call(&frame, read_vector(number));
}
