/*
 * Reads and writes player files: a line with the file name, a line with the display name, then
 * text keys with their values. The Keys table drives both directions, giving each key a form and
 * an offset in PlayerRecord; ReadValue and WriteValue switch on that form. Loading takes keys in
 * any order, except that DescLength must come before Description because it makes the buffer. Keys
 * that are absent stay zero, and the four percentages are worked out after the last key and never
 * saved. The description is an allocation of its own, which FreePlayerRecord releases with the
 * record.
 */
#include "match/player_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "match/game_path.h"
#include "match/text_scan.h"

namespace {
// The form fixes both the parser and the printer of a value. A new one needs a case in ReadValue
// and in WriteValue, which must agree on the text; neither switch has a default.
enum ValueForm {
    FORM_KIND,        // decimal, u16
    FORM_LINE,        // rest of the line into a 64-byte field
    FORM_COUNT,       // decimal, low 16 bits sign-extended into an i32
    FORM_DESC_LENGTH, // as FORM_COUNT, and makes the description buffer
    FORM_DESCRIPTION, // rest of the line into the description buffer
    FORM_FIXED,       // decimal fraction, 16.16
    FORM_SHORT,       // decimal, i16
    FORM_DELAY,       // decimal, stored minus 1 as i16
    FORM_MASK,        // hexadecimal, u32
};

// form and offset must fit the same field: the form alone decides the type written at the offset,
// so a 16-bit form on a 32-bit field would change only half of it.
struct PlayerKey {
    const char* name;
    ValueForm form;
    size_t offset;
};

// In the writer's order.
const PlayerKey Keys[] = {
    {"Computer", FORM_KIND, offsetof(PlayerRecord, playerKind)},
    {"Team", FORM_LINE, offsetof(PlayerRecord, team)},
    {"Face", FORM_LINE, offsetof(PlayerRecord, face)},
    {"Skate", FORM_LINE, offsetof(PlayerRecord, skateFile)},
    {"Position", FORM_COUNT, offsetof(PlayerRecord, position)},
    {"Year", FORM_COUNT, offsetof(PlayerRecord, year)},
    {"Games", FORM_COUNT, offsetof(PlayerRecord, games)},
    {"Shots", FORM_COUNT, offsetof(PlayerRecord, shots)},
    {"Goals", FORM_COUNT, offsetof(PlayerRecord, goals)},
    {"Passes", FORM_COUNT, offsetof(PlayerRecord, passes)},
    {"PassesMade", FORM_COUNT, offsetof(PlayerRecord, passesMade)},
    {"CareerGames", FORM_COUNT, offsetof(PlayerRecord, careerGames)},
    {"CareerShots", FORM_COUNT, offsetof(PlayerRecord, careerShots)},
    {"CareerGoals", FORM_COUNT, offsetof(PlayerRecord, careerGoals)},
    {"CareerPasses", FORM_COUNT, offsetof(PlayerRecord, careerPasses)},
    {"CareerPassesMade", FORM_COUNT, offsetof(PlayerRecord, careerPassesMade)},
    {"DescLength", FORM_DESC_LENGTH, offsetof(PlayerRecord, descLength)},
    {"Description", FORM_DESCRIPTION, offsetof(PlayerRecord, description)},
    {"ShootAwayAngle", FORM_FIXED, offsetof(PlayerRecord, ShootAwayAngle)},
    {"TurnSpeed", FORM_FIXED, offsetof(PlayerRecord, TurnSpeed)},
    {"ZSpeed", FORM_FIXED, offsetof(PlayerRecord, ZSpeed)},
    {"XYSpeed", FORM_FIXED, offsetof(PlayerRecord, XYSpeed)},
    {"SlideAroundSpeed", FORM_FIXED, offsetof(PlayerRecord, SlideAroundSpeed)},
    {"ShootingAccuracy", FORM_FIXED, offsetof(PlayerRecord, ShootingAccuracy)},
    {"PassingAccuracy", FORM_FIXED, offsetof(PlayerRecord, PassingAccuracy)},
    {"ShootingDistance", FORM_FIXED, offsetof(PlayerRecord, ShootingDistance)},
    {"DefenseDistance", FORM_FIXED, offsetof(PlayerRecord, DefenseDistance)},
    {"ScreenDistance", FORM_FIXED, offsetof(PlayerRecord, ScreenDistance)},
    {"ShootAwayDistance", FORM_FIXED, offsetof(PlayerRecord, ShootAwayDistance)},
    {"LeaveStateDistance", FORM_FIXED, offsetof(PlayerRecord, LeaveStateDistance)},
    {"DefenseOverSlide", FORM_FIXED, offsetof(PlayerRecord, DefenseOverSlide)},
    {"SlideAcceleration", FORM_FIXED, offsetof(PlayerRecord, SlideAcceleration)},
    {"LookAhead", FORM_SHORT, offsetof(PlayerRecord, LookAhead)},
    {"ShotTime", FORM_SHORT, offsetof(PlayerRecord, ShotTime)},
    {"Delay", FORM_DELAY, offsetof(PlayerRecord, Delay)},
    {"ShotStrength", FORM_SHORT, offsetof(PlayerRecord, ShotStrength)},
    {"FailChance", FORM_MASK, offsetof(PlayerRecord, FailChance)},
    {"HalfFailChance", FORM_MASK, offsetof(PlayerRecord, HalfFailChance)},
    {"FailLength", FORM_SHORT, offsetof(PlayerRecord, FailLength)},
};

// Blanks and a line end may stand between a key and its value.
const int KEY_WORD_BYTES = 64;

// T must be the field's real type, as nothing here checks it against the offset.
template <typename T>
T* Field(PlayerRecord* record, size_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(record) + offset);
}
template <typename T>
const T* Field(const PlayerRecord* record, size_t offset) {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(record) + offset);
}

const PlayerKey* FindKey(const char* word) {
    for (const PlayerKey& key : Keys) {
        if (SameWord(word, key.name)) return &key;
    }
    return nullptr;
}

// A rest-of-line value starts after the blanks of the key's own line, so an
// empty value stays empty instead of taking the next line.
void ReadRestOfLine(TextScan* scan, char* out, size_t capacity) {
    TextSkipLineBlanks(scan);
    if (TextTakeLineEnd(scan)) {
        out[0] = '\0';
        return;
    }
    TextReadLine(scan, out, capacity);
}

// False only when the description buffer cannot be allocated.
bool ReadValue(TextScan* scan, const PlayerKey& key, PlayerRecord* record) {
    int64_t number;
    int32_t fixed;
    uint32_t mask;
    // A number that cannot be read leaves the field as it was and still returns true, so one bad
    // value does not stop the load. When a key appears twice, the later readable value stands.
    switch (key.form) {
    case FORM_KIND:
        if (TextReadInteger(scan, &number)) *Field<uint16_t>(record, key.offset) = static_cast<uint16_t>(number);
        break;
    case FORM_LINE:
        ReadRestOfLine(scan, Field<char>(record, key.offset), PLAYER_NAME_BYTES - 1);
        break;
    case FORM_COUNT:
        // Only the low 16 bits count: 40000 in the file is stored as -25536.
        if (TextReadInteger(scan, &number)) *Field<int32_t>(record, key.offset) = Low16(number);
        break;
    case FORM_DESC_LENGTH:
        if (!TextReadInteger(scan, &number)) break;
        record->descLength = Low16(number);
        // A second DescLength replaces the buffer and drops any text already read. Null is set at
        // once, so a length of 0 or a failed allocation leaves no stale pointer.
        free(record->description);
        record->description = nullptr;
        // A length of 0 or less means that there is no description.
        if (record->descLength > 0) {
            // One byte more than the length, all zero: a length of 10 gives 11 bytes, and the text
            // is terminated even when no Description key follows.
            record->description = static_cast<char*>(calloc(static_cast<size_t>(record->descLength) + 1, 1));
            if (!record->description) return false;
        }
        break;
    case FORM_DESCRIPTION:
        // Without a buffer the key carries no value; what follows is read as
        // keys.
        if (record->description) {
            ReadRestOfLine(scan, record->description, static_cast<size_t>(record->descLength));
        }
        break;
    case FORM_FIXED:
        if (TextReadFixed(scan, &fixed)) *Field<int32_t>(record, key.offset) = fixed;
        break;
    case FORM_SHORT:
        if (TextReadInteger(scan, &number)) *Field<int16_t>(record, key.offset) = static_cast<int16_t>(Low16(number));
        break;
    case FORM_DELAY:
        if (TextReadInteger(scan, &number)) {
            // Unsigned, so that no file value can overflow the subtraction.
            int64_t less = static_cast<int64_t>(static_cast<uint64_t>(number) - 1u);
            *Field<int16_t>(record, key.offset) = static_cast<int16_t>(Low16(less));
        }
        break;
    case FORM_MASK:
        if (TextReadHex(scan, &mask)) *Field<uint32_t>(record, key.offset) = mask;
        break;
    }
    return true;
}

// Returns a heap string that the caller frees, or null after logging.
char* PlayerPath(uint16_t kind, const char* fileName) {
    char* path = JoinGamePath(PlayerFolder(kind), fileName);
    if (!path) LogMessage("Memory Error\n");
    return path;
}

// Text of a 64-byte field up to its terminator or its end.
int FieldLength(const char* text) {
    const void* end = memchr(text, '\0', PLAYER_NAME_BYTES);
    // A field with no terminator counts as its full size. The result serves as a print precision,
    // which keeps fprintf inside the field.
    return end ? static_cast<int>(static_cast<const char*>(end) - text) : PLAYER_NAME_BYTES;
}

// The description as one line: its text up to the first line end, within
// its buffer. A null description writes as empty.
size_t DescriptionLength(const PlayerRecord* record) {
    if (!record->description || record->descLength <= 0) return 0;
    size_t n = 0;
    size_t limit = static_cast<size_t>(record->descLength);
    while (n < limit && record->description[n] && record->description[n] != '\n' && record->description[n] != '\r') n++;
    // The reader keeps at most 32766 characters (a 16-bit length less one).
    return n > 32766 ? 32766 : n;
}

void WriteValue(FILE* file, const PlayerKey& key, const PlayerRecord* record) {
    // The longest key, LeaveStateDistance, has 18 characters, so the padding to 19 leaves at least
    // one blank before each value. A longer key would run into its value and not be found again on
    // loading.
    fprintf(file, "%-19s", key.name);
    switch (key.form) {
    case FORM_KIND:
        fprintf(file, "%d", *Field<uint16_t>(record, key.offset));
        break;
    case FORM_LINE: {
        const char* text = Field<char>(record, key.offset);
        fprintf(file, "%.*s", FieldLength(text), text);
        break;
    }
    case FORM_COUNT:
        fprintf(file, "%d", static_cast<int>(*Field<int32_t>(record, key.offset)));
        break;
    case FORM_DESC_LENGTH: {
        // A length that holds the description as written, or 0 for none.
        size_t length = DescriptionLength(record);
        // One more than the text: 20 characters write 21. A larger length already in the record is
        // kept, so 100 stays 100. The cap of 32766 characters makes this sum at most 32767, which
        // still reads back as a positive 16-bit number.
        int32_t written = length == 0 ? 0 : static_cast<int32_t>(length) + 1;
        if (length != 0 && record->descLength > written) written = record->descLength;
        fprintf(file, "%d", static_cast<int>(written));
        break;
    }
    case FORM_DESCRIPTION:
        fprintf(file, "%.*s", static_cast<int>(DescriptionLength(record)),
                record->description ? record->description : "");
        break;
    case FORM_FIXED:
        // 98304 prints as 1.500000. Six decimals are finer than one 16.16 step, about 0.000015, so
        // neighbouring values stay distinct in the file.
        fprintf(file, "%f", *Field<int32_t>(record, key.offset) / 65536.0);
        break;
    case FORM_SHORT:
        fprintf(file, "%d", *Field<int16_t>(record, key.offset));
        break;
    case FORM_DELAY:
        // Gives back the 1 that reading took off: a stored 4 is written as 5. The sum is made as
        // int, so 32767 writes 32768 and does not wrap.
        fprintf(file, "%d", *Field<int16_t>(record, key.offset) + 1);
        break;
    case FORM_MASK:
        // Hexadecimal without a prefix, so 255 is written as ff.
        fprintf(file, "%x", static_cast<unsigned>(*Field<uint32_t>(record, key.offset)));
        break;
    }
    fputc('\n', file);
}
}  // namespace

// Whole percent, cut toward zero: 7 of 9 gives 77. A whole of 0 gives 0 instead of a division by
// zero.
int32_t Percentage(int32_t part, int32_t whole)
{
    // In 64 bits, so that no count a file holds overflows the product.
    return whole != 0 ? static_cast<int32_t>(static_cast<int64_t>(part) * 100 / whole) : 0;
}

// Any kind other than the two tested, an unknown one included, maps to the Remote folder.
const char* PlayerFolder(uint16_t kind) {
    if (kind == PLAYER_COMPUTER) return ".\\Players\\Computer\\";
    if (kind == PLAYER_LOCAL_HUMAN) return ".\\Players\\Human\\";
    return ".\\Players\\Remote\\";
}

// With a null record the result is a new allocation for FreePlayerRecord; otherwise the caller's
// record is filled and returned. kind only chooses the folder to read from: playerKind comes from
// the file's Computer key and is 0 without one. Null means failure, and if that happens while the
// keys are read, a caller's record is left partly filled.
PlayerRecord* LoadPlayerFile(const char* fileName, uint16_t kind, PlayerRecord* record) {
    if (!IsBareFileName(fileName, PLAYER_NAME_BYTES)) {
        // Printed within its field: the name may be unterminated.
        LogMessage("Unable to open file %.63s\n", fileName ? fileName : "");
        return nullptr;
    }
    char* path = PlayerPath(kind, fileName);
    if (!path) return nullptr;
    FileBytes file;
    if (!ReadGameFile(path, true, &file)) {
        LogMessage("Unable to open file %s\n", path);
        free(path);
        return nullptr;
    }
    free(path);
    bool allocated = record == nullptr;
    if (allocated) record = static_cast<PlayerRecord*>(malloc(sizeof(PlayerRecord)));
    if (!record) {
        LogMessage("Memory Error\n");
        FreeFileBytes(&file);
        return nullptr;
    }
    // Gives absent keys their zero. Whatever the record held is overwritten unseen, so a reused
    // record must no longer own a description.
    memset(record, 0, sizeof *record);

    TextScan scan;
    TextScanStart(&scan, file.bytes, file.size);
    // The record's name comes from the file's first line, not from the fileName argument, and
    // SavePlayerFile later writes to the name in the record.
    TextReadLine(&scan, record->fileName, PLAYER_NAME_BYTES - 1);
    TextReadLine(&scan, record->displayName, PLAYER_NAME_BYTES - 1);
    char word[KEY_WORD_BYTES];
    bool ok = true;
    while (ok && TextReadWord(&scan, word, sizeof word)) {
        const PlayerKey* key = FindKey(word);
        if (!key) continue;  // an unknown key; its value words follow as keys
        ok = ReadValue(&scan, *key, record);
    }
    FreeFileBytes(&file);
    if (!ok) {
        LogMessage("Memory Error\n");
        // ReadValue fails only with the description already null, so freeing the record alone is
        // enough.
        if (allocated) free(record);
        return nullptr;
    }
    // Done after the loop because the counts may come in any order in the file.
    record->shootingPercentage = Percentage(record->goals, record->shots);
    record->passingPercentage = Percentage(record->passesMade, record->passes);
    record->careerShootingPercentage = Percentage(record->careerGoals, record->careerShots);
    record->careerPassingPercentage = Percentage(record->careerPassesMade, record->careerPasses);
    return record;
}

// The folder follows the record's playerKind, not the kind it was loaded with. Nothing is
// returned: a bad name, a lack of memory or a failed open is only logged, and the file is not
// written.
void SavePlayerFile(const PlayerRecord* record) {
    if (!record) return;
    if (!IsBareFileName(record->fileName, PLAYER_NAME_BYTES)) {
        LogMessage("Unable to open file %.63s\n", record->fileName);
        return;
    }
    char* path = PlayerPath(record->playerKind, record->fileName);
    if (!path) return;
    // Opening for writing empties an existing file, so the name and path checks come first and the
    // whole record is written anew.
    FILE* file = OpenGamePath(path, "wt");
    if (!file) {
        LogMessage("Unable to open file %s\n", path);
        free(path);
        return;
    }
    free(path);
    fprintf(file, "%.*s\n", FieldLength(record->fileName), record->fileName);
    fprintf(file, "%.*s\n", FieldLength(record->displayName), record->displayName);
    for (const PlayerKey& key : Keys) WriteValue(file, key, record);
    fclose(file);
}

// Only for a record from the heap, such as LoadPlayerFile allocates when it is given null. Null is
// accepted.
void FreePlayerRecord(PlayerRecord* record) {
    if (!record) return;
    free(record->description);
    free(record);
}

// Takes the second line of the file without parsing the keys, as a heap string the caller frees.
// Null comes back for a null argument, an unreadable file or a lack of memory.
char* ReadFileDisplayName(const char* fileName, const char* folder) {
    if (!fileName || !folder) return nullptr;
    char* path = JoinGamePath(folder, fileName);
    if (!path) return nullptr;
    FileBytes file;
    bool read = ReadGameFile(path, true, &file);
    free(path);
    if (!read) return nullptr;
    const char* text = file.bytes;
    const char* end = text + file.size;
    const char* line = static_cast<const char*>(memchr(text, '\n', file.size));
    // A file with a single line has no second one: line then equals end, the length is 0 and the
    // name is an empty string, not null.
    line = line ? line + 1 : end;
    const char* stop = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(end - line)));
    // A last line without a line end runs to the end of the bytes. For "a.txt", "Bob" and more
    // lines, line is at offset 6 and stop at 9, so 3 characters are copied.
    if (!stop) stop = end;
    size_t length = static_cast<size_t>(stop - line);
    char* name = static_cast<char*>(malloc(length + 1));
    if (name) {
        memcpy(name, line, length);
        name[length] = '\0';
    }
    FreeFileBytes(&file);
    return name;
}
