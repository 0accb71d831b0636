// Inert stand-ins for what the skate and the keyboard use of parts that are
// not here yet: hints that nothing shows, no network.
#include "match/skate_links.h"

uint16_t PendingHint = 0;
uint16_t ShownHints = 0;

