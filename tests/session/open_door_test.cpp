#include <gtest/gtest.h>

#include <string>

#include "door/session/door_session.h"
#include "door/session/open_door.h"
#include "pc/pc.h"
#include "dropfile/pcboard_images.h"
#include "support/case_name.h"
#include "support/tolvar_run.h"
#include "support/uart_session.h"
#include "support/virtual_pc.h"

namespace {

struct KindCase {
    const char* path;
    const char* upper_cased;
    uint16_t DoorSession::*flag;   // nullptr: no text kind flag is set
    const char* node_text;
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.path; }

class DropFileKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(DropFileKind, IsChosenFromTheUpperCasedPath)
{
    VirtualPc pc;
    const KindCase& c = GetParam();
    std::string path = c.path;
    DoorOpenError result = open_door(path.data(), nullptr);

    EXPECT_EQ(path, c.upper_cased);
    uint16_t DoorSession::*text_kinds[] = {&DoorSession::drop_is_callinfo, &DoorSession::drop_is_dorinfo,
                                           &DoorSession::drop_is_door_sys, &DoorSession::drop_is_generic,
                                           &DoorSession::drop_is_door32};
    for (auto kind : text_kinds) EXPECT_EQ(door.*kind, kind == c.flag ? 1 : 0);
    EXPECT_STREQ(door.node_text, c.node_text);
    if (c.flag == nullptr && std::string(c.upper_cased).find("PCBOARD") == std::string::npos) {
        EXPECT_EQ(result, UNKNOWN_DROP_FILE_KIND);
    } else {
        EXPECT_NE(result, UNKNOWN_DROP_FILE_KIND);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DropFileKind,
    ::testing::Values(
        // The file's own name decides over the folders it lies in, so a
        // DOOR.SYS in a sysop's old PCBOARD folder is never taken (and
        // written back) as a PCBOARD.SYS.
        KindCase{"D:\\PCBOARD\\NODE1\\DOOR.SYS", "D:\\PCBOARD\\NODE1\\DOOR.SYS", &DoorSession::drop_is_door_sys,
                 "     "},
        KindCase{"/home/pcboard/node1/DOOR.SYS", "/HOME/PCBOARD/NODE1/DOOR.SYS", &DoorSession::drop_is_door_sys,
                 "     "},
        KindCase{"C:\\DORINFO1\\CALLINFO.BBS", "C:\\DORINFO1\\CALLINFO.BBS", &DoorSession::drop_is_callinfo, "     "},
        // A file's name that names no kind: the folders decide, PCBOARD first.
        KindCase{"D:\\PCBOARD\\NODE1\\CALLER.DAT", "D:\\PCBOARD\\NODE1\\CALLER.DAT", nullptr, "     "},
        KindCase{"c:\\dorinfo3\\node.dat", "C:\\DORINFO3\\NODE.DAT", &DoorSession::drop_is_dorinfo, "3"},
        KindCase{"dorinfo1.def", "DORINFO1.DEF", &DoorSession::drop_is_dorinfo, "1"},
        KindCase{"DORINFO.DEF", "DORINFO.DEF", &DoorSession::drop_is_dorinfo, "."},
        KindCase{"C:\\BBS\\callinfo.bbs", "C:\\BBS\\CALLINFO.BBS", &DoorSession::drop_is_callinfo, "     "},
        KindCase{"door.sys", "DOOR.SYS", &DoorSession::drop_is_door_sys, "     "},
        KindCase{"GENERIC.SYS", "GENERIC.SYS", &DoorSession::drop_is_generic, "     "},
        KindCase{"node1\\door32.sys", "NODE1\\DOOR32.SYS", &DoorSession::drop_is_door32, "     "},
        KindCase{"C:\\BBS\\USERS.DAT", "C:\\BBS\\USERS.DAT", nullptr, "     "}));

struct PortCase {
    const char* name;
    const char* option;   // nullptr: no option text
    bool fossil, digi;
    DoorOpenError result;
    uint16_t uart_base;
    uint8_t irq_vector, irq_mask_bit, eoi_command;
    uint16_t port_from_option;
    int16_t com_port;
    uint16_t use_fossil, use_digi, local_mode;
};

void PrintTo(const PortCase& c, std::ostream* out) { *out << c.name; }

class PortOption : public ::testing::TestWithParam<PortCase> {};

// The PC's UART at the option's address, or COM4's moved there, wired to
// the option's IRQ: an option the door takes names a UART the PC has.
void put_a_uart_where_the_option_points(const PortCase& c, pc::Config& config)
{
    if (c.result != DOOR_OPEN_OK || c.port_from_option != 1) return;
    static const uint16_t usual_bases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
    int irq = c.irq_vector >= 0x70 ? c.irq_vector - 0x70 + 8 : c.irq_vector - 0x08;
    int n = 3;
    for (int i = 0; i < 4; ++i) {
        if (usual_bases[i] == c.uart_base) n = i;
    }
    config.com[n].base = c.uart_base;
    config.com[n].irq = irq;
}

TEST_P(PortOption, SetsThePortOrRefusesIt)
{
    const PortCase& c = GetParam();
    VirtualPc pc([&](pc::Config& config) {
        config.fossil = c.fossil;
        config.digi = c.digi;
        put_a_uart_where_the_option_points(c, config);
    });
    door.com_port = 1;   // as a drop file for COM1 left it

    EXPECT_EQ(apply_port_option(c.option), c.result);
    EXPECT_EQ(door.uart_base, c.uart_base);
    EXPECT_EQ(door.irq_vector, c.irq_vector);
    EXPECT_EQ(door.irq_mask_bit, c.irq_mask_bit);
    EXPECT_EQ(door.eoi_command, c.eoi_command);
    EXPECT_EQ(door.port_from_option, c.port_from_option);
    EXPECT_EQ(door.com_port, c.com_port);
    EXPECT_EQ(door.use_fossil, c.use_fossil);
    EXPECT_EQ(door.use_digi, c.use_digi);
    EXPECT_EQ(door.line_active, (c.use_fossil | c.use_digi) ? 1 : 0);
    EXPECT_EQ(door.local_mode, c.local_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Options, PortOption,
    ::testing::Values(
        PortCase{"lower_case_uart", "port:3f8:4", false, false, DOOR_OPEN_OK, 0x3F8, 0x0C, 0x10, 0x64, 1, 1, 0, 0, 0},
        PortCase{"second_pic", "PORT:2F8:11", false, false, DOOR_OPEN_OK, 0x2F8, 0x73, 0x08, 0x63, 1, 1, 0, 0, 0},
        PortCase{"irq_zero", "PORT:3E8:0", false, false, DOOR_OPEN_OK, 0x3E8, 0x08, 0x01, 0x60, 1, 1, 0, 0, 0},
        PortCase{"one_colon", "PORT:3F8", false, false, PORT_OPTION_SYNTAX, 0, 0, 0, 0, 0, 1, 0, 0, 1},
        PortCase{"three_colons", "PORT:3F8:4:", false, false, PORT_OPTION_SYNTAX, 0, 0, 0, 0, 0, 1, 0, 0, 1},
        PortCase{"irq_16", "PORT:3F8:16", false, false, PORT_OPTION_SYNTAX, 0x3F8, 0, 0, 0, 0, 1, 0, 0, 1},
        PortCase{"negative_irq", "PORT:3F8:-1", false, false, PORT_OPTION_SYNTAX, 0x3F8, 0, 0, 0, 0, 1, 0, 0, 1},
        PortCase{"empty_address", "PORT::4", false, false, PORT_OPTION_SYNTAX, 0, 0, 0, 0, 0, 1, 0, 0, 1},
        PortCase{"fossil", "PORT:F:2", true, false, DOOR_OPEN_OK, 0, 0, 0, 0, 0, 1, 1, 0, 0},
        PortCase{"no_fossil", "PORT:F:2", false, false, PORT_DRIVER_MISSING, 0, 0, 0, 0, 0, 1, 0, 0, 1},
        PortCase{"fossil_asked_of_digi", "PORT:F:1", false, true, PORT_DRIVER_MISSING, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        PortCase{"digi", "PORT:D:0", false, true, DOOR_OPEN_OK, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        PortCase{"no_digi", "PORT:D:0", false, false, PORT_DRIVER_MISSING, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        PortCase{"digi_asked_of_fossil", "PORT:D:3", true, false, PORT_DRIVER_MISSING, 0, 0, 0, 0, 0, 3, 0, 0, 1},
        PortCase{"no_port_word", "COM1 38400", false, false, DOOR_OPEN_OK, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        // Only the first 15 characters are looked at.
        PortCase{"port_word_too_late", "NODE=1 SPEED=9 PORT:3F8:4", false, false, DOOR_OPEN_OK, 0, 0, 0, 0, 0, 1, 0, 0,
                 0},
        // An address running to the end of the 15 characters leaves an empty
        // IRQ field, read as 0; nothing is read beyond the option's copy.
        PortCase{"address_to_the_end", "::PORTABCDEFGHI", false, false, DOOR_OPEN_OK, 0xDABC, 0x08, 0x01, 0x60, 1, 1, 0,
                 0, 0},
        PortCase{"no_option", nullptr, false, false, DOOR_OPEN_OK, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        // No UART answers where the option points (nothing at port 0; COM1
        // raises IRQ 4, not the keyboard's 1 or the clock's 8): the caller
        // would get nothing and a hang-up would never be seen.
        PortCase{"no_uart_at_the_address", "PORT:0:4", false, false, PORT_OPTION_SYNTAX, 0, 0x0C, 0x10, 0x64, 0, 1, 0, 0,
                 1},
        PortCase{"uart_on_another_irq", "PORT:3F8:1", false, false, PORT_OPTION_SYNTAX, 0x3F8, 0x09, 0x02, 0x61, 0, 1, 0,
                 0, 1},
        PortCase{"uart_not_on_the_second_pic", "PORT:3F8:8", false, false, PORT_OPTION_SYNTAX, 0x3F8, 0x70, 0x01, 0x60, 0,
                 1, 0, 0, 1}),
    [](const auto& test) { return std::string(test.param.name); });

// Asking the UART whether it is there must leave the port as the BBS left it
// and hand no interrupt to whatever handler the asked IRQ has.
TEST(PortOption, AskingTheUartLeavesItAndTheHandlersAlone)
{
    for (const char* option : {"PORT:3F8:4", "PORT:3F8:1"}) {
        VirtualPc pc;
        static int deliveries;
        deliveries = 0;
        InterruptHandler count = [](Registers&) {
            ++deliveries;
            out_byte(0x20, 0x20);
        };
        set_vector(0x0C, count, InterruptKind::HARDWARE);
        set_vector(0x09, count, InterruptKind::HARDWARE);
        out_byte(0x21, 0x00);          // every IRQ of the first 8259 let through
        out_byte(0x3F8 + 4, 0x01);     // DTR only, as the BBS left it
        out_byte(0x3F8 + 1, 0x00);
        enable_interrupts();
        EXPECT_EQ(apply_port_option(option), std::string(option) == "PORT:3F8:4" ? DOOR_OPEN_OK : PORT_OPTION_SYNTAX)
            << option;
        for (int i = 0; i < 100; ++i) delay_ms(1);
        EXPECT_EQ(in_byte(0x3F8 + 4), 0x01) << option;
        EXPECT_EQ(in_byte(0x3F8 + 1), 0x00) << option;
        EXPECT_EQ(deliveries, 0) << option;
    }
}

TEST(PortOption, FossilStartUpFallsBackToTheOlderInitialisation)
{
    for (bool present : {true, false}) {
        VirtualPc pc([&](pc::Config& config) { config.fossil = present; });
        apply_port_option("PORT:F:1");
        EXPECT_EQ(door.fossil_init_function, present ? 0x1C00 : 0x0400);
    }
}

TEST(PortOption, DigiBoardStartUpKeepsTheIdleLevel)
{
    VirtualPc pc([](pc::Config& config) { config.digi = true; });
    ASSERT_EQ(apply_port_option("PORT:D:1"), DOOR_OPEN_OK);
    EXPECT_GT(door.digi_idle_level, 0);
}

TEST(OpenDoor, LocalCallerIgnoresThePortOption)
{
    VirtualPc pc;
    pc.write_file("DORINFO1.DEF", local_dorinfo);
    std::string path = "DORINFO1.DEF";
    EXPECT_EQ(open_door(path.data(), "PORT:3F8"), DOOR_OPEN_OK);
    EXPECT_STREQ(door.connect_speed, "Local");
    EXPECT_EQ(door.local_mode, 1);
    EXPECT_EQ(door.port_from_option, 0);
    EXPECT_NE(door.work_buffer, nullptr);
    EXPECT_STREQ(door.today_text, "12/22/26");
    EXPECT_EQ(std::string(door.clock_text).substr(0, 6), "10:00:");
    EXPECT_STREQ(door.door_start_text, door.clock_text);
}

TEST(OpenDoor, NoRoomForTheDisplayBufferIsCodeNine)
{
    VirtualPc pc;
    pc.write_file("DORINFO1.DEF", local_dorinfo);
    pc::set_memory_limit(1024);
    std::string path = "DORINFO1.DEF";
    EXPECT_EQ(open_door(path.data(), nullptr), OUT_OF_MEMORY);
    EXPECT_EQ(door.work_buffer, nullptr);
}

// A door that fails to open has touched neither the line nor the screen: the
// vectors are the ones the BBS left and the status rows were never drawn.
struct FailureCase {
    const char* name;
    const char* dorinfo;
    const char* option;
    bool no_memory;
    DoorOpenError result;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class FailedOpening : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedOpening, LeavesTheVectorsAndTheScreenAlone)
{
    const FailureCase& c = GetParam();
    VirtualPc pc;
    pc.write_file("DORINFO1.DEF", c.dorinfo);
    if (c.no_memory) pc::set_memory_limit(1024);
    const uint8_t hooked[] = {0x08, 0x0C, 0x10, 0x21, 0x23};
    InterruptVector before[5];
    for (int i = 0; i < 5; ++i) before[i] = get_vector(hooked[i]);
    const std::string screen = pc.row(1) + pc.row(24) + pc.row(25);

    std::string path = "DORINFO1.DEF";
    EXPECT_EQ(open_door(path.data(), c.option), c.result);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(get_vector(hooked[i]), before[i]) << int(hooked[i]);
    EXPECT_EQ(pc.row(1) + pc.row(24) + pc.row(25), screen);
    EXPECT_EQ(door.line_active, 0);
    EXPECT_EQ(door.vectors_hooked, 0);
    EXPECT_EQ(door.local_mode, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedOpening,
    ::testing::Values(FailureCase{"port_syntax", remote_dorinfo.c_str(), "PORT:3F8:16", false, PORT_OPTION_SYNTAX},
                      FailureCase{"no_driver", remote_dorinfo.c_str(), "PORT:F:1", false, PORT_DRIVER_MISSING},
                      FailureCase{"no_memory", local_dorinfo.c_str(), nullptr, true, OUT_OF_MEMORY}),
    [](const auto& test) { return std::string(test.param.name); });

// BBSes write words into the connect-speed field for callers who came in
// over the net; only the word Local means nobody is on the line.
struct SpeedWordCase {
    const char* name;
    const char* speed_field;   // the five bytes at offset 18 of PCBOARD.SYS
    bool local;
};

void PrintTo(const SpeedWordCase& c, std::ostream* out) { *out << c.name; }

class ConnectSpeedWord : public ::testing::TestWithParam<SpeedWordCase> {};

TEST_P(ConnectSpeedWord, OnlyLocalMakesALocalSession)
{
    const SpeedWordCase& c = GetParam();
    UartSession session;
    session.pc.write_file("PCBOARD.SYS", layout_b().put(18, c.speed_field).bytes);
    std::string path = "PCBOARD.SYS";
    ASSERT_EQ(open_door(path.data(), nullptr), DOOR_OPEN_OK);
    EXPECT_EQ(door.local_mode, c.local ? 1 : 0);
    session.run_ms(100);
    // The opening's line feed is the first thing a remote caller sees.
    EXPECT_EQ(session.line->sent.find("\r\n") != std::string::npos, !c.local) << session.line->sent;
}

INSTANTIATE_TEST_SUITE_P(Fields, ConnectSpeedWord,
                         ::testing::Values(SpeedWordCase{"rlogin", "RLogi", false},
                                           SpeedWordCase{"telnet", "Telne", false},
                                           SpeedWordCase{"ssh", "SSH  ", false},
                                           SpeedWordCase{"digits", "38400", false},
                                           SpeedWordCase{"lone_l", "L    ", false},
                                           SpeedWordCase{"local", "Local", true},
                                           SpeedWordCase{"upper_case", "LOCAL", true},
                                           SpeedWordCase{"lower_case", "local", true},
                                           SpeedWordCase{"cut_to_four", "Loca ", true}),
                         CaseName());

// A DOOR32.SYS caller on a serial or telnet line is the line behind COM1,
// at its usual address and interrupt; comm type 0 is the sysop alone.
struct Door32PortCase {
    const char* name;
    const char* comm_type;
    uint16_t local_mode;
    uint16_t uart_base;
    uint8_t irq_vector;
};

void PrintTo(const Door32PortCase& c, std::ostream* out) { *out << c.name; }

class Door32Port : public ::testing::TestWithParam<Door32PortCase> {};

TEST_P(Door32Port, FollowsTheCommType)
{
    const Door32PortCase& c = GetParam();
    UartSession session;
    session.pc.write_file("door32.sys", std::string(c.comm_type) +
                                            "\n5\n38400\nTHE BOARD\n7\nERIKA MUSTER\nEMU\n110\n45\n1\n3\n");
    std::string path = "door32.sys";
    ASSERT_EQ(open_door(path.data(), nullptr), DOOR_OPEN_OK);
    EXPECT_EQ(door.local_mode, c.local_mode);
    EXPECT_EQ(door.uart_base, c.uart_base);
    EXPECT_EQ(door.irq_vector, c.irq_vector);
    EXPECT_EQ(door.line_active, c.local_mode ? 0 : 1);
    session.run_ms(100);
    EXPECT_EQ(session.line->sent.find("\r\n") != std::string::npos, c.local_mode == 0) << session.line->sent;
}

INSTANTIATE_TEST_SUITE_P(CommTypes, Door32Port,
                         ::testing::Values(Door32PortCase{"local", "0", 1, 0, 0},
                                           Door32PortCase{"serial", "1", 0, 0x3F8, 0x0C},
                                           Door32PortCase{"telnet", "2", 0, 0x3F8, 0x0C}),
                         CaseName());

}  // namespace
