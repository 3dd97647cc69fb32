// The door's side of attached sysop consoles: the terminals that came in on
// the sysop socket (sysop_socket.h) each get the PC's screen, whole when
// they come and then what changed, and the one that holds the keyboard
// (the first, until it goes or hands it over) types into the PC's keyboard
// as the local keyboard does. The others watch.
//
// Nothing here ever waits for a terminal: what a terminal has not taken is
// held, and no new drawing is made for it until it has taken all, so it
// gets the latest screen when it reads again and what is held is never
// more than one drawing. A terminal that takes nothing for stall_limit is
// dropped. Whatever a terminal sends is read message by message within the
// protocol's bounds (attach_protocol.h); the first broken message ends it.
#ifndef TOLVARIN_HOST_ATTACH_ATTACH_SERVER_H
#define TOLVARIN_HOST_ATTACH_ATTACH_SERVER_H

#include <chrono>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

#include "host/attach/attach_protocol.h"
#include "host/attach/sysop_socket.h"

namespace host::attach {

// What a listing shows of the session, asked for when a terminal asks.
struct SessionNow {
    std::string caller;
    int minutes_left = 0;
};

class AttachServer {
public:
    static constexpr std::chrono::seconds default_stall_limit{30};

    AttachServer(std::unique_ptr<SysopSocket> socket, std::string node, std::function<SessionNow()> session,
                 std::function<void(const std::string&)> log);
    ~AttachServer();
    AttachServer(const AttachServer&) = delete;
    AttachServer& operator=(const AttachServer&) = delete;

    // The descriptors the idle wait watches for the consoles.
    void watch(std::vector<pollfd>& watched) const;
    // After the wait: new terminals, what they sent, what they can take.
    void serve(const std::vector<pollfd>& watched);
    // Draws the screen's changes for every terminal that has taken the last.
    void send_screen();
    // For busy stretches without idle waits: serves and draws at most once
    // every few milliseconds however often it is called.
    void keep_up();
    void bell();

    // The sysop's shell on the terminal at the keyboard: a pty whose slave
    // the shell gets (its path returned; "" when there is no such terminal
    // or no pty), relayed both ways until shell_ended(), or until that
    // terminal goes, which hangs the pty up and so ends the shell.
    std::string start_shell();
    void shell_ended();
    // The last keys the PC got came from an attached terminal.
    bool typed_last() const { return typed_last_; }
    void local_keys_came() { typed_last_ = false; }

    size_t terminals() const { return clients_.size(); }
    void set_stall_limit(std::chrono::milliseconds limit) { stall_limit_ = limit; }

private:
    struct Client;
    void accept_new();
    void read_from(Client& client);
    void take(Client& client, const Message& message);
    void write_to(Client& client);
    void drop_ended();
    void hand_keyboard_on(Client& client);
    void give_keyboard(size_t index);
    Client* holder();
    void relay_shell_output();
    void hang_up_shell();

    std::unique_ptr<SysopSocket> socket_;
    std::string node_;
    std::function<SessionNow()> session_;
    std::function<void(const std::string&)> log_;
    int64_t started_ = 0;
    std::vector<std::unique_ptr<Client>> clients_;
    int next_number_ = 1;
    bool typed_last_ = false;
    int shell_master_ = -1;        // the pty's master while a shell runs
    bool shell_output_ended_ = false;
    int shell_client_ = 0;         // the number of the terminal it runs on
    std::chrono::milliseconds stall_limit_ = default_stall_limit;
    std::chrono::steady_clock::time_point last_kept_up_{};
    int calls_since_clock_look_ = 0;
};

}  // namespace host::attach

#endif
