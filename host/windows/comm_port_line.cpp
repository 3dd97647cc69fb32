/*
 * Carries a caller's bytes and modem signals over a Windows serial handle. open and adopt both
 * build the object, run prepare and hand it out only when prepare returns no error; they differ in
 * who closes the handle. The first failed read or write sets failed_ for good: from then on
 * nothing is received, sent bytes count as taken and the modem inputs read as off, so a lost port
 * looks like a dropped carrier.
 */
#include "host/windows/comm_port_line.h"

namespace host {

std::unique_ptr<CommPortLine> CommPortLine::open(const std::string& port, std::string& error)
{
    // Windows finds COM10 and above only under this prefix: "COM12" becomes "\\.\COM12", and a
    // name that has it already is kept.
    std::string path = port.rfind("\\\\.\\", 0) == 0 ? port : "\\\\.\\" + port;
    // Not shared: one program has a serial port at a time.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD reason = GetLastError();
        error = port + (reason == ERROR_ACCESS_DENIED || reason == ERROR_SHARING_VIOLATION
                            ? ": in use by another program"
                            : ": no such serial port");
        return nullptr;
    }
    std::unique_ptr<CommPortLine> line(new CommPortLine(handle, true));
    error = line->prepare(port);
    // On an error `line` is destroyed on return and closes the handle; in adopt the same path
    // leaves the handle open, as own_ is false there.
    return error.empty() ? std::move(line) : nullptr;
}

std::unique_ptr<CommPortLine> CommPortLine::adopt(HANDLE handle, const std::string& port, std::string& error)
{
    std::unique_ptr<CommPortLine> line(new CommPortLine(handle, false));
    error = line->prepare(port);
    return error.empty() ? std::move(line) : nullptr;
}

std::string CommPortLine::prepare(const std::string& port)
{
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;   // with both totals 0: what is there, at once
    // The per-byte multiplier stays 0, so the limit is 20 ms for a write of any length.
    timeouts.WriteTotalTimeoutConstant = 20;
    if (!SetCommTimeouts(handle_, &timeouts)) return port + " is not a serial port";
    set_speed(38400);
    DWORD status = 0;
    has_modem_lines_ = GetCommModemStatus(handle_, &status) != 0;
    return "";
}

CommPortLine::~CommPortLine()
{
    if (own_) CloseHandle(handle_);
}

void CommPortLine::set_speed(uint32_t bits_per_second)
{
    DCB settings{};
    settings.DCBlength = sizeof settings;
    // Read first, so that the fields not set below keep the port's own values.
    if (!GetCommState(handle_, &settings)) return;
    settings.BaudRate = bits_per_second;
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.fBinary = TRUE;
    // The kit does its own flow control on CTS; the lines are its to set.
    settings.fOutxCtsFlow = settings.fOutxDsrFlow = FALSE;
    settings.fOutX = settings.fInX = FALSE;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    settings.fDsrSensitivity = FALSE;
    SetCommState(handle_, &settings);
}

size_t CommPortLine::receive(uint8_t* buffer, size_t capacity)
{
    if (failed_) return 0;
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(capacity), &got, nullptr)) {
        failed_ = true;
        return 0;
    }
    return got;
}

size_t CommPortLine::transmit(const uint8_t* bytes, size_t count)
{
    if (failed_) return count;   // a dead line swallows what is sent to it
    DWORD put = 0;
    if (!WriteFile(handle_, bytes, static_cast<DWORD>(count), &put, nullptr)) failed_ = true;
    // A write that runs into its time limit still succeeds, with fewer bytes in `put`; the rest is
    // then the caller's to send again.
    return failed_ ? count : put;
}

bool CommPortLine::modem_bit(DWORD bit) const
{
    if (failed_) return false;
    if (!has_modem_lines_) return true;
    DWORD status = 0;
    if (!GetCommModemStatus(handle_, &status)) return false;
    return (status & bit) != 0;
}

void CommPortLine::set_data_terminal_ready(bool on) { EscapeCommFunction(handle_, on ? SETDTR : CLRDTR); }

void CommPortLine::set_request_to_send(bool on) { EscapeCommFunction(handle_, on ? SETRTS : CLRRTS); }

}  // namespace host
