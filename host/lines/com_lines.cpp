#include "host/lines/com_lines.h"

#include <cstdlib>

#include "host/lines/line_config.h"

namespace host {

ComLines open_com_lines(pc::Config& config)
{
    ComLines result;
    for (int n = 0; n < 4; ++n) {
        std::string name = "TOLVAR_COM" + std::to_string(n + 1);
        const char* value = std::getenv(name.c_str());
        if (value == nullptr || *value == '\0') continue;
        LineConfig line;
        std::string error = parse_line_config(value, line);
        if (error.empty()) error = open_line_config(line, config.com[n]);
        if (!error.empty()) {
            result.error = name + ": " + error;
            return result;
        }
        if (line.kind == LineConfig::STDIO) result.caller_on_stdio = true;
    }
    return result;
}

}  // namespace host
