#include "host/lines/com_lines.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/startup/command_line.h"
#include "host/lines/line_config.h"
#include "host/startup/program_name.h"

namespace host {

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
            std::fprintf(stderr, "%s: %s: the drop file makes the session local, so no caller is taken on port %u\n",
                         program_name(), setting_name(name).c_str(), static_cast<unsigned>(line.port));
            continue;
        }
        if (error.empty()) error = open_line_config(line, config.com[n]);
        if (!error.empty()) {
            result.error = setting_name(name) + ": " + error;
            return result;
        }
        if (line.kind == LineConfig::STDIO) result.caller_on_stdio = true;
        if (local_session) result.turned_away.push_back(std::move(config.com[n].line));
    }
    return result;
}

// The session runs without these callers, who would otherwise see nothing
// until the door ends.
void turn_callers_away(ComLines& lines, const char* text)
{
    std::string said = std::string("\r\n") + text + "\r\n";
    for (std::shared_ptr<pc::LineBackend>& line : lines.turned_away) {
        line->transmit(reinterpret_cast<const uint8_t*>(said.data()), said.size());
        line->flush();
    }
    lines.turned_away.clear();   // a stream line gets its last bytes out as it goes
}

}  // namespace host
