/*
 * Puts the causes recorded in a FailedStart into words, in two forms: short problems as a list,
 * and full lines for standard error that add advice. Both public functions build on the same
 * helpers and test the causes in the same order, so the two forms agree; a new cause has to be
 * added to both. Several causes can be reported at once, and with none recorded the result is
 * empty.
 */
#include "host/startup/startup_problems.h"

#include <cctype>
#include <sstream>

#include "door/session/door_session.h"

namespace host {
namespace {

// "the drop file", "the catalogue": the usage's word for argument `index`,
// or "" when the usage has none there.
std::string role_of(const std::string& usage, size_t index)
{
    // Counts blank-separated words, so with a usage of "DROPFILE CATALOGUE [PORT]" index 1 gives
    // "the catalogue " and index 2, an optional argument, gives "". The trailing blank lets the
    // caller put the argument straight after it, and an empty role leaves no double blank.
    std::istringstream words(usage);
    std::string word;
    for (size_t at = 0; words >> word; ++at) {
        if (at != index) continue;
        if (word.empty() || word[0] == '[') return "";
        if (word == "DROPFILE") return "the drop file ";
        // The cast to unsigned char matters: tolower is undefined for a negative char value other
        // than EOF.
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return "the " + word + " ";
    }
    return "";
}

// Compares byte by byte through toupper, so "Door.sys" equals "DOOR.SYS"; differing lengths settle
// it at once and keep b[i] in range.
bool same_but_case(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// The file the door could not open, named by its argument's word and as the
// BBS wrote it (the door upper-cases the drop file's path for DOS).
std::string failed_open_problem(const pc::FailedOpen& failed, const std::vector<std::string>& arguments,
                                const std::string& usage)
{
    // The index serves both lists, so `arguments` must line up with the words of `usage`, without
    // the program name in front. The first match wins if two arguments differ only in case.
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (same_but_case(arguments[i], failed.path))
            return "cannot open " + role_of(usage, i) + arguments[i] + ": " + failed.reason;
    }
    // No argument matches, for instance when the door opened a file of its own, so the path stands
    // as recorded and without a role.
    return "cannot open " + failed.path + ": " + failed.reason;
}

// The drop file the door opened and could not take, or whose path it
// refused; "" for anything else.
std::string drop_file_problem(const FailedStart& failed)
{
    // Tested first, so a refused path is reported by its length whatever drop_file_error holds.
    if (failed.drop_file_path_too_long)
        return "the drop-file path is " + std::to_string(failed.drop_file.size()) +
               " characters long, longer than the 127 the door takes";
    if (failed.drop_file_error == UNKNOWN_DROP_FILE_KIND)
        return "the drop file " + failed.drop_file + " is of no kind the door knows by its name";
    if (failed.drop_file_error == DROP_FILE_READ_FAILED)
        return "cannot read the drop file " + failed.drop_file +
               ": it ends early, or a line holds what its kind does not allow";
    return "";
}

// Meant for a failure that drop_file_problem has put into words: the last return is then the
// advice for a file that could not be read, as the other two cases are gone by that point.
std::string drop_file_advice(const FailedStart& failed)
{
    if (failed.drop_file_path_too_long) return "have the BBS write it to a shorter path";
    if (failed.drop_file_error == UNKNOWN_DROP_FILE_KIND)
        return "its file name must contain PCBOARD.SYS, CALLINFO.BBS, DORINFOx.DEF, DOOR.SYS, GENERIC.SYS or "
               "DOOR32.SYS";
    return "check which kind the BBS writes and that the file's name says it";
}

std::string driver_problem(const FailedStart& failed)
{
    // Only 'D' selects DigiBoard; any other value is worded as FOSSIL, and explain_failed_start
    // makes the same choice for the option it suggests.
    return "the port option " + failed.driver_missing + " needs the " +
           (failed.missing_driver == 'D' ? "DigiBoard" : "FOSSIL") + " driver, and none is loaded";
}

std::string port_problem(const std::string& option)
{
    return "the port option " + option + ": no UART answers at that address on that IRQ";
}

}  // namespace

// Gives bare problems with no command name, advice or line end, leaving the layout to the caller.
std::vector<std::string> failed_start_problems(const FailedStart& failed, const std::vector<std::string>& arguments,
                                               const std::string& usage)
{
    std::vector<std::string> problems;
    if (failed.wrong_call) problems.push_back("too few arguments");
    if (!failed.port_not_found.empty()) problems.push_back(port_problem(failed.port_not_found));
    if (!failed.driver_missing.empty()) problems.push_back(driver_problem(failed));
    if (!failed.failed_open.path.empty()) problems.push_back(failed_open_problem(failed.failed_open, arguments, usage));
    if (std::string problem = drop_file_problem(failed); !problem.empty()) problems.push_back(problem);
    return problems;
}

// Returns finished lines, each opening with the command's name and closing with a line break, so
// the caller can print the text as it is.
std::string explain_failed_start(const std::string& command, const FailedStart& failed,
                                 const std::vector<std::string>& arguments, const std::string& usage)
{
    const std::string help = "see " + command + " --help";
    std::string lines;
    if (failed.wrong_call)
        lines += command + ": too few arguments; usage: " + command + " [OPTION...] " + usage + "; " + help + "\n";
    if (!failed.port_not_found.empty())
        lines += command + ": " + port_problem(failed.port_not_found) +
                 "; give the caller's port as PORT:3F8:4 (hexadecimal address, IRQ), or leave the option out for "
                 "the drop file's COM port\n";
    if (!failed.driver_missing.empty())
        lines += command + ": " + driver_problem(failed) + "; give " +
                 (failed.missing_driver == 'D' ? "--digi (TOLVAR_DIGI=1)" : "--fossil (TOLVAR_FOSSIL=1)") +
                 ", or leave the option out for the drop file's COM port\n";
    if (!failed.failed_open.path.empty())
        lines += command + ": " + failed_open_problem(failed.failed_open, arguments, usage) +
                 "; check the path the BBS passes and that the door's user may read it (and write it, for a "
                 "PCBOARD.SYS); " + help + "\n";
    // An empty problem means the drop file was not at fault, and it keeps drop_file_advice from
    // being asked without a cause.
    if (std::string problem = drop_file_problem(failed); !problem.empty())
        lines += command + ": " + problem + "; " + drop_file_advice(failed) + "; " + help + "\n";
    return lines;
}

}  // namespace host
