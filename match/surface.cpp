#include "match/surface.h"

#include "match/field.h"

namespace {
const int32_t HALF_CELL = 16 << 16;        // 16.0
const int32_t PLANE_NORMAL_Z = 1024 << 16; // 32.0 x 32.0

struct Grid {
    const int32_t* heights;
    int32_t width;
    int32_t depth;
    int32_t originX;
    int32_t originY;
};

bool CurrentGrid(Grid* grid) {
    const Field* field = CurrentField;
    if (!field || !field->heights || field->gridWidth < FIELD_GRID_MIN || field->gridDepth < FIELD_GRID_MIN) {
        return false;
    }
    *grid = {field->heights, field->gridWidth, field->gridDepth, field->gridOriginX, field->gridOriginY};
    return true;
}

int32_t Height(const Grid& g, int32_t i, int32_t j) { return g.heights[j * g.width + i]; }

// i x 32.0 - origin, with the shift done unsigned.
int32_t PointX(const Grid& g, int32_t i) { return WrapSub(static_cast<int32_t>(static_cast<uint32_t>(i) << 21), g.originX); }
int32_t PointY(const Grid& g, int32_t j) { return WrapSub(static_cast<int32_t>(static_cast<uint32_t>(j) << 21), g.originY); }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// 32 x a height difference; neighbouring heights differ by far less than
// 1024.0, so the product stays in range.
int32_t Slope(int32_t from, int32_t to, int32_t sign) {
    uint32_t d = static_cast<uint32_t>(WrapSub(from, to)) * 32u;
    return sign > 0 ? static_cast<int32_t>(d) : WrapNeg(static_cast<int32_t>(d));
}

struct Plane {
    VECTOR corner;
    VECTOR normal;
};

// Corner, x neighbour and y neighbour of each kind, as offsets in the cell.
struct PlaneKind {
    int ci, cj, xi, xj, yi, yj;
};
const PlaneKind Kinds[5] = {
    {0, 0, 0, 0, 0, 0},
    {1, 1, 0, 1, 1, 0},  // 1: corner (i+1, j+1)
    {1, 0, 0, 0, 1, 1},  // 2: corner (i+1, j)
    {0, 1, 1, 1, 0, 0},  // 3: corner (i, j+1)
    {0, 0, 1, 0, 0, 1},  // 4: corner (i, j)
};

Plane CornerPlane(const Grid& g, int kind, int32_t i, int32_t j) {
    const PlaneKind& k = Kinds[kind];
    int32_t hc = Height(g, i + k.ci, j + k.cj);
    int32_t hx = Height(g, i + k.xi, j + k.xj);
    int32_t hy = Height(g, i + k.yi, j + k.yj);
    Plane p;
    p.corner = {PointX(g, i + k.ci), PointY(g, j + k.cj), hc};
    p.normal = {Slope(hc, hx, k.xi > k.ci ? 1 : -1), Slope(hc, hy, k.yj > k.cj ? 1 : -1), PLANE_NORMAL_Z};
    NormalizeVectorFast(&p.normal);
    return p;
}

int32_t Dot(const VECTOR& a, const VECTOR& b) {
    return WrapAdd(WrapAdd(FixedMul(a.x, b.x), FixedMul(a.y, b.y)), FixedMul(a.z, b.z));
}

bool CellInside(const Grid& g, int32_t i, int32_t j) {
    return i >= 0 && i <= g.width - 2 && j >= 0 && j <= g.depth - 2;
}

// Distance above the plane of kind in cell (i, j); 10000.0 for a cell off
// the grid, which then never wins.
int32_t PlaneDistance(const Grid& g, int kind, const VECTOR* point, int32_t i, int32_t j, VECTOR* normal) {
    if (!CellInside(g, i, j)) {
        *normal = {0, 0, FIXED_ONE};
        return SURFACE_FAR;
    }
    Plane p = CornerPlane(g, kind, i, j);
    *normal = p.normal;
    return WrapSub(Dot(p.normal, p.corner), Dot(p.normal, *point));
}

int32_t FlatDistance(const VECTOR* point, VECTOR* normal) {
    *normal = {0, 0, FIXED_ONE};
    return WrapNeg(point->z);
}

// The point's cell (clamped to 1 .. size - 2) and whether it lies in the
// high half of it along x and y (exactly 16.0 counts as low).
struct Place {
    int32_t i, j;
    bool highX, highY;
};

Place Locate(const Grid& g, int32_t x, int32_t y) {
    Place p;
    p.i = Clamp(WrapAdd(x, g.originX) >> 21, 1, g.width - 2);
    p.j = Clamp(WrapAdd(y, g.originY) >> 21, 1, g.depth - 2);
    p.highX = WrapSub(x, PointX(g, p.i)) > HALF_CELL;
    p.highY = WrapSub(y, PointY(g, p.j)) > HALF_CELL;
    return p;
}

int32_t Distance(int kind, const VECTOR* point, int32_t i, int32_t j, VECTOR* normal) {
    Grid g;
    if (!CurrentGrid(&g)) return FlatDistance(point, normal);
    return PlaneDistance(g, kind, point, i, j, normal);
}
}  // namespace

int32_t GroundHeight(int32_t x, int32_t y, VECTOR* normal) {
    VECTOR ignored;
    if (!normal) normal = &ignored;
    Grid g;
    if (!CurrentGrid(&g)) {
        *normal = {0, 0, FIXED_ONE};
        return 0;
    }
    Place at = Locate(g, x, y);
    int kind = at.highX ? (at.highY ? 1 : 2) : (at.highY ? 3 : 4);
    Plane p = CornerPlane(g, kind, at.i, at.j);
    *normal = p.normal;
    int32_t numerator = WrapSub(WrapSub(Dot(p.normal, p.corner), FixedMul(p.normal.x, x)), FixedMul(p.normal.y, y));
    return FixedDiv(numerator, p.normal.z);
}

int32_t SurfaceTriangleDistance1(const VECTOR* point, int32_t i, int32_t j, VECTOR* normal) {
    return Distance(1, point, i, j, normal);
}
int32_t SurfaceTriangleDistance2(const VECTOR* point, int32_t i, int32_t j, VECTOR* normal) {
    return Distance(2, point, i, j, normal);
}
int32_t SurfaceTriangleDistance3(const VECTOR* point, int32_t i, int32_t j, VECTOR* normal) {
    return Distance(3, point, i, j, normal);
}
int32_t SurfaceTriangleDistance4(const VECTOR* point, int32_t i, int32_t j, VECTOR* normal) {
    return Distance(4, point, i, j, normal);
}

int32_t SurfaceDistance(int32_t x, int32_t y, int32_t z, VECTOR* normal) {
    VECTOR ignored;
    if (!normal) normal = &ignored;
    VECTOR point = {x, y, z};
    Grid g;
    if (!CurrentGrid(&g)) return FlatDistance(&point, normal);
    Place at = Locate(g, x, y);
    // Own cell, x-neighbour cell, y-neighbour cell: the three planes through
    // the corner nearest the point.
    struct Candidate {
        int kind;
        int32_t i, j;
    } c[3];
    int32_t i = at.i, j = at.j;
    if (!at.highX && !at.highY) {
        c[0] = {4, i, j}, c[1] = {2, i - 1, j}, c[2] = {3, i, j - 1};
    } else if (!at.highX) {
        c[0] = {3, i, j}, c[1] = {1, i - 1, j}, c[2] = {4, i, j + 1};
    } else if (!at.highY) {
        c[0] = {2, i, j}, c[1] = {4, i + 1, j}, c[2] = {1, i, j - 1};
    } else {
        c[0] = {1, i, j}, c[1] = {3, i + 1, j}, c[2] = {2, i, j + 1};
    }
    int32_t best = PlaneDistance(g, c[0].kind, &point, c[0].i, c[0].j, normal);
    for (int k = 1; k < 3; ++k) {
        VECTOR n;
        int32_t d = PlaneDistance(g, c[k].kind, &point, c[k].i, c[k].j, &n);
        if (d <= best) {  // on ties the later plane wins
            best = d;
            *normal = n;
        }
    }
    return best;
}
