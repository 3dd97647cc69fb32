// Die Pinnwand: a one-liner wall. The caller reads the last fifteen lines
// callers left and may pin one of his own. Built on the door kit alone
// (door/kit.h); the wall is a text file with CR LF lines that every node
// shares, so adding a line holds the file alone for the moment of writing.
#include "door/kit.h"

namespace {

enum {
    SHOWN_LINES = 15,
    SHOWN_WIDTH = 79,            // a line of the wall on one screen row
    SAYING_WIDTH = 60,           // what a caller may type
    ENTRY_SIZE = 9 + 26 + 2 + SAYING_WIDTH + 3,
    READ_SIZE = 512,
    OPEN_ATTEMPTS = 50,          // 50 tries 100 ms apart: five seconds
    ATTEMPT_PAUSE_MS = 100,
    WALL_PATH_SIZE = 128,
};

enum : int {
    EXIT_SESSION_RAN = 0,
    EXIT_WRONG_CALL = 1,
    EXIT_PATH_TOO_LONG = 4,
    EXIT_DOOR_NOT_OPENED = 10,   // plus open_door's error number
};

const char title_colour[] = "\x1B[0;1;32m";
const char rule_colour[] = "\x1B[0;1;30m";
const char line_colour[] = "\x1B[0;1;36m";
const char note_colour[] = "\x1B[0;1;33m";

char drop_file_path[DROP_FILE_PATH_SIZE];
char wall_path[WALL_PATH_SIZE];
int16_t door_opened = 0;
int16_t door_closed = 0;

// The last SHOWN_LINES lines of the wall, oldest first from `oldest`.
char shown[SHOWN_LINES][SHOWN_WIDTH + 1];
int16_t shown_count = 0;
int16_t oldest = 0;

void print_console(const char* text)
{
    uint16_t written = 0;
    dos_write(1, text, text_length(text), written);
}

// The colours reach a caller whose terminal takes them; put_ansi_or_plain
// leaves them out for one that does not.
//
// The wall is opened by every node at once: one that finds it held by
// another (writing or reading) tries again a moment later, the heartbeat
// kept going meanwhile so the caller's time and carrier are still watched.
// Returns false with the DOS error in `handle` when it will not open.
bool open_wall(uint8_t mode, uint16_t& handle)
{
    for (int16_t attempt = 0; attempt < OPEN_ATTEMPTS; ++attempt) {
        if (dos_open(wall_path, mode, handle)) return true;
        if (handle != DOS_SHARING_VIOLATION || door.session_ended == 1) return false;
        poll_sysop_side();
        delay_ms(ATTEMPT_PAUSE_MS);
    }
    return false;
}

void keep_line(const char* line, uint16_t length)
{
    int16_t slot = static_cast<int16_t>((oldest + shown_count) % SHOWN_LINES);
    if (shown_count == SHOWN_LINES) {
        oldest = static_cast<int16_t>((oldest + 1) % SHOWN_LINES);
    } else {
        ++shown_count;
    }
    if (length > SHOWN_WIDTH) length = SHOWN_WIDTH;
    copy_bytes(shown[slot], line, length);
    shown[slot][length] = 0;
}

// Reads the whole wall once, keeping its last lines; a missing wall is an
// empty one.
void read_wall()
{
    shown_count = 0;
    oldest = 0;
    uint16_t handle = 0;
    if (!open_wall(OPEN_READ_ONLY_DENY_NONE, handle)) return;
    static uint8_t block[READ_SIZE];
    char line[SHOWN_WIDTH + 1];
    uint16_t length = 0;
    uint16_t got = 0;
    while (dos_read(handle, block, READ_SIZE, got) && got > 0) {
        for (uint16_t i = 0; i < got; ++i) {
            uint8_t byte = block[i];
            if (byte == '\n') {
                keep_line(line, length);
                length = 0;
            } else if (byte >= 32 && length < SHOWN_WIDTH) {
                line[length++] = static_cast<char>(byte);
            }
        }
    }
    if (length > 0) keep_line(line, length);
    dos_close(handle);
}

void show_head()
{
    clear_screen();
    put_ansi_or_plain(title_colour);
    put_text("Pinnwand - was Anrufer hier hinterlassen haben\r\n");
    put_ansi_or_plain(rule_colour);
    char rule[SHOWN_WIDTH + 1];
    fill_bytes(rule, 0xC4, SHOWN_WIDTH);
    rule[SHOWN_WIDTH] = 0;
    put_text(rule);
    put_text("\r\n");
}

// The kit watches the caller's time all along; he is told what is left.
void show_time_left()
{
    put_ansi_or_plain(note_colour);
    put_text("\r\nDu hast noch ");
    put_decimal(minutes_left_now());
    put_text(" Minuten.\r\n");
}

// The lines page by page with the kit's More prompt; the head takes two
// rows of the first page.
void show_wall()
{
    show_head();
    put_ansi_or_plain(line_colour);
    if (shown_count == 0) put_text("Die Pinnwand ist noch leer.\r\n");
    bool paging = door.screen_length > 2;
    uint16_t rows = 2;
    for (int16_t i = 0; i < shown_count && door.session_ended != 1; ++i) {
        if (paging && rows >= door.screen_length) {
            rows = 0;
            MoreChoice choice = more_prompt();
            if (choice == STOP) break;
            if (choice == NONSTOP) paging = false;
            put_ansi_or_plain(line_colour);
        }
        put_text(shown[(oldest + i) % SHOWN_LINES]);
        put_text("\r\n");
        ++rows;
    }
}

// TT.MM.JJ Name: saying, CR LF.
void format_entry(char* entry, const char* saying)
{
    char date[9];
    format_date(date);   // MM/DD/YY
    const char german_date[] = {date[3], date[4], '.', date[0], date[1], '.', date[6], date[7], ' ', 0};
    // A drop file's fixed-width name field comes padded with blanks.
    char name[sizeof door.caller_name];
    text_copy(name, door.caller_name, sizeof name - 1);
    for (uint16_t n = text_length(name); n > 0 && name[n - 1] == ' '; --n) name[n - 1] = 0;
    entry[0] = 0;
    text_append(entry, german_date, ENTRY_SIZE);
    text_append(entry, name, ENTRY_SIZE);
    text_append(entry, ": ", ENTRY_SIZE);
    text_append(entry, saying, ENTRY_SIZE);
    text_append(entry, "\r\n", ENTRY_SIZE);
}

// The entry goes on the end of the wall in one write while this node alone
// has the file open: another node's line is either wholly before it or
// wholly after it, never over it. A wall not there yet is made with a call
// that fails when another node has just made it, and is then opened.
bool pin(const char* entry)
{
    uint16_t length = text_length(entry);
    for (int16_t attempt = 0; attempt < 2; ++attempt) {
        uint16_t handle = 0;
        bool opened = open_wall(OPEN_READ_WRITE_DENY_ALL, handle);
        if (!opened && handle == DOS_FILE_NOT_FOUND) {
            opened = dos_create_new(wall_path, handle);
            if (!opened && handle == DOS_FILE_EXISTS) continue;
        }
        if (!opened) return false;
        uint16_t written = 0;
        bool done = dos_seek_end(handle) && dos_write(handle, entry, length, written) && written == length;
        dos_close(handle);
        log_event("pinnwand", done ? "line pinned" : "line not written");
        return done;
    }
    return false;
}

void offer_to_pin()
{
    put_text("\r\n");
    ask_yes_no("M\x94" "chtest du etwas an die Pinnwand heften? ", 0);
    if (door.session_ended == 1 || door.command_line[0] != 'J') return;
    show_question("\r\nDein Spruch: ", "");
    char saying[SAYING_WIDTH + 1];
    input_line(saying, SAYING_WIDTH);
    if (door.session_ended == 1) return;
    put_text("\r\n");
    put_ansi_or_plain(note_colour);
    if (saying[0] == 0) {
        put_text("Nichts angeheftet.\r\n");
        return;
    }
    char entry[ENTRY_SIZE];
    format_entry(entry, saying);
    if (pin(entry)) {
        put_text("Angeheftet. Danke!\r\n");
    } else {
        put_text("Die Pinnwand ist gerade nicht zu beschreiben, dein Spruch ist nicht angeheftet.\r\n");
    }
}

void exit_routine()
{
    if (door_opened == 1 && door_closed == 0) {
        close_door();
        door_closed = 1;
    }
    print_console("\x1B[0m");
}

}  // namespace

const char program_version[] = "Pinnwand 1.0";
const char door_arguments[] = "DROPFILE WANDDATEI [PORT:address:irq | PORT:F:n | PORT:D:n]";
const char door_description[] =
    "Pinnwand, a one-liner wall for BBS callers: the caller reads the last 15\n"
    "lines left by callers and may add one. WANDDATEI is the wall, a text file\n"
    "all nodes share (made when the first line is added).\n"
    "\n"
    "Exit status: 0 the door ran the session; 1 a wrong call; 2 a line is\n"
    "malformed or cannot be opened; 4 a path is longer than 127 characters; 5 a\n"
    "signal came before the door opened; 10 + N the door did not open (error N\n"
    "of open_door).\n";

int door_main(int argc, char** argv)
{
    // A test may run several sessions in one process: this door's own state
    // starts afresh with each, as the kit's does with kit_reset().
    door_opened = 0;
    door_closed = 0;
    door.program_name = program_version;
    door.prompt_texts[2] = "Dr\x81" "cke <ENTER> zum Weitermachen";
    door.prompt_texts[7] = "(Enter=nichts)? ";
    door.prompt_texts[8] = "(Enter=ja) ";
    door.prompt_texts[9] = "(Enter=nein) ";
    door.prompt_texts[10] = " (Enter) oder (J)a, (N)ein, (NS)nonstop? ";
    door.prompt_texts[11] = "Weiter: ";
    door.exit_texts[0] = "Zur\x81" "ck zum System, bitte warten...\r\n";
    door.exit_texts[1] = "\r\n\aVerbindung verloren!";
    door.exit_texts[2] = "\r\n\aKeine Eingabe mehr, die Verbindung wird getrennt!";
    door.exit_texts[3] = "\r\n\aDer Sysop holt dich zur\x81" "ck ins System...";
    door.exit_texts[4] = "\r\n\aDeine Zeit ist um, zur\x81" "ck ins System!";
    local_session_text = "Auf diesem Knoten l\x84uft gerade eine lokale Sitzung, die Pinnwand ist besetzt.";
    set_inactivity_limits(2, 5);
    clear_local_screen();

    if (argc < 3) {
        print_console("\nFalscher Aufruf der Pinnwand !");
        // By the name it was started by, which the sysop types again.
        print_console("\nSyntax : ");
        print_console(argc > 0 && argv[0] != nullptr ? argv[0] : "PINNWAND");
        print_console(" <X:\\PFAD\\DORINFOx.DEF> <X:\\PFAD\\PINNWAND.TXT>\n");
        return EXIT_WRONG_CALL;
    }
    if (!text_fits(argv[1], DROP_FILE_PATH_SIZE) || !text_fits(argv[2], WALL_PATH_SIZE)) {
        print_console("\nEin Pfad ist zu lang (h\x94" "chstens 127 Zeichen) !");
        return EXIT_PATH_TOO_LONG;
    }
    text_copy(drop_file_path, argv[1], DROP_FILE_PATH_SIZE - 1);
    text_copy(wall_path, argv[2], WALL_PATH_SIZE - 1);
    DoorOpenError result = open_door(drop_file_path, argc > 3 ? argv[3] : nullptr);
    if (result != DOOR_OPEN_OK) {
        char number[8];
        format_decimal(result, number);
        print_console("\nDie T\x81" "r \x94" "ffnet nicht, Fehlernummer : ");
        print_console(number);
        return EXIT_DOOR_NOT_OPENED + static_cast<int>(result);
    }
    door_opened = 1;
    register_exit_routine(exit_routine);

    read_wall();
    show_wall();
    show_time_left();
    if (door.session_ended != 1) offer_to_pin();
    if (door.session_ended != 1) press_enter();
    return EXIT_SESSION_RAN;
}
