// The attach protocol's reader and payloads: messages come out whole however
// the stream is cut, and the first message that breaks its type's bounds
// ends the reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/attach/attach_protocol.h"
#include "host/attach/sysop_socket.h"

namespace {

using namespace host::attach;

// Checks the protocol's functions without a running door: encoded messages pass through a
// MessageReader, screens and node facts are packed and unpacked, and a socket pattern becomes a
// path. The stream tests share this helper, which feeds a single reader the wire in slices of
// `piece` bytes and collects the messages it hands out. `piece` must be above zero, or the loop
// would not advance. `sound` ends up false if even one slice was refused.
std::vector<Message> read_in_pieces(const std::string& wire, size_t piece, bool& sound)
{
    MessageReader reader;
    std::vector<Message> out;
    sound = true;
    for (size_t at = 0; at < wire.size(); at += piece) {
        size_t count = std::min(piece, wire.size() - at);
        // take() stands left of && so that it still runs after a refusal. The other way round, the
        // rest of the wire would not reach the reader, and a message let out after the break would
        // go unnoticed.
        sound = reader.take(reinterpret_cast<const uint8_t*>(wire.data()) + at, count, out) && sound;
    }
    return out;
}

TEST(AttachProtocol, MessagesComeOutWholeHoweverTheStreamIsCut)
{
    // The length 12 is spelled out because the literal holds a zero byte, where a plain C string
    // would end.
    std::string wire = encode(hello, std::string("\x01\x00/dev/pts/4", 12)) + encode(keys, key_words_payload({0x4400, 0x1E61})) +
                       encode(hand_over) + encode(shell_input, std::string(4096, 'x'));
    // Single bytes split even the three-byte header, while wire.size() brings all four messages in
    // one call.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{4096}, wire.size()}) {
        bool sound = false;
        std::vector<Message> messages = read_in_pieces(wire, piece, sound);
        EXPECT_TRUE(sound) << piece;
        ASSERT_EQ(messages.size(), 4u) << piece;
        EXPECT_EQ(messages[0].payload.substr(2), "/dev/pts/4");
        EXPECT_EQ(read_key_words(messages[1].payload), (std::vector<uint16_t>{0x4400, 0x1E61}));
        EXPECT_EQ(messages[2].type, hand_over);
        EXPECT_EQ(messages[3].payload.size(), 4096u);
    }
}

struct BrokenCase {
    const char* name;
    std::string wire;
};

TEST(AttachProtocol, TheFirstMessageBeyondItsBoundsEndsTheReading)
{
    // Each case is a type letter, a payload length with its high byte first, then payload: 0x0082
    // is 130 bytes, or 65 two-byte key words, one too many.
    const BrokenCase cases[] = {
        {"a type nobody sends", std::string("Z\x00\x00", 3)},
        {"keys past 64 words", std::string("K\x00\x82", 3) + std::string(130, 'a')},
        {"a length of 65535", std::string("I\xFF\xFF", 3)},
        {"a hello without its version", std::string("H\x00\x01\x01", 4)},
        {"a hand-over with a payload", std::string("O\x00\x01x", 4)},
        {"a window size of three bytes", std::string("W\x00\x03\x00\x19\x00", 6)},
    };
    for (const BrokenCase& c : cases) {
        std::string wire = encode(hand_over) + c.wire + encode(hand_over);
        bool sound = true;
        std::vector<Message> messages = read_in_pieces(wire, 1, sound);
        EXPECT_FALSE(sound) << c.name;
        // What came before is read; nothing after.
        EXPECT_EQ(messages.size(), 1u) << c.name;
    }
}

TEST(AttachProtocol, RowsCarryTheChangedRowsAndTheCursor)
{
    Cells shown, now;
    now.cells[3 * 80 + 5] = {'A', 0x1E};
    now.cells[24 * 80 + 79] = {0xB0, 0x70};
    now.cursor_row = 24;
    now.cursor_column = 79;
    std::string changed = rows_payload(now, shown, false);
    // Two cursor bytes lead, then row_bytes for each row sent, its row number included.
    EXPECT_EQ(changed.size(), 2 + 2 * row_bytes);   // rows 4 and 25 alone
    Cells copy;
    ASSERT_TRUE(apply_rows(changed, copy));
    EXPECT_EQ(copy.cells[3 * 80 + 5].character, 'A');
    EXPECT_EQ(copy.cells[24 * 80 + 79].attribute, 0x70);
    EXPECT_EQ(copy.cursor_row, 24);
    EXPECT_EQ(copy.cursor_column, 79);
    EXPECT_EQ(rows_payload(now, shown, true).size(), 2 + 25 * row_bytes);

    // A row or a cursor outside the screen changes nothing.
    std::string outside = changed;
    // Byte 2 is the first sent row's number, counted from 0, so 25 is one past the last.
    outside[2] = 25;
    Cells untouched;
    EXPECT_FALSE(apply_rows(outside, untouched));
    EXPECT_EQ(untouched.cells[3 * 80 + 5].character, Cells{}.cells[0].character);
    EXPECT_FALSE(apply_rows(std::string("\x19\x00", 2), untouched));
    EXPECT_FALSE(apply_rows(changed.substr(0, changed.size() - 1), untouched));
}

TEST(AttachProtocol, NodeFactsGoAndComeBack)
{
    NodeFacts facts{"12", "ERIKA MUSTER", 42, 1800000000};
    NodeFacts back;
    ASSERT_TRUE(read_facts(facts_payload(facts), back));
    EXPECT_EQ(back.node, "12");
    EXPECT_EQ(back.caller, "ERIKA MUSTER");
    EXPECT_EQ(back.minutes_left, 42);
    EXPECT_EQ(back.since, 1800000000);
    std::string lying = facts_payload(facts);
    // Node and caller have 14 characters between them, so a stated length of 100 must run past the
    // end.
    lying[10] = 100;   // a node longer than the message
    EXPECT_FALSE(read_facts(lying, back));
}

TEST(SysopSocketPath, TheNodeGoesWherePercentNStands)
{
    struct Case {
        const char* pattern;
        const char* node;
        const char* path;   // nullptr: refused
    };
    // Each %n is replaced and %% gives one %, while %x and a lone % at the end stay as written. An
    // empty node is fine until the pattern asks for one.
    const Case cases[] = {
        {"/run/tolvar/node%n.sock", "3", "/run/tolvar/node3.sock"},
        {"/run/tolvar/%n/%n", "12", "/run/tolvar/12/12"},
        {"/run/tolvar/sysop.sock", "", "/run/tolvar/sysop.sock"},
        {"/run/tolvar/100%%-%n", "1", "/run/tolvar/100%-1"},
        {"/run/tolvar/%x%", "1", "/run/tolvar/%x%"},
        {"/run/tolvar/node%n.sock", "", nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        std::string path = socket_path_for_node(c.pattern, c.node, error);
        if (c.path == nullptr) {
            EXPECT_NE(error.find("names none"), std::string::npos) << c.pattern;
        } else {
            EXPECT_EQ(path, c.path);
            EXPECT_EQ(error, "") << c.pattern;
        }
    }
}

}  // namespace
