#include "app/tolvar.h"

#include "app/catalogue.h"
#include "app/reading_room.h"
#include "door/common/dos_file.h"
#include "door/common/text.h"
#include "door/input/key_input.h"
#include "door/output/local_screen.h"
#include "door/session/close_door.h"
#include "door/session/door_session.h"
#include "door/session/open_door.h"
#include "door/session/session_log.h"
#include "pc/pc.h"

namespace {

enum : uint16_t { STANDARD_OUTPUT = 1 };

// open_door upper-cases the path in place, so it must be our own copy rather
// than the caller's argument.
char drop_file_path[DROP_FILE_PATH_SIZE];

int16_t door_opened = 0;
int16_t door_closed = 0;

const char* const open_error_texts[] = {
    "",
    "Fehler beim \x99" "ffnen des System-Files -> ",
    "Fehler beim Lesen des System-Files -> ",
    "Unbekannter BBS File-Typ -> ",
    "Fehler beim \x99" "ffnen des USER-Files -> ",
    "Fehlerhafter User-Datensatz ->",
    "Fehler beim Lesen des User-Datensatzes -> ",
    "Port-Syntax Fehler: SYNTAX: PORT:AAAA:X AAAA=ADDRESSE X=IRQ",
    "Fossil nicht installiert",
    "Unable to allocate memory",
};

// Everything before the door opens (and the final colour reset) goes to the
// sysop's console as plain standard output: no caller line exists yet.
void print(const char* text)
{
    uint16_t written = 0;
    dos_write(STANDARD_OUTPUT, text, text_length(text), written);
}

void report_open_error(int16_t code)
{
    char number[8];
    format_decimal(code, number);
    print("Es ist ein Fehler aufgetreten !");
    print("\nFehlernummer : ");
    print(number);
    print("\nFehlerklartext : ");
    if (code > 0 && code <= 9) print(open_error_texts[code]);
}

}  // namespace

const char program_version[] = "Tolvarin Version 1.0";

int door_main(int argc, char** argv)
{
    // A run that follows another in the same process (on the PC, a program
    // loaded again) starts with a door that is neither open nor closed, or
    // its exit routine would think this door already closed.
    door_opened = 0;
    door_closed = 0;
    door.prompt_texts[2] = "Dr\x81" "cke <ENTER> zum Weitermachen";
    door.offhook_after_carrier_loss = 1;
    door.bell_muted = 0;
    door.program_name = program_version;
    set_inactivity_limits(2, 6);
    clear_local_screen();

    if (argc < 3) {
        print("\nFalscher Aufruf von TOLVAR.EXE !");
        print("\nSyntax : TOLVAR.EXE <X:\\PFAD\\DORINFOx.DEF> <TOLVAR.KFG>\n");
        return EXIT_WRONG_CALL;
    }

    // Read-only in compatibility mode, binary by nature: every line keeps its CR LF.
    uint16_t handle = 0;
    if (!dos_open(argv[2], OPEN_READ_ONLY, handle)) {
        print("\nFehler beim \x99" "ffnen des Konfig-Files !");
        log_event("catalogue cannot be opened", argv[2]);
        return EXIT_CATALOGUE_NOT_OPENED;
    }
    load_catalogue(handle);
    dos_close(handle);

    if (!text_fits(argv[1], DROP_FILE_PATH_SIZE)) {
        print("\nDer Pfad des System-Files ist zu lang (h\x94" "chstens 127 Zeichen) !");
        log_event("drop-file path too long");
        return EXIT_DROP_FILE_PATH_TOO_LONG;
    }
    text_copy(drop_file_path, argv[1], DROP_FILE_PATH_SIZE - 1);
    int16_t result = open_door(drop_file_path, argc > 3 ? argv[3] : nullptr);
    if (result != DOOR_OPEN_OK) {
        // The exit routine is not registered yet, so nothing of a half-open
        // door is closed or written back.
        report_open_error(result);
        return EXIT_DOOR_NOT_OPENED + result;
    }

    door_opened = 1;
    register_exit_routine(program_exit_handler);
    run_reading_room();
    return EXIT_SESSION_RAN;
}

void program_exit_handler()
{
    if (door_opened == 1 && door_closed == 0) {
        close_door();
        door_closed = 1;
    }
    print("\x1B[0m");
}
