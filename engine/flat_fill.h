// The flat polygon fill: a second, simpler way to show a VIEW. Each visible
// face of the first list is filled in its material's palette index at half
// resolution, with light-shaded edges, into the Window of the VIEW's camera.
// The faces come from a VIEW rendered at twice the target's resolution.
#ifndef ENGINE_FLAT_FILL_H
#define ENGINE_FLAT_FILL_H

#include <cstdint>

struct VIEW;
struct ViewFace;
struct ViewVertex;

// Colours of one-line (degenerate) faces: for faces of colour 39, of colour
// 68, and of any other. The world set-up picks them (PickDegenerateColours).
extern uint8_t DegenerateRed;
extern uint8_t DegenerateBlue;
extern uint8_t DegenerateGrey;
// The palette colours nearest to (255, 80, 80), (80, 80, 255), (80, 80, 80).
void PickDegenerateColours();

// Debug-level bit that logs every face the fill skips.
const uint32_t FLAT_FILL_LOG_LEVEL = 0x1000;

void FillViewFaces(VIEW* view);
void FillFace(VIEW* view, ViewFace* face);
void FillPolygonHalf(const ViewVertex* v, int32_t n, int32_t colour);
void FillDegenerate(const ViewVertex* v, int32_t n, int32_t y, int32_t colour);
void FillHLine(int32_t x0, int32_t x1, int32_t y, int32_t colour);

#endif
