/*
 * Identifies a skate's brain by looking its handler up among the seven brain handlers, then reads
 * the state word from the tail at the offset the matched kind gives. The handler is the only key,
 * so an object whose handler is swapped during play answers with its new kind from then on.
 */
#include "brains/brain_kinds.h"

#include "brains/pair_opponents.h"
#include "brains/pair_teammate.h"
#include "brains/solo_opponent.h"
#include "brains/trio_opponents.h"
#include "brains/trio_teammate.h"
#include "match/game_object.h"

const BrainKind* BrainKindOf(const GameObject* object)
{
    if (!object || !object->state) return nullptr;
    const struct {
        ObjectHandler handler;
        const BrainKind* kind;
    } kinds[] = {
        {SoloOpponentHandler, &SoloBrainKind}, {PairTeammateHandler, &PairTeammateKind},
        {PairLeadHandler, &PairLeadKind},      {PairSupportHandler, &PairSupportKind},
        {TrioTeammateHandler, &TrioTeammateKind}, {TrioLeadHandler, &TrioLeadKind},
        {TrioSupportHandler, &TrioSupportKind},
    };
    for (const auto& k : kinds) {
        if (object->handler == k.handler) return k.kind;
    }
    return nullptr;
}

uint16_t BrainStateOf(GameObject* object)
{
    const BrainKind* kind = BrainKindOf(object);
    if (!kind) return 0;
    // BrainKindOf has already turned away a null object and one without a state, so there is a
    // tail to read here.
    return *reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(BrainTailOf(object)) + kind->stateOffset);
}
