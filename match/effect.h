// The impact effect: a short animated shape left where a bullet burst, shown
// for 19 ticks. The four impact templates are used in turn.
#ifndef MATCH_EFFECT_H
#define MATCH_EFFECT_H

#include <cstdint>

struct GameObject;
struct ObjectMessage;

const uint32_t EFFECT_TICKS = 19;
const uint32_t IMPACT_TEMPLATES = 4;

struct EffectState {
    uint32_t ticks;
};

// Picks the next effect's template; counts every effect made in the run.
extern uint32_t ImpactTemplateCounter;

// create, destroy, tick; result 0; other messages are ignored.
int ImpactEffectHandler(GameObject* object, ObjectMessage* message);

#endif
