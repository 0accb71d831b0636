// The impact effect's handler: five frames over 19 ticks, then it asks to be
// removed at the end of the frame.
#include "match/effect.h"

#include <cstdlib>

#include "engine/locale.h"
#include "engine/object.h"
#include "match/game_object.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/world.h"

uint32_t ImpactTemplateCounter = 0;

namespace {
// Returns 1 on failure with nothing left allocated. Joining the list comes before the template is
// picked, so a refused effect does not use up a turn of the counter.
int Create(GameObject* effect) {
    auto* state = static_cast<EffectState*>(calloc(1, sizeof(EffectState)));
    if (!state) return 1;
    if (ListAddHead(WorldObjectList, effect) != 0) {
        free(state);
        return 1;
    }
    TPL* tpl = ImpactTemplates[ImpactTemplateCounter % IMPACT_TEMPLATES];
    ImpactTemplateCounter += 1;
    // An effect without a template has no shape but still ticks and expires normally.
    effect->shape = tpl ? ShapeConstruct(tpl) : nullptr;
    if (effect->shape && WorldLocale) LOCALE_add_instance(WorldLocale, effect->shape->instance);
    effect->kind = KIND_EFFECT;
    effect->state = state;
    return 0;
}

// With c the count before this tick, c = 0 to 2 shows frame 0, 3 to 6 frame 1, 7 to 10 frame 2, 11
// to 14 frame 3 and 15 to 18 frame 4. The next tick, c = 19, only sets the delete flag.
void Tick(GameObject* effect, EffectState* state) {
    const uint32_t c = state->ticks;
    state->ticks = c + 1;
    if (c >= EFFECT_TICKS) {
        effect->flags |= OBJECT_DELETE;
    } else if (effect->shape) {
        OBJECT_set_frame(effect->shape, static_cast<int32_t>((c + 1) >> 2));
    }
}
}  // namespace

int ImpactEffectHandler(GameObject* effect, ObjectMessage* message) {
    auto* state = static_cast<EffectState*>(effect->state);
    switch (message->type) {
    case MSG_CREATE:
        return Create(effect);
    case MSG_DESTROY:
        free(state);
        effect->state = nullptr;
        return 0;
    case MSG_TICK:
        if (state) Tick(effect, state);
        return 0;
    default:
        return 0;
    }
}
