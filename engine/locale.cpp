/*
 * Keeps a list of instances whose array is allocated once and does not grow, and runs the
 * per-entry work over it in list order. Adding takes a reference and removal or destruction gives
 * it back, so an instance stays counted while it is listed. LOCALE_transform hands each entry the
 * camera's matrix, and LOCALE_render hands the entries the view.
 */
#include "engine/locale.h"

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/pspace.h"

LOCALE* LOCALE_construct(PSPACE* pspace, int32_t capacity) {
    if (capacity <= 0) capacity = 1;
    LOCALE* locale = static_cast<LOCALE*>(CountedCalloc(1, sizeof(LOCALE)));
    INSTANCE** entries = nullptr;
    if (locale) {
        entries = static_cast<INSTANCE**>(CountedCalloc(static_cast<uint32_t>(capacity), sizeof(INSTANCE*)));
    }
    // Either failed allocation ends here, because entries also stays null when the LOCALE itself
    // could not be made.
    if (!entries) {
        CountedFree(locale);
        PSPACE_error(pspace, "LOCALE_construct(): Insufficient memory.");
        return nullptr;
    }
    locale->owner = pspace;
    locale->entries = entries;
    locale->capacity = capacity;
    return locale;
}

void LOCALE_destroy(LOCALE* locale) {
    if (!locale) return;
    for (int32_t i = 0; i < locale->count; ++i) INSTANCE_release(locale->entries[i]);
    CountedFree(locale->entries);
    CountedFree(locale);
}

int32_t LOCALE_add_instance(LOCALE* locale, INSTANCE* instance) {
    // Fullness is tested before presence, so a full locale answers LOCALE_FULL even for an
    // instance it already lists.
    if (locale->count >= locale->capacity) {
        PSPACE_error(locale->owner, "LOCALE_add_instance(): Locale is full.");
        return LOCALE_FULL;
    }
    for (int32_t i = 0; i < locale->count; ++i) {
        if (locale->entries[i] == instance) return LOCALE_PRESENT;
    }
    locale->entries[locale->count++] = instance;
    instance->references += 1;
    return LOCALE_ADDED;
}

void LOCALE_remove_instance(LOCALE* locale, INSTANCE* instance) {
    for (int32_t i = 0; i < locale->count; ++i) {
        if (locale->entries[i] != instance) continue;
        // Closes the gap: removing B from A, B, C moves C to index 1 and clears index 2. One match
        // is enough, as LOCALE_add_instance lists no instance twice.
        for (int32_t j = i + 1; j < locale->count; ++j) locale->entries[j - 1] = locale->entries[j];
        locale->count -= 1;
        locale->entries[locale->count] = nullptr;
        instance->references -= 1;
        return;
    }
}

void LOCALE_transform(LOCALE* locale, CAMERA* camera) {
    for (int32_t i = 0; i < locale->count; ++i) INSTANCE_transform(locale->entries[i], &camera->matrix);
}

int32_t LOCALE_render(LOCALE* locale, VIEW* view) {
    for (int32_t i = 0; i < locale->count; ++i) {
        if (!INSTANCE_render(locale->entries[i], view)) return 0;
    }
    return 1;
}

void LOCALE_set_level(LOCALE* locale, int32_t level) { locale->level = level; }
