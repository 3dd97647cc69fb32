/*
 * Builds the line of English for a door that cannot start. The kind of problem picks the text, the
 * subject is set into it where the text has a place for one, and every text but the one for lack
 * of memory goes on to advice or a pointer to --help. All cases leave the switch for one return,
 * which puts the command's name in front and the newline behind. The string is only handed back;
 * writing it out is the caller's part.
 */
#include "host/startup_problems.h"

namespace host {

std::string explain_startup_problem(const std::string& command, StartupProblem problem, const std::string& role,
                                    const std::string& subject, const std::string& reason)
{
    const std::string help = "see " + command + " --help";
    std::string text;
    // There is no default: a kind without a case of its own would leave the text empty, and the
    // line would end after the command's name and colon.
    switch (problem) {
    case StartupProblem::FILE_NOT_OPENED:
        text = "cannot open the " + role + " " + subject + ": " + (reason.empty() ? "no reason given" : reason) + "; ";
        // The role is compared word for word: exactly "drop file" gets the advice on the BBS's
        // path, any other role the advice on the second argument.
        text += role == "drop file"
                    ? "check the path the BBS passes and that the door's user may read it (and write a PCBOARD.SYS)"
                    : "it is the door's second argument, a path from its current folder (" + help + ")";
        break;
    case StartupProblem::FILE_NOT_READ:
        text = "cannot read the drop file " + subject +
               ": it is empty or not of the kind its name says; check what the BBS writes there";
        break;
    case StartupProblem::UNKNOWN_FILE_KIND:
        text = "the drop file " + subject +
               " is named as none of the kinds the door reads (DOOR.SYS, DOOR32.SYS, DORINFOx.DEF, PCBOARD.SYS, "
               "CALLINFO.BBS, GENERIC.SYS); " + help;
        break;
    case StartupProblem::PORT_OPTION_MALFORMED:
        text = "the port option " + subject + " is malformed; write PORT:address:irq, PORT:F:n or PORT:D:n (" + help + ")";
        break;
    case StartupProblem::PORT_NOT_FOUND:
        text = "the port option " + subject +
               ": no UART answers at that address on that IRQ; give the caller's port as PORT:3F8:4 (hexadecimal "
               "address, IRQ), or leave the option out for the drop file's COM port";
        break;
    case StartupProblem::PORT_DRIVER_MISSING:
        text = "the port option " + subject + ": no FOSSIL or DigiBoard driver answers; start the door with --fossil "
               "or --digi (" + help + ")";
        break;
    case StartupProblem::OUT_OF_MEMORY:
        text = "out of memory while the door opened";
        break;
    case StartupProblem::TOO_FEW_ARGUMENTS:
        text = "too few arguments: the drop file and the catalogue are needed; " + help;
        break;
    }
    return command + ": " + text + "\n";
}

}  // namespace host
