#include "pc/bios/keyboard.h"

#include <deque>

#include "pc/hw/cpu.h"
#include "pc/hw/idle.h"
#include "pc/hw/io_bus.h"

namespace pc::keyboard {
namespace {

std::deque<uint16_t> keys;

}  // namespace

void install()
{
    keys.clear();
    set_vector(vector, handler, InterruptKind::SOFTWARE);
}

void handler(Registers& r)
{
    cpu::InterruptsEnabled sti;
    switch (r.ah()) {
    case 0x00:
        while (keys.empty()) {
            idle::wait_for_event(bus::no_event);
            cpu::enter();
        }
        idle::note_work();
        r.ax = keys.front();
        keys.pop_front();
        break;
    case 0x01:
        if (keys.empty()) {
            r.zero = true;
            idle::note_empty_key_check();
        } else {
            r.zero = false;
            r.ax = keys.front();
        }
        break;
    default: break;
    }
}

void push(uint16_t key_word) { keys.push_back(key_word); }
size_t waiting() { return keys.size(); }

}  // namespace pc::keyboard
