// LOCALE: a scene list, a fixed-capacity array of INSTANCEs in insertion
// order that a camera renders. Each entry holds one reference of its
// instance.
#ifndef ENGINE_LOCALE_H
#define ENGINE_LOCALE_H

#include <cstddef>
#include <cstdint>

struct PSPACE;
struct INSTANCE;
struct CAMERA;
struct VIEW;

enum {
    LOCALE_FULL = 0,
    LOCALE_ADDED = 1,
    LOCALE_PRESENT = 2,
};

struct LOCALE {
    PSPACE* owner;
    int32_t count;
    INSTANCE** entries;  // 0 .. count-1 used, no gaps
    int32_t level;       // 16.16; kept for the game, not read here
    int32_t capacity;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(LOCALE) == 20, "LOCALE is five words");
#endif

// A capacity of 0 (or below) becomes 1.
LOCALE* LOCALE_construct(PSPACE* pspace, int32_t capacity);
// Releases every entry (destroying instances left without references).
void LOCALE_destroy(LOCALE* locale);
// LOCALE_ADDED, LOCALE_PRESENT (no second reference) or LOCALE_FULL.
int32_t LOCALE_add_instance(LOCALE* locale, INSTANCE* instance);
// Takes the entry out keeping the order; the reference is dropped without
// destroying the instance.
void LOCALE_remove_instance(LOCALE* locale, INSTANCE* instance);
void LOCALE_transform(LOCALE* locale, CAMERA* camera);
// 0 at the first entry that does not fit the view.
int32_t LOCALE_render(LOCALE* locale, VIEW* view);
void LOCALE_set_level(LOCALE* locale, int32_t level);

#endif
