/*
 * Turns the console's messages into bytes and back, for both ends of the connection. An outgoing
 * payload is built by one of the payload writers and framed by encode. Incoming bytes go through
 * MessageReader, which checks a header against payload_bounds before it collects the payload, and
 * the payload readers then unpack whole messages. Numbers longer than a byte travel high byte
 * first. Only the reader keeps state between calls: it carries a half-received message over to the
 * next one.
 */
#include "host/attach/attach_protocol.h"

#include <algorithm>

namespace host::attach {
namespace {

constexpr size_t most_node_text = 8;
constexpr size_t most_caller_name = 64;
// Minutes left (2), start time (8) and the length of the node's name (1), so that name begins at
// byte 11.
constexpr size_t facts_fixed = 2 + 8 + 1;

void put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value >> 8 & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// Reads two bytes without a length check, so callers make sure both exist. The casts matter where
// char is signed: 0x86 would otherwise widen to a negative number and spoil the high bits.
unsigned get16(std::string_view bytes, size_t at)
{
    return static_cast<unsigned>(static_cast<uint8_t>(bytes[at])) << 8 | static_cast<uint8_t>(bytes[at + 1]);
}

}  // namespace

// Code behind the reader leans on the lower bounds: the door indexes the first two bytes of a
// hello and all four of a window_size without looking at the size again.
bool payload_bounds(uint8_t type, size_t& shortest, size_t& longest)
{
    auto bounds = [&](size_t low, size_t high) {
        shortest = low;
        longest = high;
        return true;
    };
    switch (type) {
    case hello: return bounds(2, 2 + most_terminal_name);
    case keys: return bounds(2, 2 * most_key_words);
    case hand_over: return bounds(0, 0);
    case shell_input: return bounds(1, most_shell_bytes);
    case window_size: return bounds(4, 4);
    case welcome: return bounds(2, 2 + most_node_text);
    case refused: return bounds(0, most_text);
    case node_facts: return bounds(facts_fixed, facts_fixed + most_node_text + most_caller_name);
    case rows: return bounds(2, 2 + screen_rows * row_bytes);
    case bell: return bounds(0, 0);
    case role: return bounds(1, 1);
    case shell_state: return bounds(1, 1);
    case shell_output: return bounds(1, most_shell_bytes);
    default: return false;
    }
}

std::string encode(uint8_t type, std::string_view payload)
{
    std::string out;
    out.reserve(header_size + payload.size());
    out += static_cast<char>(type);
    put16(out, static_cast<unsigned>(payload.size()));
    out += payload;
    return out;
}

bool MessageReader::take(const uint8_t* bytes, size_t count, std::vector<Message>& out)
{
    size_t at = 0;
    while (!broken_ && at < count) {
        if (header_got_ < header_size) {
            header_[header_got_++] = bytes[at++];
            // An unfinished header must not reach the completeness test below, since
            // payload_wanted_ still holds the previous message's length until the third header
            // byte is in.
            if (header_got_ < header_size) continue;
            size_t shortest = 0, longest = 0;
            size_t length = static_cast<size_t>(header_[1]) << 8 | header_[2];
            if (!payload_bounds(header_[0], shortest, longest) || length < shortest || length > longest) {
                broken_ = true;
                break;
            }
            current_.type = header_[0];
            current_.payload.clear();
            payload_wanted_ = length;
        } else {
            size_t piece = std::min(payload_wanted_ - current_.payload.size(), count - at);
            current_.payload.append(reinterpret_cast<const char*>(bytes + at), piece);
            at += piece;
        }
        // An empty payload is complete together with its header: the bytes 'B', 0, 0 yield a bell
        // at the third byte, without waiting for more input.
        if (current_.payload.size() == payload_wanted_) {
            out.push_back(std::move(current_));
            current_ = Message{};
            header_got_ = 0;
        }
    }
    return !broken_;
}

// The cursor is sent even when no row changed. That makes 2 bytes for a cursor move, 163 with one
// changed row and 4027 for a whole screen.
std::string rows_payload(const Cells& now, const Cells& shown, bool whole)
{
    std::string out;
    out += static_cast<char>(now.cursor_row);
    out += static_cast<char>(now.cursor_column);
    for (int row = 0; row < screen_rows; ++row) {
        const pc::Cell* cells = &now.cells[static_cast<size_t>(row * screen_columns)];
        const pc::Cell* before = &shown.cells[static_cast<size_t>(row * screen_columns)];
        bool changed = whole;
        for (int column = 0; column < screen_columns && !changed; ++column)
            changed = cells[column].character != before[column].character ||
                      cells[column].attribute != before[column].attribute;
        if (!changed) continue;
        out += static_cast<char>(row);
        for (int column = 0; column < screen_columns; ++column) {
            out += static_cast<char>(cells[column].character);
            out += static_cast<char>(cells[column].attribute);
        }
    }
    return out;
}

bool apply_rows(std::string_view payload, Cells& cells)
{
    if (payload.size() < 2 || (payload.size() - 2) % row_bytes != 0) return false;
    int cursor_row = static_cast<uint8_t>(payload[0]);
    int cursor_column = static_cast<uint8_t>(payload[1]);
    if (cursor_row >= screen_rows || cursor_column >= screen_columns) return false;
    // All row numbers are checked before the first write, so a refused payload leaves `cells` as
    // it was.
    for (size_t at = 2; at < payload.size(); at += row_bytes) {
        if (static_cast<uint8_t>(payload[at]) >= screen_rows) return false;
    }
    cells.cursor_row = cursor_row;
    cells.cursor_column = cursor_column;
    for (size_t at = 2; at < payload.size(); at += row_bytes) {
        size_t first = static_cast<size_t>(static_cast<uint8_t>(payload[at])) * screen_columns;
        for (int column = 0; column < screen_columns; ++column) {
            pc::Cell& cell = cells.cells[first + static_cast<size_t>(column)];
            cell.character = static_cast<uint8_t>(payload[at + 1 + 2 * static_cast<size_t>(column)]);
            cell.attribute = static_cast<uint8_t>(payload[at + 2 + 2 * static_cast<size_t>(column)]);
        }
    }
    return true;
}

std::string facts_payload(const NodeFacts& facts)
{
    std::string out;
    // A negative count survives the trip: -1 goes out as 0xFFFF and read_facts turns it back into
    // -1 through int16_t.
    put16(out, static_cast<unsigned>(static_cast<uint16_t>(facts.minutes_left)));
    uint64_t since = static_cast<uint64_t>(facts.since);
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>(since >> shift & 0xFF);
    // Cut to what payload_bounds and read_facts accept. The caller's name needs no length of its
    // own, as it takes the rest of the payload.
    std::string node = facts.node.substr(0, most_node_text);
    out += static_cast<char>(node.size());
    out += node;
    out += facts.caller.substr(0, most_caller_name);
    return out;
}

bool read_facts(std::string_view payload, NodeFacts& facts)
{
    if (payload.size() < facts_fixed) return false;
    size_t node_length = static_cast<uint8_t>(payload[10]);
    // A node length of 5 needs at least 16 bytes. Without this test the substr for the caller
    // could start past the end and throw.
    if (node_length > most_node_text || facts_fixed + node_length > payload.size()) return false;
    facts.minutes_left = static_cast<int16_t>(get16(payload, 0));
    uint64_t since = 0;
    for (size_t i = 2; i < 10; ++i) since = since << 8 | static_cast<uint8_t>(payload[i]);
    facts.since = static_cast<int64_t>(since);
    facts.node = std::string(payload.substr(facts_fixed, node_length));
    facts.caller = std::string(payload.substr(facts_fixed + node_length));
    return true;
}

std::string key_words_payload(const std::vector<uint16_t>& words)
{
    std::string out;
    for (size_t i = 0; i < words.size() && i < most_key_words; ++i) put16(out, words[i]);
    return out;
}

std::vector<uint16_t> read_key_words(std::string_view payload)
{
    std::vector<uint16_t> words;
    // An odd last byte is ignored: the bounds let a payload of 3 bytes through, and it gives one
    // word.
    for (size_t at = 0; at + 1 < payload.size(); at += 2) words.push_back(static_cast<uint16_t>(get16(payload, at)));
    return words;
}

}  // namespace host::attach
