#include "engine/view.h"

#include "engine/pspace.h"

void VIEW_destroy(VIEW* view) {
    if (!view) return;
    PaneFree(view->spritePane);
    WindowFree(view->spriteWindow);
    CountedFree(view->firstFace);
    CountedFree(view->firstVertex);
    CountedFree(view);
}
