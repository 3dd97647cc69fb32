// What `--check` tells the sysop in the words of the system it runs on: the
// user it reads as, a path as the sysop would type it, and how to mend a
// text (one file per system: check_advice_posix.cpp, check_advice_windows.cpp).
#ifndef TOLVARIN_HOST_TOLVAR_CHECK_ADVICE_H
#define TOLVARIN_HOST_TOLVAR_CHECK_ADVICE_H

#include <string>

std::string user_name();
// A host path as the sysop types it here: relative to the current folder
// when it lies inside it, quoted when it needs to be.
std::string for_the_shell(const std::string& host_path);
// How to convert a UTF-8 text to CP437, and LF line ends to CR LF.
std::string to_cp437(const std::string& path);
std::string to_cr_lf(const std::string& path);

#endif
