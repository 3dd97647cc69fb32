// Placeholder bodies until this module is built; each returns its "nothing
// happened" value so that the rest of the kit links and runs.
#include "app/catalogue.h"

TextCatalogue catalogue;

void load_catalogue(uint16_t handle)
{
    (void)handle;
}
