// The tests' command interpreter for F5 (COMSPEC): says so in the console,
// then waits until the file TEST_SHELL_GO names exists and ends with
// status 4.
#include <cstdio>
#include <cstdlib>
#include <windows.h>

int main()
{
    std::printf("IN-THE-SHELL\n");
    std::fflush(stdout);
    const char* go = std::getenv("TEST_SHELL_GO");
    while (go != nullptr && GetFileAttributesA(go) == INVALID_FILE_ATTRIBUTES) Sleep(50);
    return 4;
}
