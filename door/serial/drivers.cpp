#include "door/serial/drivers.h"

#include "door/common/text.h"
#include "door/serial/line_access.h"
#include "door/session/door_session.h"

namespace {

enum : uint16_t { FOSSIL_SIGNATURE = 0x1954 };

uint16_t driver_missing()
{
    door.use_fossil = 0;
    door.local_mode = 1;
    return 0;
}

}  // namespace

// Newer drivers answer the extended initialisation 1Ch, older ones only 04h;
// the one that answered is kept, because closing must de-initialise in kind.
uint16_t start_fossil(int16_t port)
{
    if (driver_call_ax(door.fossil_init_function, port).ax != FOSSIL_SIGNATURE) {
        door.fossil_init_function = 0x0400;
        if (driver_call_ax(door.fossil_init_function, port).ax != FOSSIL_SIGNATURE) return driver_missing();
    }
    door.use_fossil = 1;
    door.line_active = 1;
    return 1;
}

uint16_t start_digi(int16_t port)
{
    // Without a driver the vector answers with the registers unchanged, so
    // there is no text to look at.
    Registers identification = driver_call_ax(0x06FF, port);
    char name[5] = {};
    for (uint16_t i = 0; !identification.es_bx.is_null() && i < 4; ++i) {
        char c = static_cast<char>(far_read_byte(identification.es_bx, i));
        if (c == 0 || c == ' ') break;
        name[i] = c;
    }
    if (!text_equal(name, "DIGI")) return driver_missing();

    driver_call_ax(0x2001, port);
    driver_call_ax(0x0900, port);
    door.digi_idle_level = driver_call_ax(0x1200, port).ax;
    door.use_digi = 1;
    door.line_active = 1;
    return 1;
}
