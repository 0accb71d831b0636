/*
 * Maps raw joystick axis values to bytes by table lookup, with 0 at the minimum, 128 around the
 * rest position and 255 at the maximum. BuildJoystickTable chooses a shift that scales raw values
 * down to table indexes and fills the entries in rising order. MapJoystickAxis applies the stored
 * shift again, so an axis needs its table and shift from the same build.
 */
#include <cmath>

#include "match/joystick.h"

JoystickAxis JoystickAxisX;
JoystickAxis JoystickAxisY;

namespace {

constexpr double kHalfPi = 1.570796;
constexpr int64_t kLast = JOYSTICK_TABLE_ENTRIES - 1;

// A table index for a raw value, clamped to 0..limit; ranges and the rest
// position are signed, so values below 0 land on entry 0. Inclusive bounds
// are clamped to the last entry, exclusive ones to the entry count.
int64_t IndexOf(int64_t raw, uint32_t shift, int64_t limit = kLast)
{
    if (raw < 0) return 0;
    int64_t index = raw >> shift;
    return index > limit ? limit : index;
}

uint8_t ToByte(double value)
{
    double t = std::trunc(value);
    return t < 0 ? 0 : t > 255 ? 255 : uint8_t(t);
}

}  // namespace

void BuildJoystickTable(uint32_t minimum, uint32_t maximum, uint32_t rest,
                        uint8_t table[JOYSTICK_TABLE_ENTRIES], uint32_t* shift)
{
    if (maximum == 0) {
        for (int i = 0; i < JOYSTICK_TABLE_ENTRIES; ++i) table[i] = 0;
        return;
    }
    uint32_t s = 0;
    while ((maximum >> s) > uint32_t(JOYSTICK_TABLE_ENTRIES)) ++s;
    *shift = s;
    const int64_t m = minimum, M = maximum, c = rest;
    // The rest zone extends a fifteenth of the range to each side. For 0..65535 resting at 32767,
    // w is 4369, so low is 28398 and high is 37136.
    const int64_t w = M > m ? (M - m) / 15 : 0;
    const int64_t low = c - w, high = c + w;
    const double step = double(int64_t(1) << s);

    int64_t i = 0;
    for (; i <= IndexOf(m, s); ++i) table[i] = 0;
    const int64_t lowEnd = IndexOf(low, s, JOYSTICK_TABLE_ENTRIES);
    for (; i < lowEnd; ++i) {
        double span = std::fabs(double(low - m));
        double x = std::fabs(double(i) * step - double(low)) / span;
        // Quarter-cosine curve, flat near rest and steep near the end: halfway out, x = 0.5 gives
        // 128 - 37.49, cut to 90.
        table[i] = ToByte(128.0 - (1.0 - std::cos(x * kHalfPi)) * 128.0);
    }
    for (const int64_t deadEnd = IndexOf(high, s); i <= deadEnd; ++i) table[i] = 128;
    for (const int64_t highEnd = IndexOf(M, s, JOYSTICK_TABLE_ENTRIES); i < highEnd; ++i) {
        // The span is not 0 inside this loop: when high equals M, the rest-zone loop has already
        // moved i past highEnd.
        double span = std::fabs(double(M - high));
        double x = std::fabs(double(i) * step - double(high)) / span;
        table[i] = ToByte(std::trunc((1.0 - std::cos(x * kHalfPi)) * 128.0) + 128.0);
    }
    for (; i <= kLast; ++i) table[i] = 255;
}

uint8_t MapJoystickAxis(const JoystickAxis& axis, uint32_t raw)
{
    uint32_t index = axis.shift < 32 ? raw >> axis.shift : 0;
    return index < uint32_t(JOYSTICK_TABLE_ENTRIES) ? axis.table[index] : 255;
}
