// What the line-up and the period call of the game camera. Stand-ins until
// the game camera exists: a camera object (kind 8) that looks out of the
// local skate's cockpit and draws the background and world locales; the
// fly-in does nothing.
#ifndef MATCH_CAMERA_SEAMS_H
#define MATCH_CAMERA_SEAMS_H

#include <cstdint>

struct GameObject;
struct ObjectMessage;

struct CameraArgs {
    GameObject* target;   // the skate the camera follows
    GameObject* tracked;  // the object marked on screen (the ball)
};

// A new arguments record that the handler frees on create; null when memory
// runs out.
CameraArgs* MakeCameraArgs(GameObject* target, GameObject* tracked);
// create (param: CameraArgs*; non-zero when the camera cannot be made),
// destroy, tick, draw; 0 for the rest.
int CameraHandler(GameObject* object, ObjectMessage* message);
// The camera's fly-in to the local skate's start (position 1-6).
void GameEntry(uint16_t position);

#endif
