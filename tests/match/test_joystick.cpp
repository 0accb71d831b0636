// Joystick response tables: dead zone at rest, cosine ends, shifts, the
// degenerate devices, and nothing written past a table.
#include <gtest/gtest.h>

#include <cstring>

#include "match/joystick.h"

namespace {

struct GuardedAxis {
    uint8_t table[JOYSTICK_TABLE_ENTRIES];
    uint8_t canary[16];
};

constexpr uint8_t kCanary = 0xCD;

struct Built {
    GuardedAxis axis;
    uint32_t shift;
};

Built Build(uint32_t minimum, uint32_t maximum, uint32_t rest, uint32_t shiftBefore = 99,
            uint8_t fill = 0x5A)
{
    Built b;
    memset(&b.axis, fill, sizeof b.axis.table);
    memset(b.axis.canary, kCanary, sizeof b.axis.canary);
    b.shift = shiftBefore;
    BuildJoystickTable(minimum, maximum, rest, b.axis.table, &b.shift);
    return b;
}

uint8_t Read(const Built& b, uint32_t raw)
{
    JoystickAxis axis;
    memcpy(axis.table, b.axis.table, sizeof axis.table);
    axis.shift = b.shift;
    return MapJoystickAxis(axis, raw);
}

struct RangeCase {
    const char* name;
    uint32_t minimum, maximum, rest;
    uint32_t shift;
};

const RangeCase kRanges[] = {
    {"full 16-bit range", 0, 65535, 32767, 7},
    {"offset range", 1000, 64000, 30000, 7},
    {"small range, no shift", 0, 780, 390, 0},
    {"exactly 800", 0, 800, 400, 0},
    {"801 halves once", 0, 801, 400, 1},
    {"32-bit range", 0, 0xFFFFFFFFu, 0x7FFFFFFFu, 23},
    {"rest at the minimum", 0, 1000, 0, 1},
    {"rest at the maximum", 0, 1000, 1000, 1},
    {"rest past the maximum", 0, 1000, 5000, 1},
    {"empty range", 500, 500, 500, 0},
    {"minimum above maximum", 1000, 10, 20, 0},
};

TEST(JoystickTable, EveryRangeStaysInsideItsTable)
{
    for (const RangeCase& c : kRanges) {
        SCOPED_TRACE(c.name);
        Built b = Build(c.minimum, c.maximum, c.rest);
        EXPECT_EQ(b.shift, c.shift);
        for (uint8_t byte : b.axis.canary) EXPECT_EQ(byte, kCanary);
        // Every entry is written: a table built over other bytes is the same.
        Built again = Build(c.minimum, c.maximum, c.rest, 99, 0xA5);
        EXPECT_EQ(memcmp(b.axis.table, again.axis.table, sizeof b.axis.table), 0);
        // The response never runs backwards along the stick's travel.
        for (int i = 1; i < JOYSTICK_TABLE_ENTRIES; ++i)
            ASSERT_GE(b.axis.table[i], b.axis.table[i - 1]) << i;
    }
}

TEST(JoystickTable, RestAndDeadZoneReadCentred)
{
    for (const RangeCase& c : kRanges) {
        if (c.maximum <= c.minimum || c.rest <= c.minimum || c.rest >= c.maximum) continue;
        SCOPED_TRACE(c.name);
        Built b = Build(c.minimum, c.maximum, c.rest);
        uint32_t w = (c.maximum - c.minimum) / 15;
        EXPECT_EQ(Read(b, c.rest), 128);
        EXPECT_EQ(Read(b, c.rest - w), 128);
        EXPECT_EQ(Read(b, c.rest + w), 128);
        EXPECT_EQ(Read(b, c.minimum), 0);
        EXPECT_LT(Read(b, c.rest - w - (c.rest - w - c.minimum) / 2), 128);
        EXPECT_GT(Read(b, c.rest + w + (c.maximum - c.rest - w) / 2), 128);
        EXPECT_GE(Read(b, c.maximum - 1), 250);
    }
}

// The cosine response: halfway between an end and the dead zone it reads
// 128 - (1 - cos 45 degrees) x 128 = 90.5 on the low side and 128 + 37.49 on
// the high side, both truncated.
TEST(JoystickTable, CosineShapeHalfwayToEachEnd)
{
    Built b = Build(0, 780, 390);  // dead half-width 52: dead zone 338..442
    EXPECT_EQ(b.axis.table[337], 127);
    EXPECT_EQ(b.axis.table[338], 128);
    EXPECT_EQ(b.axis.table[442], 128);
    EXPECT_EQ(b.axis.table[443], 128);  // trunc(1 - cos(tiny)) adds nothing yet
    EXPECT_EQ(b.axis.table[169], 90);
    EXPECT_EQ(b.axis.table[442 + 169], 165);
    EXPECT_EQ(b.axis.table[0], 0);
    EXPECT_EQ(b.axis.table[780], 255);
}

TEST(JoystickTable, PastTheTableReads255)
{
    Built b = Build(0, 65535, 32767);
    EXPECT_EQ(Read(b, 65535), 255);  // 65535 >> 7 = 511
    EXPECT_EQ(Read(b, 800u << 7), 255);
    EXPECT_EQ(Read(b, 0xFFFFFFFFu), 255);
}

TEST(JoystickTable, MaximumZeroReadsZeroAndKeepsTheShift)
{
    Built b = Build(0, 0, 0, 4);
    EXPECT_EQ(b.shift, 4u);
    for (int i = 0; i < JOYSTICK_TABLE_ENTRIES; ++i) ASSERT_EQ(b.axis.table[i], 0) << i;
    for (uint8_t byte : b.axis.canary) EXPECT_EQ(byte, kCanary);
    EXPECT_EQ(Read(b, 0), 0);
    EXPECT_EQ(Read(b, 799u << 4), 0);
}

// No joystick is attached in the test environments: a read that fails leaves
// the caller's record as it was, so the skate keeps its centred input.
TEST(JoystickRead, FailedReadKeepsTheRecord)
{
    BuildJoystickTables();
    JoyInfoEx info;
    memset(&info, 0, sizeof info);
    info.x = 128;
    info.y = 128;
    info.buttons = 0;
    JoyInfoEx before = info;
    EXPECT_EQ(ReadJoystick(&info), &info);
    EXPECT_EQ(memcmp(&info, &before, sizeof info), 0);
}

}  // namespace
