// Stand-ins for the renderer's per-frame steps until the renderer is linked:
// shapes are accepted and nothing is drawn.
#include "engine/render_entry.h"

int32_t VIEW_add_object(VIEW*, OBJECT*) { return 1; }
int32_t VIEW_add_object_parts(VIEW*, OBJECT*) { return 1; }
void VIEW_reset(VIEW*) {}
void VIEW_set_camera(VIEW*, CAMERA*) {}
int32_t VIEW_render(VIEW*) { return 1; }
int32_t VIEW_draw(VIEW*) { return 1; }
void SpriteFaceCallback(ViewFace*, int32_t) {}
void SpriteTextureFaceCallback(ViewFace*, VIEW*) {}

