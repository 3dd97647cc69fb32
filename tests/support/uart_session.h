// A virtual PC with a scripted caller on COM1 (or another port) and a fresh
// session record, for the door's own UART driver.
#ifndef TOLVARIN_TESTS_SUPPORT_UART_SESSION_H
#define TOLVARIN_TESTS_SUPPORT_UART_SESSION_H

#include <functional>
#include <memory>
#include <string>

#include "door/serial/port_driver.h"
#include "door/session/door_session.h"
#include "door/session/kit_reset.h"
#include "door/time/time_of_day.h"
#include "pc/pc.h"
#include "support/scripted_line.h"
#include "support/virtual_pc.h"

struct UartSession {
    // `port` is the COM number (1-4) the caller is plugged into; the line is
    // unpaced unless `adjust` says otherwise.
    explicit UartSession(int port = 1, const std::function<void(pc::ComPortConfig&)>& adjust = {})
        : line(std::make_shared<ScriptedLine>()),
          pc([&](pc::Config& config) {
              config.com[port - 1].line = line;
              config.com[port - 1].paced = false;
              if (adjust) adjust(config.com[port - 1]);
          })
    {
        kit_reset();
        door.com_port = static_cast<int16_t>(port);
        // Door opening notes when the door opened; a day's allowance keeps
        // the time check quiet in every test that is not about time.
        format_clock(door.clock_text);
        format_clock(door.door_start_text);
        door.minutes_left = 24 * 60;
    }

    void open() { open_line(door.com_port); }
    // Lets the PC run (interrupts, the line) for a while of virtual time.
    void run_ms(uint16_t milliseconds) { delay_ms(milliseconds); }
    // Everything the door can take from its receive queue now.
    std::string received()
    {
        std::string bytes;
        while (bytes_waiting()) bytes += static_cast<char>(receive_byte());
        return bytes;
    }

    std::shared_ptr<ScriptedLine> line;
    VirtualPc pc;
};

#endif
