#include "host/lines/telnet_filter.h"

#include <cstring>

#include <libtelnet.h>

namespace host {

namespace {

const telnet_telopt_t offered_options[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

TelnetFilter::TelnetFilter() : telnet_(telnet_init(offered_options, &TelnetFilter::on_event, 0, this)) {}

TelnetFilter::~TelnetFilter()
{
    telnet_free(telnet_);
}

void TelnetFilter::start(std::string& wire)
{
    wire_ = &wire;
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    wire_ = nullptr;
}

void TelnetFilter::from_wire(const uint8_t* bytes, size_t count, std::string& data, std::string& wire)
{
    data_ = &data;
    wire_ = &wire;
    answering_ = true;
    telnet_recv(telnet_, reinterpret_cast<const char*>(bytes), count);
    answering_ = false;
    data_ = nullptr;
    wire_ = nullptr;
}

void TelnetFilter::to_wire(const uint8_t* bytes, size_t count, std::string& wire)
{
    // A UART hands its bytes over one at a time; a plain one (no IAC to
    // double, no CR to follow with NUL, no NUL owed to a CR before it) goes
    // to the wire as it is.
    if (count == 1 && bytes[0] != TELNET_IAC && bytes[0] != '\r' && (!after_cr_out_ || bytes[0] == '\n')) {
        wire.push_back(static_cast<char>(bytes[0]));
        after_cr_out_ = false;
        return;
    }
    wire_ = &wire;
    // The bytes go out in runs, each ending at a CR: outside binary mode a
    // CR must be followed by LF or NUL. Bytes with an IAC among them go
    // through libtelnet, which doubles it; the door's text seldom has one,
    // and then the runs go to the wire as they are.
    bool plain = std::memchr(bytes, TELNET_IAC, count) == nullptr;
    auto put = [&](const char* run, size_t size) {
        if (plain) wire.append(run, size);
        else telnet_send(telnet_, run, size);
    };
    size_t at = 0;
    while (at < count) {
        if (after_cr_out_ && bytes[at] != '\n') {
            static const char nul = 0;
            put(&nul, 1);
        }
        const void* cr = binary_out_ ? nullptr : std::memchr(bytes + at, '\r', count - at);
        size_t end = cr ? static_cast<size_t>(static_cast<const uint8_t*>(cr) - bytes) + 1 : count;
        put(reinterpret_cast<const char*>(bytes + at), end - at);
        after_cr_out_ = cr != nullptr;
        at = end;
    }
    wire_ = nullptr;
}

void TelnetFilter::data(const char* bytes, size_t count)
{
    if (!data_) return;
    for (size_t i = 0; i < count; ++i) {
        char c = bytes[i];
        if (after_cr_in_ && (c == '\n' || c == '\0')) {
            after_cr_in_ = false;
            continue;
        }
        after_cr_in_ = c == '\r';
        data_->push_back(c);
    }
}

void TelnetFilter::send(const char* bytes, size_t count)
{
    if (!wire_) return;
    // An answer comes as one negotiation of three bytes: IAC, verb, option.
    auto verb = count == 3 ? static_cast<uint8_t>(bytes[1]) : 0;
    if (answering_ && static_cast<uint8_t>(bytes[0]) == TELNET_IAC && verb >= TELNET_WILL && verb <= TELNET_DONT) {
        int side = verb == TELNET_DO || verb == TELNET_DONT ? 0 : 1;
        uint8_t& last = last_answer_[side][static_cast<uint8_t>(bytes[2])];
        if (last == verb) return;
        last = verb;
    }
    wire_->append(bytes, count);
}

void TelnetFilter::on_event(telnet_t*, telnet_event_t* event, void* user)
{
    auto* self = static_cast<TelnetFilter*>(user);
    switch (event->type) {
    case TELNET_EV_DATA:
        self->data(event->data.buffer, event->data.size);
        break;
    case TELNET_EV_SEND:
        self->send(event->data.buffer, event->data.size);
        break;
    case TELNET_EV_DO:
        if (event->neg.telopt == TELNET_TELOPT_BINARY) self->binary_out_ = true;
        break;
    case TELNET_EV_DONT:
        if (event->neg.telopt == TELNET_TELOPT_BINARY) self->binary_out_ = false;
        break;
    default:   // every other command is simply dropped from the caller's bytes
        break;
    }
}

}  // namespace host
