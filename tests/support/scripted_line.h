// A caller for tests: bytes queued to arrive, every byte sent recorded, and
// modem lines the test sets by hand.
#ifndef TOLVARIN_TESTS_SUPPORT_SCRIPTED_LINE_H
#define TOLVARIN_TESTS_SUPPORT_SCRIPTED_LINE_H

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

#include "pc/hw/line_backend.h"

class ScriptedLine : public pc::LineBackend {
public:
    ScriptedLine() { holds_bytes_ = false; }   // a bare wire: bytes arrive on the clock, read or not
    // A caller whose bytes wait until they are taken, as a socket's do.
    void hold_bytes_until_taken() { holds_bytes_ = true; }

    size_t receive(uint8_t* buffer, size_t capacity) override
    {
        if (rts_flow && !rts) return 0;
        size_t n = std::min(capacity, incoming.size());
        for (size_t i = 0; i < n; ++i) {
            buffer[i] = static_cast<uint8_t>(incoming.front());
            incoming.pop_front();
        }
        return n;
    }
    size_t transmit(const uint8_t* bytes, size_t count) override
    {
        if (!cts) return 0;
        sent.append(reinterpret_cast<const char*>(bytes), count);
        if (!replies.empty() && sent.find(replies.front().first, replied_up_to) != std::string::npos) {
            replied_up_to = sent.size();
            type(replies.front().second);
            replies.pop_front();
        }
        return count;
    }
    bool carrier_detect() const override { return dcd; }
    bool gone_for_good() const override { return gone; }
    bool data_set_ready() const override { return dsr; }
    bool clear_to_send() const override { return cts; }
    void set_data_terminal_ready(bool on) override
    {
        if (on) ++dtr_raises;
        else if (dtr) ++dtr_drops;
        dtr = on;
    }
    void set_request_to_send(bool on) override { rts = on; }

    // The caller types these bytes (they arrive as the line delivers them).
    void type(const std::string& bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }
    // The caller types `answer` once the door has sent `prompt`; replies are
    // given in the order they were set up.
    void reply(const std::string& prompt, const std::string& answer) { replies.emplace_back(prompt, answer); }

    std::deque<char> incoming;
    std::string sent;
    bool dcd = true, dsr = true, cts = true;
    bool gone = false;   // the connection ended for good, as a closed socket's does
    bool rts_flow = false;   // the caller's modem holds its bytes while RTS is low
    bool dtr = false, rts = false;
    int dtr_raises = 0;
    int dtr_drops = 0;   // high-to-low changes: a hang-up
    std::deque<std::pair<std::string, std::string>> replies;
    size_t replied_up_to = 0;
};

#endif
