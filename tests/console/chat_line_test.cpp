// The chat with a caller on a UART line: both sides see every character.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console_session.h"
#include "door/console/sysop_keys.h"
#include "door/serial/port_driver.h"
#include "pc/pc.h"
#include "support/scripted_line.h"

namespace {

TEST(Chat, CallerAndSysopSeeEachOtherAndOnlyTheSysopsEscEndsIt)
{
    auto line = std::make_shared<ScriptedLine>();
    VirtualPc pc([&](pc::Config& config) {
        config.com[0].line = line;
        config.com[0].paced = false;
    });
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    door.com_port = 1;
    open_line(door.com_port);
    ASSERT_EQ(door.line_active, 1);
    line->type("yo\r\x1B");
    pc::at_time(pc::now_us() + 200000, [] {
        for (uint16_t key : {0x186F, 0x256B, 0x011B}) pc::push_key(key);   // o k ESC
    });

    sysop_chat();
    for (int wait = 0; wait < 200 && tx_queued() != 0; ++wait) delay_ms(10);
    delay_ms(50);

    EXPECT_EQ(line->sent, std::string("\f") + "Press (ESC) to end chat mode. Sysop chat active. \r\n" +
                              "yo\r\n\x1B" + "ok" + "\f" + "\r\nSysop chat ended. ");
    EXPECT_EQ(door.session_ended, 0);
}

}  // namespace
