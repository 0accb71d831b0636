/*
 * Reads a skate's text file into a SkateRecord. The first two lines give the file name and the
 * name, then keyword and value pairs are matched against a table until a word starting with '#',
 * and the text after it becomes the description. Everything is gathered in a local record and
 * copied to the target only when no allocation can fail any more.
 */
#include "match/skate_file.h"

#include <cstdlib>
#include <cstring>

#include "match/game_path.h"
#include "match/text_scan.h"

namespace {
// The form sets how a value is read and how many bytes are written: up to 64 or 32 for text, 2 for
// a short, 4 for a fixed number.
enum ValueForm { FORM_WORD, FORM_NAME, FORM_SHORT, FORM_FIXED };

struct SkateKey {
    const char* name;
    ValueForm form;
    size_t offset;
};

// Form and offset must agree with the field's type, since ReadValue writes through the raw offset.
// Name has its own form because its field holds 32 bytes; a 64-byte write would run into fileName.
const SkateKey Keys[] = {
    {"Name", FORM_NAME, offsetof(SkateRecord, name)},
    {"Template", FORM_WORD, offsetof(SkateRecord, templateName)},
    {"Shadow", FORM_WORD, offsetof(SkateRecord, shadow)},
    {"Picture", FORM_WORD, offsetof(SkateRecord, picture)},
    {"Bitmap", FORM_WORD, offsetof(SkateRecord, bitmap)},
    {"Animation", FORM_WORD, offsetof(SkateRecord, animation)},
    {"Planet", FORM_WORD, offsetof(SkateRecord, planet)},
    {"Years", FORM_SHORT, offsetof(SkateRecord, years)},
    {"Length", FORM_SHORT, offsetof(SkateRecord, length)},
    {"Width", FORM_SHORT, offsetof(SkateRecord, width)},
    {"Height", FORM_SHORT, offsetof(SkateRecord, height)},
    {"DescriptionLength", FORM_SHORT, offsetof(SkateRecord, descriptionLength)},
    {"ThrustFactor", FORM_FIXED, offsetof(SkateRecord, ThrustFactor)},
    {"ReverseThrustFactor", FORM_FIXED, offsetof(SkateRecord, ReverseThrustFactor)},
    {"SlideThrustFactor", FORM_FIXED, offsetof(SkateRecord, SlideThrustFactor)},
    {"TurnFactor", FORM_FIXED, offsetof(SkateRecord, TurnFactor)},
    {"Friction", FORM_FIXED, offsetof(SkateRecord, Friction)},
    {"SpinFriction", FORM_FIXED, offsetof(SkateRecord, SpinFriction)},
    {"Mass", FORM_FIXED, offsetof(SkateRecord, Mass)},
    {"MomentumFactor", FORM_FIXED, offsetof(SkateRecord, MomentumFactor)},
    {"Radius", FORM_FIXED, offsetof(SkateRecord, Radius)},
    {"ShootBallDistance", FORM_FIXED, offsetof(SkateRecord, ShootBallDistance)},
    {"GrabBallDistance", FORM_FIXED, offsetof(SkateRecord, GrabBallDistance)},
    {"ShotFieldSize", FORM_FIXED, offsetof(SkateRecord, ShotFieldSize)},
    {"GrabFieldSize", FORM_FIXED, offsetof(SkateRecord, GrabFieldSize)},
    {"GrabStrength", FORM_FIXED, offsetof(SkateRecord, GrabStrength)},
    {"OffenseShotStrength", FORM_FIXED, offsetof(SkateRecord, OffenseShotStrength)},
    {"DefenseShotStrength", FORM_FIXED, offsetof(SkateRecord, DefenseShotStrength)},
    {"BallDragFactor", FORM_FIXED, offsetof(SkateRecord, BallDragFactor)},
    {"GrabBallMomentumFactor", FORM_FIXED, offsetof(SkateRecord, GrabBallMomentumFactor)},
    {"ShootBallMomentumFactor", FORM_FIXED, offsetof(SkateRecord, ShootBallMomentumFactor)},
    {"Altitude", FORM_FIXED, offsetof(SkateRecord, Altitude)},
};

// The cast makes the offset count bytes instead of whole records.
char* At(SkateRecord* record, size_t offset) { return reinterpret_cast<char*>(record) + offset; }

// A number that cannot be read leaves its field unchanged.
void ReadValue(TextScan* scan, const SkateKey& key, SkateRecord* record) {
    int64_t number;
    int32_t fixed;
    switch (key.form) {
    case FORM_WORD:
        TextReadWord(scan, At(record, key.offset), SKATE_TEXT_BYTES);
        break;
    case FORM_NAME:
        TextReadWord(scan, At(record, key.offset), SKATE_NAME_BYTES);
        break;
    case FORM_SHORT:
        // Years is unsigned, the sizes signed: both keep the low 16 bits.
        if (TextReadInteger(scan, &number)) {
            // A value of 40000 is stored as -25536 in Length but reads back as 40000 in the
            // unsigned Years; 70000 becomes 4464 in either.
            int16_t low = static_cast<int16_t>(Low16(number));
            memcpy(At(record, key.offset), &low, sizeof low);
        }
        break;
    case FORM_FIXED:
        if (TextReadFixed(scan, &fixed)) memcpy(At(record, key.offset), &fixed, sizeof fixed);
        break;
    }
}

// An unknown word gives null and is passed over; its value is then looked up as a key in turn.
const SkateKey* FindKey(const char* word) {
    for (const SkateKey& key : Keys) {
        if (SameWord(word, key.name)) return &key;
    }
    return nullptr;
}
}  // namespace

// A caller's record must hold a null or malloc'd description, because success frees it.
SkateRecord* LoadSkateFile(const char* fileName, SkateRecord* record) {
    if (!IsBareFileName(fileName, SKATE_TEXT_BYTES)) return nullptr;
    char* path = JoinGamePath(".\\Skates\\", fileName);
    if (!path) return nullptr;
    FileBytes file;
    bool read = ReadGameFile(path, true, &file);
    free(path);
    if (!read) return nullptr;
    // The file is parsed into a copy, so that a caller's record (and the
    // description it points to) stays as it was when memory runs out.
    SkateRecord next;
    if (record) {
        next = *record;
    } else {
        memset(&next, 0, sizeof next);
    }
    // Drops the pointer copied from the caller's record, so the failure path below cannot free
    // text the caller still owns.
    next.description = nullptr;
    TextScan scan;
    TextScanStart(&scan, file.bytes, file.size);
    TextReadLine(&scan, next.fileName, SKATE_TEXT_BYTES);
    TextReadLine(&scan, next.name, SKATE_NAME_BYTES);
    char word[SKATE_TEXT_BYTES];
    while (TextReadWord(&scan, word, sizeof word) && word[0] != '#') {
        if (const SkateKey* key = FindKey(word)) ReadValue(&scan, *key, &next);
    }
    TextSkipSpace(&scan);
    // A zero or negative length gives an empty description, still one byte for the terminator.
    size_t length = next.descriptionLength > 0 ? static_cast<size_t>(next.descriptionLength) : 0;
    next.description = static_cast<char*>(malloc(length + 1));
    SkateRecord* target = record ? record : static_cast<SkateRecord*>(malloc(sizeof(SkateRecord)));
    if (!next.description || !target) {
        free(next.description);
        // Only a target allocated here is released; a caller's record stays theirs.
        if (!record) free(target);
        FreeFileBytes(&file);
        return nullptr;
    }
    size_t left = file.size - scan.at;
    // A file may end early: with a length of 500 and 120 bytes left, 120 are copied and the
    // terminator goes at index 120, while descriptionLength still says 500.
    size_t take = length < left ? length : left;
    memcpy(next.description, file.bytes + scan.at, take);
    next.description[take] = '\0';
    FreeFileBytes(&file);
    // The old text goes only now that nothing can fail; the copy below hands the new one to the
    // target.
    if (record) free(record->description);
    *target = next;
    return target;
}

// Frees the record itself too, so it suits only a record that LoadSkateFile allocated, not one
// embedded in a ShipState.
void FreeSkateRecord(SkateRecord* record) {
    if (!record) return;
    free(record->description);
    free(record);
}
