// The reading room's list of texts, loaded once from TOLVAR.KFG.
#ifndef TOLVARIN_APP_CATALOGUE_H
#define TOLVARIN_APP_CATALOGUE_H

#include <stdint.h>

enum { CATALOGUE_SLOTS = 50, CATALOGUE_TEXT_SIZE = 80 };

struct TextCatalogue {
    char paths[CATALOGUE_SLOTS][CATALOGUE_TEXT_SIZE];
    char titles[CATALOGUE_SLOTS][CATALOGUE_TEXT_SIZE];
    int16_t count;
};

extern TextCatalogue catalogue;

// Reads pairs of lines from an open DOS handle into `catalogue`.
void load_catalogue(uint16_t handle);

#endif
