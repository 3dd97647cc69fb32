#include "host/lines/telnet_filter.h"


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
    // libtelnet never sees a subnegotiation: it keeps at most 16 KiB of one
    // and parses the rest as the caller's data, and one for COMPRESS2 would
    // have it inflate all that the caller sends after it.
    unframed_.clear();
    subnegotiations_.strip(bytes, count, unframed_);
    telnet_recv(telnet_, unframed_.data(), unframed_.size());
    answering_ = false;
    data_ = nullptr;
    wire_ = nullptr;
}

void TelnetFilter::to_wire(const uint8_t* bytes, size_t count, std::string& wire)
{
    // One pass: plain runs go to the wire as they are, each IAC doubled, and
    // outside binary mode a CR followed by LF or, if anything else comes
    // (in this call or the next), by NUL. Sending needs no more of telnet
    // than that, so the door's text does not go through libtelnet byte by
    // byte.
    size_t at = 0;
    while (at < count) {
        if (after_cr_out_) {
            if (bytes[at] != '\n') wire.push_back('\0');
            after_cr_out_ = false;
        }
        size_t end = at;
        while (end < count && bytes[end] != TELNET_IAC && (binary_out_ || bytes[end] != '\r')) ++end;
        wire.append(reinterpret_cast<const char*>(bytes + at), end - at);
        if (end == count) break;
        if (bytes[end] == TELNET_IAC) {
            wire.append(2, static_cast<char>(TELNET_IAC));
        } else {
            wire.push_back('\r');
            after_cr_out_ = true;
        }
        at = end + 1;
    }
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
