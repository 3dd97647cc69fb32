// The console with a caller on a UART line: the chat, where both sides see
// every character, and the shell, after which the line works as before.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console_session.h"
#include "door/console/sysop_keys.h"
#include "door/input/key_input.h"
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

// A shell whose program switched the UART's FIFO off, as a terminal program
// run from it may leave the port: the door's bursts of 15 bytes would then
// overrun the holding register.
class UartShellHost : public RecordingHost {
public:
    bool start_program(const std::string& program) override
    {
        out_byte(0x3FA, 0);
        return RecordingHost::start_program(program);
    }
};

TEST(ShellOnALine, PutsTheUartBackAndTimeSupervisionRunsAgain)
{
    auto line = std::make_shared<ScriptedLine>();
    auto host = std::make_shared<UartShellHost>();
    VirtualPc pc([&](pc::Config& config) {
        config.com[0].line = line;
        config.host = host;
        config.environment["COMSPEC"] = "C:\\COMMAND.COM";
    });
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    door.com_port = 1;
    open_line(door.com_port);
    ASSERT_EQ(door.line_active, 1);

    EXPECT_EQ(sysop_key_dispatch(0x3F00), 1);   // F5
    ASSERT_EQ(host->programs_run.size(), 1u);
    for (int wait = 0; wait < 200 && tx_queued() != 0; ++wait) delay_ms(10);
    delay_ms(50);
    const std::string back = "\r\nSysop has returned. Thanks for waiting. \r\n";
    ASSERT_GE(line->sent.size(), back.size());
    EXPECT_EQ(line->sent.substr(line->sent.size() - back.size()), back);

    line->type("x");
    uint16_t key = 0;
    for (int wait = 0; wait < 100 && key == 0; ++wait) {
        delay_ms(10);
        key = poll_caller_key();
    }
    EXPECT_EQ(key, 'x');
    door.minute_tick = 0;
    delay_ms(62000);   // one timer minute is 1121 ticks
    EXPECT_EQ(door.minute_tick, 1);
    EXPECT_EQ(door.session_ended, 0);
}

// A PC's timer and UART interrupts go on while the shell's program runs:
// what was queued before it drains to the caller, and what the caller types
// meanwhile waits in the receive queue.
TEST(ShellOnALine, TheLineRunsOnWhileTheShellsProgramDoes)
{
    auto line = std::make_shared<ScriptedLine>();
    VirtualPc pc([&](pc::Config& config) {
        config.com[0].line = line;
        config.com[0].speed = 2400;   // the standby line takes a fifth of a second
        config.environment["COMSPEC"] = "C:\\COMMAND.COM";
    });
    pc.host().program_runs_us = 5000000;
    std::vector<uint8_t> image;
    fill_session(Drop::dorinfo, image);
    door.com_port = 1;
    open_line(door.com_port);
    ASSERT_EQ(door.line_active, 1);
    // More than the UART's FIFO holds, less than the receive queue.
    const std::string typed = "Hallo Sysop, bist du noch da? Ich warte hier auf dich.";
    std::string sent_meanwhile;
    uint16_t queued_meanwhile = 0;
    uint64_t shell_starts = pc::now_us();
    pc::at_time(shell_starts + 1000000, [&] { line->type(typed); });
    pc::at_time(shell_starts + 4900000, [&] {
        sent_meanwhile = line->sent;
        queued_meanwhile = door.rx_count;
    });

    EXPECT_EQ(sysop_key_dispatch(0x3F00), 1);   // F5

    ASSERT_EQ(pc.host().programs_run.size(), 1u);
    EXPECT_EQ(sent_meanwhile, "\r\nSysop has exited to DOS, please standby ...\r\n");
    EXPECT_EQ(queued_meanwhile, typed.size());
    std::string received;
    for (int wait = 0; wait < 100 && received.size() < typed.size(); ++wait) {
        uint16_t key = poll_caller_key();
        if (key != 0) received += static_cast<char>(key);
        else delay_ms(10);
    }
    EXPECT_EQ(received, typed);
}

}  // namespace
