#include "door/serial/com_ports.h"

#include "door/session/door_session.h"

const ComPort com_table[4] = {
    {0x3F8, 4},
    {0x2F8, 3},
    {0x3E8, 4},
    {0x2E8, 3},
};

uint16_t use_irq(uint16_t irq)
{
    if (irq > 15) return 0;
    uint8_t line_on_chip = static_cast<uint8_t>(irq & 7);
    door.irq_vector = static_cast<uint8_t>(irq <= 7 ? 0x08 + line_on_chip : 0x70 + line_on_chip);
    door.irq_mask_bit = static_cast<uint8_t>(1u << line_on_chip);
    door.eoi_command = static_cast<uint8_t>(PIC_SPECIFIC_EOI + line_on_chip);
    return 1;
}
