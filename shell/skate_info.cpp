/*
 * Produces the texts of the skate dialog and finds the neighbours of a file name in a listing. The
 * texts come back paired with their control ids, so the caller only has to set each one. The two
 * walks share one search that ignores case and work on the listing they are given, without reading
 * the folder themselves.
 */
#include "shell/skate_info.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "shell/setup_ids.h"

static std::string Format(const char* format, double value)
{
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

static std::string Number(int value)
{
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return text;
}

// A 16.16 factor as its real value times scale.
static double Scaled(int32_t factor, double scale)
{
    // Converting to double first keeps the fraction that integer division would drop: a factor of
    // 66 at scale 100000 gives 100.7.
    return double(factor) / 65536.0 * scale;
}

std::vector<SkateInfoText> SkateInfoTexts(const SkateRecord* s)
{
    // The order of the ids is tied to the indexes used below; moving one puts a value in the wrong
    // control.
    static const int ids[] = {IDC_SKATE_NAME,     IDC_SKATE_ORIGIN,  IDC_SKATE_YEARS,   IDC_SKATE_DESCRIPTION,
                              IDC_SKATE_FORWARDS, IDC_SKATE_REVERSE, IDC_SKATE_LATERAL, IDC_SKATE_TURNING,
                              IDC_SKATE_SHOT,     IDC_SKATE_GRAB,    IDC_SKATE_DEFENSE, IDC_SKATE_WIDTH,
                              IDC_SKATE_LENGTH,   IDC_SKATE_HEIGHT};
    std::vector<SkateInfoText> texts;
    // Every control gets its entry before the null test, so a missing skate clears the texts of
    // the one shown before.
    for (int id : ids) texts.push_back({id, std::string()});
    if (!s) return texts;
    // The length is bounded by the field, so a name that fills it without a terminator is still
    // read correctly.
    texts[0].text = std::string(s->name, strnlen(s->name, sizeof s->name));
    texts[1].text = std::string(s->planet, strnlen(s->planet, sizeof s->planet));
    texts[2].text = Number(s->years);
    texts[3].text = s->description ? std::string(s->description) : std::string();
    texts[4].text = Format("%.1f mph", Scaled(s->ThrustFactor, 100000));
    texts[5].text = Format("%.1f mph", Scaled(s->ReverseThrustFactor, 100000));
    texts[6].text = Format("%.1f mph", Scaled(s->SlideThrustFactor, 100000));
    texts[7].text = Format("%.1f deg/sec", Scaled(s->TurnFactor, 10000));
    texts[8].text = Format("%.1f cc", Scaled(s->OffenseShotStrength, 1000));
    texts[9].text = Format("%.1f cc", Scaled(s->GrabStrength, 1000));
    texts[10].text = Format("%.1f cc", Scaled(s->DefenseShotStrength, 100));
    texts[11].text = Number(s->width) + " in";
    texts[12].text = Number(s->length) + " in";
    texts[13].text = Number(s->height) + " in";
    return texts;
}

static int Find(const std::vector<std::string>& listing, const char* current)
{
    for (size_t i = 0; i < listing.size(); ++i)
        if (!strcasecmp(listing[i].c_str(), current)) return int(i);
    return -1;
}

bool NextNameAfter(const std::vector<std::string>& listing, const char* current, std::string* next)
{
    // A found position also proves the listing is not empty, which the remainder below needs. A
    // lone file is its own neighbour.
    const int at = Find(listing, current);
    if (at < 0) return false;
    *next = listing[(size_t(at) + 1) % listing.size()];
    return true;
}

bool PrevNameBefore(const std::vector<std::string>& listing, const char* current, std::string* previous)
{
    const int at = Find(listing, current);
    // On failure the output string is left untouched.
    if (at < 0) return false;
    *previous = listing[at == 0 ? listing.size() - 1 : size_t(at) - 1];
    return true;
}
