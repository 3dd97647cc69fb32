// The sysop's console over a Unix-domain socket: what an attached terminal
// (tolvar --attach) and the door say to each other.
//
// Every message is a type byte, a payload length (two bytes, most
// significant first) and the payload. Each type has a bound on its length,
// checked before a byte of the payload is kept, so a peer that sends
// garbage or megabytes costs the reader one message of buffer at most and
// ends the connection at the first message that breaks a bound. The first
// message each way is a hello with the protocol's version; a version the
// door does not speak is refused with a reason.
#ifndef TOLVARIN_HOST_ATTACH_ATTACH_PROTOCOL_H
#define TOLVARIN_HOST_ATTACH_ATTACH_PROTOCOL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace host::attach {

constexpr uint8_t protocol_version = 1;
constexpr size_t header_size = 3;
constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

enum MessageType : uint8_t {
    // From the attached terminal.
    hello = 'H',         // version, what it wants (attach_wish), its terminal's name
    keys = 'K',          // BIOS key words, two bytes each
    hand_over = 'O',     // the keyboard to the next terminal that watches
    shell_input = 'I',   // bytes typed into the sysop's shell
    window_size = 'W',   // rows and columns (two bytes each), for the shell's terminal
    // From the door.
    welcome = 'h',       // version, role, node
    refused = 'X',       // why the door will not have this terminal; then it closes
    node_facts = 'N',    // for a listing: node, caller, minutes left, since when
    rows = 'R',          // cursor row and column, then changed rows: number and 80 cells
    bell = 'B',
    role = 'r',          // this terminal now holds the keyboard (1) or watches (0)
    shell_state = 's',   // the sysop's shell runs (1) on this terminal, or has ended (0)
    shell_output = 'S',  // what the shell wrote
};

enum AttachWish : uint8_t { wish_console = 0, wish_facts = 1 };
enum Role : uint8_t { watching = 0, holding_keyboard = 1 };

constexpr size_t most_key_words = 64;
constexpr size_t most_shell_bytes = 4096;
constexpr size_t most_terminal_name = 64;
constexpr size_t most_text = 200;
constexpr size_t row_bytes = 1 + 2 * screen_columns;

// The longest payload a message of `type` may have, and the shortest; false
// for a type nobody sends.
bool payload_bounds(uint8_t type, size_t& shortest, size_t& longest);

struct Message {
    uint8_t type = 0;
    std::string payload;
};

// A message ready for the wire; the caller keeps within its type's bounds.
std::string encode(uint8_t type, std::string_view payload = {});

// Reads messages out of a byte stream cut anywhere. After the first
// message that breaks its type's bounds (or has no type) it reads nothing
// more: the connection is to be ended.
class MessageReader {
public:
    // Appends the whole messages in `bytes` to `out`; false once broken.
    bool take(const uint8_t* bytes, size_t count, std::vector<Message>& out);
    bool broken() const { return broken_; }

private:
    uint8_t header_[header_size] = {};
    size_t header_got_ = 0;
    Message current_;
    size_t payload_wanted_ = 0;
    bool broken_ = false;
};

// Payloads of the door's messages, and their reading on the other side.
struct Cells {
    std::array<pc::Cell, screen_rows * screen_columns> cells{};
    int cursor_row = 0;
    int cursor_column = 0;
};
// The rows of `now` that differ from `shown` (all of them when `whole`).
std::string rows_payload(const Cells& now, const Cells& shown, bool whole);
// Applies a rows payload to `cells`; false when it is malformed.
bool apply_rows(std::string_view payload, Cells& cells);

struct NodeFacts {
    std::string node;
    std::string caller;
    int minutes_left = 0;
    int64_t since = 0;   // seconds since 1970, when the door started
};
std::string facts_payload(const NodeFacts& facts);
bool read_facts(std::string_view payload, NodeFacts& facts);

std::string key_words_payload(const std::vector<uint16_t>& words);
std::vector<uint16_t> read_key_words(std::string_view payload);

}  // namespace host::attach

#endif
