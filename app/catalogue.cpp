#include "app/catalogue.h"

#include "door/common/dos_file.h"
#include "door/common/text.h"

TextCatalogue catalogue;

namespace {

// A line is read as a C library's fgets with an 80-byte buffer would read it:
// at most 79 characters, up to and including LF. The loader's results (which
// pair is listed, how an over-long line shifts the rest) follow from that.
enum { LINE_BUFFER_SIZE = 80, CHUNK_SIZE = 128 };

struct CatalogueReader {
    uint16_t handle = 0;
    uint8_t chunk[CHUNK_SIZE] = {};
    uint16_t chunk_length = 0;
    uint16_t chunk_position = 0;
    bool end_of_file = false;
    bool line_feed_due = false;
};

char line[LINE_BUFFER_SIZE];

// True when a byte is waiting in the chunk, reading the next chunk if need
// be (a DOS read error counts as the end, the catalogue cannot be read
// further either way).
bool byte_waiting(CatalogueReader& reader)
{
    if (reader.chunk_position < reader.chunk_length) return true;
    uint16_t got = 0;
    dos_read(reader.handle, reader.chunk, CHUNK_SIZE, got);
    reader.chunk_position = 0;
    reader.chunk_length = got <= CHUNK_SIZE ? got : static_cast<uint16_t>(CHUNK_SIZE);
    return reader.chunk_length > 0;
}

// Next byte of the file, or false once the end is met. Every line end, be it
// CR LF, a lone LF or a lone CR, comes out as CR LF, so a catalogue written
// on any system reads as the DOS one would.
bool next_byte(CatalogueReader& reader, uint8_t& byte)
{
    if (reader.line_feed_due) {
        reader.line_feed_due = false;
        byte = '\n';
        return true;
    }
    if (!byte_waiting(reader)) {
        reader.end_of_file = true;
        return false;
    }
    byte = reader.chunk[reader.chunk_position++];
    if (byte == '\r' || byte == '\n') {
        if (byte == '\r' && byte_waiting(reader) && reader.chunk[reader.chunk_position] == '\n')
            ++reader.chunk_position;
        byte = '\r';
        reader.line_feed_due = true;
    }
    return true;
}

void skip_byte_order_mark(CatalogueReader& reader)
{
    if (byte_waiting(reader))
        reader.chunk_position = byte_order_mark_length(reader.chunk, reader.chunk_length);
}

// Fills `line` with the next line less its last two characters. A read that
// meets the end before any character leaves `line` as it was, so its stale
// text is trimmed once more; that slot is the one the count leaves out.
void read_line(CatalogueReader& reader)
{
    uint16_t length = 0;
    uint8_t byte = 0;
    while (length < LINE_BUFFER_SIZE - 1 && next_byte(reader, byte)) {
        line[length++] = static_cast<char>(byte);
        if (byte == '\n') break;
    }
    if (length > 0) line[length] = 0;

    // A NUL inside the line ends its text, as it would for strlen.
    uint16_t text = text_length(line);
    line[text < 2 ? 0 : text - 2] = 0;
}

}  // namespace

void load_catalogue(uint16_t handle)
{
    CatalogueReader reader;
    reader.handle = handle;
    // The stale text a short read leaves must be this file's, never a line
    // of a catalogue loaded before: every load starts with an empty line.
    line[0] = 0;
    skip_byte_order_mark(reader);
    int16_t slot = 0;
    do {
        read_line(reader);
        text_copy(catalogue.paths[slot], line, CATALOGUE_TEXT_SIZE - 1);
        read_line(reader);
        text_copy(catalogue.titles[slot], line, CATALOGUE_TEXT_SIZE - 1);
        ++slot;
    } while (!reader.end_of_file && slot < CATALOGUE_SLOTS);
    catalogue.count = static_cast<int16_t>(slot - 1);
}
