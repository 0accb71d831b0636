/*
 * Each call is counted, even with no handle set, and no window is destroyed.
 */
#include "match/status_seams.h"

#include "match/session.h"

uint32_t StatusWindowCloses = 0;

void CloseStatusWindow() {
    StatusWindowCloses += 1;
    StatusWindow = nullptr;
}
