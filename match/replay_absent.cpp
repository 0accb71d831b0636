// The host build's replay edge: no window to copy the picture to.
#include "match/replay.h"
#include "match/replay_absent.h"

uint32_t ReplayPresentCount = 0;

void PresentReplayPicture() { ++ReplayPresentCount; }
