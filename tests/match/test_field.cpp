// Field loading: the two lines, the seven words with "none", the reversed
// boundary with its closing copy and offset boundary, the height grid's order
// and negation, goal posts and obstacles as objects, the models in their
// scene lists, refused grids and counts, and freeing back to an empty world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/object.h"
#include "match/field.h"
#include "match/game_object.h"
#include "tests/match/world_fixture.h"

namespace {

// 1.0 in the 16.16 fixed-point form in which the field keeps its coordinates.
const int32_t ONE = 65536;

// A height file: sizes as i32, then x origin, unused, y origin, unused, then
// the heights with x outer and y inner.
std::vector<uint8_t> HeightFile(int32_t width, int32_t depth, double ox, double oy,
                                double (*height)(int x, int y), size_t dropBytes = 0) {
    std::vector<uint8_t> out(40);
    memcpy(&out[0], &width, 4);
    memcpy(&out[4], &depth, 4);
    // The two unused doubles hold 99.0, a value no check expects, so a loader that took one of
    // them for an origin would be caught.
    double unused = 99.0;
    memcpy(&out[8], &ox, 8);
    memcpy(&out[16], &unused, 8);
    memcpy(&out[24], &oy, 8);
    memcpy(&out[32], &unused, 8);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < depth; ++y) {
            double h = height(x, y);
            // The offset is taken before the buffer grows and the address after, because growing
            // can move the bytes.
            size_t at = out.size();
            out.resize(at + 8);
            memcpy(&out[at], &h, 8);
        }
    }
    // Cuts bytes off the end while the header keeps the full sizes, which gives a file shorter
    // than it claims to be.
    out.resize(out.size() - dropBytes);
    return out;
}

// Gives every cell of a grid up to ten deep its own height, so swapped indices show: (3, 2) is
// 32.5 but (2, 3) is 23.5.
double Distinct(int x, int y) { return x * 10 + y + 0.5; }
double Flat(int, int) { return 0.0; }

// Twelve x y z triples, six on the negative y side followed by six on the positive side. Index 6
// is therefore at -100, 1500 and index 11 at 200, 1200.
const char* const StartPoints =
    "-100 -1500 -5  0 -1500 -5  100 -1500 -5  -200 -1200 -5  0 -1200 -5  200 -1200 -5\n"
    "-100 1500 -5  0 1500 -5  100 1500 -5  -200 1200 -5  0 1200 -5  200 1200 -5\n";

// A square of half-width 1000 listed counter-clockwise (as seen with y up).
const char* const SquareBoundary = "4\n1000 -1000\n1000 1000\n-1000 1000\n-1000 -1000\n";

class FieldTest : public WorldFixture {
protected:
    // Writes a field that uses every part. The seven words of its third line are, in order, the
    // height grid, models A to D, the obstacle file and the goal post file; the boundary and the
    // start points follow as plain numbers.
    void WriteFullField() {
        folder.Write("Fields/Height/grid.hgt", HeightFile(5, 4, -64.0, -48.0, Distinct));
        for (const char* t : {"ma.tpl", "mb.tpl", "mc.tpl", "md.tpl", "post.tpl", "goal.tpl", "rock.tpl"}) {
            WriteTemplate(t);
        }
        folder.Write("Fields/GoalPost/posts.gp",
                     "-90 -1950 0 post.tpl 1 2 3 4\n90 -1950 0 post.tpl 5 6 7 8\n"
                     "-90 1950 0 post.tpl 1 1 1 1\n90 1950 0 post.tpl 2 2 2 2\n"
                     "0 -1950 0 goal.tpl\n0 1950 0.5 goal.tpl\n");
        folder.Write("Fields/Obstacle/rocks.obs", "3\n10 20 -1 rock.tpl 1 2 3 4\n30 40 0 rock.tpl 0.5 0 0 0\n"
                                                  "-50 60 0 rock.tpl 9 9 9 9\n");
        folder.Write("Fields/full.fld", std::string("Ice Rink\nThe second line\n"
                                                    "grid.hgt ma.tpl mb.tpl mc.tpl md.tpl rocks.obs posts.gp\n") +
                                            SquareBoundary + StartPoints);
    }
    // The lists are global, so a part that was not freed stays visible here as a count above zero.
    void ExpectEmptyWorld() {
        EXPECT_EQ(WorldObjectList->count, 0u);
        EXPECT_EQ(WorldLocale->count, 0);
        EXPECT_EQ(BackgroundLocale->count, 0);
        EXPECT_EQ(FlatLocale->count, 0);
    }
};

TEST_F(FieldTest, FullFieldLoadsEveryPart) {
    WriteFullField();
    Field* field = LoadField("full.fld");
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->firstLine, "Ice Rink");
    EXPECT_STREQ(field->secondLine, "The second line");
    EXPECT_TRUE(field->modelA && field->modelB && field->modelC && field->modelD);
    EXPECT_EQ(BackgroundLocale->count, 1);
    EXPECT_EQ(FlatLocale->count, 2);
    // Model D, four posts, two goal shapes and three obstacles.
    EXPECT_EQ(WorldLocale->count, 10);
    // Only the posts and obstacles are objects, 4 + 3 = 7. Model D and the goal shapes stand in
    // the world's scene list without one.
    EXPECT_EQ(WorldObjectList->count, 7u);
    EXPECT_EQ(field->replayModelFlag, 0);
    FreeField(field);
    ExpectEmptyWorld();
}

TEST_F(FieldTest, BoundaryIsReversedClosedAndOffset) {
    WriteFullField();
    Field* field = LoadField("full.fld");
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->boundaryCount, 4);
    // The first pair read is the last vertex.
    const int32_t expected[4][2] = {{-1000, -1000}, {-1000, 1000}, {1000, 1000}, {1000, -1000}};
    // The file lists (1000, -1000) first and (-1000, -1000) last; the reversal turns the
    // counter-clockwise order into a clockwise one.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(field->boundary[i].x, expected[i][0] * ONE) << i;
        EXPECT_EQ(field->boundary[i].y, expected[i][1] * ONE) << i;
        EXPECT_EQ(field->boundary[i].z, 0);
    }
    // With the first vertex copied behind the last, the array holds boundaryCount + 1 entries, and
    // edge i runs from entry i to entry i + 1 without a wrap.
    EXPECT_EQ(memcmp(&field->boundary[4], &field->boundary[0], sizeof(VECTOR)), 0);
    // The radius reaches from the origin to a corner: 1000 times the square root of 2.
    EXPECT_NEAR(field->radius / 65536.0, 1414.2136, 0.001);
    // Each corner moves about 707.5 outward along its diagonal.
    for (int i = 0; i < 4; ++i) {
        double dx = (field->offsetBoundary[i].x - field->boundary[i].x) / 65536.0;
        double dy = (field->offsetBoundary[i].y - field->boundary[i].y) / 65536.0;
        EXPECT_NEAR(std::hypot(dx, dy), 707.5, 0.5) << i;
        // A positive product means that the shift has the same sign as the corner's coordinate, so
        // it points away from the centre. 707.5 along the diagonal is about 500 on each axis.
        EXPECT_GT(dx * expected[i][0], 0) << i;
        EXPECT_GT(dy * expected[i][1], 0) << i;
    }
    EXPECT_EQ(field->offsetBoundary[4].x, field->offsetBoundary[0].x);
    EXPECT_EQ(field->offsetBoundary[4].y, field->offsetBoundary[0].y);
    EXPECT_EQ(field->startPoints[0].x, -100 * ONE);
    EXPECT_EQ(field->startPoints[0].z, -5 * ONE);
    EXPECT_EQ(field->startPoints[11].x, 200 * ONE);
    EXPECT_EQ(field->startPoints[11].y, 1200 * ONE);
    FreeField(field);
}

TEST_F(FieldTest, HeightGridIsTransposedAndNegated) {
    WriteFullField();
    Field* field = LoadField("full.fld");
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->gridWidth, 5);
    ASSERT_EQ(field->gridDepth, 4);
    // The origins change sign like the heights: -64 in the file becomes 64.
    EXPECT_EQ(field->gridOriginX, 64 * ONE);
    EXPECT_EQ(field->gridOriginY, 48 * ONE);
    // The file runs through y within x, the array through x within y. Cell (3, 2) with height 32.5
    // is number 3 * 4 + 2 = 14 in the file, counted from 0, and stands at 2 * 5 + 3 = 13 in
    // memory, as -32.5.
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 4; ++y) {
            // -(x * 10 + y + 0.5), rounded half away from zero.
            EXPECT_EQ(field->heights[y * 5 + x], -((x * 10 + y) * ONE + ONE / 2)) << x << "," << y;
        }
    }
    FreeField(field);
}

TEST_F(FieldTest, PostsAndObstaclesAreHandlerlessObjects) {
    WriteFullField();
    Field* field = LoadField("full.fld");
    ASSERT_NE(field, nullptr);
    for (int i = 0; i < 4; ++i) {
        GameObject* post = field->goalPosts[i];
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(post->kind, KIND_POST);
        EXPECT_EQ(post->handler, NullHandler);
        EXPECT_GE(post->id, OBJECT_ID_FIRST);
        EXPECT_LE(post->id, OBJECT_ID_LAST);
        // The position is kept twice, in the object's transform and in goalPostPositions, and the
        // two must agree.
        EXPECT_EQ(post->transform.w[3], field->goalPostPositions[i].x);
        EXPECT_EQ(post->transform.w[7], field->goalPostPositions[i].y);
        ASSERT_NE(post->state, nullptr);
        EXPECT_NE(static_cast<PostSize*>(post->state)->material, nullptr);
    }
    EXPECT_EQ(field->goalPostPositions[0].x, -90 * ONE);
    EXPECT_EQ(field->goalPostPositions[3].y, 1950 * ONE);
    const PostSize* size = static_cast<PostSize*>(field->goalPosts[1]->state);
    EXPECT_EQ(size->values[0], 5 * ONE);
    EXPECT_EQ(size->values[3], 8 * ONE);
    ASSERT_EQ(field->obstacleCount, 3);
    for (int i = 0; i < 3; ++i) {
        // Obstacle ids count down from 0, here 0, -1 and -2, while posts have ids between
        // OBJECT_ID_FIRST and OBJECT_ID_LAST. The cast reads the id as signed.
        EXPECT_EQ(static_cast<int32_t>(field->obstacles[i]->id), -i);
        EXPECT_EQ(field->obstacles[i]->kind, KIND_POST);
    }
    EXPECT_EQ(field->obstacles[1]->transform.w[3], 30 * ONE);
    EXPECT_EQ(field->obstacles[0]->transform.w[11], -ONE);
    EXPECT_EQ(static_cast<PostSize*>(field->obstacles[1]->state)->values[0], ONE / 2);
    // Loaded obstacles first, then posts, each at the head: the last post
    // leads the list.
    EXPECT_EQ(ListFirst(WorldObjectList), field->goalPosts[3]);
    // The list is a ring around its sentinel, so the node before the sentinel is the tail, which
    // holds the first object added.
    ListNode* last = WorldObjectList->sentinel->prev;
    EXPECT_EQ(last->data, field->obstacles[0]);
    // The goal shapes stand at their positions.
    ASSERT_TRUE(field->goalShapes[0] && field->goalShapes[1]);
    EXPECT_EQ(field->goalShapes[1]->instance->world.w[7], 1950 * ONE);
    EXPECT_EQ(field->goalShapes[1]->instance->world.w[11], ONE / 2);
    FreeField(field);
    ExpectEmptyWorld();
}

TEST_F(FieldTest, ModelBIsTurnedAndMoved) {
    WriteFullField();
    Field* field = LoadField("full.fld");
    ASSERT_NE(field, nullptr);
    const MATRIX& local = field->modelB->instance->local;
    // A diagonal of 1, -1, -1 is a half turn about the x axis. The turned entries may be off by 2
    // raw units, while the translation in elements 3, 7 and 11 has to be exact.
    EXPECT_EQ(local.w[0], ONE);
    EXPECT_NEAR(local.w[5], -ONE, 2);
    EXPECT_NEAR(local.w[10], -ONE, 2);
    EXPECT_EQ(local.w[3], 1200 * ONE);
    EXPECT_EQ(local.w[7], 2000 * ONE);
    EXPECT_EQ(local.w[11], 0);
    // The move has to reach the world matrix too, not just the local one.
    EXPECT_EQ(field->modelB->instance->world.w[7], 2000 * ONE);
    FreeField(field);
}

TEST_F(FieldTest, SevenNoneWordsInAnyCaseLeaveOnlyLinesBoundaryAndStarts) {
    folder.Write("Fields/bare.fld", std::string("Bare\nField\nnone NONE None nOnE none NoNe none\n") +
                                        SquareBoundary + StartPoints);
    Field* field = LoadField("bare.fld");
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->firstLine, "Bare");
    EXPECT_EQ(field->heights, nullptr);
    EXPECT_EQ(field->gridWidth, 0);
    EXPECT_FALSE(field->modelA || field->modelB || field->modelC || field->modelD);
    EXPECT_EQ(field->obstacleCount, 0);
    EXPECT_FALSE(field->goalPosts[0] || field->goalShapes[0]);
    EXPECT_EQ(field->boundaryCount, 4);
    EXPECT_EQ(field->startPoints[6].y, 1500 * ONE);
    // Checked before freeing, because a field with every part set to none must add nothing to the
    // global lists.
    ExpectEmptyWorld();
    FreeField(field);
    ExpectEmptyWorld();
}

TEST_F(FieldTest, MissingPartFilesDoNotStopTheField) {
    // Obstacle and post files are optional: a name that cannot be opened leaves that part empty. A
    // missing grid or model refuses the whole field instead, as RefusedFieldsFreeWhatTheyMade
    // expects.
    folder.Write("Fields/holes.fld", std::string("Holes\nField\nnone none none none none nothing.obs nothing.gp\n") +
                                         SquareBoundary + StartPoints);
    Field* field = LoadField("holes.fld");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->obstacleCount, 0);
    EXPECT_EQ(field->goalPosts[0], nullptr);
    FreeField(field);
}

TEST_F(FieldTest, APostThatCannotBeMadeKeepsTheEarlierOnes) {
    WriteTemplate("post.tpl");
    // The third post names a template that was not written. Loading stops there, so the fourth is
    // not made either, although its template exists; the first two stay and the field still loads.
    folder.Write("Fields/GoalPost/half.gp", "-90 -1950 0 post.tpl 1 2 3 4\n90 -1950 0 post.tpl 5 6 7 8\n"
                                            "-90 1950 0 absent.tpl 1 1 1 1\n90 1950 0 post.tpl 2 2 2 2\n");
    folder.Write("Fields/half.fld", std::string("Half\nField\nnone none none none none none half.gp\n") +
                                        SquareBoundary + StartPoints);
    Field* field = LoadField("half.fld");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->goalPosts[0] && field->goalPosts[1]);
    EXPECT_FALSE(field->goalPosts[2] || field->goalPosts[3]);
    EXPECT_EQ(WorldObjectList->count, 2u);
    EXPECT_EQ(WorldLocale->count, 2);
    FreeField(field);
    ExpectEmptyWorld();
}

TEST_F(FieldTest, RefusedFieldsFreeWhatTheyMade) {
    WriteTemplate("post.tpl");
    WriteTemplate("ma.tpl");
    folder.Write("Fields/GoalPost/posts.gp",
                 "-90 -1950 0 post.tpl 1 2 3 4\n90 -1950 0 post.tpl 5 6 7 8\n"
                 "-90 1950 0 post.tpl 1 1 1 1\n90 1950 0 post.tpl 2 2 2 2\n0 -1950 0 post.tpl\n0 1950 0 post.tpl\n");
    // 3 by 3 is accepted, while a side of 2 is refused in either direction.
    folder.Write("Fields/Height/ok.hgt", HeightFile(3, 3, 0, 0, Flat));
    folder.Write("Fields/Height/short.hgt", HeightFile(4, 4, 0, 0, Flat, 1));
    folder.Write("Fields/Height/narrow.hgt", HeightFile(2, 6, 0, 0, Flat));
    folder.Write("Fields/Height/shallow.hgt", HeightFile(6, 2, 0, 0, Flat));
    {
        std::vector<uint8_t> huge = HeightFile(3, 3, 0, 0, Flat);
        // 65539 is 65536 + 3, so a width cut to 16 bits would match the nine heights in the file
        // and pass. The size has to be checked before it is narrowed.
        int32_t wide = 65539;  // 3 when cut to 16 bits
        memcpy(&huge[0], &wide, 4);
        folder.Write("Fields/Height/huge.hgt", huge);
        std::vector<uint8_t> negative = HeightFile(3, 3, 0, 0, Flat);
        int32_t minus = -3;
        memcpy(&negative[4], &minus, 4);
        folder.Write("Fields/Height/negative.hgt", negative);
        std::vector<uint8_t> header = HeightFile(3, 3, 0, 0, Flat);
        header.resize(30);
        folder.Write("Fields/Height/header.hgt", header);
    }
    folder.Write("Fields/Obstacle/many.obs", "76\n");
    folder.Write("Fields/Obstacle/minus.obs", "-1\n");
    struct Case {
        const char* what;
        const char* words;
        const char* boundary;
    } cases[] = {
        {"grid file missing", "absent.hgt none none none none none posts.gp", SquareBoundary},
        {"grid one byte short", "short.hgt none none none none none posts.gp", SquareBoundary},
        {"grid 2 wide", "narrow.hgt none none none none none posts.gp", SquareBoundary},
        {"grid 2 deep", "shallow.hgt none none none none none posts.gp", SquareBoundary},
        {"grid width beyond 16 bits", "huge.hgt none none none none none posts.gp", SquareBoundary},
        {"grid depth negative", "negative.hgt none none none none none posts.gp", SquareBoundary},
        {"grid file shorter than its header", "header.hgt none none none none none posts.gp", SquareBoundary},
        {"model A template missing", "ok.hgt absent.tpl none none none none posts.gp", SquareBoundary},
        {"model B template missing", "ok.hgt ma.tpl absent.tpl none none none posts.gp", SquareBoundary},
        {"model D template missing", "ok.hgt ma.tpl none none absent.tpl none posts.gp", SquareBoundary},
        {"more obstacles than the world holds", "ok.hgt ma.tpl none none none many.obs posts.gp", SquareBoundary},
        {"negative obstacle count", "ok.hgt none none none none minus.obs posts.gp", SquareBoundary},
        {"two boundary vertices", "ok.hgt ma.tpl none none none none posts.gp", "2\n0 0\n1 1\n"},
        {"negative boundary count", "ok.hgt ma.tpl none none none none posts.gp", "-4\n"},
        {"boundary count beyond the file", "ok.hgt ma.tpl none none none none posts.gp", "2000000000\n1 1 1 1\n"},
        {"no boundary at all", "ok.hgt ma.tpl none none none none posts.gp", ""},
    };
    // The rows that begin with ok.hgt get a sound grid first, and some a model as well, so there
    // is something to free when the part they name is refused.
    for (const Case& c : cases) {
        // With an empty boundary the start points are left out too, because their first number,
        // -100, would be read as the vertex count.
        folder.Write("Fields/bad.fld", std::string("Bad\nField\n") + c.words + "\n" + c.boundary +
                                           (c.boundary[0] ? StartPoints : ""));
        EXPECT_EQ(LoadField("bad.fld"), nullptr) << c.what;
        // The lists must be empty after each refusal, or what one row left behind would carry over
        // to the next.
        ExpectEmptyWorld();
    }
    // The same words with a sound grid and boundary load.
    folder.Write("Fields/good.fld", std::string("Good\nField\nok.hgt ma.tpl none none none none posts.gp\n") +
                                        SquareBoundary + StartPoints);
    // The same kind of file with nothing wrong in it has to load, which shows that the rows above
    // fail for the part they name and not for the text they share.
    Field* field = LoadField("good.fld");
    ASSERT_NE(field, nullptr);
    FreeField(field);
    EXPECT_EQ(LoadField("absent.fld"), nullptr);
}

// Each part loader called on its own reports 1 or 0, and its free undoes it.
TEST_F(FieldTest, PartLoadersReportTheirResultAndFreeWhatTheyMade) {
    WriteFullField();
    Field field;
    // The part loaders get a field on the stack here, so its pointers and counts have to be
    // cleared by hand before the first call.
    memset(&field, 0, sizeof field);
    EXPECT_EQ(LoadFieldModel(&field, "mc.tpl"), LOCALE_ADDED);
    ASSERT_NE(field.modelC, nullptr);
    EXPECT_EQ(FlatLocale->count, 1);
    EXPECT_EQ(LoadFieldModel(&field, "absent.tpl"), 0);
    FreeFieldModel(&field);
    EXPECT_EQ(field.modelC, nullptr);
    EXPECT_EQ(FlatLocale->count, 0);

    EXPECT_EQ(LoadHeightField(&field, "grid.hgt"), 1);
    EXPECT_EQ(field.gridWidth, 5);
    EXPECT_EQ(LoadHeightField(&field, "absent.hgt"), 0);
    EXPECT_EQ(field.gridWidth, 5);  // a failed reload keeps the grid it had
    FreeHeightField(&field);
    EXPECT_EQ(field.heights, nullptr);
    EXPECT_EQ(field.gridWidth, 0);

    EXPECT_EQ(LoadObstacles(&field, "rocks.obs"), 1);
    EXPECT_EQ(field.obstacleCount, 3);
    EXPECT_EQ(LoadObstacles(&field, "absent.obs"), 0);
    EXPECT_EQ(LoadGoalPosts(&field, "posts.gp"), 1);
    EXPECT_EQ(LoadGoalPosts(&field, "absent.gp"), 0);
    // Three obstacles and four posts are still there, so the two failed loads did not drop what
    // was loaded before them.
    EXPECT_EQ(WorldObjectList->count, 7u);
    FreeObstacles(&field);
    EXPECT_EQ(field.obstacleCount, 0);
    EXPECT_EQ(field.obstacles, nullptr);
    // Freeing the obstacles leaves the four posts alone; each free undoes only the work of its own
    // loader.
    EXPECT_EQ(WorldObjectList->count, 4u);
    FreeGoalPosts(&field);
    EXPECT_FALSE(field.goalPosts[0] || field.goalShapes[1]);
    ExpectEmptyWorld();
}

TEST_F(FieldTest, FreeFieldClearsTheCurrentField) {
    folder.Write("Fields/bare.fld", std::string("Bare\nField\nnone none none none none none none\n") +
                                        SquareBoundary + StartPoints);
    CurrentField = LoadField("bare.fld");
    ASSERT_NE(CurrentField, nullptr);
    // CurrentField points to the field being freed and has to be cleared with it, so that no
    // pointer to freed memory remains.
    FreeField(CurrentField);
    EXPECT_EQ(CurrentField, nullptr);
    // Freeing null is allowed, so a caller need not check first.
    FreeField(nullptr);
}

}  // namespace
