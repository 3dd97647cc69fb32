// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "door/console/sysop_keys.h"

uint16_t sysop_key_dispatch(uint16_t key_word)
{
    (void)key_word;
    return 0;
}

void sysop_chat()
{
}

void chat_loop()
{
}

void sysop_shell()
{
}
