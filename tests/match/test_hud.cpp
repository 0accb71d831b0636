// The heads-up display's panels on small fixtures: a 320 x 200 Window of its
// own (or one with a 384-byte pitch), the panes of each layout, the game
// palette and font of the generated data set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/font.h"
#include "engine/instance.h"
#include "engine/list.h"
#include "engine/object.h"
#include "engine/pspace.h"
#include "engine/view.h"
#include "engine/window.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/hud.h"
#include "match/rules.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/world.h"
#include "tests/match/game_data.h"

namespace {

// The panel tests choose a layout through the globals ViewMode, HudOn and OutsideView, draw one
// panel into an 8-bit screen buffer and judge the pixels, either by counting and probing a colour
// or by comparing the whole buffer with text drawn separately by StringDraw. Colour 0 is the
// background throughout. Drawing only adds pixels, so a test that draws again calls Clear first.
// The star tests check the table itself and then its picture through a game camera. SetUp and
// TearDown bracket the globals, because the panels read them without being passed them.
const int32_t ONE = 65536;

// The four layouts and the outside view: switches and the panes' corners.
struct Layout {
    const char* name;
    uint16_t mode, hud, outside;
    // Each array is left, top, right, bottom in screen pixels, and a panel draws relative to the
    // first two. Row 14 of the full HUD's gauge is therefore screen row 161 + 14 = 175.
    int32_t gauge[4], radar[4], scoreboard[4], clock[4], message[4], arrow[4];
};
// Tests pick rows by index, and GaugeCase and the arrow cases store these numbers, so a new layout
// belongs at the end. The last row has the HUD switched on but full-screen panes, because the
// outside view draws as if it were off.
const Layout LAYOUTS[] = {
    {"full hud", 0, 1, 0, {222, 161, 244, 191}, {170, 159, 209, 194}, {110, 4, 220, 12}, {137, 19, 183, 28},
     {95, 161, 150, 193}, {0, 0, 320, 200}},
    {"reduced hud", 1, 1, 0, {169, 130, 186, 156}, {125, 128, 157, 158}, {80, 1, 180, 10}, {105, 10, 149, 21},
     {71, 131, 114, 156}, {0, 0, 256, 130}},
    {"reduced plain", 1, 0, 0, {0, 0, 256, 160}, {0, 0, 256, 160}, {0, 0, 256, 160}, {0, 0, 256, 160},
     {0, 0, 256, 160}, {0, 0, 256, 160}},
    {"full plain", 0, 0, 0, {0, 0, 320, 200}, {0, 0, 320, 200}, {0, 0, 320, 200}, {0, 0, 320, 200},
     {0, 0, 320, 200}, {0, 0, 320, 200}},
    {"full outside", 0, 1, 1, {0, 0, 320, 200}, {0, 0, 320, 200}, {0, 0, 320, 200}, {0, 0, 320, 200},
     {0, 0, 320, 200}, {0, 0, 320, 200}},
};

class HudTest : public ::testing::Test {
protected:
    // The data folder is checked before InitHudColours, which returns 0 when the font file is not
    // there. The switches are saved last, once everything else has succeeded.
    void SetUp() override {
        ASSERT_TRUE(data.Ok());
        ASSERT_EQ(Init3D(), 1);
        ASSERT_EQ(InitHudColours(), 1);
        screen = WindowCreate(320, 200);
        ASSERT_NE(screen, nullptr);
        Clear();
        saved = {ViewMode, HudOn, OutsideView};
    }
    // Panes go before the Window they were created on. The clock and goal values are set back to
    // zero, because a TeamScored left at 1 would start the countdown in a later clock test.
    void TearDown() override {
        for (Pane* p : panes) PaneFree(p);
        WindowFree(screen);
        FreeHudFont();
        Destroy3D();
        ViewMode = saved[0], HudOn = saved[1], OutsideView = saved[2];
        SecondsLeft = 0;
        TeamScored[0] = TeamScored[1] = 0;
        CurrentRules.possessionChangeTime = 0;
    }
    void Clear() { memset(screen->pixels, 0, 320 * 200); }
    void Use(const Layout& l) {
        ViewMode = l.mode, HudOn = l.hud, OutsideView = l.outside;
    }
    // Each pane is remembered for TearDown, so it is freed even when an assertion leaves the test
    // early. Without a Window of its own it goes on the screen.
    Pane* PaneOf(const int32_t c[4], Window* w = nullptr) {
        Pane* p = PaneCreate(w ? w : screen, c[0], c[1], c[2], c[3]);
        panes.push_back(p);
        return p;
    }
    // The row length is fixed at 320 and nothing is range checked, so this serves the screen
    // buffer only, not the padded Window of the lamp test.
    uint8_t At(int32_t x, int32_t y) const { return screen->pixels[y * 320 + x]; }
    int32_t Count(uint8_t colour) const {
        int32_t n = 0;
        for (int32_t i = 0; i < 320 * 200; ++i) n += screen->pixels[i] == colour;
        return n;
    }
    // Rows (screen y) that hold the colour.
    std::vector<int32_t> Rows(uint8_t colour) const {
        std::vector<int32_t> rows;
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 320; ++x)
                if (At(x, y) == colour) {
                    // One hit is enough: leaving the row here lists it once, so the number of rows
                    // is the number of horizontal lines drawn.
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    // The text drawn with the font at a pane position, in a Window of its own.
    std::vector<uint8_t> Expected(const int32_t pane[4], int32_t x, int32_t y, const char* text,
                                  const uint8_t* table) {
        // Drawing the reference in a second Window leaves the screen under test untouched.
        // Position and clipping follow the same pane corners as the panel, so the two buffers can
        // be compared byte for byte.
        Window* w = WindowCreate(320, 200);
        memset(w->pixels, 0, 320 * 200);
        Pane* p = PaneCreate(w, pane[0], pane[1], pane[2], pane[3]);
        StringDraw(p, x, y, &HudFont, text, table);
        // The pixels are copied out before WindowFree releases them.
        std::vector<uint8_t> pixels(w->pixels, w->pixels + 320 * 200);
        PaneFree(p);
        WindowFree(w);
        return pixels;
    }
    std::vector<uint8_t> Pixels() const { return std::vector<uint8_t>(screen->pixels, screen->pixels + 320 * 200); }

    GameDataFolder data;
    Window* screen = nullptr;
    std::vector<Pane*> panes;
    // Holds ViewMode, HudOn and OutsideView in that order; TearDown reads them by index.
    std::vector<uint16_t> saved;
};

TEST_F(HudTest, ColourTablesAreTransparentButForTheSevenShades) {
    const uint8_t* tables[] = {HudOrange, HudGrey, HudLightGreen, HudDarkGreen, HudBlue, HudRed};
    for (const uint8_t* t : tables) {
        // Entry 255 means that nothing is drawn for that font pixel. Only entries 1 to 7 hold
        // shades.
        EXPECT_EQ(t[0], 255);
        for (int i = 8; i < HUD_TABLE_ENTRIES; ++i) ASSERT_EQ(t[i], 255) << i;
    }
    EXPECT_EQ(HudRed[1], NearestPaletteColour(220, 0, 0));
    EXPECT_EQ(HudBlue[7], NearestPaletteColour(0, 0, 140));
    EXPECT_EQ(HudGreen, NearestPaletteColour(0, 156, 0));
    EXPECT_EQ(HudRamps[0][0], NearestPaletteColour(255, 160, 160));
    EXPECT_EQ(HudRamps[3][7], NearestPaletteColour(255, 230, 0));
    // Without the font the colours stand and the text panels draw nothing.
    std::filesystem::rename("material/crater.fon", "material/kept.fon");
    // The second call must also drop the font loaded by SetUp, which the null image on the next
    // line shows.
    EXPECT_EQ(InitHudColours(), 0);
    EXPECT_EQ(HudFont.image, nullptr);
    EXPECT_EQ(HudRed[1], NearestPaletteColour(220, 0, 0));
    Use(LAYOUTS[0]);
    SecondsLeft = 125;
    DrawClock(PaneOf(LAYOUTS[0].clock));
    // All 64000 pixels are still background, so the clock drew nothing although there was time to
    // show.
    EXPECT_EQ(Count(0), 320 * 200);
    std::filesystem::rename("material/kept.fon", "material/crater.fon");
}

// The gauge gets 128 - inputY as its level: 0 gives 128, 255 gives -127, 112 gives 16 and 144
// gives -16. Positive levels are the green upper half, negative ones the dark red lower half. In a
// case with no lines the rows and columns are unused.
struct GaugeCase {
    int layout;
    uint32_t inputY;
    bool forward;
    int32_t lines;
    int32_t firstRow, lastRow;  // screen rows of the lines
    int32_t x0, x1;             // screen columns of the first line
};

// In the full HUD level 16 draws one line and level 128 draws eight, two rows apart, which fills
// rows 161 to 175. The lines grow away from the centre, so a small positive level shows only row
// 175 and a small negative one only row 177.
TEST_F(HudTest, GaugeDrawsOneLinePerLevelStepByLayout) {
    const GaugeCase cases[] = {
        {0, 0, true, 8, 161 + 0, 161 + 14, 223, 239},      {0, 255, false, 8, 161 + 16, 161 + 30, 223, 239},
        {0, 128, true, 0, 0, 0, 0, 0},                     {1, 0, true, 7, 130 + 0, 130 + 12, 170, 183},
        {1, 255, false, 7, 130 + 14, 130 + 26, 171, 183},  {2, 0, true, 7, 4, 16, 238, 252},
        {2, 255, false, 6, 18, 28, 238, 252},              {3, 0, true, 7, 4, 16, 300, 315},
        {3, 255, false, 6, 18, 28, 300, 315},              {4, 0, true, 7, 4, 16, 300, 315},
        {0, 112, true, 1, 161 + 14, 161 + 14, 223, 239},   {0, 144, false, 1, 161 + 16, 161 + 16, 223, 239},
    };
    for (const GaugeCase& c : cases) {
        const Layout& l = LAYOUTS[c.layout];
        SCOPED_TRACE(std::string(l.name) + " Y " + std::to_string(c.inputY));
        Use(l);
        Clear();
        DrawBarGauge(PaneOf(l.gauge), 128 - static_cast<int32_t>(c.inputY));
        uint8_t colour = c.forward ? HudGreen : HudDarkRed;
        std::vector<int32_t> rows = Rows(colour);
        ASSERT_EQ(static_cast<int32_t>(rows.size()), c.lines);
        // An empty list has no first or last row to look at.
        if (!c.lines) continue;
        EXPECT_EQ(rows.front(), c.firstRow);
        EXPECT_EQ(rows.back(), c.lastRow);
        // The line nearest the centre: its two ends.
        int32_t y = c.forward ? rows.back() : rows.front();
        EXPECT_EQ(At(c.x0, y), colour);
        EXPECT_EQ(At(c.x1, y), colour);
        // The pixels just outside must be clear, which fixes the line's width exactly.
        EXPECT_NE(At(c.x0 - 1, y), colour);
        EXPECT_NE(At(c.x1 + 1, y), colour);
    }
}

TEST_F(HudTest, LampsLightOnePer3600OfEnergyInTheFullHudOnly) {
    Use(LAYOUTS[0]);
    const struct {
        // Division cuts down: 7199 still gives one lamp and 46799 gives 12. From 46800, which
        // would be a thirteenth lamp, nothing is lit at all, rather than the count being held at
        // 12. Negative energy lights none either.
        int32_t energy, lamps;
    } cases[] = {{3599, 0}, {3600, 1}, {7199, 1}, {43200, 12}, {46799, 12}, {46800, 0}, {-3600, 0}};
    for (const auto& c : cases) {
        Clear();
        DrawCountLamps(screen, c.energy);
        // A lamp is a block of 2 x 2 pixels in the colours 44, 42, 40 and 38, one pixel each, so
        // counting one colour counts lamps.
        EXPECT_EQ(Count(44), c.lamps) << c.energy;
        EXPECT_EQ(Count(38), c.lamps) << c.energy;
    }
    Clear();
    DrawCountLamps(screen, 43200);
    EXPECT_EQ(At(163, 140), 44);
    EXPECT_EQ(At(164, 140), 42);
    EXPECT_EQ(At(163, 141), 40);
    EXPECT_EQ(At(164, 141), 38);
    // Lamps stand four to a row, 5 pixels apart across and 4 down. The twelfth is the last of the
    // third row: 163 + 3 x 5 = 178 and 140 + 2 x 4 = 148.
    EXPECT_EQ(At(178, 148), 44);  // lamp 12
    for (int layout = 1; layout < 5; ++layout) {
        Use(LAYOUTS[layout]);
        Clear();
        DrawCountLamps(screen, 43200);
        EXPECT_EQ(Count(44), 0) << LAYOUTS[layout].name;
    }
    // A surface with padded rows: the lamps land by its pitch.
    Use(LAYOUTS[0]);
    std::vector<uint8_t> padded(384 * 200, 0);
    // The Window holds its largest x and y, not its size: 383 means rows of 384 bytes. A drawing
    // that assumed 320 would put the lamps in the wrong place here.
    Window wide{padded.data(), 383, 199, 0, padded.data()};
    DrawCountLamps(&wide, 3600 * 5);
    EXPECT_EQ(padded[140 * 384 + 163], 44);
    EXPECT_EQ(padded[141 * 384 + 164], 38);
    EXPECT_EQ(padded[144 * 384 + 163], 44);  // lamp 5, the second row
    // A Window too small for the lamps is left alone.
    std::vector<uint8_t> tiny(100 * 100, 0);
    // The first lamp would be at (163, 140), outside this 100 x 100 buffer, so a write without a
    // size check would run past its end.
    Window small{tiny.data(), 99, 99, 0, tiny.data()};
    DrawCountLamps(&small, 43200);
    for (uint8_t p : tiny) ASSERT_EQ(p, 0);
}

// A skate at the origin, nose along -y (its back along +y).
struct SkateFixture {
    INSTANCE instance{};
    OBJECT shape{};
    GameObject object{};
    ShipState* ship = static_cast<ShipState*>(calloc(1, sizeof(ShipState)));
    // The position is given in whole units and stored as fixed point in w[3] and w[7].
    explicit SkateFixture(uint16_t team, int32_t x = 0, int32_t y = 0) {
        MATRIX_identity(&instance.local);
        instance.local.w[6] = ONE;  // m12: backward is +y
        instance.local.w[5] = 0;
        // These pointers lead to members of this same struct, so the fixture must not be copied or
        // moved: the copy would still point into the original.
        shape.instance = &instance;
        object.shape = &shape;
        object.kind = KIND_SHIP;
        MATRIX_identity(&object.transform);
        object.transform.w[2] = 0;
        object.transform.w[6] = -ONE;  // forward (-m02, -m12) is +y: heading 0
        object.transform.w[3] = x * ONE;
        object.transform.w[7] = y * ONE;
        ship->team = team;
        object.state = ship;
    }
    ~SkateFixture() { free(ship); }
};

// With the nose along -y, a ball at y -500 is ahead and needs no arrow. Straight behind, at y 500,
// the arrow goes to the right; a ball at (-500, 10), slightly behind and to the left, gets the
// left one.
TEST_F(HudTest, BallArrowPointsToTheSideTheBallIsOnWhenItIsOutOfView) {
    SkateFixture skate(1);
    GameObject ball{};
    MATRIX_identity(&ball.transform);
    struct Case {
        int layout;
        int32_t bx, by;
        int side;  // 0 none, 1 right, -1 left
    } cases[] = {
        {0, 0, -500, 0}, {0, 0, 500, 1}, {0, 500, 0, 1}, {0, -500, 0, -1},
        {1, 500, 0, 1},  {1, -500, 0, -1}, {3, 0, -500, 0}, {3, -500, 10, -1},
    };
    for (const Case& c : cases) {
        const Layout& l = LAYOUTS[c.layout];
        SCOPED_TRACE(std::string(l.name) + " " + std::to_string(c.bx) + "," + std::to_string(c.by));
        Use(l);
        Clear();
        ball.transform.w[3] = c.bx * ONE;
        ball.transform.w[7] = c.by * ONE;
        DrawBallArrow(&skate.object, &ball, PaneOf(l.arrow));
        bool reduced = l.mode == 1;
        // The reduced arrow covers 16 + 22 + 18 + 14 + 10 + 6 + 2 = 88 pixels and the full one
        // 128. An exact count also catches an arrow drawn on both sides.
        int32_t expected = c.side == 0 ? 0 : reduced ? 2 * 8 + 22 + 18 + 14 + 10 + 6 + 2 : 128;
        EXPECT_EQ(Count(HudGreen), expected);
        if (!c.side) continue;
        // Without the HUD the view is taller and the arrow's centre row lies 10 lower.
        int32_t y0 = reduced ? (l.hud ? 67 : 77) : (l.hud ? 86 : 96);
        // Left and right columns mirror each other across the view: 7 + 312 = 319 in full width
        // and 6 + 249 = 255 in the reduced one.
        int32_t tip = reduced ? (c.side > 0 ? 249 : 6) : (c.side > 0 ? 312 : 7);
        int32_t reach = reduced ? 7 : 8;
        // The arrow reaches exactly this many rows above its centre; the row above that must be
        // clear.
        EXPECT_EQ(At(tip, y0 - reach), HudGreen);
        EXPECT_NE(At(tip, y0 - reach - 1), HudGreen);
    }
}

TEST_F(HudTest, RadarScalesTheFieldAndColoursEachObject) {
    Field field{};
    field.radius = 1150 * ONE;  // q = K / 2000.0
    // The first corner is repeated as a fifth point, so that the fourth edge has an end, while
    // boundaryCount stays 4.
    VECTOR square[5] = {{-1150 * ONE, -1150 * ONE, 0}, {1150 * ONE, -1150 * ONE, 0}, {1150 * ONE, 1150 * ONE, 0},
                        {-1150 * ONE, 1150 * ONE, 0},  {-1150 * ONE, -1150 * ONE, 0}};
    field.boundaryCount = 4;
    field.offsetBoundary = square;
    Field* previousField = CurrentField;
    // The radar reads the field and the object list from globals. Both are replaced for this test
    // and put back at the end, since they lead to locals that vanish with it.
    CurrentField = &field;
    GenericList* previousList = WorldObjectList;
    WorldObjectList = CreateList();
    SkateFixture own(1), red(1, 1000, 0), blue(2, 0, -1000);
    GameObject ball{};
    MATRIX_identity(&ball.transform);
    ball.kind = KIND_BALL;
    ball.transform.w[7] = 1000 * ONE;
    ListAddTail(WorldObjectList, &own.object);
    ListAddTail(WorldObjectList, &red.object);
    ListAddTail(WorldObjectList, &blue.object);
    ListAddTail(WorldObjectList, &ball);

    // Full HUD: K 19.25, centred on the field at (20, 18); 1000.0 is 9.625.
    Use(LAYOUTS[0]);
    Clear();
    DrawRadar(&own.object, PaneOf(LAYOUTS[0].radar));
    const int32_t px = 170, py = 159;
    // World x grows to the left on the radar and world y upward. One unit is 19.25 / 2000 =
    // 0.009625 pixel, so the square's corners at 1150 are 11.07, cut to 11, from the centre:
    // columns 9 and 31, rows 7 and 29.
    EXPECT_EQ(At(px + 20, py + 18), HudWhite);
    EXPECT_EQ(At(px + 11, py + 18), HudRadarRed);   // x 1000: 20 - 9
    EXPECT_EQ(At(px + 20, py + 27), HudRadarBlue);  // y -1000: 18 + 9
    EXPECT_EQ(At(px + 20, py + 9), 55);             // ball y 1000
    EXPECT_EQ(At(px + 31, py + 7), HudWhite);       // the boundary's corner (1150, 1150)
    EXPECT_EQ(At(px + 9, py + 29), HudWhite);
    // 1950 x 0.009625 is 18.77, cut to 18, which puts this goal line on row 18 - 18 = 0. The other
    // would be on row 36, and the pane's last row is 35.
    EXPECT_EQ(At(px + 20, py + 0), HudRadarRed);    // goal line y 1950
    EXPECT_EQ(Count(HudRadarBlue), 1);              // the goal line at y -1950 is beyond the pane

    // Full without the HUD: K 20, the own skate fixed at (24, 22).
    Use(LAYOUTS[3]);
    Clear();
    // The own skate moves but its mark stays at (24, 22): without the HUD the radar is centred on
    // the skate instead of the field, so the others shift.
    own.object.transform.w[3] = 500 * ONE;
    DrawRadar(&own.object, PaneOf(LAYOUTS[3].radar));
    EXPECT_EQ(At(24, 22), HudWhite);
    EXPECT_EQ(At(24 - 5, 22), HudRadarRed);   // 500 further along x, q x 500 = 5 to the left
    // The ball at x 0, y 1000: q is 655 raw, so 500.0 maps to 4.997 and
    // 1000.0 to 9.99, each cut toward zero.
    EXPECT_EQ(At(24 + 4, 22 - 9), 55);
    // Reduced without the HUD: K 16, at (18, 17).
    Use(LAYOUTS[2]);
    Clear();
    DrawRadar(&own.object, PaneOf(LAYOUTS[2].radar));
    EXPECT_EQ(At(18, 17), HudWhite);
    EXPECT_EQ(At(18 - 4, 17), HudRadarRed);

    ListDestroy(WorldObjectList);
    WorldObjectList = previousList;
    CurrentField = previousField;
}

TEST_F(HudTest, ScoreboardShowsFourNameLettersTwoSpacesAndTheScore) {
    SetScoreboardNames("Hornets", "Al");
    TeamScore[0] = 3;
    TeamScore[1] = 12;
    for (int layout = 0; layout < 5; ++layout) {
        const Layout& l = LAYOUTS[layout];
        SCOPED_TRACE(l.name);
        Use(l);
        Clear();
        DrawScoreboard(PaneOf(l.scoreboard));
        // The second name comes first, in red with TeamScore[0], and the first name follows in
        // blue with TeamScore[1]. "Al" is filled up to four characters before the two spaces,
        // hence four blanks in front of the 3.
        EXPECT_STREQ(ScoreboardText[0], "Al    3");
        EXPECT_STREQ(ScoreboardText[1], "Horn  12");
        // With the HUD the pane itself is in place and the text starts at its corner. The plain
        // panes cover the whole view, so there the offsets do the placing.
        int32_t x1 = l.hud && !l.outside ? 0 : (l.mode ? 90 : 113);
        int32_t x2 = l.hud && !l.outside ? (l.mode ? 52 : 55) : (l.mode ? 137 : 165);
        int32_t y = l.hud && !l.outside ? 0 : 2;
        std::vector<uint8_t> want = Expected(l.scoreboard, x1, y, "Al    3", HudRed);
        std::vector<uint8_t> blue = Expected(l.scoreboard, x2, y, "Horn  12", HudBlue);
        // The two texts are drawn on separate buffers and merged here, taking each blue pixel that
        // is not background.
        for (size_t i = 0; i < want.size(); ++i)
            if (blue[i]) want[i] = blue[i];
        EXPECT_EQ(Pixels(), want);
    }
    // TearDown does not touch the scores.
    TeamScore[0] = TeamScore[1] = 0;
}

TEST_F(HudTest, ClockShowsMinutesAndSecondsAndTheCountdownWhileItRuns) {
    const Layout& full = LAYOUTS[3];
    Use(full);
    SecondsLeft = 125;
    DrawClock(PaneOf(full.clock));
    // 125 seconds are 2 minutes and 5 seconds, and the seconds are padded to two digits.
    EXPECT_EQ(Pixels(), Expected(full.clock, 132, 11, "2:05\n", HudDarkGreen));
    EXPECT_EQ(Count(HudOrange[1]), 0);
    // Countdown: change time 30, goal at 100 s, now 95 s: 25.
    CurrentRules.possessionChangeTime = 30;
    SecondsAtGoal = 100;
    SecondsLeft = 95;
    // A team marked as having scored is what switches the countdown on, beside the clock in
    // orange.
    TeamScored[1] = 1;
    Clear();
    DrawClock(PaneOf(full.clock));
    std::vector<uint8_t> want = Expected(full.clock, 132, 11, "1:35\n", HudDarkGreen);
    std::vector<uint8_t> count = Expected(full.clock, 164, 11, "25\n", HudOrange);
    for (size_t i = 0; i < want.size(); ++i)
        if (count[i]) want[i] = count[i];
    EXPECT_EQ(Pixels(), want);
    // Run past zero: not shown.
    SecondsLeft = 60;
    // At 60 seconds the countdown would be 30 - (100 - 60) = -10, so only the clock remains
    // although TeamScored is still set.
    Clear();
    DrawClock(PaneOf(full.clock));
    EXPECT_EQ(Pixels(), Expected(full.clock, 132, 11, "1:00\n", HudDarkGreen));
    // The HUD layout: the clock at the pane's corner.
    Use(LAYOUTS[0]);
    TeamScored[1] = 0;
    Clear();
    DrawClock(PaneOf(LAYOUTS[0].clock));
    EXPECT_EQ(Pixels(), Expected(LAYOUTS[0].clock, 0, 0, "1:00\n", HudDarkGreen));
}

TEST_F(HudTest, ATimedMessageSetAt100SecondsIsGoneAt98) {
    Use(LAYOUTS[0]);
    SecondsLeft = 100;
    SetMessageLines("GOAL", "BY", "RED", 1);
    // The clock runs down, so a timed message expires at a lower value: 100 - 1 = 99. It is still
    // drawn at 99 itself and goes at 98.
    EXPECT_EQ(MessageExpiry, 99);
    Pane* pane = PaneOf(LAYOUTS[0].message);
    SecondsLeft = 99;
    DrawMessageLines(pane);
    std::vector<uint8_t> want = Expected(LAYOUTS[0].message, 0, 0, "GOAL", HudDarkGreen);
    std::vector<uint8_t> two = Expected(LAYOUTS[0].message, 0, 10, "BY", HudDarkGreen);
    std::vector<uint8_t> three = Expected(LAYOUTS[0].message, 0, 20, "RED", HudDarkGreen);
    // The lines are 10 rows apart and do not overlap, so a plain OR joins the three buffers.
    for (size_t i = 0; i < want.size(); ++i) want[i] = want[i] | two[i] | three[i];
    EXPECT_EQ(Pixels(), want);
    SecondsLeft = 98;
    Clear();
    DrawMessageLines(pane);
    EXPECT_EQ(Count(0), 320 * 200);
    // Drawing after the expiry also empties the text and resets the expiry, so DrawMessageLines
    // changes state as well as pixels.
    EXPECT_EQ(MessageLines[0][0], 0);
    EXPECT_EQ(MessageExpiry, 0);
    // Untimed lines stay; long lines are cut to 31 characters; without the
    // HUD they run on one row in light green.
    SetMessageLines("AN UNTIMED LINE THAT IS FAR TOO LONG TO FIT", "B", "C", 0);
    EXPECT_EQ(strlen(MessageLines[0]), 31u);
    Use(LAYOUTS[3]);
    SecondsLeft = 3;
    Clear();
    DrawMessageLines(PaneOf(LAYOUTS[3].message));
    // The row starts at column 80 and leaves 4 pixels between texts: the second begins at 84 plus
    // the first width, the third at 88 plus both.
    int32_t w1 = 0, w2 = CharWidth(&HudFont, 'B');
    for (const char* c = MessageLines[0]; *c; ++c) w1 += CharWidth(&HudFont, static_cast<uint8_t>(*c));
    std::vector<uint8_t> row = Expected(LAYOUTS[3].message, 80, 190, MessageLines[0], HudLightGreen);
    std::vector<uint8_t> b = Expected(LAYOUTS[3].message, 84 + w1, 190, "B", HudLightGreen);
    std::vector<uint8_t> c = Expected(LAYOUTS[3].message, 88 + w1 + w2, 190, "C", HudLightGreen);
    for (size_t i = 0; i < row.size(); ++i) row[i] = row[i] | b[i] | c[i];
    EXPECT_EQ(Pixels(), row);
    // TearDown leaves the messages alone, and an untimed one would otherwise stay for later tests.
    ClearMessageLines();
}

TEST_F(HudTest, MarkerBracketsASmallBallFaceAndNothingElse) {
    VIEW* view = VIEW_construct(ThePspace, 8, 64, 0, 0);
    ASSERT_NE(view, nullptr);
    OBJECT ballShape{};
    OBJECT other{};
    GameObject ball{};
    ball.shape = &ballShape;
    ViewVertex v[4] = {};
    auto face = [&](OBJECT* object, int32_t x, int32_t y, int32_t size) {
        int32_t xs[4] = {x, x + size, x + size, x}, ys[4] = {y, y, y + size, y + size};
        for (int i = 0; i < 4; ++i) v[i] = ViewVertex{xs[i], ys[i], 0, 0, 0, 0};
        // The second face list fills downward from lastFace, and downCursor marks the next free
        // place. One face therefore leaves the cursor at lastFace - 1, and a cursor equal to
        // lastFace means an empty list. The face points at v, which must live until the marker is
        // drawn.
        ViewFace* f = view->lastFace;
        *f = ViewFace{v, 4, 0, 0, object, 0, nullptr, nullptr, nullptr};
        view->downCursor = view->lastFace - 1;
    };
    struct Case {
        OBJECT* object;
        // The marker is centred on the face: 100 to 104 gives 102, and 100 to 105 is cut to 102 as
        // well. The centre is kept 3 pixels from the screen's edges, so 318 becomes 316, whose
        // bracket ends at column 319.
        int32_t x, y, size;
        int32_t cx, cy;  // marker centre, or -1
    } cases[] = {
        {&ballShape, 100, 50, 4, 102, 52},  // far: edges of 4 pixels
        {&ballShape, 100, 50, 5, 102, 52},
        {&ballShape, 100, 50, 6, -1, -1},   // near: its own picture shows it
        {&other, 100, 50, 2, -1, -1},
        {&ballShape, 0, 0, 2, 3, 3},        // clamped into the screen
        {&ballShape, 317, 197, 2, 316, 196},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.size));
        Clear();
        face(c.object, c.x, c.y, c.size);
        DrawTrackMarker(screen, &ball, view);
        if (c.cx < 0) {
            EXPECT_EQ(Count(HudGreen), 0);
            continue;
        }
        // The brackets take 12 pixels and leave the centre open, so the ball stays visible inside
        // them.
        EXPECT_EQ(Count(HudGreen), 12);
        EXPECT_EQ(At(c.cx - 3, c.cy - 3), HudGreen);
        EXPECT_EQ(At(c.cx + 3, c.cy + 2), HudGreen);
        EXPECT_EQ(At(c.cx, c.cy), 0);
    }
    // An empty second list: nothing.
    view->downCursor = view->lastFace;
    Clear();
    DrawTrackMarker(screen, &ball, view);
    EXPECT_EQ(Count(HudGreen), 0);
    VIEW_destroy(view);
}

TEST_F(HudTest, StarTableStartsTheSameEveryGame) {
    InitStars(GAME_STARS);
    ASSERT_EQ(StarCount, 500);
    EXPECT_EQ(StarTable[0].x, 2000 * ONE);
    EXPECT_EQ(StarTable[0].y, 0);
    EXPECT_EQ(StarTable[0].z, 0);
    EXPECT_EQ(StarTable[1].x, 2000 * ONE);
    // As a signed number this is -131071999, one raw unit short of -2000.0.
    EXPECT_EQ(StarTable[1].y, static_cast<int32_t>(0xF8300001u));
    // The first two stars are fixed; from here on the values come from a number sequence that must
    // start the same each time, so exact results can be expected.
    EXPECT_EQ(StarTable[2].x, -166496);
    EXPECT_EQ(StarTable[2].y, 21220);
    EXPECT_EQ(StarTable[2].z, -102386);
    VECTOR last = StarTable[499];
    for (int32_t i = 2; i < 500; ++i) {
        ASSERT_LE(StarTable[i].z, 0) << i;  // the upper half: z grows downward
        double x = StarTable[i].x / 65536.0, y = StarTable[i].y / 65536.0, z = StarTable[i].z / 65536.0;
        // From the third star on, the distance from the origin is 3.0, so the squares add up to
        // 9.0; the tolerance covers the rounding to fixed point.
        ASSERT_NEAR(x * x + y * y + z * z, 9.0, 0.001) << i;
    }
    // A second call without FreeStars in between must start the sequence again instead of
    // continuing it.
    InitStars(GAME_STARS);
    EXPECT_EQ(StarTable[499].x, last.x);
    EXPECT_EQ(StarTable[499].z, last.z);
    FreeStars();
    EXPECT_EQ(StarTable, nullptr);
}

TEST_F(HudTest, StarsLandWithinTheWindowInTheirSixteenColours) {
    InitStars(GAME_STARS);
    CAMERA* camera = MakeGameCamera(320, 200, screen);
    ASSERT_NE(camera, nullptr);
    // Looking straight up (-z in the world is up): half the sky is in view.
    INSTANCE_set_rotation(camera->instance, 0, 0, 0);
    DrawStars(camera);
    int32_t stars = 0;
    for (int32_t i = 0; i < 320 * 200; ++i) {
        uint8_t p = screen->pixels[i];
        if (!p) continue;
        ASSERT_GE(p, 16);
        ASSERT_LE(p, 31);
        ++stars;
    }
    // How many of the 500 stars fall into the view depends on the projection, so only a modest
    // minimum is asked for.
    EXPECT_GT(stars, 20);
    EXPECT_EQ(At(0, 0), 0);
    // This pane was not made by PaneOf, so TearDown does not know it. It is freed first because
    // its pointer is read from the camera.
    PaneFree(camera->pane);
    CAMERA_destroy(camera);
    FreeStars();
}

}  // namespace
