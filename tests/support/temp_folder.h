// A fresh folder of the test's own under the system's temporary folder,
// removed with everything in it when the test is done with it, on every way
// out (a failed assertion included).
#ifndef TOLVARIN_TESTS_SUPPORT_TEMP_FOLDER_H
#define TOLVARIN_TESTS_SUPPORT_TEMP_FOLDER_H

#include <filesystem>
#include <string>

class TempFolder {
public:
    // The folder's name starts with `prefix` and a dash.
    explicit TempFolder(const std::string& prefix = "tolvar-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

#endif
