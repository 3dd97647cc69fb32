/*
 * A static flag lets only the process's first call reach WSAStartup.
 */
#include "host/windows/winsock.h"

#include <winsock2.h>

namespace host {

void start_winsock()
{
    static bool started = false;
    if (started) return;
    started = true;
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}

}  // namespace host
