// One image decoder run the way materials use it: size query, palette, and
// drawing into a pane inside the Window and one hanging off its corner.
#ifndef TESTS_FUZZ_FUZZ_IMAGE_H
#define TESTS_FUZZ_FUZZ_IMAGE_H

#include "tests/fuzz/fuzz_check.h"

template <typename Draw>
void FuzzDrawImage(Draw draw)
{
    {
        FuzzCanvas c;
        Pane pane{&c.window, 8, 4, 71, 51};
        draw(&pane);
        c.CheckOnlyInside(8, 4, 71, 51);
    }
    {
        FuzzCanvas c;
        Pane pane{&c.window, -20, -10, 30, 200};
        draw(&pane);
        c.CheckOnlyInside(0, 0, 30, FuzzCanvas::H - 1);
    }
}

#endif
