#include "host/lines/serial_device_line.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace host {

namespace {

struct Rate {
    uint32_t bits_per_second;
    speed_t code;
};

const Rate rates[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
    {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

}  // namespace

std::unique_ptr<SerialDeviceLine> SerialDeviceLine::open(const std::string& device, std::string& error)
{
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = errno == EBUSY ? "serial device " + device + " is in use by another program"
                               : "cannot open serial device " + device + ": " + std::strerror(errno);
        return nullptr;
    }
    return adopt(fd, device, error);
}

std::unique_ptr<SerialDeviceLine> SerialDeviceLine::adopt(int fd, const std::string& device, std::string& error)
{
    termios saved;
    if (tcgetattr(fd, &saved) != 0) {
        error = device + " is not a serial device: " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // Another door or getty on the same port would steal the caller's bytes.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        error = "serial device " + device + " is in use by another program";
        ::close(fd);
        return nullptr;
    }
    termios raw = saved;
    cfmakeraw(&raw);
    raw.c_cflag |= CREAD;
    raw.c_cflag &= ~(CLOCAL | CRTSCTS);   // carrier and flow control are the door's business
    // HUPCL stays as the BBS set it: the door hands a connected caller back,
    // so closing the device must not drop DTR behind the BBS's back.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    // A descriptor the BBS left open may block; a full send buffer must not
    // stop the PC. Its own modes go back with the termios at the end.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    std::unique_ptr<SerialDeviceLine> line(new SerialDeviceLine(fd, saved, flags));
    int lines = 0;
    line->has_modem_lines_ = ioctl(fd, TIOCMGET, &lines) == 0 || (errno != ENOTTY && errno != EINVAL);
    return line;
}

SerialDeviceLine::~SerialDeviceLine()
{
    tcdrain(fd_);
    tcsetattr(fd_, TCSANOW, &saved_);
    if (saved_flags_ >= 0) fcntl(fd_, F_SETFL, saved_flags_);
    ::close(fd_);
}

size_t SerialDeviceLine::receive(uint8_t* buffer, size_t capacity)
{
    ssize_t n = read(fd_, buffer, capacity);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t SerialDeviceLine::transmit(const uint8_t* bytes, size_t count)
{
    ssize_t n = write(fd_, bytes, count);
    // A hung-up device refuses every write for good; its bytes go nowhere,
    // as a UART's do on a line whose modem has hung up, so nothing waits
    // for them to leave.
    if (n < 0 && errno == EIO) return count;
    size_t taken = n > 0 ? static_cast<size_t>(n) : 0;
    output_full_ = taken < count;
    return taken;
}

void SerialDeviceLine::set_speed(uint32_t bits_per_second)
{
    // The nearest standard rate at or below what the divisor selects.
    speed_t code = B50;
    for (const Rate& rate : rates)
        if (rate.bits_per_second <= bits_per_second) code = rate.code;
    termios settings;
    if (tcgetattr(fd_, &settings) != 0) return;
    cfsetispeed(&settings, code);
    cfsetospeed(&settings, code);
    tcsetattr(fd_, TCSANOW, &settings);
}

bool SerialDeviceLine::modem_bit(int bit) const
{
    // The PC samples the modem lines at every step; the device is asked at
    // most once a millisecond.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t now_us = static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
    if (now_us - lines_read_us_ >= 1000) {
        lines_read_us_ = now_us;
        if (has_modem_lines_) {
            if (ioctl(fd_, TIOCMGET, &lines_) != 0) lines_ = 0;
        } else {
            // Raw with no minimum, a terminal reads nothing waiting and its
            // hang-up alike, as 0 bytes; only poll tells the hang-up.
            pollfd device{fd_, 0, 0};
            if (poll(&device, 1, 0) == 1 && (device.revents & (POLLHUP | POLLERR))) hung_up_ = true;
            lines_ = hung_up_ ? 0 : TIOCM_CAR | TIOCM_DSR | TIOCM_CTS;
        }
    }
    return lines_ & bit;
}

void SerialDeviceLine::set_modem_bit(int bit, bool on)
{
    ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
    lines_read_us_ = 0;
}

}  // namespace host
