// The ground of the current field's height grid, read as planar triangles:
// each grid cell holds four corner planes, each through one corner point and
// its two neighbours inside the cell. Normals point into the ground (their z
// is positive, z growing downward) and are close to unit length.
#ifndef MATCH_SURFACE_H
#define MATCH_SURFACE_H

#include <cstdint>

#include "engine/fixed.h"

const int32_t SURFACE_FAR = 655360000;  // 10000.0: a neighbour plane off the grid

// The z of the ground under (x, y), and that plane's normal. Without a grid
// the ground is the plane z = 0.
int32_t GroundHeight(int32_t x, int32_t y, VECTOR* normal);

// Signed distance of point above the plane of one kind in cell (i, j)
// (positive on the -z side), and the plane's normal.
int32_t SurfaceTriangleDistance1(const VECTOR* point, int32_t i, int32_t j, VECTOR* normal);
int32_t SurfaceTriangleDistance2(const VECTOR* point, int32_t i, int32_t j, VECTOR* normal);
int32_t SurfaceTriangleDistance3(const VECTOR* point, int32_t i, int32_t j, VECTOR* normal);
int32_t SurfaceTriangleDistance4(const VECTOR* point, int32_t i, int32_t j, VECTOR* normal);

// The smallest distance of (x, y, z) above the three planes that meet at the
// grid point nearest it (one of its own cell, one of each neighbour cell
// toward that point), with that plane's normal.
int32_t SurfaceDistance(int32_t x, int32_t y, int32_t z, VECTOR* normal);

#endif
