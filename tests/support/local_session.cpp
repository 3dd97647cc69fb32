#include "support/local_session.h"

#include <gtest/gtest.h>

#include "door/output/local_screen.h"
#include "door/serial/port_driver.h"
#include "door/session/door_session.h"
#include "pc/machine.h"
#include "pc/pc.h"

void open_local_session()
{
    door.local_mode = 1;
    door.local_display = 1;
    door.work_buffer = static_cast<uint8_t*>(allocate_memory(2048));
    set_local_attribute(7);
    open_line(door.com_port);
    // A door waiting for keys nobody types would spin for ever; end the
    // session instead and say so.
    pc::at_time(pc::now_us() + 3600ull * 1000000ull, [] {
        ADD_FAILURE() << "the door was still waiting after an hour of virtual time";
        door.session_ended = 1;
    });
}

void type_keys(const std::string& keys)
{
    for (unsigned char c : keys) pc::push_key(c == '\r' ? uint16_t{KEY_ENTER} : uint16_t{c});
}
