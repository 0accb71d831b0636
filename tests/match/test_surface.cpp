// Surface queries on flat, planar and ridged grids: heights, normals,
// distances, the quadrant rule at 16.0, points off the grid, and the
// neighbour plane off the grid's edge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "match/field.h"
#include "match/surface.h"

namespace {

const int32_t ONE = 65536;

// A field in memory: w x d points 32.0 apart, point 0 at (x0, y0).
class GridField {
public:
    GridField(int w, int d, double x0, double y0, double (*height)(int i, int j)) : heights_(w * d) {
        memset(&field_, 0, sizeof field_);
        field_.gridWidth = static_cast<int16_t>(w);
        field_.gridDepth = static_cast<int16_t>(d);
        field_.gridOriginX = static_cast<int32_t>(-x0 * ONE);
        field_.gridOriginY = static_cast<int32_t>(-y0 * ONE);
        for (int j = 0; j < d; ++j)
            for (int i = 0; i < w; ++i) heights_[j * w + i] = static_cast<int32_t>(std::lround(height(i, j) * ONE));
        field_.heights = heights_.data();
        CurrentField = &field_;
    }
    ~GridField() { CurrentField = nullptr; }

private:
    Field field_;
    std::vector<int32_t> heights_;
};

double FlatAt(int, int) { return -5.0; }
// z = -0.25 x + 0.125 y - 40 at the grid points (point i at x = 32 i - 160).
double Planar(int i, int j) { return -0.25 * (32.0 * i - 160) + 0.125 * (32.0 * j - 160) - 40; }
// Heights that differ from cell to cell, so the corner planes differ.
double Ridged(int i, int j) { return ((i * 7 + j * 3) % 5) * -2.0; }

double PlanarZ(double x, double y) { return -0.25 * x + 0.125 * y - 40; }

TEST(SurfaceTest, FlatGridIsLevelEverywhereIncludingOffTheGrid) {
    GridField grid(8, 6, -100, -80, FlatAt);
    const double points[][2] = {{0, 0}, {-100, -80}, {123.4, 79.9}, {-3000, 2000}, {16, 16}, {-84, -64}};
    for (const auto& p : points) {
        int32_t x = static_cast<int32_t>(p[0] * ONE), y = static_cast<int32_t>(p[1] * ONE);
        VECTOR n;
        EXPECT_EQ(GroundHeight(x, y, &n), -5 * ONE) << p[0] << "," << p[1];
        EXPECT_EQ(n.x, 0);
        EXPECT_EQ(n.y, 0);
        EXPECT_EQ(n.z, ONE);
        EXPECT_EQ(SurfaceDistance(x, y, -15 * ONE, &n), 10 * ONE);
        EXPECT_EQ(n.z, ONE);
        EXPECT_EQ(SurfaceDistance(x, y, -2 * ONE, &n), -3 * ONE);  // under the surface
    }
}

TEST(SurfaceTest, PlanarGridFollowsThePlaneInsideAndBeyond) {
    GridField grid(11, 11, -160, -160, Planar);
    // The plane's true unit normal into the ground.
    double len = std::sqrt(0.25 * 0.25 + 0.125 * 0.125 + 1);
    double nx = 0.25 / len, ny = -0.125 / len, nz = 1 / len;
    const double points[][2] = {{0, 0}, {5.5, -7.25}, {-150, 150}, {100, -20}, {-400, 0}, {0, 500}};
    for (const auto& p : points) {
        int32_t x = static_cast<int32_t>(p[0] * ONE), y = static_cast<int32_t>(p[1] * ONE);
        VECTOR n;
        double z = GroundHeight(x, y, &n) / 65536.0;
        EXPECT_NEAR(z, PlanarZ(p[0], p[1]), 0.01) << p[0] << "," << p[1];
        // Fast normalisation: close to, not exactly, unit length.
        double fx = n.x / 65536.0, fy = n.y / 65536.0, fz = n.z / 65536.0;
        double flen = std::sqrt(fx * fx + fy * fy + fz * fz);
        EXPECT_NEAR(fx / flen, nx, 1e-3);
        EXPECT_NEAR(fy / flen, ny, 1e-3);
        EXPECT_NEAR(fz / flen, nz, 1e-3);
        // 10.0 straight above: 10 cos(tilt), scaled by the normal's length.
        int32_t above = static_cast<int32_t>((PlanarZ(p[0], p[1]) - 10) * ONE);
        double d = SurfaceDistance(x, y, above, &n) / 65536.0;
        EXPECT_NEAR(d, 10 * fz, 0.02) << p[0] << "," << p[1];
        EXPECT_LT(d, 10000.0);
    }
}

// On a ridged grid the four corner planes of a cell differ, so the quadrant
// shows in the normal.
TEST(SurfaceTest, SixteenIntoACellCountsAsTheLowHalf) {
    GridField grid(8, 8, 0, 0, Ridged);
    int32_t cellX = 3 * 32 * ONE, cellY = 2 * 32 * ONE;
    struct Case {
        int32_t fx, fy;
        int kind;
    } cases[] = {
        {16 * ONE, 16 * ONE, 4},     {16 * ONE + 1, 16 * ONE, 2}, {16 * ONE, 16 * ONE + 1, 3},
        {16 * ONE + 1, 16 * ONE + 1, 1}, {1, 1, 4}, {31 * ONE, 31 * ONE, 1},
    };
    for (const Case& c : cases) {
        int32_t x = cellX + c.fx, y = cellY + c.fy;
        VECTOR ground;
        int32_t z = GroundHeight(x, y, &ground);
        VECTOR n;
        VECTOR p = {x, y, z};
        int32_t d = 0;
        switch (c.kind) {
        case 1: d = SurfaceTriangleDistance1(&p, 3, 2, &n); break;
        case 2: d = SurfaceTriangleDistance2(&p, 3, 2, &n); break;
        case 3: d = SurfaceTriangleDistance3(&p, 3, 2, &n); break;
        case 4: d = SurfaceTriangleDistance4(&p, 3, 2, &n); break;
        }
        EXPECT_LE(std::abs(d), 2) << "kind " << c.kind;
        EXPECT_EQ(memcmp(&n, &ground, sizeof n), 0) << "kind " << c.kind;
    }
}

TEST(SurfaceTest, SurfaceDistanceTakesTheNearestOfThreePlanes) {
    GridField grid(8, 8, 0, 0, Ridged);
    // Low/low quadrant of cell (3, 2): its kind 4, kind 2 of (2, 2), kind 3 of (3, 1).
    VECTOR p = {3 * 32 * ONE + 5 * ONE, 2 * 32 * ONE + 3 * ONE, -20 * ONE};
    VECTOR n4, n2, n3, best;
    int32_t d4 = SurfaceTriangleDistance4(&p, 3, 2, &n4);
    int32_t d2 = SurfaceTriangleDistance2(&p, 2, 2, &n2);
    int32_t d3 = SurfaceTriangleDistance3(&p, 3, 1, &n3);
    int32_t d = SurfaceDistance(p.x, p.y, p.z, &best);
    int32_t smallest = std::min(d4, std::min(d2, d3));
    EXPECT_EQ(d, smallest);
    const VECTOR& expect = d3 == smallest ? n3 : (d2 == smallest ? n2 : n4);
    EXPECT_EQ(memcmp(&best, &expect, sizeof best), 0);
}

TEST(SurfaceTest, NeighbourPlaneOffTheGridNeverWins) {
    // A grid sloping down toward its high-x edge: there the x-neighbour
    // plane would be off the grid.
    GridField grid(6, 6, 0, 0, [](int i, int) { return i * 3.0; });
    VECTOR off;
    VECTOR p = {4 * 32 * ONE + 30 * ONE, 2 * 32 * ONE + 20 * ONE, -10 * ONE};
    EXPECT_EQ(SurfaceTriangleDistance3(&p, 5, 2, &off), SURFACE_FAR);
    VECTOR n;
    int32_t d = SurfaceDistance(p.x, p.y, p.z, &n);
    EXPECT_LT(d, 100 * ONE);
    EXPECT_LT(n.x, 0);  // a real plane's normal, tilted against the slope
    // Far beyond the edge the last cell's planes extend.
    int32_t z = GroundHeight(400 * ONE, 50 * ONE, &n);
    EXPECT_NEAR(z / 65536.0, 400 * 3.0 / 32, 0.05);
}

TEST(SurfaceTest, NoGridReadsAsLevelGroundAtZero) {
    CurrentField = nullptr;
    VECTOR n;
    EXPECT_EQ(GroundHeight(5 * ONE, 7 * ONE, &n), 0);
    EXPECT_EQ(n.z, ONE);
    EXPECT_EQ(SurfaceDistance(0, 0, -12 * ONE, &n), 12 * ONE);
    VECTOR p = {0, 0, -ONE};
    EXPECT_EQ(SurfaceTriangleDistance1(&p, 0, 0, &n), ONE);
}

}  // namespace

namespace {

// The corner planes as the Part's table gives them, checked against grid
// points rather than against the code's own table: a plane of kind k in cell
// (i, j) runs through its corner and its two neighbours, and its normal is
// (32 (hc - hx) sx, 32 (hc - hy) sy, 1024.0) normalised by the fast length.
struct KindRow {
    int kind;
    int ci, cj;  // corner
    int xi, xj;  // x neighbour
    int yi, yj;  // y neighbour
    int fi, fj;  // the cell's fourth point, off the plane
};
const KindRow KindTable[] = {
    {1, 1, 1, 0, 1, 1, 0, 0, 0},
    {2, 1, 0, 0, 0, 1, 1, 0, 1},
    {3, 0, 1, 1, 1, 0, 0, 1, 0},
    {4, 0, 0, 1, 0, 0, 1, 1, 1},
};

int32_t KindDistance(int kind, const VECTOR* p, int32_t i, int32_t j, VECTOR* n) {
    switch (kind) {
    case 1: return SurfaceTriangleDistance1(p, i, j, n);
    case 2: return SurfaceTriangleDistance2(p, i, j, n);
    case 3: return SurfaceTriangleDistance3(p, i, j, n);
    default: return SurfaceTriangleDistance4(p, i, j, n);
    }
}

TEST(SurfaceTest, EachCornerPlaneRunsThroughItsCornerAndBothNeighbours) {
    GridField grid(8, 8, -40, 24, Ridged);
    auto point = [](int i, int j) {
        return VECTOR{static_cast<int32_t>((32.0 * i - 40) * ONE), static_cast<int32_t>((32.0 * j + 24) * ONE),
                      static_cast<int32_t>(std::lround(Ridged(i, j) * ONE))};
    };
    int offPlane = 0;
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 7; ++j) {
            for (const KindRow& k : KindTable) {
                VECTOR c = point(i + k.ci, j + k.cj), x = point(i + k.xi, j + k.xj), y = point(i + k.yi, j + k.yj);
                VECTOR n;
                for (const VECTOR* p : {&c, &x, &y}) {
                    EXPECT_NEAR(KindDistance(k.kind, p, i, j, &n) / 65536.0, 0.0, 0.002)
                        << "kind " << k.kind << " cell " << i << "," << j;
                }
                int32_t sx = k.xi > k.ci ? 1 : -1, sy = k.yj > k.cj ? 1 : -1;
                VECTOR expect = {32 * (c.z - x.z) * sx, 32 * (c.z - y.z) * sy, 1024 * ONE};
                NormalizeVectorFast(&expect);
                EXPECT_EQ(n.x, expect.x) << "kind " << k.kind << " cell " << i << "," << j;
                EXPECT_EQ(n.y, expect.y) << "kind " << k.kind << " cell " << i << "," << j;
                EXPECT_EQ(n.z, expect.z) << "kind " << k.kind << " cell " << i << "," << j;
                // Where the cell is not planar its fourth point lies off the
                // plane: the table's points are the ones that were used.
                VECTOR f = point(i + k.fi, j + k.fj);
                double h00 = Ridged(i, j), h11 = Ridged(i + 1, j + 1), h10 = Ridged(i + 1, j), h01 = Ridged(i, j + 1);
                if (std::abs(h00 + h11 - h10 - h01) > 1.0) {
                    EXPECT_GT(std::abs(KindDistance(k.kind, &f, i, j, &n) / 65536.0), 0.5)
                        << "kind " << k.kind << " cell " << i << "," << j;
                    ++offPlane;
                }
            }
        }
    }
    EXPECT_GT(offPlane, 40);
}

// Every quadrant of a cell picks the three planes of the Part's table (own
// cell, x-neighbour cell, y-neighbour cell) and gives the smallest distance
// with its normal, the later plane winning a tie.
TEST(SurfaceTest, EachQuadrantTakesTheNearestOfItsThreePlanes) {
    GridField grid(9, 9, 0, 0, Ridged);
    struct Quadrant {
        const char* what;
        double fx, fy;  // position in the cell
        int kinds[3];
        int di[3], dj[3];  // cell offsets of own, x-neighbour, y-neighbour
    } quadrants[] = {
        {"low/low", 5, 9, {4, 2, 3}, {0, -1, 0}, {0, 0, -1}},
        {"low/high", 11, 27, {3, 1, 4}, {0, -1, 0}, {0, 0, 1}},
        {"high/low", 24, 4, {2, 4, 1}, {0, 1, 0}, {0, 0, -1}},
        {"high/high", 29.5, 17, {1, 3, 2}, {0, 1, 0}, {0, 0, 1}},
    };
    int decided[3] = {0, 0, 0};
    for (const Quadrant& q : quadrants) {
        for (int ci = 2; ci <= 5; ++ci) {
            for (int cj = 2; cj <= 5; ++cj) {
                for (double height : {-30.0, -12.0, -4.0, 1.0, 6.0}) {
                    VECTOR p = {static_cast<int32_t>((32.0 * ci + q.fx) * ONE),
                                static_cast<int32_t>((32.0 * cj + q.fy) * ONE), static_cast<int32_t>(height * ONE)};
                    int32_t best = 0;
                    VECTOR bestNormal{};
                    int winner = -1;
                    for (int k = 0; k < 3; ++k) {
                        VECTOR n;
                        int32_t d = KindDistance(q.kinds[k], &p, ci + q.di[k], cj + q.dj[k], &n);
                        if (k == 0 || d <= best) {
                            best = d;
                            bestNormal = n;
                            winner = k;
                        }
                    }
                    VECTOR n;
                    EXPECT_EQ(SurfaceDistance(p.x, p.y, p.z, &n), best) << q.what << " cell " << ci << "," << cj;
                    EXPECT_EQ(memcmp(&n, &bestNormal, sizeof n), 0) << q.what << " cell " << ci << "," << cj;
                    decided[winner]++;
                }
            }
        }
    }
    // Each of the three planes wins somewhere, so none of them goes untested.
    for (int k = 0; k < 3; ++k) EXPECT_GT(decided[k], 0) << k;
}

}  // namespace
