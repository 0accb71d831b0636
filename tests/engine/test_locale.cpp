// LOCALE: insertion order, the add results, removal keeping order, and the
// references that entries hold.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/pspace.h"

namespace {
// Tests a LOCALE, a bounded ordered list of INSTANCE pointers that holds one reference to each
// entry. The fixture builds a PSPACE for each test and notes the number of counted blocks
// beforehand, so TearDown also proves that everything allocated was released. Instances from Loose
// start with one reference belonging to the test, which keeps them alive when a locale is
// destroyed. Each test destroys its own locale, and TearDown then destroys the loose instances.
class Locales : public ::testing::Test {
protected:
    void SetUp() override {
        blocks_ = CountedBlocks;
        pspace_ = PSPACE_construct(10, 10);
        ASSERT_NE(pspace_, nullptr);
    }
    // Instances go before the PSPACE they were constructed in, and the block count is compared
    // only after both are gone.
    void TearDown() override {
        for (INSTANCE* i : loose_) INSTANCE_destroy(i);
        PSPACE_destroy(pspace_);
        EXPECT_EQ(CountedBlocks, blocks_);
    }
    // An instance the test owns; the locale's references come on top.
    INSTANCE* Loose() {
        loose_.push_back(INSTANCE_construct(pspace_, INSTANCE_KIND_LINK4, nullptr));
        // This reference stands for the test itself. Without it, destroying a locale would drop
        // the count to zero and take the instance along, and TearDown would destroy it a second
        // time.
        loose_.back()->references = 1;
        return loose_.back();
    }
    PSPACE* pspace_ = nullptr;
    std::vector<INSTANCE*> loose_;
    uint32_t blocks_ = 0;
};

TEST_F(Locales, ACapacityOfZeroHoldsOne) {
    LOCALE* locale = LOCALE_construct(pspace_, 0);
    ASSERT_NE(locale, nullptr);
    EXPECT_EQ(locale->capacity, 1);
    EXPECT_EQ(locale->count, 0);
    EXPECT_EQ(locale->level, 0);
    EXPECT_EQ(locale->owner, pspace_);
    EXPECT_EQ(LOCALE_add_instance(locale, Loose()), LOCALE_ADDED);
    // The requested 0 was raised to 1, so the second instance is the first to be refused.
    EXPECT_EQ(LOCALE_add_instance(locale, Loose()), LOCALE_FULL);
    EXPECT_STREQ(pspace_->errorText, "LOCALE_add_instance(): Locale is full.");
    LOCALE_destroy(locale);
}

TEST_F(Locales, AddingTwiceRaisesTheReferenceOnce) {
    LOCALE* locale = LOCALE_construct(pspace_, 3);
    INSTANCE* a = Loose();
    EXPECT_EQ(LOCALE_add_instance(locale, a), LOCALE_ADDED);
    EXPECT_EQ(LOCALE_add_instance(locale, a), LOCALE_PRESENT);
    // One reference from the test and one from the locale; the second add finds the entry and
    // leaves the count alone.
    EXPECT_EQ(a->references, 2);
    EXPECT_EQ(locale->count, 1);
    LOCALE_destroy(locale);
    EXPECT_EQ(a->references, 1);
}

TEST_F(Locales, AFullLocaleRefusesEvenAnInstanceItHolds) {
    LOCALE* locale = LOCALE_construct(pspace_, 2);
    INSTANCE* a = Loose();
    LOCALE_add_instance(locale, a);
    LOCALE_add_instance(locale, Loose());
    // Emptied so that the text found below can only come from the refused add.
    pspace_->errorText[0] = '\0';
    // Fullness is tested before presence, so the result is LOCALE_FULL and not LOCALE_PRESENT, and
    // the reference count stays at 2.
    EXPECT_EQ(LOCALE_add_instance(locale, a), LOCALE_FULL);
    EXPECT_STREQ(pspace_->errorText, "LOCALE_add_instance(): Locale is full.");
    EXPECT_EQ(a->references, 2);
    LOCALE_destroy(locale);
}

TEST_F(Locales, RemovalKeepsTheOrderAndDestroysNothing) {
    const struct {
        int removed;
        std::vector<int> left;
    } table[] = {{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}, {3, {0, 1, 2}}};  // 3 is not in it
    for (const auto& c : table) {
        LOCALE* locale = LOCALE_construct(pspace_, 3);
        // The fourth instance is never added, so removing it must change neither the entries nor
        // its own count.
        INSTANCE* entries[4] = {Loose(), Loose(), Loose(), Loose()};
        for (int i = 0; i < 3; ++i) LOCALE_add_instance(locale, entries[i]);
        LOCALE_remove_instance(locale, entries[c.removed]);
        ASSERT_EQ(locale->count, static_cast<int32_t>(c.left.size()));
        for (size_t i = 0; i < c.left.size(); ++i) EXPECT_EQ(locale->entries[i], entries[c.left[i]]);
        // Removal takes an added instance from 2 back to 1; the one never added was at 1 all
        // along.
        EXPECT_EQ(entries[c.removed]->references, 1) << c.removed;
        LOCALE_destroy(locale);
    }
}

TEST_F(Locales, RemovalDropsTheLastReferenceWithoutDestroying) {
    LOCALE* locale = LOCALE_construct(pspace_, 2);
    INSTANCE* a = Loose();
    // Adding raises this to 1 and removal takes it back to 0. The instance must survive that,
    // because it is read below and TearDown still destroys it.
    a->references = 0;
    LOCALE_add_instance(locale, a);
    LOCALE_remove_instance(locale, a);
    EXPECT_EQ(a->references, 0);  // still there: the caller destroys it
    EXPECT_EQ(locale->count, 0);
    LOCALE_destroy(locale);
}

TEST_F(Locales, DestroyReleasesEveryEntry) {
    LOCALE* locale = LOCALE_construct(pspace_, 4);
    CAMERA* camera = CAMERA_construct(pspace_);
    ASSERT_NE(camera, nullptr);
    // The test never destroys this camera itself, so if the locale failed to do so, the block
    // count in TearDown would differ.
    LOCALE_add_instance(locale, camera->instance);
    INSTANCE* kept = Loose();
    LOCALE_add_instance(locale, kept);
    LOCALE_set_level(locale, 0x6666);
    EXPECT_EQ(locale->level, 0x6666);
    LOCALE_destroy(locale);  // the camera had no other holder and goes with it
    EXPECT_EQ(kept->references, 1);
}

TEST_F(Locales, TransformGivesEveryEntryItsViewMatrix) {
    LOCALE* locale = LOCALE_construct(pspace_, 4);
    CAMERA* camera = CAMERA_construct(pspace_);
    INSTANCE* a = Loose();
    INSTANCE* b = Loose();
    INSTANCE_set_position(a, 0x10000, 0, 0);
    INSTANCE_set_position(b, 0, 0, -0x50000);
    LOCALE_add_instance(locale, a);
    LOCALE_add_instance(locale, b);
    // The camera is moved, then updated, and only then used for the transform. With the camera at
    // z = 0x20000 and no turn, the view position is the difference: b gets -0x50000 - 0x20000 =
    // -0x70000 in w[11].
    INSTANCE_set_position(camera->instance, 0, 0, 0x20000);
    CAMERA_update(camera);
    LOCALE_transform(locale, camera);
    EXPECT_EQ(a->view.w[3], 0x10000);
    EXPECT_EQ(a->view.w[11], -0x20000);
    EXPECT_EQ(b->view.w[11], -0x70000);
    LOCALE_destroy(locale);
    // The camera's instance was not added to this locale, so it has to be destroyed separately.
    CAMERA_destroy(camera);
}
}  // namespace
