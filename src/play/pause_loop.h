// The modal waits of stage play: while a message, game wait, effect, picture or extra-life
// notice holds the stage, the game thread waits and thPause runs a small frame loop of its own
// that keeps drawing the frozen stage (with the OpenGL context handed over to it) and reads the
// keys into a private copy of the input until the request is satisfied.
#pragma once
#include "play/play_scene.h"
#include "runtime/player_input.h"

// Kinds of PauseRequest.
enum PauseKind : int { PAUSE_GAME_WAIT = 0, PAUSE_MESSAGE = 1, PAUSE_EFFECT = 2, PAUSE_PICTURE = 3, PAUSE_EXTRA_LIFE = 4 };
constexpr int kDecideDelayFrames = 10;

// A key wait of a message ignores decide for its first frames unless a message of the same
// flow came just before (noDelay).
void SetPauseRequest(PauseRequest& request, int kind, int waitForDecide, int frames, int noDelay);
// Thread routine of thPause; the argument is the play scene. 0 when it did not run (quit flag).
unsigned PauseLoopRoutine(void* scene);
// Scripted input in place of the keyboard and pads (the play harness, tests): called once per
// pass of the loop with the pass number, before the pass looks at the request. Null reads the
// devices. Set it before the wait starts.
using PauseInputFeed = void (*)(PlayerInput& input, int pass, void* context);
void SetPauseInputFeed(PauseInputFeed feed, void* context);
// On the game thread: runs the scene's pause request on thPause and returns when it has ended.
// Nothing when the scene's quit flag is set.
void PauseLoop();
