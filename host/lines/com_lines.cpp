#include "host/lines/com_lines.h"

#include <cstdio>
#include <cstdlib>

#include "host/command_line.h"
#include "host/lines/line_config.h"

namespace host {

namespace {

// The session runs without this caller, who would otherwise see nothing
// until the door ends.
void turn_caller_away(pc::ComPortConfig& port)
{
    static const char word[] = "\r\nThis door runs a local session on this node and cannot serve you now.\r\n";
    port.line->transmit(reinterpret_cast<const uint8_t*>(word), sizeof word - 1);
    port.line->flush();
    port.line.reset();   // a stream line gets its last bytes out as it goes
}

}  // namespace

ComLines open_com_lines(pc::Config& config, bool local_session)
{
    ComLines result;
    for (int n = 0; n < 4; ++n) {
        std::string name = "TOLVAR_COM" + std::to_string(n + 1);
        const char* value = std::getenv(name.c_str());
        if (value == nullptr || *value == '\0') continue;
        LineConfig line;
        std::string error = parse_line_config(value, line);
        if (error.empty() && local_session && line.kind == LineConfig::LISTEN) {
            std::fprintf(stderr, "tolvar: %s: the drop file makes the session local, so no caller is taken on port %u\n",
                         setting_name(name).c_str(), static_cast<unsigned>(line.port));
            continue;
        }
        if (error.empty()) error = open_line_config(line, config.com[n]);
        if (!error.empty()) {
            result.error = setting_name(name) + ": " + error;
            return result;
        }
        if (line.kind == LineConfig::STDIO) result.caller_on_stdio = true;
        if (local_session) turn_caller_away(config.com[n]);
    }
    return result;
}

}  // namespace host
