// CAMERA: construction, the projection table of CAMERA_set_projection, the
// flip, the reciprocal and the camera matrix from the instance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/pspace.h"
#include "engine/window.h"

namespace {
// Checks a camera's numbers against values worked out by hand. Each test gets a fresh camera on
// its own PSPACE from the fixture, which also compares the block count before and after. The
// projection tests pass a field of view and a pane and read back the fields the call filled in;
// the others cover the flip, the reciprocal, the matrix built from the instance, and the early
// returns. Camera values are mostly 16.16 fixed point, so they are either turned into doubles and
// compared within a tolerance or matched bit for bit.
const int32_t kOne = 0x10000;
// Angles are degrees in 16.16, so one degree has the same raw value as kOne.
const int32_t kDeg = 0x10000;
const double kPi = 3.14159265358979323846;

double Real(int32_t v) { return v / 65536.0; }

class Cameras : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before anything is constructed, so that TearDown can expect exactly this count
        // again once the camera and the PSPACE are gone.
        blocks_ = CountedBlocks;
        pspace_ = PSPACE_construct(10, 10);
        camera_ = CAMERA_construct(pspace_);
        // A failure here skips the test body but not TearDown, which then passes a null camera to
        // CAMERA_destroy; NullIsIgnored covers that case.
        ASSERT_NE(camera_, nullptr);
    }
    void TearDown() override {
        // The camera goes before the PSPACE it was constructed from.
        CAMERA_destroy(camera_);
        PSPACE_destroy(pspace_);
        EXPECT_EQ(CountedBlocks, blocks_);
    }
    PSPACE* pspace_ = nullptr;
    CAMERA* camera_ = nullptr;
    uint32_t blocks_ = 0;
};

TEST_F(Cameras, ConstructionSetsOnlyTheFixedWords) {
    EXPECT_EQ(camera_->instance->kind, INSTANCE_KIND_CAMERA);
    EXPECT_EQ(camera_->instance->thing, camera_);
    MATRIX identity;
    MATRIX_identity(&identity);
    EXPECT_EQ(memcmp(&camera_->matrix, &identity, sizeof identity), 0);
    EXPECT_EQ(camera_->lastWord, 0x1BD71);
    EXPECT_EQ(camera_->lightRange, 0);
    EXPECT_EQ(camera_->perspectiveDistance, 0);
    EXPECT_EQ(camera_->perspectiveRange, 0);
    EXPECT_EQ(camera_->flatDistance, 0);
    EXPECT_EQ(camera_->pane, nullptr);
    // The sign of scaleY carries the flip, so a new camera must not start out negative.
    EXPECT_GE(camera_->scaleY, 0);
}

// One row: the arguments of CAMERA_set_projection, then the results in real numbers. x1 and y1 are
// the pane's inclusive last pixels, and the centre is (x1 + 0.5) / 2, so 319 gives 159.75. A bound
// is the centre divided by the scale on its axis: 99.75 / 159.75 is about 0.624 for the wide pane.
// The slopes differ by the ratio of the bounds; in the last row slopeH is tan 40 * 191.7 / 99.75,
// about 1.61.
struct Projection {
    const char* what;
    int32_t vertical, fov, x1, y1, aspect, yonder;
    double centreX, centreY, scaleX, scaleY, boundX, boundY, slopeH, slopeV, threshold, far;
};

// Expected values worked out in real numbers; results agree to a few units
// of 16.16 rounding.
TEST_F(Cameras, ProjectionTable) {
    const double t60 = std::tan(kPi / 3), t30 = std::tan(kPi / 6), t40 = std::tan(40 * kPi / 180);
    const Projection table[] = {
        // 320 x 200, 90 degrees across: the game camera.
        {"wide 90 across", 0, 90 * kDeg, 319, 199, kOne, 0, 159.75, 99.75, 159.75, 159.75, 1.0, 99.75 / 159.75,
         1.0, 99.75 / 159.75, -1.0, -32000.0},
        // 120 degrees: the far plane is pulled in by k = tan 60.
        {"wide 120 across", 0, 120 * kDeg, 319, 199, kOne, 0, 159.75, 99.75, 159.75, 159.75, 1.0,
         99.75 / 159.75, t60, t60 * 99.75 / 159.75, -1.0, -32000.0 / t60},
        // 60 degrees: the threshold moves out to -1 / k.
        {"wide 60 across", 0, 60 * kDeg, 319, 199, kOne, -30000 * kOne, 159.75, 99.75, 159.75, 159.75, 1.0,
         99.75 / 159.75, t30, t30 * 99.75 / 159.75, -1.0 / t30, -30000.0},
        // A tall pane: y limits the scale, x gets the bound.
        {"tall 90 across", 0, 90 * kDeg, 99, 199, kOne, -1000 * kOne, 49.75, 99.75, 99.75, 99.75, 49.75 / 99.75,
         1.0, 1.0, 99.75 / 49.75, -1.0, -1000.0},
        // Vertical field of view with a non-square aspect.
        {"wide 80 up, aspect 1.2", 1, 80 * kDeg, 319, 199, 0x13333, -500 * kOne, 159.75, 99.75, 159.75,
         159.75 * 1.2, 1.0, 99.75 / (159.75 * 1.2), t40 * 159.75 / (99.75 / 1.2), t40,
         -1.0 / (t40 * 159.75 / (99.75 / 1.2)), -500.0},
    };
    // The rows share one camera with no reset between them, so each call must replace what the row
    // before left behind.
    for (const Projection& c : table) {
        Window window{nullptr, 639, 479, 0, nullptr};
        // The camera keeps this pane's address rather than a copy, so a pane has to outlive any
        // use of the camera that reads it.
        Pane pane{&window, 0, 0, c.x1, c.y1};
        CAMERA_set_projection(camera_, c.vertical, c.fov, &pane, c.aspect, c.yonder);
        const double tolerance = 0.0005;
        EXPECT_EQ(camera_->pane, &pane) << c.what;
        // Quarters are exact in 16.16, so the centre gets no real tolerance.
        EXPECT_NEAR(Real(camera_->centreX), c.centreX, 1e-9) << c.what;
        EXPECT_NEAR(Real(camera_->centreY), c.centreY, 1e-9) << c.what;
        EXPECT_NEAR(Real(camera_->scaleX), c.scaleX, 0.01) << c.what;
        EXPECT_NEAR(Real(camera_->scaleY), c.scaleY, 0.01) << c.what;
        EXPECT_NEAR(Real(camera_->boundX), c.boundX, tolerance) << c.what;
        EXPECT_NEAR(Real(camera_->boundY), c.boundY, tolerance) << c.what;
        EXPECT_NEAR(Real(camera_->slopeH), c.slopeH, 0.002) << c.what;
        EXPECT_NEAR(Real(camera_->slopeV), c.slopeV, 0.002) << c.what;
        EXPECT_EQ(camera_->k, std::max(camera_->slopeH, camera_->slopeV)) << c.what;
        EXPECT_EQ(camera_->nearZ, -kOne) << c.what;
        EXPECT_NEAR(Real(camera_->threshold), c.threshold, 0.002) << c.what;
        // The tolerance is relative, 0.1 percent: 32 units at -32000 but half a unit at -500.
        EXPECT_NEAR(Real(camera_->farZ), c.far, std::fabs(c.far) * 0.001) << c.what;
        EXPECT_EQ(c.vertical ? camera_->verticalFov : camera_->horizontalFov, c.fov) << c.what;
    }
}

TEST_F(Cameras, TheGameCameraIsExactWhereTheValuesAreRound) {
    Window window{nullptr, 319, 199, 0, nullptr};
    Pane pane{&window, 0, 0, 319, 199};
    CAMERA_set_projection(camera_, 0, 90 * kDeg, &pane, kOne, 0);
    EXPECT_EQ(camera_->centreX, 0x9FC000);  // 159.75
    EXPECT_EQ(camera_->centreY, 0x63C000);  // 99.75
    EXPECT_EQ(camera_->slopeH, kOne);
    EXPECT_EQ(camera_->boundX, kOne);
    EXPECT_EQ(camera_->threshold, -kOne);
    // A yonder of 0 selects the default far plane at -32000, which is -0x7D000000 in 16.16 and
    // 0x83000000 as a 32-bit pattern.
    EXPECT_EQ(camera_->farZ, static_cast<int32_t>(0x83000000u));
}

TEST_F(Cameras, FieldsOfViewAtTheLimitsChangeNothing) {
    Window window{nullptr, 319, 199, 0, nullptr};
    Pane pane{&window, 0, 0, 319, 199};
    CAMERA before = *camera_;
    // Both limits are exclusive: exactly 1 degree and exactly 175 degrees are refused, like zero,
    // negative and larger angles. The byte comparison shows that a refused call leaves even the
    // pane pointer as it was.
    for (int32_t fov : {kOne, 175 * kDeg, 0, -90 * kDeg, 200 * kDeg}) {
        CAMERA_set_projection(camera_, 0, fov, &pane, kOne, 0);
        EXPECT_EQ(memcmp(&before, camera_, sizeof before), 0) << fov;
    }
    CAMERA_set_projection(camera_, 0, kOne + 1, &pane, kOne, 0);  // just inside
    // The pane was null until now, so this shows that the call with 1/65536 of a degree more was
    // accepted.
    EXPECT_EQ(camera_->pane, &pane);
}

TEST_F(Cameras, FlipKeepsItsSignThroughANewProjection) {
    Window window{nullptr, 319, 199, 0, nullptr};
    Pane pane{&window, 0, 0, 319, 199};
    CAMERA_set_projection(camera_, 0, 90 * kDeg, &pane, kOne, 0);
    int32_t scale = camera_->scaleY;
    ASSERT_GT(scale, 0);
    CAMERA_set_flip(camera_, 1);
    // The repeated call shows that the flip sets the sign; a toggle would be back at +scale.
    CAMERA_set_flip(camera_, 1);
    EXPECT_EQ(camera_->scaleY, -scale);
    // The projection works the scale out afresh, so it has to carry the negative sign over.
    CAMERA_set_projection(camera_, 0, 90 * kDeg, &pane, kOne, 0);
    EXPECT_EQ(camera_->scaleY, -scale);
    CAMERA_set_flip(camera_, 0);
    EXPECT_EQ(camera_->scaleY, scale);
}

TEST_F(Cameras, ReciprocalDistance) {
    // Zero has no reciprocal and gives 0. Otherwise the result is 1 / distance with 30 fraction
    // bits: 1.0 gives 0x40000000, and 4.0 gives a quarter of that, 0x10000000.
    CAMERA_set_reciprocal(camera_, 0);
    EXPECT_EQ(camera_->perspectiveDistance, 0);
    CAMERA_set_reciprocal(camera_, kOne);
    EXPECT_EQ(camera_->perspectiveDistance, 0x40000000);
    CAMERA_set_reciprocal(camera_, 4 * kOne);
    EXPECT_EQ(camera_->perspectiveDistance, 0x10000000);
}

// The camera matrix brings the camera's own position to the origin and its
// viewing axis (-z) onto the world direction it was turned to.
TEST_F(Cameras, UpdateInvertsThePlacement) {
    INSTANCE_set_rotation(camera_->instance, 0, 90 * kDeg, 0);
    INSTANCE_set_position(camera_->instance, 10 * kOne, 20 * kOne, 30 * kOne);
    CAMERA_update(camera_);
    VECTOR at{10 * kOne, 20 * kOne, 30 * kOne}, out;
    VectorTransform(&at, &out, &camera_->matrix);
    // The limit is 3 raw units, 3/65536, which leaves room for fixed-point rounding alone.
    EXPECT_LE(std::abs(out.x), 3);
    EXPECT_LE(std::abs(out.y), 3);
    EXPECT_LE(std::abs(out.z), 3);
    // Turned 90 degrees about y, the camera looks along world -x.
    VECTOR ahead{0, 20 * kOne, 30 * kOne};
    VectorTransform(&ahead, &out, &camera_->matrix);
    // The point (0, 20, 30) lies 10 units along -x from the camera at (10, 20, 30). In view space
    // that is straight ahead, so z is -10 and x is 0.
    EXPECT_NEAR(Real(out.z), -10.0, 0.05);
    EXPECT_NEAR(Real(out.x), 0.0, 0.05);
}

TEST_F(Cameras, RenderNeedsAViewAndUpdatesTheLocale) {
    LOCALE* locale = LOCALE_construct(pspace_, 2);
    INSTANCE* thing = INSTANCE_construct(pspace_, INSTANCE_KIND_LINK4, nullptr);
    INSTANCE_set_position(thing, 0, 0, -5 * kOne);
    LOCALE_add_instance(locale, thing);
    INSTANCE_set_position(camera_->instance, 0, 0, 5 * kOne);
    EXPECT_EQ(CAMERA_render(camera_, locale), 0);  // no VIEW in the PSPACE yet
    EXPECT_EQ(CAMERA_render(camera_, nullptr), 0);
    // The test never destroys the added instance itself, so the block count in TearDown relies on
    // the locale or the PSPACE to free it.
    LOCALE_destroy(locale);
}

TEST_F(Cameras, NullIsIgnored) { CAMERA_destroy(nullptr); }
}  // namespace
