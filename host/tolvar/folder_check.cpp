// `tolvar --check CATALOGUE`: what a sysop would otherwise learn from a
// caller's garbled screen. Run in the door's folder as the BBS's user, it
// loads the catalogue with the door's own loader and opens every file the
// door would open, on the same PC with the same paths, so what it reports
// missing or unreadable is what the door would find so; then it reads the
// bytes of each file for what editors on Linux leave behind. One line per
// problem, naming the file, each with the command that mends it where one
// does; a summary last. Exit status 0 when all is well, 1 otherwise.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/catalogue.h"
#include "app/reading_room.h"
#include "door/common/dos_file.h"
#include "door/session/door_program.h"
#include "host/tolvar/check_advice.h"
#include "host/tolvar/text_bytes.h"
#include "pc/dos/paths.h"

namespace {

// The longest catalogue line the loader takes whole: 79 characters with its CR LF.
constexpr size_t longest_catalogue_line = 77;
constexpr uint16_t dos_path_not_found = 3;

class FolderCheck {
public:
    int run(const char* catalogue_name);

private:
    void report(const std::string& file, const std::string& problem)
    {
        std::printf("%s: %s\n", file.c_str(), problem.c_str());
        ++problems_;
    }
    // Opens `dos_path` as the door would; the host file's bytes when it can.
    bool open_as_the_door(const std::string& dos_path, const std::string& label, std::string& bytes);
    void check_text(const std::string& dos_path, const std::string& label);
    void check_catalogue_lines(const std::string& name, const std::string& bytes);

    int problems_ = 0;
    std::set<std::string> examined_;   // host paths, so no file is converted twice
};

bool FolderCheck::open_as_the_door(const std::string& dos_path, const std::string& label, std::string& bytes)
{
    uint16_t handle = 0;
    if (!dos_open(dos_path.c_str(), OPEN_READ_ONLY, handle)) {
        if (handle == DOS_FILE_NOT_FOUND || handle == dos_path_not_found)
            report(label, "missing");
        else
            report(label, "not readable by this user (" + user_name() + ")");
        return false;
    }
    dos_close(handle);
    pc::dos_paths::Resolved resolved = pc::dos_paths::resolve(dos_path);
    if (!examined_.insert(resolved.host_path).second) return false;
    std::ifstream in(resolved.host_path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

void FolderCheck::check_text(const std::string& dos_path, const std::string& label)
{
    std::string bytes;
    if (!open_as_the_door(dos_path, label, bytes)) return;
    host::TextBytes found = host::examine_text(bytes);
    std::string path = for_the_shell(pc::dos_paths::resolve(dos_path).host_path);
    if (found.utf8)
        report(label, "UTF-8: a \"\xC3\xBC\" shows as \"\xE2\x94\x9C\xE2\x95\x9D\" on a caller's CP437 terminal; "
                      "convert it: " + to_cp437(path));
    if (found.bare_line_feeds > 0)
        report(label, "LF-only line ends (" + std::to_string(found.bare_line_feeds) + " of " +
                          std::to_string(found.lines) +
                          " lines): it staircases on a caller's screen; convert it: " + to_cr_lf(path));
}

void FolderCheck::check_catalogue_lines(const std::string& name, const std::string& bytes)
{
    std::vector<size_t> lengths = host::line_lengths(bytes);
    for (size_t line = 0; line < lengths.size(); ++line)
        if (lengths[line] > longest_catalogue_line)
            report(name + " line " + std::to_string(line + 1),
                   std::to_string(lengths[line]) + " characters, at most " +
                       std::to_string(longest_catalogue_line) +
                       " fit: the rest is read as the next line and every entry after it shifts");
    if (host::examine_text(bytes).utf8)
        report(name, "UTF-8: the titles show garbled on a caller's CP437 terminal; convert it: " +
                         to_cp437(for_the_shell(pc::dos_paths::resolve(name).host_path)));
}

int FolderCheck::run(const char* catalogue_name)
{
    std::string name = catalogue_name;
    std::string bytes;
    int texts = 0;
    if (open_as_the_door(name, name, bytes)) {
        uint16_t handle = 0;
        dos_open(catalogue_name, OPEN_READ_ONLY, handle);
        load_catalogue(handle);
        dos_close(handle);
        texts = catalogue.count;
        check_catalogue_lines(name, bytes);
        for (int entry = 0; entry < texts; ++entry) {
            std::string number = std::to_string(entry + 1);
            if (catalogue.titles[entry][0] == '\0')
                report(name + " line " + std::to_string(2 * entry + 2), "the title of text " + number + " is empty");
            if (catalogue.paths[entry][0] == '\0')
                report(name + " line " + std::to_string(2 * entry + 1), "text " + number + " names no file");
            else
                check_text(catalogue.paths[entry], std::string(catalogue.paths[entry]) + " (text " + number + ")");
        }
    }
    check_text(welcome_file, std::string(welcome_file) + " (the welcome screen)");
    check_text(help_file, std::string(help_file) + " (the help)");
    std::printf("%s: %d texts, the welcome screen and the help checked: %s\n", catalogue_name, texts,
                problems_ == 0 ? "all well"
                               : (std::to_string(problems_) + (problems_ == 1 ? " problem" : " problems")).c_str());
    return problems_ == 0 ? 0 : 1;
}

}  // namespace

int door_check(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s --check CATALOGUE   (in the door's folder, as the BBS's user)\n", argv[0]);
        return 1;
    }
    return FolderCheck().run(argv[1]);
}
