#include "host/lines/stream_io.h"

#include <algorithm>
#include <cstring>
#include <io.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <winsock2.h>
#include <windows.h>

#include "host/windows/socket_handle.h"
#include "host/windows/winsock.h"
#include "pc/hw/host_clock.h"

namespace host {
namespace {

// A socket's one read and one write under way, each with its event.
struct SocketTraffic {
    HANDLE handle = nullptr;
    OVERLAPPED read{};
    bool reading = false;
    char incoming[4096];
    size_t ready = 0, taken = 0;   // of `incoming`, from a read that ended
    bool ended = false;            // the far end closed, or the socket failed
    OVERLAPPED write{};
    bool writing = false;          // the write of the bytes at the front of the line's queue

    explicit SocketTraffic(HANDLE socket) : handle(socket)
    {
        read.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        write.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    ~SocketTraffic()
    {
        CloseHandle(read.hEvent);
        CloseHandle(write.hEvent);
    }
};

std::map<HANDLE, std::unique_ptr<SocketTraffic>>& traffic()
{
    static auto* sockets = new std::map<HANDLE, std::unique_ptr<SocketTraffic>>;
    return *sockets;
}

SocketTraffic& traffic_of(HANDLE handle)
{
    auto& sockets = traffic();
    auto found = sockets.find(handle);
    if (found == sockets.end()) found = sockets.emplace(handle, std::make_unique<SocketTraffic>(handle)).first;
    return *found->second;
}

// A read that ended: its bytes are ready, or the connection is over.
void finish_read(SocketTraffic& socket)
{
    DWORD got = 0;
    if (!GetOverlappedResult(socket.handle, &socket.read, &got, FALSE)) {
        if (GetLastError() == ERROR_IO_INCOMPLETE) return;
        socket.ended = true;
    } else if (got == 0) {
        socket.ended = true;
    }
    socket.reading = false;
    socket.ready = got;
    socket.taken = 0;
}

void begin_read(SocketTraffic& socket)
{
    if (socket.reading || socket.ended || socket.taken < socket.ready) return;
    ResetEvent(socket.read.hEvent);
    socket.reading = true;
    if (!ReadFile(socket.handle, socket.incoming, sizeof socket.incoming, nullptr, &socket.read) &&
        GetLastError() != ERROR_IO_PENDING) {
        socket.reading = false;
        socket.ended = true;
        return;
    }
    finish_read(socket);
}

long read_socket(HANDLE handle, uint8_t* buffer, size_t room)
{
    SocketTraffic& socket = traffic_of(handle);
    if (socket.reading) finish_read(socket);
    if (socket.taken == socket.ready && !socket.ended) begin_read(socket);
    if (socket.taken < socket.ready) {
        size_t n = std::min(room, socket.ready - socket.taken);
        std::memcpy(buffer, socket.incoming + socket.taken, n);
        socket.taken += n;
        return static_cast<long>(n);
    }
    return socket.ended ? stream_io::closed : stream_io::nothing_now;
}

// The bytes at the front of the line's queue go out in one write; the line
// hands the same bytes again until the write has ended and they are counted
// as taken, so none is let go of before the system has them.
long write_socket(HANDLE handle, const char* bytes, size_t count)
{
    SocketTraffic& socket = traffic_of(handle);
    if (!socket.writing) {
        ResetEvent(socket.write.hEvent);
        socket.writing = true;
        DWORD size = static_cast<DWORD>(std::min<size_t>(count, 64 * 1024));
        if (!WriteFile(handle, bytes, size, nullptr, &socket.write) && GetLastError() != ERROR_IO_PENDING) {
            socket.writing = false;
            return stream_io::closed;
        }
    }
    DWORD put = 0;
    if (!GetOverlappedResult(handle, &socket.write, &put, FALSE)) {
        if (GetLastError() == ERROR_IO_INCOMPLETE) return stream_io::nothing_now;
        socket.writing = false;
        return stream_io::closed;
    }
    socket.writing = false;
    return put == 0 ? stream_io::closed : static_cast<long>(put);
}

// A pipe, file or console the caller's bytes come on (stdio): Windows can
// neither wait on an anonymous pipe nor read it without waiting (and Wine
// cannot even look into one), so a thread of its own reads it and hands
// the bytes over, setting an event for the host's wait.
struct StreamReader {
    HANDLE handle;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::mutex lock;
    std::string bytes;
    bool ended = false;

    explicit StreamReader(HANDLE stream) : handle(stream)
    {
        // Left to run: it ends with the program, or at the end of the input.
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        // Bytes the door does not take stay unread, holding the writer back.
        constexpr size_t held_limit = 64 * 1024;
        char buffer[4096];
        for (;;) {
            for (;;) {
                std::unique_lock<std::mutex> held(lock);
                if (bytes.size() < held_limit) break;
                held.unlock();
                Sleep(10);
            }
            DWORD got = 0;
            bool read = ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0;
            std::lock_guard<std::mutex> held(lock);
            if (read) bytes.append(buffer, got);
            else ended = true;
            SetEvent(ready);
            if (!read) return;
        }
    }

    long take(uint8_t* buffer, size_t room)
    {
        std::lock_guard<std::mutex> held(lock);
        size_t n = std::min(room, bytes.size());
        std::memcpy(buffer, bytes.data(), n);
        bytes.erase(0, n);
        if (bytes.empty() && !ended) ResetEvent(ready);
        if (n > 0) return static_cast<long>(n);
        return ended ? stream_io::closed : stream_io::nothing_now;
    }
};

StreamReader& reader_of(HANDLE handle)
{
    // Never destroyed: a reader's thread may still be waiting in ReadFile.
    static auto* readers = new std::map<HANDLE, StreamReader*>;
    auto found = readers->find(handle);
    if (found == readers->end()) found = readers->emplace(handle, new StreamReader(handle)).first;
    return *found->second;
}

}  // namespace

bool known_socket(HANDLE handle)
{
    start_winsock();
    int type = 0;
    int size = sizeof type;
    return getsockopt(reinterpret_cast<SOCKET>(handle), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == 0;
}

bool is_socket_handle(HANDLE handle)
{
    if (known_socket(handle)) return true;
    // A socket is a pipe to GetFileType, but has no pipe's information.
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) && GetFileType(handle) == FILE_TYPE_PIPE &&
           !GetNamedPipeInfo(handle, nullptr, nullptr, nullptr, nullptr);
}

HANDLE stream_handle(int descriptor)
{
    if (descriptor >= 0 && descriptor <= 2) return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(descriptor));
}

HANDLE read_ready_event(int descriptor)
{
    if (!stream_io::is_socket(descriptor)) return reader_of(stream_handle(descriptor)).ready;
    SocketTraffic& socket = traffic_of(stream_handle(descriptor));
    if (socket.reading) finish_read(socket);
    begin_read(socket);
    if (socket.taken < socket.ready || socket.ended) SetEvent(socket.read.hEvent);
    return socket.read.hEvent;
}

HANDLE write_done_event(int descriptor)
{
    auto& sockets = traffic();
    auto found = sockets.find(stream_handle(descriptor));
    return found != sockets.end() && found->second->writing ? found->second->write.hEvent : nullptr;
}

namespace stream_io {

// Standard input and output are a socket only where the socket layer says
// so: under Wine a pipe from Linux looks to the system as a socket does.
// Any other number is a socket's handle the BBS named.
bool is_socket(int descriptor)
{
    HANDLE handle = stream_handle(descriptor);
    return descriptor <= 2 ? known_socket(handle) : is_socket_handle(handle);
}

// The PC's own reading of the clock: the tick count moves in steps of 16 ms,
// coarser than the line's 2 ms batching.
uint64_t monotonic_us() { return pc::host_clock::monotonic_ns() / 1000; }

long read_some(int descriptor, bool socket, uint8_t* buffer, size_t room)
{
    HANDLE handle = stream_handle(descriptor);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return closed;
    if (socket) return read_socket(handle, buffer, room);
    return reader_of(handle).take(buffer, room);
}

long write_some(int descriptor, bool socket, const char* bytes, size_t count)
{
    HANDLE handle = stream_handle(descriptor);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return closed;
    if (socket) return write_socket(handle, bytes, count);
    DWORD put = 0;
    if (!WriteFile(handle, bytes, static_cast<DWORD>(std::min<size_t>(count, 4096)), &put, nullptr)) return closed;
    return put == 0 ? nothing_now : static_cast<long>(put);
}

void wait_writable(int descriptor, bool socket, int milliseconds)
{
    HANDLE done = socket ? write_done_event(descriptor) : nullptr;
    if (done != nullptr) WaitForSingleObject(done, static_cast<DWORD>(milliseconds));
    else Sleep(static_cast<DWORD>(std::min(milliseconds, 20)));
}

void close_stream(int input, int output, bool socket, bool shut_down)
{
    if (!socket) {
        _close(input);
        if (output != input) _close(output);
        return;
    }
    HANDLE handle = stream_handle(output);
    // Known to this process's socket layer (its own connection), the call
    // ends for the BBS's copy of the socket too; an inherited socket is let
    // go of, and the BBS ends the call when the door has ended.
    if (shut_down) shutdown(reinterpret_cast<SOCKET>(handle), SD_BOTH);
    // The system writes into the reads and writes under way until they end.
    auto found = traffic().find(handle);
    if (found != traffic().end()) {
        DWORD ignored = 0;
        for (OVERLAPPED* io : {&found->second->read, &found->second->write}) {
            if (CancelIoEx(handle, io) || GetLastError() != ERROR_NOT_FOUND) GetOverlappedResult(handle, io, &ignored, TRUE);
        }
        traffic().erase(found);
    }
    if (closesocket(reinterpret_cast<SOCKET>(handle)) != 0) CloseHandle(handle);
}

}  // namespace stream_io
}  // namespace host
