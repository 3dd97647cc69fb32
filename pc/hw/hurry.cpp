#include "pc/hw/hurry.h"

#include <vector>

namespace pc::hurry {
namespace {

std::vector<std::shared_ptr<LineBackend>> lines;
bool program_running = false;

}  // namespace

void reset(const Config& config)
{
    lines.clear();
    for (const ComPortConfig& port : config.com) {
        if (port.line) lines.push_back(port.line);
    }
    program_running = false;
}

void sysop_program_running(bool running) { program_running = running; }

bool waits_may_be_skipped()
{
    if (lines.empty() || program_running) return false;
    for (const auto& line : lines) {
        if (!line->gone_for_good()) return false;
    }
    return true;
}

}  // namespace pc::hurry
