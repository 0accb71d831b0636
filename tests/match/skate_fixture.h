// A world for human skate tests: the 3D world of WorldFixture, a flat grid
// raised to a given ground height, a player file, a skate file and the
// skate's templates in the working folder.
#ifndef TESTS_MATCH_SKATE_FIXTURE_H
#define TESTS_MATCH_SKATE_FIXTURE_H

#include <cstring>
#include <vector>

#include "match/field.h"
#include "match/game_object.h"
#include "match/keyboard.h"
#include "match/ship_state.h"
#include "match/skate.h"
#include "match/skate_links.h"
#include "tests/match/world_fixture.h"

const int32_t kOne = 0x10000;

class SkateFixture : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        memset(&field_, 0, sizeof field_);
        heights_.assign(41 * 41, ground_);
        field_.gridWidth = field_.gridDepth = 41;
        field_.gridOriginX = field_.gridOriginY = 640 * kOne;  // point 0 at -640.0
        field_.heights = heights_.data();
        CurrentField = &field_;
        folder.Write("Players/Human/pilot.ply", std::string("pilot.ply\nAce Pilot\ncomputer 1\nteam Reds\n"));
        folder.Write("Players/Remote/pilot.ply", std::string("pilot.ply\nAce Pilot\nteam Reds\n"));
        folder.Write("Skates/arrow.skt", std::string(
            "arrow.skt\nArrow\ntemplate ship.tpl\nshadow shad.tpl\n"
            "ThrustFactor 0.05 ReverseThrustFactor 0.03 SlideThrustFactor 0.02 TurnFactor 0.02\n"
            "Friction 0.98 SpinFriction 0.5 Radius 30\n"));
        WriteTemplate("Template/redship.tpl");
        WriteTemplate("Template/blueship.tpl");
        WriteTemplate("Template/shad.tpl");
        LocalShip = nullptr;
        InputType = 1;
        TicksDone = 0;
        BeginnerHintsOn = 0;
        PendingHint = 0;
        ShownHints = 0;
        ClearKeyFlags();
    }
    void TearDown() override
    {
        LocalShip = nullptr;
        CurrentField = nullptr;
        WorldFixture::TearDown();
    }

    GameObject* MakeSkate(uint16_t team, uint16_t kind, VECTOR* start, const char* player = "pilot.ply",
                          const char* skate = "arrow.skt")
    {
        int32_t heading = team == 1 ? 0 : 180 * kOne;
        return CreateObjectArgs(HumanShipHandler, MakeHumanShipArgs(team, kind, start, heading, player, skate));
    }
    // A local skate at the field's centre, driven by the input record.
    GameObject* MakeLocalSkate(uint16_t team = 1)
    {
        start_ = {0, 0, 0};
        GameObject* skate = MakeSkate(team, SHIP_KIND_LOCAL_HUMAN, &start_);
        EXPECT_NE(skate, nullptr);
        LocalShip = skate;
        return skate;
    }
    static ShipState* State(GameObject* o) { return static_cast<ShipState*>(o->state); }
    static void Tick(GameObject* o, int times = 1)
    {
        for (int i = 0; i < times; ++i) SendObjectMessage(o, MSG_TICK);
    }

    int32_t ground_ = -50 * kOne;  // a raised plateau: z grows downward
    Field field_;
    std::vector<int32_t> heights_;
    VECTOR start_{};
};

#endif
