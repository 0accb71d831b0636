/*
 * Holds the default key script, turns a script into the key changes of a tick, and measures
 * handling from a recorded track. A driving loop asks for the changes of each tick up to the
 * script's length and records one point per tick, because the measuring uses the tick as the
 * index. The phase ends are fixed here, so the figures fit only a track driven by the default
 * script, and its timings must move together with them.
 */
#include "tools/drive/drive_script.h"

#include <cmath>

#include "match/keyboard.h"

namespace {

// Phases of the default script, in ticks (60 a second).
const uint32_t kForwardEnd = 240;
const uint32_t kTurnEnd = 360;
const uint32_t kCoastEnd = 600;

}  // namespace

const std::vector<DriveStep>& DefaultDriveScript()
{
    static const std::vector<DriveStep> script = {
        {"forward", VKEY_UP, 0, kTurnEnd},
        {"turn right", VKEY_RIGHT, kForwardEnd, kTurnEnd},
        {"slide left", VKEY_HOME, 600, 660},
        {"forward", VKEY_UP, 600, 660},
        {"jump", VKEY_TAB, 680, 681},
        {"boost", VKEY_CONTROL, 720, 721},
        {"forward", VKEY_UP, 720, 840},
        {"fire", VKEY_SPACE, 740, 741},
        {"fire", VKEY_SPACE, 760, 761},
        {"field", VKEY_ALT, 780, 820},
        {"coast", 0, 840, 1020},
    };
    return script;
}

uint32_t DriveScriptLength(const std::vector<DriveStep>& script)
{
    uint32_t end = 0;
    for (const DriveStep& s : script) end = s.to > end ? s.to : end;
    return end;
}

std::vector<KeyChange> KeyChangesAt(const std::vector<DriveStep>& script, uint32_t tick)
{
    std::vector<KeyChange> changes;
    for (const DriveStep& s : script) {
        if (!s.key) continue;
        // Releases go before presses, so a key whose step ends on the tick where its next step
        // begins is left down.
        if (s.to == tick) changes.push_back({s.key, 0});
    }
    for (const DriveStep& s : script) {
        if (!s.key) continue;
        if (s.from == tick) changes.push_back({s.key, 1});
    }
    return changes;
}

HandlingFigures MeasureHandling(const std::vector<TrackPoint>& track)
{
    HandlingFigures f{0, -1, -1, -1};
    for (uint32_t t = 0; t < kForwardEnd && t < track.size(); ++t)
        f.topSpeed = track[t].speed > f.topSpeed ? track[t].speed : f.topSpeed;
    for (uint32_t t = 0; t < kForwardEnd && t < track.size(); ++t)
        if (track[t].speed >= 0.9 * f.topSpeed) {
            f.ticksToUseful = int32_t(t + 1);
            break;
        }
    if (track.size() > kForwardEnd) {
        double turned = 0, last = track[kForwardEnd - 1].heading;
        for (uint32_t t = kForwardEnd; t < kTurnEnd && t < track.size(); ++t) {
            // Headings wrap at 180: from 170 to -170 the raw step is -340, which becomes 20. This
            // holds while the skate turns less than 180 degrees in one tick.
            double step = track[t].heading - last;
            if (step > 180) step -= 360;
            if (step < -180) step += 360;
            turned += step;
            last = track[t].heading;
            if (std::fabs(turned) >= 180) {
                f.ticksToHalfTurn = int32_t(t - kForwardEnd + 1);
                break;
            }
        }
    }
    for (uint32_t t = kTurnEnd; t < kCoastEnd && t < track.size(); ++t)
        if (track[t].speed < 0.1) {
            f.ticksToStop = int32_t(t - kTurnEnd + 1);
            break;
        }
    return f;
}
