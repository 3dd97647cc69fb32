#include "host/startup/door32_line.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "host/startup/command_line.h"
#include "host/lines/line_config.h"
#include "host/startup/caller_socket.h"
#include "host/startup/program_name.h"

namespace host {
namespace {

bool named_door32(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "DOOR32.SYS";
}

// The first two lines, whatever ends them (CR LF, LF or CR), without a
// leading byte-order mark or trailing blanks.
void first_two_lines(std::ifstream& file, std::string& first, std::string& second)
{
    std::string* line = &first;
    char c;
    bool after_cr = false;
    while (line != nullptr && file.get(c)) {
        if (c == '\n' && after_cr) {
            after_cr = false;
            continue;
        }
        after_cr = c == '\r';
        if (c == '\r' || c == '\n') line = line == &first ? &second : nullptr;
        else line->push_back(c);
    }
    if (first.rfind("\xEF\xBB\xBF", 0) == 0) first.erase(0, 3);
    for (std::string* text : {&first, &second}) text->erase(text->find_last_not_of(' ') + 1);
}

}  // namespace

std::string open_door32_line(const std::string& drop_file, pc::Config& config)
{
    // Checked even where the drop file will not need them, so a mistyped
    // option shows at once rather than on the first DOOR32.SYS caller.
    const char* options_set = std::getenv("TOLVAR_DOOR32_LINE");
    std::string options = options_set != nullptr ? options_set : "";
    LineConfig any_line;
    if (!options.empty()) {
        if (std::string error = parse_line_options(options, any_line); !error.empty())
            return setting_name("TOLVAR_DOOR32_LINE") + ": " + error;
    }
    if (!named_door32(drop_file)) return "";
    if (config.com[0].line) {
        // COM1's line is the sysop's choice and carries its own options.
        if (!options.empty())
            std::fprintf(stderr, "%s: %s is not used: %s names COM1's line; give its options there, after commas\n",
                         program_name(), setting_name("TOLVAR_DOOR32_LINE").c_str(), setting_name("TOLVAR_COM1").c_str());
        return "";
    }
    // The file as the door's DOS will find it.
    pc::configure_drives(config);
    std::ifstream file(pc::host_path(drop_file), std::ios::binary);
    if (!file) return "";
    std::string comm_type, handle;
    first_two_lines(file, comm_type, handle);
    if (comm_type != "1" && comm_type != "2") return "";

    LineConfig line;
    if (handle.empty() || handle.find_first_not_of("0123456789") != std::string::npos || handle.size() > 9)
        return "DOOR32.SYS: line 2 holds no descriptor (\"" + handle + "\")";
    line.fd = std::stoi(handle);
    if (comm_type == "2") {
        if (std::string problem = not_a_caller_socket(line.fd); !problem.empty()) return "DOOR32.SYS: " + problem;
        line.kind = LineConfig::FD;
        line.telnet = true;
        line.telnet_chosen = true;
    } else {
        line.kind = LineConfig::SERIAL;
        line.device = "descriptor " + handle;
        line.speed = 38400;
    }
    if (!options.empty()) {
        if (std::string error = parse_line_options(options, line); !error.empty())
            return setting_name("TOLVAR_DOOR32_LINE") + ": " + error;
    }
    std::string error = open_line_config(line, config.com[0]);
    return error.empty() ? "" : "DOOR32.SYS: " + error;
}

}  // namespace host
