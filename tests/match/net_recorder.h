// What the line-up asked the network to send, read back from the messages
// at the in-game transport seam: the ball and skate announcements and the
// end message.
#ifndef TESTS_MATCH_NET_RECORDER_H
#define TESTS_MATCH_NET_RECORDER_H

#include <cstring>

#include "shell/game_messages.h"
#include "shell/net_message.h"

enum { NET_SENT_SHIPS = 8, NET_SENT_NAME_BYTES = 64 };
struct SentShip {
    uint32_t id;
    uint16_t team;
    uint16_t kind;
    VECTOR start;
    int32_t heading;
    char playerFile[NET_SENT_NAME_BYTES];
    char skateFile[NET_SENT_NAME_BYTES];
};
struct NetSeamLog {
    uint32_t ballMessages;
    uint32_t ballId;
    uint32_t shipMessages;
    SentShip ships[NET_SENT_SHIPS];  // the first ones, in order
    uint32_t endMessages;
};
inline NetSeamLog NetSeamCalls;

inline int RecordGameMessage(uint8_t* message, uint32_t length, uint32_t)
{
    CreateShipMessage c;
    IdMessage ball;
    WordMessage end;
    if (ReadCreateShipMessage(message, length, &c)) {
        const uint32_t n = NetSeamCalls.shipMessages++;
        if (n >= NET_SENT_SHIPS) return 1;
        SentShip& s = NetSeamCalls.ships[n];
        s.id = c.objectId;
        s.team = c.team;
        s.kind = c.kind;
        s.start = {c.position[0], c.position[1], c.position[2]};
        s.heading = c.heading;
        std::memcpy(s.playerFile, c.playerFile, NET_SENT_NAME_BYTES);
        std::memcpy(s.skateFile, c.skateFile, NET_SENT_NAME_BYTES);
    } else if (ReadIdMessage(message, length, &ball) && ball.type == NET_CREATE_BALL) {
        NetSeamCalls.ballMessages += 1;
        NetSeamCalls.ballId = ball.objectId;
    } else if (ReadWordMessage(message, length, &end) && end.type == NET_NETWORK_END) {
        NetSeamCalls.endMessages += 1;
    }
    return 1;
}

// Clears the record and sends the messages to it.
inline void ClearNetSeamLog()
{
    std::memset(&NetSeamCalls, 0, sizeof NetSeamCalls);
    SendGameMessage = RecordGameMessage;
}

#endif
