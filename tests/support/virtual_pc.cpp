#include "support/virtual_pc.h"

#include "door/session/kit_reset.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

VirtualPc::VirtualPc(const std::function<void(pc::Config&)>& adjust)
{
    host_ = std::make_shared<RecordingHost>();
    pc::Config config;
    config.virtual_clock = true;
    config.drives['C'] = folder_.string();
    config.current_drive = 'C';
    config.host = host_;
    if (adjust) adjust(config);
    pc::boot(config);
    kit_reset();
}

void VirtualPc::write_file(const std::string& name, const std::string& bytes) const
{
    std::filesystem::create_directories((folder_ / name).parent_path());
    std::ofstream out(folder_ / name, std::ios::binary);
    out << bytes;
}

std::string VirtualPc::read_file(const std::string& name) const
{
    std::ifstream in(folder_ / name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string VirtualPc::row(int row) const { return pc::screen_row_text(row - 1); }

uint8_t VirtualPc::character(int row, int column) const
{
    return pc::screen_cell(row - 1, column - 1).character;
}

uint8_t VirtualPc::attribute(int row, int column) const
{
    return pc::screen_cell(row - 1, column - 1).attribute;
}
