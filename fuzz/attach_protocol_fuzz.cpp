// Whatever an attached terminal sends the door: the reader must neither
// crash nor read outside the data, must find the same messages however the
// stream is cut, and the door's side must take it all without crashing,
// end the terminal at the first broken message and keep nothing of it once
// it has gone. With the first byte odd the input follows a proper hello, so
// that keys, hand-overs and shell bytes are reached; even, the input is all
// the terminal ever says.
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "fuzz/fuzz_pc.h"
#include "host/attach/attach_server.h"

namespace {

using namespace host::attach;

std::vector<Message> messages_of(const uint8_t* data, size_t size, size_t piece, bool& sound)
{
    MessageReader reader;
    std::vector<Message> out;
    sound = true;
    for (size_t at = 0; at < size; at += piece) sound = reader.take(data + at, std::min(piece, size - at), out);
    return out;
}

AttachServer& server()
{
    static AttachServer* server = [] {
        char folder[] = "/tmp/tolvar-attach-fuzz-XXXXXX";
        if (mkdtemp(folder) == nullptr) std::abort();
        std::string error;
        auto socket = std::make_unique<SysopSocket>(std::string(folder) + "/node.sock", error);
        if (!socket->is_open()) std::abort();
        return new AttachServer(std::move(socket), "1", nullptr, nullptr);
    }();
    return *server;
}

std::string socket_path()
{
    static std::string path = [] {
        std::vector<pollfd> watched;
        server().watch(watched);
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        getsockname(watched[0].fd, reinterpret_cast<sockaddr*>(&address), &length);
        return std::string(reinterpret_cast<sockaddr_un*>(&address)->sun_path);
    }();
    return path;
}

void serve_once()
{
    std::vector<pollfd> watched;
    server().watch(watched);
    if (poll(watched.data(), watched.size(), 0) > 0) server().serve(watched);
    server().send_screen();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bool sound_whole = false, sound_cut = false;
    std::vector<Message> whole = messages_of(data, size, size + 1, sound_whole);
    std::vector<Message> cut = messages_of(data, size, size > 1 ? size_t{data[1]} % 7 + 1 : 1, sound_cut);
    if (sound_whole != sound_cut || whole.size() != cut.size()) std::abort();
    for (size_t i = 0; i < whole.size(); ++i) {
        size_t shortest = 0, longest = 0;
        if (whole[i].type != cut[i].type || whole[i].payload != cut[i].payload) std::abort();
        if (!payload_bounds(whole[i].type, shortest, longest) || whole[i].payload.size() > longest) std::abort();
    }

    put_input_file("ATTACH.BIN", data, 0);   // a fresh PC for the screen and the keyboard
    int client = connect_to_socket(socket_path());
    if (client < 0) std::abort();
    std::string wire;
    if (size > 0 && (data[0] & 1)) wire = encode(hello, std::string("\x01\x00", 2) + "fuzz");
    wire.append(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (int round = 0; round < 1000 && at < wire.size(); ++round) {
        ssize_t sent = send(client, wire.data() + at, wire.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) at += static_cast<size_t>(sent);
        else if (sent < 0 && errno != EAGAIN) break;   // the door ended it
        serve_once();
        char drain[65536];
        while (recv(client, drain, sizeof drain, MSG_DONTWAIT) > 0) {}
    }
    for (int round = 0; round < 3; ++round) serve_once();
    close(client);
    for (int round = 0; round < 3 && server().terminals() != 0; ++round) serve_once();
    if (server().terminals() != 0) std::abort();
    return 0;
}
