// The two 8259 interrupt controllers, master and slave, as the BIOS leaves
// them: edge-triggered, fully nested (IRQ 0 highest), master vectors 08h-0Fh,
// slave vectors 70h-77h cascaded into master IRQ 2.
//
//   0x20 / 0xA0 write  ICW1 (bit 4) starts initialisation; OCW3 (bits 4-3 = 01)
//                      selects what a read returns (bits 1-0: 10 IRR, 11 ISR);
//                      OCW2: 0x20 non-specific EOI, 0x60+n specific EOI
//   0x20 / 0xA0 read   IRR or ISR, as OCW3 selected (IRR after boot)
//   0x21 / 0xA1 write  ICW2 (vector base), ICW3, ICW4 during initialisation,
//                      else the mask register (bit set = IRQ masked)
//   0x21 / 0xA1 read   the mask register
#ifndef TOLVARIN_PC_HW_PIC_H
#define TOLVARIN_PC_HW_PIC_H

#include <cstdint>

namespace pc::pic {

constexpr uint16_t master_command_port = 0x20;
constexpr uint16_t master_data_port = 0x21;
constexpr uint16_t slave_command_port = 0xA0;
constexpr uint16_t slave_data_port = 0xA1;
constexpr int cascade_irq = 2;

void install();
// Drive IRQ line 0-15. A request is latched on the rising edge and cleared
// by its acknowledge; a line held high asks no more until it has fallen and
// risen again. A line that falls before the acknowledge withdraws its
// request, so a device must hold its line until it is served.
void set_irq_line(int irq, bool level);
// An IRQ the controllers would deliver now: unmasked, requested and above
// everything in service.
bool interrupt_pending();
// Acknowledge the pending IRQ (request to in-service) and give its vector.
uint8_t acknowledge();

}  // namespace pc::pic

#endif
