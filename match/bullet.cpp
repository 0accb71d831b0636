// The bullet's handler: straight flight, a burst on the ground or on a hit,
// and the activation of a bullet that came from the network.
#include "match/bullet.h"

#include <cstdlib>

#include "engine/locale.h"
#include "engine/object.h"
#include "match/effect.h"
#include "match/game_object.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/surface.h"
#include "match/world.h"

namespace {
// Without a world or a shape there is nothing to show, and the bullet still flies and bursts
// unseen.
void ShowShape(GameObject* bullet) {
    if (!WorldLocale) return;
    if (bullet->shape) LOCALE_add_instance(WorldLocale, bullet->shape->instance);
}

int Create(GameObject* bullet, uint32_t owner) {
    auto* state = static_cast<BulletState*>(calloc(1, sizeof(BulletState)));
    if (!state) return 1;
    // The state is attached only after the bullet is in the world's list, so a failure here can
    // free it without leaving the object a dangling pointer.
    if (ListAddHead(WorldObjectList, bullet) != 0) {
        free(state);
        return 1;
    }
    bullet->shape = BulletTemplate ? ShapeConstruct(BulletTemplate) : nullptr;
    bullet->kind = KIND_BULLET;
    bullet->tickStart = {bullet->transform.w[3], bullet->transform.w[7], bullet->transform.w[11]};
    state->owner = owner;
    // Velocity is still zero here; it can be set only once create has made the state.
    state->age = 1;
    bullet->state = state;
    ShowShape(bullet);
    return 0;
}

void Tick(GameObject* bullet, BulletState* state) {
    state->timeLeft = FIXED_ONE;
    // Tested before the count goes up: a bullet starting at age 1 moves on 100 ticks and is marked
    // for deletion on the 101st.
    if (state->age > BULLET_LIFETIME) {
        bullet->flags |= OBJECT_DELETE;
        return;
    }
    state->age += 1;
    // z grows downward: a z beyond the ground's is under the surface.
    if (bullet->transform.w[11] > GroundHeight(bullet->transform.w[3], bullet->transform.w[7], nullptr)) {
        // The height is tested before the move, so a bullet carried under the surface by this
        // tick's move is caught on the next.
        SendObjectMessage(bullet, MSG_HIT);
    }
    MATRIX_translate_v(&bullet->transform, &state->velocity);
}

void Burst(GameObject* bullet) {
    GameObject* effect = CreateObject(ImpactEffectHandler);
    if (effect) {
        MATRIX_set_translation(&effect->transform, bullet->transform.w[3], bullet->transform.w[7],
                               bullet->transform.w[11]);
    }
    // Set even when no effect could be created, so a hit always ends the bullet. The object is
    // only marked here, not freed.
    bullet->flags |= OBJECT_DELETE;
}
}  // namespace

int BulletHandler(GameObject* bullet, ObjectMessage* message) {
    auto* state = static_cast<BulletState*>(bullet->state);
    switch (message->type) {
    case MSG_CREATE:
        return Create(bullet, message->param);
    case MSG_DESTROY:
        free(state);
        bullet->state = nullptr;
        return 0;
    case MSG_HIT:
        Burst(bullet);
        return 0;
    case MSG_TICK:
        // State is null once destroy has run, so tick and action check it first; a hit needs only
        // the transform.
        if (state) Tick(bullet, state);
        return 0;
    case MSG_ACTION:
        // Restarts the lifetime count at activation, whatever age the bullet had reached.
        if (state) state->age = 0;
        ShowShape(bullet);
        bullet->flags &= ~OBJECT_INACTIVE;
        return 0;
    default:
        return 0;
    }
}
