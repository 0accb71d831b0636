// What the match simulation reads and calls of the network game: the game
// switch, the collision-ignore count and the state senders. The network
// protocol defines them; until it lands, net_seams.cpp holds inert ones
// (no network game, senders that send nothing).
#ifndef MATCH_NET_SEAMS_H
#define MATCH_NET_SEAMS_H

#include <cstdint>

struct GameObject;

// Non-zero while a network game is set up or played.
extern uint16_t NetworkGame;
// Copied into collideIgnore of the objects a collision response acts on; 0
// unless a network game's delay measurement sets it.
extern int16_t CollideIgnoreCount;

void SendPeriodicShipMessage(GameObject* skate);
void SendPeriodicBallMessage(GameObject* ball);
// restart: 1 when the skate has just taken the ball.
void SendBallControlMessage(uint32_t skateId, int32_t restart);
void SendScoreMessage();
// A computer skate's ball-action word changed (a grab, shot or knock).
void SendShotMessage(GameObject* skate);

#endif
