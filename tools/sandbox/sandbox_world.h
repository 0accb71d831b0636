// The world the text sandboxes (zxphysics, zxdrive, zxmatch, zxperiod) play in, made
// as a game makes it (Init3D, LoadTemplates), with the world object list and
// a field of a generated data set, and torn down with Destroy3D.
#ifndef TOOLS_SANDBOX_SANDBOX_WORLD_H
#define TOOLS_SANDBOX_SANDBOX_WORLD_H

#include <cstdint>

// Enters dataDir, makes the world and loads fieldName into CurrentField.
// On failure prints "<tool>: <why>" to stderr and returns false.
bool SandboxOpenWorld(const char* tool, const char* dataDir, const char* fieldName);
// Frees the field, the object list, the game resources and the world.
void SandboxCloseWorld();

struct GameObject;
// A human skate of the team on the field's start point (heading 180 for
// team 2) with the player and skate files; null when it cannot be made.
GameObject* SandboxMakeSkate(uint16_t team, uint16_t kind, int start, const char* playerFile, const char* skateFile);
// Takes a skate off the world list and frees it without its destroy
// message, which would write its player file back into the data set.
void SandboxDropSkate(GameObject* skate);

inline double SandboxUnits(int32_t v) { return v / 65536.0; }

struct GameObject;

// The match clock of the sandboxes: driven by SandboxTick, read through
// the MatchClock seam.
extern uint32_t SandboxClockMs;
uint32_t SandboxClock();

// True when the world holds the ball's templates (LoadTemplates loads them
// with the bullet's and the impacts').
bool SandboxLoadBallTemplates();
// TheBall, resting on the ground at the centre of the field; null when it
// cannot be made.
GameObject* SandboxMakeBall();
// One match tick at 60 per second: the clock, the ball's goal check, the
// tick message to every object, the collisions and the removal of objects
// flagged for deletion.
void SandboxTick(uint32_t tick);

#endif
