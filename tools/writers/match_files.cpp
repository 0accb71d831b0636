/*
 * Generates the match data from constant tables: skates, players and fields as text, with skate
 * icons, a height grid per field and one pylon model. MakeMatchFiles turns the table rows into
 * bytes paired with relative paths and writes nothing to disk; WriteMatchFiles then saves that
 * list. The files refer to one another by name, so a name written into one text must match the
 * path another entry is stored under. Height grids, start places and rocks all take their heights
 * from Relief, which keeps the objects on the ground the grid describes.
 */
#include "tools/writers/match_files.h"
#include "tools/writers/menu_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/writers/tpl_writer.h"

// These lists repeat the file names of the Skates, Players and Fields tables below. An entry added
// to a table has to be added here as well, or the two fall out of step.
const char* const MatchSkateFiles[] = {"Beginner.skt", "Racer.skt", "Tank.skt", "Glider.skt"};
const unsigned MatchSkateCount = sizeof MatchSkateFiles / sizeof MatchSkateFiles[0];
// One human profile per machine of a full network game, each with its own name.
const char* const MatchHumanPlayerFiles[] = {"Player1.ply", "Player2.ply", "Player3.ply",
                                             "Player4.ply", "Player5.ply", "Player6.ply"};
const unsigned MatchHumanPlayerCount = sizeof MatchHumanPlayerFiles / sizeof MatchHumanPlayerFiles[0];
const char* const MatchComputerPlayerFiles[] = {"Rookie.ply", "Blocker.ply", "Sniper.ply", "Dasher.ply",
                                                "Veteran.ply", "Wall.ply", "Trickster.ply", "Ace.ply"};
const unsigned MatchComputerPlayerCount = sizeof MatchComputerPlayerFiles / sizeof MatchComputerPlayerFiles[0];
const char* const MatchFieldFiles[] = {"ice.fld", "meadow.fld"};
const unsigned MatchFieldCount = sizeof MatchFieldFiles / sizeof MatchFieldFiles[0];
// No file is generated for this folder; WriteMatchFiles only makes sure that it exists.
const char* const MatchRemotePlayerFolder = "Players/Remote";

namespace {

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// One key line as the game's own writer lays it out: the key padded to 19,
// and at least one blank after a longer key.
std::string Line(const char* key, const std::string& value) {
    // snprintf cuts the line at 159 characters, newline included, so with a key of up to 18
    // characters the value may have at most 139.
    char buffer[160];
    snprintf(buffer, sizeof buffer, "%-18s %s\n", key, value.c_str());
    return buffer;
}
std::string Int(long v) { return std::to_string(v); }
// A decimal written exactly from an integer count of 10^-digits units.
std::string Decimal(long units, int digits) {
    long scale = 1;
    for (int i = 0; i < digits; ++i) scale *= 10;
    // Division truncates toward zero, so a negative number with a whole part of 0 loses its sign
    // there and gets it back below: -500 with 3 digits gives -0.500, while -1500 gives -1.500 by
    // itself. The fraction is padded with zeros, so 2500 with 6 digits is 0.002500.
    long whole = units / scale, part = units % scale;
    char buffer[40];
    snprintf(buffer, sizeof buffer, "%s%ld.%0*ld", units < 0 && whole == 0 ? "-" : "", whole, digits,
             part < 0 ? -part : part);
    return buffer;
}
std::string Milli(long thousandths) { return Decimal(thousandths, 3); }
std::string Micro(long millionths) { return Decimal(millionths, 6); }
// Lower-case digits without a prefix: 0x3FF is written as 3ff.
std::string Hex(uint32_t v) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%x", v);
    return buffer;
}

// ---- Skates --------------------------------------------------------------

// Factors in thousandths. Every skate hovers on the same spring; they differ
// in thrust, turning and ball handling.
struct SkateSpec {
    // The table fills these members by position, so their order must match the rows of Skates, and
    // a member added in the middle shifts the values after it.
    const char* file;
    const char* name;
    const char* planet;
    // Written as plain integers. Length and width are also passed on to the icon maker.
    long years, length, width, height;
    // The first four count millionths, so a turn of 28000 is written as 0.028000. The others on
    // this line count thousandths, so a radius of 30000 is written as 30.000.
    long thrust, reverse, slide, turn, friction, spinFriction, mass, momentum, radius;
    long shootDistance, grabDistance, shotField, grabField, grabStrength, offenseShot, defenseShot;
    long ballDrag, grabMomentum, shootMomentum, altitude;
    const char* description;
};

const SkateSpec Skates[] = {
    {"Beginner.skt", "Beginner", "Zintra", 3, 60, 40, 18, 2500, 1500, 1900, 28000, 960, 500, 1000, 1000, 30000,
     40000, 60000, 60000, 40000, 220, 13, 300, 960, 2000, 3000, 24000,
     "A forgiving skate for a first match: it grips the ground when it slides and turns without fuss."},
    {"Racer.skt", "Racer", "Velos", 1, 64, 34, 16, 3400, 1800, 2500, 31000, 960, 450, 900, 900, 28000,
     40000, 60000, 60000, 40000, 220, 13, 300, 960, 2000, 3000, 24000,
     "Light and fast down the field, a handful in a crowd."},
    {"Tank.skt", "Tank", "Borr", 6, 70, 48, 22, 1900, 1200, 1500, 24000, 960, 550, 1600, 1300, 34000,
     40000, 60000, 60000, 40000, 240, 12, 320, 960, 2000, 3000, 24000,
     "Heavy and slow to turn; it shoulders others off the ball."},
    {"Glider.skt", "Glider", "Aeris", 2, 62, 44, 14, 3300, 1900, 3200, 34000, 960, 480, 1100, 950, 29000,
     40000, 60000, 60000, 40000, 220, 13, 300, 960, 2000, 3000, 24000,
     "Slides sideways like no other and turns on the spot."},
};

// Two bare lines, file name and display name, come before the key lines.
std::string SkateFile(const SkateSpec& s) {
    std::string t = std::string(s.file) + "\n" + s.name + "\n";
    t += Line("Name", s.name);
    t += Line("Template", "Ship.tpl");
    t += Line("Shadow", "shipshad.tpl");
    t += Line("Picture", std::string(s.name) + ".lbm");
    // MakeMatchFiles passes this same name to the icon maker, so the two must change together.
    t += Line("Bitmap", std::string(s.name) + ".bmp");
    t += Line("Animation", std::string(s.name) + ".flc");
    t += Line("Years", Int(s.years));
    t += Line("Planet", s.planet);
    // Thrust and turn factors are given in millionths, the rest in thousandths.
    t += Line("ThrustFactor", Micro(s.thrust));
    t += Line("ReverseThrustFactor", Micro(s.reverse));
    t += Line("SlideThrustFactor", Micro(s.slide));
    t += Line("TurnFactor", Micro(s.turn));
    t += Line("Friction", Milli(s.friction));
    t += Line("SpinFriction", Milli(s.spinFriction));
    t += Line("Mass", Milli(s.mass));
    t += Line("MomentumFactor", Milli(s.momentum));
    t += Line("Radius", Milli(s.radius));
    t += Line("ShootBallDistance", Milli(s.shootDistance));
    t += Line("GrabBallDistance", Milli(s.grabDistance));
    t += Line("ShotFieldSize", Milli(s.shotField));
    t += Line("GrabFieldSize", Milli(s.grabField));
    t += Line("GrabStrength", Milli(s.grabStrength));
    t += Line("OffenseShotStrength", Milli(s.offenseShot));
    t += Line("DefenseShotStrength", Milli(s.defenseShot));
    t += Line("BallDragFactor", Milli(s.ballDrag));
    t += Line("GrabBallMomentumFactor", Milli(s.grabMomentum));
    t += Line("ShootBallMomentumFactor", Milli(s.shootMomentum));
    t += Line("Altitude", Milli(s.altitude));
    t += Line("Length", Int(s.length));
    t += Line("Width", Int(s.width));
    t += Line("Height", Int(s.height));
    // Counts the text alone, without the newline written after it.
    t += Line("DescriptionLength", Int(static_cast<long>(strlen(s.description))));
    t += "#Description\n";  // one word: the reader stops at it and reads the text after
    // Appended directly and not through Line, whose buffer would limit its length.
    t += s.description;
    t += "\n";
    return t;
}

// ---- Players -------------------------------------------------------------

struct PlayerSpec {
    const char* file;
    const char* name;
    // Written under the key Computer. The value 3 also sends the file to Players/Computer, and
    // other values send it to Players/Human; the table uses 1 and 3.
    int kind;
    const char* team;
    const char* face;
    // Names a file of the Skates table.
    const char* skate;
    // Play parameters: angles and distances in whole units, speeds in
    // thousandths.
    long shootAwayAngle, turnSpeed, zSpeed, xySpeed, slideAroundSpeed, shootingAccuracy, passingAccuracy;
    long shootingDistance, shootAwayDistance, leaveStateDistance, defenseDistance, screenDistance;
    // Both count thousandths: 1500 is written as 1.500 and Rookie's 30 as 0.030.
    long defenseOverSlide, slideAcceleration;
    long lookAhead, shotTime, delay, shotStrength;
    // Bit masks whose set bits need not be adjacent: 0xAAA has six of them, spread over twelve
    // places.
    uint32_t failChance, halfFailChance;
    long failLength;
    const char* description;
};

// Angles are target angles: a skate facing its target sees it near 180, so
// an accuracy of 172 asks for the nose within 8 degrees of the goal. The
// computer players were tuned with zxbrains until solo against solo is a
// game; they differ in reactions (Delay), slips (the fail masks, about one
// mistake per 2^bits frames of moving), aim and range, and in how soon they
// fall back to defend (DefenseDistance).
const PlayerSpec Players[] = {
    {"Player1.ply", "Player One", 1, "Blue Comets", "face1.lbm", "Beginner.skt", 30, 100000, 120000, 100000, 80000,
     6, 8, 900, 300, 150, 600, 250, 1500, 125, 120, 20, 1, 25, 0x3FF, 0x1FF, 20, "The first human player."},
    {"Player2.ply", "Player Two", 1, "Red Giants", "face2.lbm", "Racer.skt", 30, 100000, 120000, 100000, 80000, 6,
     8, 900, 300, 150, 600, 250, 1500, 125, 120, 20, 1, 25, 0x3FF, 0x1FF, 20, "The second human player."},
    {"Player3.ply", "Player Three", 1, "Green Hornets", "face3.lbm", "Glider.skt", 30, 100000, 120000, 100000,
     80000, 6, 8, 900, 300, 150, 600, 250, 1500, 125, 120, 20, 1, 25, 0x3FF, 0x1FF, 20, "The third human player."},
    {"Player4.ply", "Player Four", 1, "Gold Rush", "face4.lbm", "Tank.skt", 30, 100000, 120000, 100000, 80000, 6,
     8, 900, 300, 150, 600, 250, 1500, 125, 120, 20, 1, 25, 0x3FF, 0x1FF, 20, "The fourth human player."},
    {"Player5.ply", "Player Five", 1, "Night Owls", "face5.lbm", "Beginner.skt", 30, 100000, 120000, 100000, 80000,
     6, 8, 900, 300, 150, 600, 250, 1500, 125, 120, 20, 1, 25, 0x3FF, 0x1FF, 20, "The fifth human player."},
    {"Player6.ply", "Player Six", 1, "Storm Riders", "face6.lbm", "Racer.skt", 30, 100000, 120000, 100000, 80000,
     6, 8, 900, 300, 150, 600, 250, 1500, 125, 120, 20, 1, 25, 0x3FF, 0x1FF, 20, "The sixth human player."},
    {"Rookie.ply", "Rookie Rollo", 3, "Academy", "face3.lbm", "Beginner.skt", 22, 90000, 110000, 90000, 70000, 162,
     160, 1000, 200, 200, 650, 200, 30, 15, 90, 15, 20, 22, 0x7FF, 0x3FF, 20, "Slow to react and prone to slips."},
    {"Blocker.ply", "Brick Blocker", 3, "Stonewall", "face4.lbm", "Tank.skt", 8, 95000, 128000, 110000, 70000, 168,
     166, 1500, 200, 180, 450, 300, 50, 25, 120, 20, 10, 24, 0xFFF, 0x7F0, 16, "Stays home and guards the goal."},
    {"Sniper.ply", "Sal Sniper", 3, "Long Range", "face5.lbm", "Racer.skt", 25, 105000, 115000, 90000, 70000, 166,
     168, 1300, 200, 150, 700, 250, 40, 20, 150, 16, 8, 30, 0x1FFF, 0xAAA, 12, "Shoots from anywhere, and often."},
    {"Dasher.ply", "Dee Dasher", 3, "Speedsters", "face6.lbm", "Racer.skt", 30, 115000, 128000, 100000, 90000, 165,
     164, 900, 200, 160, 900, 220, 30, 20, 150, 18, 6, 26, 0xFFF, 0xF0F, 14, "Flat out all the time."},
    {"Veteran.ply", "Old Vic", 3, "Veterans", "face7.lbm", "Glider.skt", 28, 105000, 120000, 100000, 90000, 172,
     172, 1000, 200, 140, 650, 260, 40, 20, 200, 20, 5, 27, 0x7FFF, 0x3FFF, 10, "Reads the game and rarely errs."},
    {"Wall.ply", "The Wall", 3, "Stonewall", "face8.lbm", "Tank.skt", 8, 95000, 128000, 120000, 70000, 167, 166,
     1400, 200, 200, 400, 350, 60, 30, 180, 22, 12, 24, 0x1FFF, 0xFF0, 16, "Hard to pass, harder to outrun."},
    {"Trickster.ply", "Tricky Tam", 3, "Jesters", "face9.lbm", "Glider.skt", 38, 110000, 118000, 100000, 110000, 168,
     170, 950, 200, 170, 600, 240, 40, 20, 180, 20, 8, 23, 0x3FFF, 0x155, 14, "Slides around defenders."},
    {"Ace.ply", "Ace Avery", 3, "Champions", "face10.lbm", "Glider.skt", 26, 115000, 125000, 105000, 100000, 174,
     174, 1100, 200, 150, 620, 250, 40, 25, 240, 16, 3, 30, 0xFFFF, 0x7FFF, 8, "The best there is."},
};

std::string PlayerFile(const PlayerSpec& p) {
    std::string t = std::string(p.file) + "\n" + p.name + "\n";
    t += Line("Computer", Int(p.kind));
    t += Line("Team", p.team);
    t += Line("Face", p.face);
    t += Line("Skate", p.skate);
    // Season and career figures start at zero for each generated player.
    for (const char* key : {"Position", "Year", "Games", "Shots", "Goals", "Passes", "PassesMade", "CareerGames",
                            "CareerShots", "CareerGoals", "CareerPasses", "CareerPassesMade"}) {
        t += Line(key, "0");
    }
    // One more than the characters of the text, unlike a skate's DescriptionLength: "The best
    // there is." has 18 and gives 19.
    t += Line("DescLength", Int(static_cast<long>(strlen(p.description)) + 1));
    t += Line("Description", p.description);
    // Whole units go through Milli to get the same three decimals as the speeds: 30 becomes
    // 30.000.
    auto whole = [](long v) { return Milli(v * 1000); };
    t += Line("ShootAwayAngle", whole(p.shootAwayAngle));
    t += Line("TurnSpeed", Milli(p.turnSpeed));
    t += Line("ZSpeed", Milli(p.zSpeed));
    t += Line("XYSpeed", Milli(p.xySpeed));
    t += Line("SlideAroundSpeed", Milli(p.slideAroundSpeed));
    t += Line("ShootingAccuracy", whole(p.shootingAccuracy));
    t += Line("PassingAccuracy", whole(p.passingAccuracy));
    t += Line("ShootingDistance", whole(p.shootingDistance));
    t += Line("DefenseDistance", whole(p.defenseDistance));
    t += Line("ScreenDistance", whole(p.screenDistance));
    t += Line("ShootAwayDistance", whole(p.shootAwayDistance));
    t += Line("LeaveStateDistance", whole(p.leaveStateDistance));
    t += Line("DefenseOverSlide", Milli(p.defenseOverSlide));
    t += Line("SlideAcceleration", Milli(p.slideAcceleration));
    t += Line("LookAhead", Int(p.lookAhead));
    t += Line("ShotTime", Int(p.shotTime));
    t += Line("Delay", Int(p.delay));
    t += Line("ShotStrength", Int(p.shotStrength));
    t += Line("FailChance", Hex(p.failChance));
    t += Line("HalfFailChance", Hex(p.halfFailChance));
    t += Line("FailLength", Int(p.failLength));
    return t;
}

// ---- Fields --------------------------------------------------------------

// The grid covers x -1280 .. 1280 and y -2400 .. 2400, beyond the boundary
// and the goal lines, 32.0 apart.
const int32_t GRID_W = 81, GRID_D = 151;
// The last column lies at -1280 + 32 * 80 = 1280 and the last row at -2400 + 32 * 150 = 2400. The
// step of 32 is written out in Relief and GroundZ, so a new spacing has to be changed there too.
const int32_t GRID_X0 = -1280, GRID_Y0 = -2400;

// A triangle wave of period 2p in -p .. p.
int32_t Triangle(int32_t n, int32_t p) {
    // The second remainder brings a negative n into 0 .. 2p - 1. The result climbs from 0 to p and
    // falls back: with p = 20, n = 5 gives 5, n = 20 gives 20 and n = 30 gives 10. Relief
    // stretches it to -p .. p. p must be above 0.
    int32_t m = ((n % (2 * p)) + 2 * p) % (2 * p);
    return m <= p ? m : 2 * p - m;
}

// Gentle relief in 1/256 units: hills of the given amplitude (in 1/256)
// across the middle, level ground from 1700 out to the ends so that the
// goals stand on flat ground at height 0.
double Relief(int32_t i, int32_t j, int32_t amplitude, int32_t periodI, int32_t periodJ) {
    int32_t y = GRID_Y0 + 32 * j;
    if (y <= -1700 || y >= 1700) return 0;
    int32_t a = Triangle(i, periodI) * 2 - periodI;  // -p .. p
    int32_t b = Triangle(j, periodJ) * 2 - periodJ;
    // Faded to 0 toward y = +-1700 over the last 320 units.
    int32_t edge = 1700 - (y < 0 ? -y : y);
    // Full relief from 320 units inside the limit, then a linear fall: at y = 1504 the factor is
    // 196 / 320.
    int32_t fade = edge >= 320 ? 320 : edge;
    // a and b never exceed their periods in size, so the result stays within the amplitude: 512
    // allows hills and dips of 2.0. On the ice field the centre, i = 40 and j = 75, has a = -20
    // and b = 18, which gives v = -384 and a height of -1.5. Multiplying everything before the one
    // division keeps the rounding error below 1/256.
    int64_t v = static_cast<int64_t>(amplitude) * a * b * fade / (static_cast<int64_t>(periodI) * periodJ * 320);
    return static_cast<double>(v) / 256.0;
}

struct Point2 {
    int32_t x, y;
};

struct FieldSpec {
    const char* file;
    const char* firstLine;
    const char* displayName;
    const char* height;
    const char* obstacles;
    const char* goalPosts;
    const char* background;  // model A: what stands round the field under the sky
    const char* ground;      // model B: the flat ground beyond the floor
    // The periods count grid steps for half a wave, so 20 steps are 640 units from trough to
    // crest.
    int32_t amplitude, periodI, periodJ;
    std::vector<Point2> boundary;  // counter-clockwise with y up
    std::vector<Point2> rocks;
};

const FieldSpec Fields[] = {
    {"ice.fld", "ice.fld", "Ice Palace", "ice.hgt", "ice.obs", "ice.gp", "template\\icesky.tpl",
     "template\\icegrnd.tpl", 512, 20, 24,
     {{1000, -1900}, {1000, 1900}, {800, 2100}, {-800, 2100}, {-1000, 1900}, {-1000, -1900}, {-800, -2100},
      {800, -2100}},
     {{-700, 0}, {700, 0}}},
    {"meadow.fld", "meadow.fld", "Green Meadow", "meadow.hgt", "meadow.obs", "meadow.gp",
     "template\\mdwsky.tpl", "template\\mdwgrnd.tpl", 1024, 14, 18,
     {{1100, -1800}, {1100, 1800}, {0, 2200}, {-1100, 1800}, {-1100, -1800}, {0, -2200}},
     {{-600, -1000}, {600, -1000}, {-600, 1000}, {600, 1000}}},
};

// y varies fastest: point (i, j) is element i * 151 + j, so the centre (40, 75) is element 6115.
// BuildHeightGrid writes the values in this order unchanged.
std::vector<double> FieldHeights(const FieldSpec& f) {
    std::vector<double> h(static_cast<size_t>(GRID_W) * GRID_D);
    for (int32_t i = 0; i < GRID_W; ++i)
        for (int32_t j = 0; j < GRID_D; ++j) h[static_cast<size_t>(i) * GRID_D + j] = Relief(i, j, f.amplitude, f.periodI, f.periodJ);
    return h;
}

// The stored ground z (negated height) at a grid point nearest (x, y).
std::string GroundZ(const FieldSpec& f, int32_t x, int32_t y) {
    // Adding half a step before the division rounds to the nearest grid point: x = -700 gives i =
    // 18, the column at -704. The point must lie within the grid, since below its origin the
    // division would round the other way.
    int32_t i = (x - GRID_X0 + 16) / 32, j = (y - GRID_Y0 + 16) / 32;
    double h = Relief(i, j, f.amplitude, f.periodI, f.periodJ);
    char buffer[40];
    // A height of 0 is treated apart so that it prints as 0.000000 and not with a minus sign. The
    // ice rock at (-700, 0) stands at 307/256 and gets -1.199219.
    snprintf(buffer, sizeof buffer, "%.6f", h == 0 ? 0.0 : -h);
    return buffer;
}

std::string FieldText(const FieldSpec& f) {
    std::string t = std::string(f.firstLine) + "\n" + f.displayName + "\n";
    // Seven names on one line, told apart by position alone, so their order is fixed and none may
    // contain a blank. The line and floor models are shared by all fields.
    t += std::string(f.height) + " " + f.background + " " + f.ground + " template\\fldlines.tpl template\\floor.tpl " +
         f.obstacles + " " +
         f.goalPosts + "\n";
    // The count comes first because the start places follow the boundary points with no separator.
    t += Int(static_cast<long>(f.boundary.size())) + "\n";
    for (const Point2& p : f.boundary) t += Int(p.x) + " " + Int(p.y) + "\n";
    // Team 1 (away) defends the +1950 goal, team 2 the -1950 goal; none
    // stands at the centre spot.
    const Point2 half[6] = {{-250, 300}, {250, 300}, {0, 600}, {-450, 1100}, {450, 1100}, {0, 1500}};
    // Six places a side make twelve lines. The second team keeps x and negates y, but its ground
    // height is looked up again, as the relief is not the same on both sides of the centre.
    for (int team = 0; team < 2; ++team) {
        for (const Point2& p : half) {
            int32_t y = team == 0 ? p.y : -p.y;
            t += Int(p.x) + " " + Int(y) + " " + GroundZ(f, p.x, y) + "\n";
        }
    }
    return t;
}

// Posts 0 and 1 at the -1950 goal, 2 and 3 at +1950; then the blue goal
// shape at -1950 and the red one at +1950. Sizes: radius, height, 0, 0.
std::string GoalPostText() {
    // The heights can be constant for each field because Relief returns 0 at y = -1950 and 1950.
    return "-90 -1950 0 template\\goalblue.tpl 4 74 0 0\n"
           "90 -1950 0 template\\goalblue.tpl 4 74 0 0\n"
           "-90 1950 0 template\\goalred.tpl 4 74 0 0\n"
           "90 1950 0 template\\goalred.tpl 4 74 0 0\n"
           "0 -1950 0 template\\blufield.tpl\n"
           "0 1950 0 template\\redfield.tpl\n";
}

std::string ObstacleText(const FieldSpec& f) {
    std::string t = Int(static_cast<long>(f.rocks.size())) + "\n";
    for (const Point2& p : f.rocks) {
        // 24 and 60 repeat the half width and the height of the model in Pylon, so a change of its
        // shape belongs here too.
        t += Int(p.x) + " " + Int(p.y) + " " + GroundZ(f, p.x, p.y) + " template\\pylon.tpl 24 60 0 0\n";
    }
    return t;
}

// A four-sided pyramid standing on z = 0, pointing up (-z).
ModelDescription Pylon() {
    ModelDescription m;
    m.materials = {"230 120 20.RGB", "160 80 10.RGB"};
    m.vertices = {{-24, -24, 0}, {24, -24, 0}, {24, 24, 0}, {-24, 24, 0}, {0, 0, -60}};
    const int32_t sides[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    // A point inside the solid, against which add tells outward from inward.
    ModelPoint centre{0, 0, -15};
    // Reads the vertices through m, so they must be filled in before the first call. The loop may
    // be listed in either direction, as add turns it if needed.
    auto add = [&](std::vector<int32_t> loop, int32_t material) {
        ModelFace face{{}, material};
        for (int32_t v : loop) face.loop.push_back({v, 0, 0});
        ModelPoint c{0, 0, 0};
        for (int32_t v : loop) {
            c.x += m.vertices[v].x / loop.size();
            c.y += m.vertices[v].y / loop.size();
            c.z += m.vertices[v].z / loop.size();
        }
        ModelPoint n = FaceFrontNormal(m, face);
        // A negative dot product means that the front normal points toward the inner point, and
        // reversing the loop turns it outward. The outward direction is (0, 0, 15) for the base
        // and (0, -16, -5) for the first side.
        if (n.x * (c.x - centre.x) + n.y * (c.y - centre.y) + n.z * (c.z - centre.z) < 0) {
            std::reverse(face.loop.begin(), face.loop.end());
        }
        m.faces.push_back(face);
    };
    // The two materials alternate, so sides that share an edge differ in colour.
    for (int s = 0; s < 4; ++s) add({sides[s][0], sides[s][1], sides[s][2]}, s & 1);
    add({0, 1, 2, 3}, 1);
    return m;
}
}  // namespace

// Two 32-bit sizes, four doubles and one double per grid point, all little-endian: an 81 x 151
// grid takes 8 + 32 + 12231 * 8 = 97888 bytes. heights must hold width * depth values, because the
// two sizes are the only count in the output.
Bytes BuildHeightGrid(int32_t width, int32_t depth, double originX, double originY,
                      const std::vector<double>& heights) {
    Bytes out;
    PutLe32(&out, static_cast<uint32_t>(width));
    PutLe32(&out, static_cast<uint32_t>(depth));
    auto putDouble = [&out](double v) {
        uint64_t bits;
        // memcpy takes the bits of the double without breaking aliasing rules. The low word goes
        // out first, which keeps the eight bytes little-endian on any host.
        memcpy(&bits, &v, 8);
        PutLe32(&out, static_cast<uint32_t>(bits));
        PutLe32(&out, static_cast<uint32_t>(bits >> 32));
    };
    // The zeros take up places in the header and must stay, since the heights begin at a fixed
    // offset of 40 bytes.
    putDouble(originX);
    putDouble(0.0);
    putDouble(originY);
    putDouble(0.0);
    for (double h : heights) putDouble(h);
    return out;
}

// Gives the whole set or nothing. A successful list holds at least the pylon, so an empty one
// means failure; the reason then goes to error, which may be null.
std::vector<MatchFile> MakeMatchFiles(std::string* error) {
    std::vector<MatchFile> files;
    for (const SkateSpec& s : Skates) {
        files.push_back({std::string("Skates/") + s.file, TextBytes(SkateFile(s))});
        // The set-up lists' icons of the skate's Bitmap name.
        for (SkateIconFile& icon : MakeSkateIconFiles(std::string(s.name) + ".bmp", int32_t(s.length), int32_t(s.width)))
            files.push_back({"Icons/" + icon.name, std::move(icon.bytes)});
    }
    for (const PlayerSpec& p : Players) {
        std::string folder = p.kind == 3 ? "Players/Computer/" : "Players/Human/";
        files.push_back({folder + p.file, TextBytes(PlayerFile(p))});
    }
    for (const FieldSpec& f : Fields) {
        files.push_back({std::string("Fields/") + f.file, TextBytes(FieldText(f))});
        files.push_back({std::string("Fields/Height/") + f.height,
                         BuildHeightGrid(GRID_W, GRID_D, GRID_X0, GRID_Y0, FieldHeights(f))});
        files.push_back({std::string("Fields/GoalPost/") + f.goalPosts, TextBytes(GoalPostText())});
        files.push_back({std::string("Fields/Obstacle/") + f.obstacles, TextBytes(ObstacleText(f))});
    }
    std::string why;
    Bytes pylon = BuildTpl(Pylon(), &why);
    if (pylon.empty()) {
        if (error) *error = "template/pylon.tpl: " + why;
        return {};
    }
    // The obstacle texts name this model as template\pylon.tpl, so path and text must change
    // together.
    files.push_back({"template/pylon.tpl", pylon});
    return files;
}

// Builds the whole list before the first write, so a model that cannot be built leaves the folder
// untouched. A failed write stops the loop, and files saved before it stay in place.
bool WriteMatchFiles(const std::string& outDir) {
    std::string error;
    std::vector<MatchFile> files = MakeMatchFiles(&error);
    if (files.empty()) {
        fprintf(stderr, "zxdata: match files: %s\n", error.c_str());
        return false;
    }
    for (const MatchFile& file : files) {
        std::string path = outDir + "/" + file.path;
        if (!WriteFileBytes(path.c_str(), file.bytes)) {
            fprintf(stderr, "zxdata: cannot write %s\n", path.c_str());
            return false;
        }
    }
    std::error_code failed;
    // WriteFileBytes makes folders only for files it writes, so this one needs its own call.
    // create_directories also returns false when the folder already exists, which is why the error
    // code is tested and not the result.
    std::filesystem::create_directories(outDir + "/" + MatchRemotePlayerFolder, failed);
    if (failed) {
        fprintf(stderr, "zxdata: cannot make %s/%s\n", outDir.c_str(), MatchRemotePlayerFolder);
        return false;
    }
    return true;
}
