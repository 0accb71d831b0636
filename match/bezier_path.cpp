// The Bernstein curve the fly-in follows, in the engine's fixed point so that
// every machine flies the same path.
#include <cstdlib>

#include "match/game_camera.h"

namespace {
const int32_t ONE = 65536;
const int32_t MAX_DEGREE = 15;  // coefficients times 1.0 stay within 32 bits
}  // namespace

VECTOR* BezierPath(int32_t n, int32_t k, const VECTOR* points) {
    int32_t count = n < 0 ? 1 : n + 1;
    VECTOR* path = static_cast<VECTOR*>(calloc(static_cast<size_t>(count), sizeof(VECTOR)));
    if (!path || n < 0 || k < 1) return path;
    int32_t degree = k - 1;
    int32_t c[MAX_DEGREE + 1] = {};
    if (degree > MAX_DEGREE) return path;
    // Binomial coefficients by a running product divided down.
    c[0] = 1;
    for (int32_t i = 1; i <= degree; ++i) c[i] = c[i - 1] * (degree - i + 1) / i;
    for (int32_t j = 0; j <= n; ++j) {
        int32_t t = FixedDiv(j, n), u = WrapSub(ONE, t);
        VECTOR sum{0, 0, 0};
        for (int32_t i = 0; i <= degree; ++i) {
            int32_t b = c[i] * ONE;
            for (int32_t e = 0; e < i; ++e) b = FixedMul(b, t);
            for (int32_t e = 0; e < degree - i; ++e) b = FixedMul(b, u);
            sum.x = WrapAdd(sum.x, FixedMul(b, points[i].x));
            sum.y = WrapAdd(sum.y, FixedMul(b, points[i].y));
            sum.z = WrapAdd(sum.z, FixedMul(b, points[i].z));
        }
        path[j] = sum;
    }
    return path;
}
