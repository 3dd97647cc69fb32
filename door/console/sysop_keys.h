// The sysop's hot keys, the chat with the caller and the DOS shell.
#ifndef TOLVARIN_DOOR_CONSOLE_SYSOP_KEYS_H
#define TOLVARIN_DOOR_CONSOLE_SYSOP_KEYS_H

#include <stdint.h>

// 1 taken, 0 not taken.
uint16_t sysop_key_dispatch(uint16_t key_word);
void sysop_chat();
void chat_loop();
void sysop_shell();
// No chat running (kit_reset).
void sysop_keys_reset();

#endif
