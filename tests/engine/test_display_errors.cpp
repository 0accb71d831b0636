/*
 * Checks the lookup from a 32-bit result code to its English sentence. Sample codes are compared
 * word for word, and codes without an entry must give one fixed fallback sentence. The later tests
 * use that fallback to tell known codes from unknown ones, scanning ranges of codes to check how
 * many are known and that their sentences are distinct.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/display.h"

namespace {

TEST(DDErrorText, QuotedSentences) {
    struct Case {
        uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {0, "No error."},
        {0x80004005, "Generic failure."},
        {0x8007000E, "DirectDraw does not have enough memory to perform the operation."},
        {0x8876017C, "DirectDraw does not have enough memory to perform the operation."},
        {0x88760078, "DirectDraw does not support the requested mode."},
        {0x887601C2,
         "Access to this surface is being refused because the surface memory is gone. The "
         "DirectDrawSurface object representing this surface should have Restore called on it."},
        {0x8876021C,
         "Informs DirectDraw that the previous Blt which is transfering information to or from "
         "this Surface is incomplete."},
        {0x88780078, "No sound driver is available for use. "},
        {0x88760005, "This object is already initialized."},
        {0x88780082, "This sound object has already been initialized."},
        {0x88760232, "A DirectDraw object representing this driver has already been created for this process."},
    };
    for (const Case& c : cases) {
        // Codes with the top bit set do not fit a positive int32_t, so the table holds them
        // unsigned and the cast passes the same bits on. A failure prints the code in hex.
        EXPECT_STREQ(DDErrorText(static_cast<int32_t>(c.code)), c.text) << std::hex << c.code;
    }
}

TEST(DDErrorText, UnknownCodes) {
    // 0x8876024E lies just past the end of the block scanned in the next test.
    for (uint32_t code : {1u, 0x88760001u, 0x8876024Eu, 0x887601B3u, 0x88780000u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
        EXPECT_STREQ(DDErrorText(static_cast<int32_t>(code)), "Unrecognized error value.") << std::hex << code;
    }
}

TEST(DDErrorText, HundredCodesEachWithASentence) {
    EXPECT_EQ(DDErrorTextCount(), 100);
    // The whole 0x88760231..0x8876024D block is known, one distinct sentence each.
    std::set<std::string> texts;
    for (uint32_t code = 0x88760231; code <= 0x8876024D; ++code) {
        const char* t = DDErrorText(static_cast<int32_t>(code));
        EXPECT_STRNE(t, "Unrecognized error value.") << std::hex << code;
        texts.insert(t);
    }
    // 0x31 to 0x4D inclusive is 29 codes; the set drops repeats, so a smaller size means two codes
    // share a sentence.
    EXPECT_EQ(texts.size(), 29u);
}

// Every known code in the COM, display and sound ranges has its own sentence,
// so a log line names the code it came from; only the two out-of-memory
// codes share one.
TEST(DDErrorText, OnlyTheOutOfMemoryPairSharesASentence) {
    std::vector<uint32_t> known;
    // These five lie outside both ranges scanned below, so they are listed by hand. Code 0 has a
    // sentence too but is not gathered.
    for (uint32_t code : {0x80004001u, 0x80004005u, 0x80040110u, 0x8007000Eu, 0x80070057u}) known.push_back(code);
    for (uint32_t base : {0x88760000u, 0x88780000u}) {
        for (uint32_t code = base; code < base + 0x400; ++code) {
            if (strcmp(DDErrorText(static_cast<int32_t>(code)), "Unrecognized error value.") != 0) known.push_back(code);
        }
    }
    ASSERT_EQ(known.size(), 100u);
    std::map<std::string, std::vector<uint32_t>> byText;
    for (uint32_t code : known) byText[DDErrorText(static_cast<int32_t>(code))].push_back(code);
    // 100 codes with one shared sentence leave 99 different texts.
    EXPECT_EQ(byText.size(), 99u);
    for (const auto& entry : byText) {
        if (entry.second.size() == 1) continue;
        EXPECT_EQ(entry.first, "DirectDraw does not have enough memory to perform the operation.");
        // The order matters in this comparison: 0x8007000E was gathered first, from the
        // hand-written list, and 0x8876017C later by the scan.
        EXPECT_EQ(entry.second, (std::vector<uint32_t>{0x8007000E, 0x8876017C}));
    }
}

}  // namespace
