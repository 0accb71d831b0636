#include "brains/chatter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "match/game_path.h"
#include "match/hud.h"
#include "match/player_file.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/skate_links.h"
#include "match/sound.h"

PendingChatter ChatterSlot = {nullptr, 0, 0};
uint32_t ChatterStamp = 0;

namespace {

const char kCommandFolder[] = ".\\Players\\Commands\\";
const uint16_t kCounterStart[PLAYER_CHATTER_COUNTERS] = {0, 0, 0, 0, 3500, 3500, 0, 0};

// Reads at most limit characters or up to the line end, whichever comes
// first, into out (limit + 1 bytes), without the line end (a carriage return
// before it goes too). False at the end of the file: out is left as it was.
bool ReadField(FILE* file, char* out, int limit)
{
    char buffer[64];
    if (!fgets(buffer, limit + 1, file)) return false;
    size_t n = strlen(buffer);
    if (n && buffer[n - 1] == '\n') buffer[--n] = 0;
    if (n && buffer[n - 1] == '\r') buffer[--n] = 0;
    memcpy(out, buffer, n + 1);
    return true;
}

void Say(PlayerRecord* record, int16_t line)
{
    SetMessageLines(record->chatterLines[line], "", "", 1);
    WaveRecord* wave = record->chatterWaves[line];
    if (SoundOn && wave) PlayWave(wave);
}

}  // namespace

int InitAIMessage(PlayerRecord* record, const char* fileName)
{
    char* path = JoinGamePath(kCommandFolder, fileName ? fileName : "");
    if (!path) {
        LogMessage("Memory Error in InitAIMessage\n");
        return 0;
    }
    FILE* file = OpenGamePath(path, "r");
    if (!file) {
        LogMessage("Unable to open file %s in InitAIMessage\n", path);
        free(path);
        return 0;
    }
    char wave[CHATTER_WAVE_LIMIT + 1] = "";  // an entry past the end repeats the last name
    for (int i = 0; i < PLAYER_CHATTER_LINES; ++i) {
        ReadField(file, record->chatterLines[i], CHATTER_TEXT_LIMIT);
        ReadField(file, wave, CHATTER_WAVE_LIMIT);
        record->chatterWaves[i] = SoundOn && wave[0] ? LoadWave(wave) : nullptr;
    }
    memcpy(record->ChatterCounters, kCounterStart, sizeof kCounterStart);
    free(path);
    fclose(file);
    ChatterStamp = MatchClock();
    ChatterSlot = {nullptr, 0, 0};
    return 1;
}

void SayAIMessage(PlayerRecord* record, int16_t line, int32_t delay)
{
    if (!record || line < 0 || line >= PLAYER_CHATTER_LINES) return;
    const uint32_t now = MatchClock();
    const uint32_t elapsed = now - ChatterStamp;
    if (elapsed <= CHATTER_SPAN_MS && delay != 0) return;
    ChatterStamp = now;
    if (delay == 0) {
        Say(record, line);
        ChatterSlot = {nullptr, 0, 0};
    } else {
        ChatterSlot = {record, line, delay};
    }
}

void UpdateAIMessage()
{
    if (!ChatterSlot.owner) return;
    const uint32_t elapsed = MatchClock() - ChatterStamp;
    // A negative delay waits no longer than a zero one.
    if (ChatterSlot.delay >= 0 && elapsed <= static_cast<uint32_t>(ChatterSlot.delay)) return;
    PlayerRecord* owner = ChatterSlot.owner;
    const int16_t line = ChatterSlot.line;
    ChatterSlot = {nullptr, 0, 0};
    Say(owner, line);
}

void ReleaseAIMessage(PlayerRecord* record)
{
    if (!record) return;
    if (ChatterSlot.owner == record) ChatterSlot = {nullptr, 0, 0};
    for (WaveRecord*& wave : record->chatterWaves) {
        if (wave) releaseWave(wave);
        wave = nullptr;
    }
}
