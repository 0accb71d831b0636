// The renderer's entry points that shapes, instances and cameras call: the
// VIEW's per-frame steps, the two sprite face callbacks every OBJECT carries,
// and the destroy routine of the third instance attachment kind. The
// renderer's modules define them.
#ifndef ENGINE_RENDER_ENTRY_H
#define ENGINE_RENDER_ENTRY_H

#include <cstdint>

struct VIEW;
struct ViewFace;
struct OBJECT;
struct CAMERA;

// 1 when the object was added (or culled), 0 when the view ran out of room.
int32_t VIEW_add_object(VIEW* view, OBJECT* object);
int32_t VIEW_add_object_parts(VIEW* view, OBJECT* object);
void VIEW_reset(VIEW* view);
void VIEW_set_camera(VIEW* view, CAMERA* camera);
int32_t VIEW_render(VIEW* view);
int32_t VIEW_draw(VIEW* view);

// Maps the object's current sprite onto a camera-facing face.
void SpriteFaceCallback(ViewFace* face, int32_t viewIndex);
// Draws a sprite face of the second face list.
void SpriteTextureFaceCallback(ViewFace* face, VIEW* view);
// Forgets that the sprite table in this file image was found valid; the
// material calls it whenever it reads the file again or frees it.
void SpriteFacesForget(const uint8_t* image);

// Destroys an attachment of the third kind: clears and destroys its INSTANCE
// (the attachment's first word), then frees it. Null is ignored.
void DestroyNodeLink4(void* thing);

#endif
