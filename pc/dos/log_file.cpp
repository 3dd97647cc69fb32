// append_log_line: the one service the kit's session log needs. Several
// nodes append to one log, so the line is written with O_APPEND in a single
// write: the kernel puts it at the end as a whole, where a seek to the end
// and a write could land two nodes' lines on the same bytes. The path is the
// host's, as the sysop wrote it into the setting: /var/log/... works without
// a drive letter standing for it.
// Like every other open of the door it never waits: a log at a FIFO that
// nobody reads loses its lines rather than holding the session.
#include <cerrno>
#include <string>
#include <unistd.h>

#include "pc/dos/log_file.h"
#include "pc/host_link.h"
#include "pc/hw/cpu.h"
#include "pc/hw/idle.h"
#include "pc/pc.h"

namespace pc {
namespace {

// 0, or the errno of why the line did not reach the log whole.
int write_line(int descriptor, const std::string& text)
{
    if (!fits_in_session_log(descriptor, text.size())) return EFBIG;
    ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0) return errno;
    return written == static_cast<ssize_t>(text.size()) ? 0 : ENOSPC;
}

}  // namespace

}  // namespace pc

int append_log_line(const char* path, const char* line, uint16_t length)
{
    pc::cpu::enter();
    pc::idle::note_work();
    if (path == nullptr || line == nullptr) return 1;
    std::string text = pc::host().log_text(std::string(line, length)) + "\n";
    int descriptor = pc::open_session_log(path);
    if (descriptor < 0) return 1;
    int error = pc::write_line(descriptor, text);
    if (::close(descriptor) != 0 && error == 0) error = errno;
    if (error != 0) pc::host().log_line_dropped(path, error);
    return error == 0 ? 0 : 1;
}
