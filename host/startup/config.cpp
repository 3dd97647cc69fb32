/*
 * Turns the process environment into the PC's configuration and handles the session log around a
 * start. config_from_environment passes one pc::Config by reference through three steps, which
 * fill different members of it. The variables are read afresh on each call, so a command-line
 * option counts here only once apply_settings has put it into the environment.
 */
#include "host/startup/config.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

#include "host/startup/command_line.h"
#include "pc/dos/log_file.h"

extern char** environ;

namespace host {
namespace {

// Only the exact text "1" switches a driver on; unset, empty, "yes" and "01" all read as off.
bool flag_set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

pc::Config config_from_environment()
{
    pc::Config config;
    apply_drives(config);
    apply_int14_drivers(config);
    apply_dos_environment(config);
    return config;
}

void apply_drives(pc::Config& config)
{
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string name = std::string("TOLVAR_DRIVE_") + letter;
        const char* folder = std::getenv(name.c_str());
        // An empty variable counts as unset, and the letter keeps whatever the config already
        // held.
        if (folder != nullptr && *folder != '\0') config.drives[letter] = folder;
    }
}

void apply_int14_drivers(pc::Config& config)
{
    config.fossil = flag_set("TOLVAR_FOSSIL");
    config.digi = flag_set("TOLVAR_DIGI");
}

void apply_dos_environment(pc::Config& config)
{
    // Splits at the first '=' only, so "A=b=c" gives A the value "b=c".
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals == nullptr) continue;
        config.environment[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
    }
    // Must follow the copy above, whose COMSPEC entry it overwrites; an empty COMSPEC falls
    // through to SHELL.
    const char* comspec = std::getenv("COMSPEC");
    if (comspec == nullptr || *comspec == '\0') comspec = std::getenv("SHELL");
    if (comspec != nullptr && *comspec != '\0') config.environment["COMSPEC"] = comspec;
}

std::string session_log_problem()
{
    const char* path = std::getenv("TOLVAR_LOG");
    if (path == nullptr || *path == '\0') return "";
    int descriptor = pc::open_session_log(path);
    if (descriptor >= 0) {
        ::close(descriptor);
        return "";
    }
    // Saved first, because building the message may change errno.
    int reason = errno;
    return setting_name("TOLVAR_LOG") + ": cannot open " + path + ": " + std::strerror(reason) + "; the session is not logged";
}

}  // namespace host

namespace host {

void log_startup_failure(const std::string& message)
{
    const char* path = std::getenv("TOLVAR_LOG");
    if (path == nullptr || *path == '\0') return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "";
    if (localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line = std::string(stamp) + " node - start failed " + message + "\n";
    int descriptor = pc::open_session_log(path);
    if (descriptor < 0) return;
    ssize_t ignored = ::write(descriptor, line.data(), line.size());
    (void)ignored;
    ::close(descriptor);
}

}  // namespace host
