#include "pc/host_link.h"

namespace pc {
namespace {

std::shared_ptr<Host> current_host = std::make_shared<Host>();

}  // namespace

Host& host() { return *current_host; }

void set_host(std::shared_ptr<Host> host)
{
    current_host = host ? std::move(host) : std::make_shared<Host>();
}

}  // namespace pc
