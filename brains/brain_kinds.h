// Which brain drives a skate: the kind its handler runs, and its state word
// (for traces, the runner's figures and the benchmark).
#ifndef BRAINS_BRAIN_KINDS_H
#define BRAINS_BRAIN_KINDS_H

#include <cstdint>

struct BrainKind;
struct GameObject;

// Null for an object no brain drives (a human skate, the ball).
const BrainKind* BrainKindOf(const GameObject* object);
// The state word of the brain driving object; 0 for none.
uint16_t BrainStateOf(GameObject* object);

#endif
