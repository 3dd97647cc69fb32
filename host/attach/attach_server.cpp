/*
 * Serves the terminals attached to a running door from the door's own thread of calls, without
 * waiting on any of them. A turn is watch, which lists the descriptors to poll, then serve, which
 * accepts, reads and answers, then send_screen, which sends what changed; keep_up runs such a turn
 * by itself. Output is queued in a client's `held` and sent as far as the socket takes it, so
 * messages keep their order. A client that fails is only marked `ended`; drop_ended later closes
 * and erases it, and passes on the keyboard and hangs up the shell if it had them.
 */
#include "host/attach/attach_server.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/sysop/terminal_keys.h"

namespace host::attach {
namespace {

using Clock = std::chrono::steady_clock;

// A terminal that connects and says nothing is not kept waiting for.
constexpr auto hello_limit = std::chrono::seconds(10);
// How much of what a terminal sent is read in one go: a terminal that
// floods gets its turn and the door goes on between turns.
constexpr size_t read_chunk = 4096;
// With read_chunk this allows one terminal 4 * 4096 = 16384 bytes in a turn.
constexpr int reads_per_turn = 4;
constexpr auto keep_up_interval = std::chrono::milliseconds(20);
// Spares a frequently called keep_up the clock: 31 calls return after a counter test and the 32nd
// looks at the time.
constexpr int keep_up_calls_per_clock_look = 32;
// The shell's output waits in the pty while its terminal holds this much.
constexpr size_t shell_held_limit = 16 * 1024;

// Copies the screen with the cursor clamped into it, because apply_rows refuses a cursor outside
// 25 by 80: a column of 80 is sent as 79.
Cells screen_now()
{
    Cells now;
    for (int row = 0; row < screen_rows; ++row) {
        for (int column = 0; column < screen_columns; ++column)
            now.cells[static_cast<size_t>(row * screen_columns + column)] = pc::screen_cell(row, column);
    }
    now.cursor_row = std::min(std::max(pc::cursor_row(), 0), screen_rows - 1);
    now.cursor_column = std::min(std::max(pc::cursor_column(), 0), screen_columns - 1);
    return now;
}

// Makes a terminal's name fit for one word of a log line: "my term" becomes "my?term". An empty
// name becomes "-", so a non-empty `terminal` marks a client that was admitted as a console; the
// keyboard code relies on that.
std::string printable(const std::string& text)
{
    std::string out;
    for (char byte : text) out += byte >= 0x21 && byte < 0x7F ? byte : '?';
    return out.empty() ? "-" : out;
}

}  // namespace

struct AttachServer::Client {
    int descriptor = -1;
    uid_t uid = 0;
    // Identifies the client for as long as it lives. Positions in clients_ shift when one is
    // erased and the system reuses descriptors, so shell_client_ stores this number instead.
    int number = 0;
    std::string terminal;          // the name of the attached terminal
    MessageReader reader;
    std::string held;              // what the terminal has not taken yet
    bool greeted = false;          // its hello came and was answered
    bool closing = false;          // ends once it has taken what is held
    bool ended = false;
    const char* end_reason = nullptr;
    Role role = watching;
    Cells shown;                   // the screen as this terminal has it
    // False until the first drawing is queued, which makes that drawing a whole screen rather than
    // a comparison with blank cells.
    bool shown_valid = false;
    uint64_t shown_generation = 0;
    Clock::time_point connected;
    Clock::time_point last_taken;  // the last time it took bytes, or had none held
};

AttachServer::AttachServer(std::unique_ptr<SysopSocket> socket, std::string node, std::function<SessionNow()> session,
                           std::function<void(const std::string&)> log)
    : socket_(std::move(socket)), node_(std::move(node)), session_(std::move(session)), log_(std::move(log)),
      started_(static_cast<int64_t>(std::time(nullptr)))
{
}

AttachServer::~AttachServer()
{
    hang_up_shell();
    for (auto& client : clients_) close(client->descriptor);
}

// Opens a pty for a shell on the terminal that holds the keyboard and returns the path of the side
// the shell is to use. The result is empty when nobody holds the keyboard, a shell's pty is
// already open or the pty cannot be set up.
std::string AttachServer::start_shell()
{
    Client* at_keyboard = holder();
    if (at_keyboard == nullptr || shell_master_ >= 0) return "";
    // O_CLOEXEC keeps the master out of programs the door executes. A copy left open there would
    // stop the close in hang_up_shell from hanging up the shell's terminal.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return "";
    const char* slave = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    if (slave == nullptr) {
        close(master);
        return "";
    }
    // relay_shell_output reads until nothing is left; on a blocking master its last read would
    // stop the door.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    shell_master_ = master;
    shell_output_ended_ = false;
    shell_client_ = at_keyboard->number;
    at_keyboard->held += encode(shell_state, std::string(1, '\1'));
    write_to(*at_keyboard);
    if (log_) log_("sysop shell on terminal " + at_keyboard->terminal);
    return slave;
}

void AttachServer::hang_up_shell()
{
    if (shell_master_ < 0) return;
    close(shell_master_);   // the shell's terminal hangs up: SIGHUP ends it
    shell_master_ = -1;
}

void AttachServer::shell_ended()
{
    // Must come before the hang-up, as closing the master discards unread output. It also puts
    // that output ahead of the shell_state message in the same queue.
    relay_shell_output();   // its last words
    hang_up_shell();
    for (auto& client : clients_) {
        if (client->number != shell_client_ || client->ended) continue;
        client->held += encode(shell_state, std::string(1, '\0'));
        write_to(*client);
    }
    shell_client_ = 0;
}

// Moves shell output into its terminal's queue until the pty is empty or the queue reaches the
// limit. The limit is tested before a read, so one more message may go over it: 16383 held bytes
// can grow to 16383 + 3 + 4096 = 20482.
void AttachServer::relay_shell_output()
{
    if (shell_master_ < 0) return;
    for (auto& client : clients_) {
        if (client->number != shell_client_ || client->ended) continue;
        char buffer[most_shell_bytes];
        while (client->held.size() < shell_held_limit) {
            ssize_t got = read(shell_master_, buffer, sizeof buffer);
            // On Linux the master reports EIO once the other side is closed everywhere. The flag
            // then keeps watch from listing the master, whose hang-up would otherwise wake each
            // poll at once.
            if (got == 0 || (got < 0 && errno == EIO)) shell_output_ended_ = true;   // the shell closed its side
            if (got <= 0) break;
            client->held += encode(shell_output, std::string_view(buffer, static_cast<size_t>(got)));
        }
        write_to(*client);
    }
}

AttachServer::Client* AttachServer::holder()
{
    for (auto& client : clients_) {
        if (client->role == holding_keyboard && !client->ended) return client.get();
    }
    return nullptr;
}

void AttachServer::watch(std::vector<pollfd>& watched) const
{
    watched.push_back({socket_->descriptor(), POLLIN, 0});
    for (const auto& client : clients_) {
        // The shell's output is read while its terminal takes it.
        if (client->number == shell_client_ && shell_master_ >= 0 && !shell_output_ended_ &&
            client->held.size() < shell_held_limit)
            watched.push_back({shell_master_, POLLIN, 0});
        // A closing client is not polled for input, but poll reports a hang-up or error even with
        // no events asked for, so its disappearance is still noticed.
        short events = client->closing ? 0 : POLLIN;
        if (!client->held.empty()) events |= POLLOUT;
        watched.push_back({client->descriptor, events, 0});
    }
}

// Expects the entries watch built, after a poll filled in `revents`. Clients accepted here have no
// entry yet and are read in a later turn.
void AttachServer::serve(const std::vector<pollfd>& watched)
{
    for (const pollfd& entry : watched) {
        if (entry.revents == 0) continue;
        if (entry.fd == socket_->descriptor()) {
            accept_new();
            continue;
        }
        if (entry.fd == shell_master_) {
            relay_shell_output();
            continue;
        }
        for (auto& client : clients_) {
            if (client->descriptor != entry.fd || client->ended) continue;
            if (entry.revents & (POLLIN | POLLHUP | POLLERR)) read_from(*client);
            if (entry.revents & POLLOUT) write_to(*client);
        }
    }
    // Erasing waits until the loops are done, since it would invalidate the references and
    // iterators they use.
    drop_ended();
}

void AttachServer::accept_new()
{
    uid_t uid = 0;
    int descriptor;
    while ((descriptor = socket_->accept_one(uid)) >= 0) {
        if (!may_attach(uid)) {
            std::string reason = encode(refused, "only the door's own user (uid " + std::to_string(geteuid()) +
                                                     ") or root may attach");
            // One attempt that does not wait: this connection never becomes a client, so nothing
            // would send the rest later.
            ssize_t ignored = send(descriptor, reason.data(), reason.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            (void)ignored;
            close(descriptor);
            if (log_) log_("sysop attach refused uid " + std::to_string(uid));
            continue;
        }
        auto client = std::make_unique<Client>();
        client->descriptor = descriptor;
        client->uid = uid;
        client->number = next_number_++;
        client->connected = client->last_taken = Clock::now();
        clients_.push_back(std::move(client));
    }
}

void AttachServer::read_from(Client& client)
{
    uint8_t buffer[read_chunk];
    for (int turn = 0; turn < reads_per_turn && !client.ended; ++turn) {
        ssize_t got = recv(client.descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        // Zero means the peer closed its side; a negative result here is an error other than
        // "nothing to read now".
        if (got <= 0) {
            client.ended = true;
            client.end_reason = "detached";
            return;
        }
        if (client.closing) continue;   // what it says now changes nothing
        std::vector<Message> messages;
        bool sound = client.reader.take(buffer, static_cast<size_t>(got), messages);
        // Whole messages that came before the one that broke a bound are still carried out; the
        // connection ends after them.
        for (const Message& message : messages) {
            if (client.ended || client.closing) break;
            take(client, message);
        }
        if (!sound) {
            client.ended = true;
            client.end_reason = "dropped (it broke the protocol)";
        }
        // A short read means the socket was just emptied, so another recv is spared.
        if (static_cast<size_t>(got) < sizeof buffer) return;
    }
}

void AttachServer::take(Client& client, const Message& message)
{
    if (!client.greeted) {
        if (message.type != hello) {
            client.ended = true;
            client.end_reason = "dropped (no hello)";
            return;
        }
        // Both bytes exist, because payload_bounds gives a hello at least two.
        uint8_t version = static_cast<uint8_t>(message.payload[0]);
        uint8_t wish = static_cast<uint8_t>(message.payload[1]);
        client.greeted = true;
        if (version != protocol_version) {
            client.held += encode(refused, "this door speaks version " + std::to_string(protocol_version) +
                                               " of the attach protocol, not " + std::to_string(version));
            client.closing = true;
            write_to(client);
            return;
        }
        if (wish == wish_facts) {
            SessionNow now = session_ ? session_() : SessionNow{};
            client.held += encode(node_facts, facts_payload({node_, now.caller, now.minutes_left, started_}));
            // A listing ends here, before `terminal` is set. It therefore never gets the keyboard
            // or a log line, and send_screen ends it once the answer has gone out.
            client.closing = true;
            write_to(client);
            return;
        }
        client.terminal = printable(message.payload.substr(2));
        // The first console gets the keyboard and later ones watch. This client cannot find itself
        // in holder(), as its role is still `watching`.
        client.role = holder() == nullptr ? holding_keyboard : watching;
        std::string welcome_payload;
        welcome_payload += static_cast<char>(protocol_version);
        welcome_payload += static_cast<char>(client.role);
        // Eight characters is the longest node payload_bounds allows in a welcome; a longer one
        // would make the other side's reader break off.
        welcome_payload += node_.substr(0, 8);
        client.held += encode(welcome, welcome_payload);
        if (log_) {
            log_("sysop attached terminal " + client.terminal + " uid " + std::to_string(client.uid) +
                 (client.role == holding_keyboard ? " at the keyboard" : " watching"));
        }
        write_to(client);
        return;
    }
    switch (message.type) {
    case keys:
        // Only the terminal at the keyboard types; a watcher's keys are lost.
        if (client.role == holding_keyboard) {
            push_key_words(read_key_words(message.payload));
            typed_last_ = true;
        }
        return;
    case hand_over:
        // The keyboard stays with the terminal that runs the shell.
        if (client.role == holding_keyboard && client.number != shell_client_) hand_keyboard_on(client);
        return;
    case shell_input:
        if (client.number != shell_client_ || shell_master_ < 0) return;
        {
            // A pty that is full loses what does not fit: the shell is the
            // sysop's and the door never waits for it.
            ssize_t ignored = write(shell_master_, message.payload.data(), message.payload.size());
            (void)ignored;
        }
        return;
    case window_size:
        if (client.number == shell_client_ && shell_master_ >= 0) {
            winsize size{};
            // High byte first: 0 and 50 give 50 rows, 1 and 4 give 260.
            size.ws_row = static_cast<unsigned short>(static_cast<uint8_t>(message.payload[0]) << 8 |
                                                      static_cast<uint8_t>(message.payload[1]));
            size.ws_col = static_cast<unsigned short>(static_cast<uint8_t>(message.payload[2]) << 8 |
                                                      static_cast<uint8_t>(message.payload[3]));
            ioctl(shell_master_, TIOCSWINSZ, &size);
        }
        return;
    default:
        // A type only the door sends.
        client.ended = true;
        client.end_reason = "dropped (it broke the protocol)";
        return;
    }
}

void AttachServer::hand_keyboard_on(Client& client)
{
    // To the next terminal after this one, in the order they came.
    size_t index = 0;
    while (clients_[index].get() != &client) ++index;
    // Starts behind the holder and wraps round without coming back to it. With three clients and
    // the holder at index 1, it tries 2, then 0. If none can take the keyboard, the holder keeps
    // it and nothing is sent.
    for (size_t step = 1; step < clients_.size(); ++step) {
        size_t next = (index + step) % clients_.size();
        Client& other = *clients_[next];
        if (other.ended || other.closing || !other.greeted || other.terminal.empty()) continue;
        client.role = watching;
        client.held += encode(MessageType::role, std::string(1, static_cast<char>(watching)));
        give_keyboard(next);
        return;
    }
}

// Queues the news without sending it, so the caller sends it or leaves it to the next send_screen.
// The previous holder must have been demoted or erased first, or two terminals would type.
void AttachServer::give_keyboard(size_t index)
{
    Client& next = *clients_[index];
    next.role = holding_keyboard;
    next.held += encode(MessageType::role, std::string(1, static_cast<char>(holding_keyboard)));
    if (log_) log_("sysop keyboard to terminal " + next.terminal + " uid " + std::to_string(next.uid));
}

// Sends as much as the socket takes now and keeps the rest for a later call. MSG_NOSIGNAL matters:
// writing to a closed peer would otherwise raise SIGPIPE, which by default ends the whole process.
void AttachServer::write_to(Client& client)
{
    if (client.held.empty() || client.ended) return;
    ssize_t sent = send(client.descriptor, client.held.data(), client.held.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
        client.held.erase(0, static_cast<size_t>(sent));
        client.last_taken = Clock::now();
    } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        client.ended = true;
        client.end_reason = "detached";
    }
}

// Flushes each client, then queues a drawing only where nothing is held. A slow terminal thus
// skips the screens in between and gets the latest one when it has caught up, instead of a growing
// backlog.
void AttachServer::send_screen()
{
    if (clients_.empty()) return;
    uint64_t generation = pc::screen_generation();
    bool have_now = false;
    Cells now;
    auto now_time = Clock::now();
    for (auto& client : clients_) {
        if (client->ended) continue;
        write_to(*client);
        if (!client->held.empty()) {
            // Any accepted byte restarts this limit through write_to, so a slow terminal stays
            // while a stuck one goes.
            if (now_time - client->last_taken > stall_limit_) {
                client->ended = true;
                client->end_reason = "dropped (it took nothing for too long)";
            }
            continue;
        }
        // With nothing held there is nothing to take, so the stall time counts from here and a
        // long quiet spell does not drop a client.
        client->last_taken = now_time;
        if (client->closing) {
            client->ended = true;
            continue;
        }
        if (!client->greeted) {
            if (now_time - client->connected > hello_limit) {
                client->ended = true;
                client->end_reason = "dropped (no hello)";
            }
            continue;
        }
        // The screen is copied at most once a pass, and not at all when no client is ready for a
        // drawing.
        if (!have_now) {
            now = screen_now();
            have_now = true;
        }
        bool cursor_moved =
            now.cursor_row != client->shown.cursor_row || now.cursor_column != client->shown.cursor_column;
        if (client->shown_valid && generation == client->shown_generation && !cursor_moved) continue;
        client->held += encode(rows, rows_payload(now, client->shown, !client->shown_valid));
        // Records the drawing when it is queued, not when it arrives. That holds because the next
        // comparison waits until `held` is empty, and the socket delivers in order.
        client->shown = now;
        client->shown_valid = true;
        client->shown_generation = generation;
        write_to(*client);
    }
    drop_ended();
}

void AttachServer::drop_ended()
{
    for (size_t index = 0; index < clients_.size();) {
        Client& client = *clients_[index];
        if (!client.ended) {
            ++index;
            continue;
        }
        // Saved now, because the erase below destroys the client this reference points to.
        bool held_keyboard = client.role == holding_keyboard;
        // The sysop's shell goes with its terminal; the door goes on.
        if (client.number == shell_client_) hang_up_shell();
        close(client.descriptor);
        if (log_ && !client.terminal.empty()) {
            log_("sysop " + std::string(client.end_reason != nullptr ? client.end_reason : "detached") +
                 " terminal " + client.terminal + " uid " + std::to_string(client.uid));
        }
        clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
        // `index` is not advanced after an erase: the following client has moved into this place
        // and must be looked at too.
        if (!held_keyboard) continue;
        // The keyboard goes to the terminal that has watched longest.
        for (size_t next = 0; next < clients_.size(); ++next) {
            Client& other = *clients_[next];
            // No test of `greeted` is needed, as a terminal's name is set only after its hello.
            // The list is in order of connection, so the search from the front finds the earliest.
            if (other.ended || other.closing || other.terminal.empty()) continue;
            give_keyboard(next);
            write_to(other);
            break;
        }
    }
}

void AttachServer::keep_up()
{
    if (++calls_since_clock_look_ < keep_up_calls_per_clock_look) return;
    calls_since_clock_look_ = 0;
    auto now = Clock::now();
    if (now - last_kept_up_ < keep_up_interval) return;
    last_kept_up_ = now;
    std::vector<pollfd> watched;
    watch(watched);
    // A timeout of 0 makes poll return at once. send_screen runs even when nothing is ready, since
    // screen changes and time limits do not show up in a poll.
    if (poll(watched.data(), watched.size(), 0) > 0) serve(watched);
    send_screen();
}

void AttachServer::bell()
{
    for (auto& client : clients_) {
        // A terminal that has not taken its last drawing misses the bell.
        if (client->ended || !client->greeted || client->closing || !client->held.empty()) continue;
        client->held += encode(MessageType::bell);
        write_to(*client);
    }
}

}  // namespace host::attach
