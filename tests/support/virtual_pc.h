// A fresh PC on the virtual clock for one test: a temporary folder as drive
// C: and current directory, a host that records what reaches the sysop's
// console and speaker, and small helpers to look at the screen.
#ifndef TOLVARIN_TESTS_SUPPORT_VIRTUAL_PC_H
#define TOLVARIN_TESTS_SUPPORT_VIRTUAL_PC_H

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"

#include "support/temp_folder.h"

class RecordingHost : public pc::Host {
public:
    void console_byte(uint8_t byte) override { console += static_cast<char>(byte); }
    void speaker(bool on, uint32_t hertz) override { speaker_events.push_back(on ? hertz : 0); }
    void door_hooks(bool installed) override { hook_events.push_back(installed); }
    bool start_program(const std::string& program) override
    {
        programs_run.push_back(program);
        program_ends_us = pc::now_us() + program_runs_us;
        return program_status >= 0;
    }
    // The program runs for program_runs_us of the PC's time.
    bool program_ended(int& status) override
    {
        status = program_status;
        return pc::now_us() >= program_ends_us;
    }

    std::string console;                  // raw bytes, code page 437 with escapes
    std::vector<uint32_t> speaker_events; // frequency when switched on, 0 when off
    std::vector<bool> hook_events;
    std::vector<std::string> programs_run;
    int program_status = 0;               // -1: the program cannot start
    uint64_t program_runs_us = 0;
    uint64_t program_ends_us = 0;
};

class VirtualPc {
public:
    // `adjust` may change the configuration before the PC boots.
    explicit VirtualPc(const std::function<void(pc::Config&)>& adjust = {});
    VirtualPc(const VirtualPc&) = delete;
    VirtualPc& operator=(const VirtualPc&) = delete;

    // Files in the folder that stands for C:\ (and the current directory).
    void write_file(const std::string& name, const std::string& bytes) const;
    std::string read_file(const std::string& name) const;
    std::filesystem::path path(const std::string& name) const { return folder_ / name; }

    // The screen, 1-based rows and columns as the kit counts them.
    std::string row(int row) const;                 // 80 characters, code page 437
    uint8_t character(int row, int column) const;
    uint8_t attribute(int row, int column) const;
    int cursor_row() const { return pc::cursor_row() + 1; }
    int cursor_column() const { return pc::cursor_column() + 1; }

    RecordingHost& host() const { return *host_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    TempFolder temp_{"tolvar-test"};
    std::filesystem::path folder_ = temp_.path();
    std::shared_ptr<RecordingHost> host_;
};

#endif
