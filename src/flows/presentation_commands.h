// The flow commands that show or play something: message, effect, character and screen effect,
// picture, screen colour, background, sound effect and music. Message, effect and picture can
// hold the game while they show (the pause loop). Declared with the other command handlers in
// flows/flow_commands.h; this header adds the position rule they share.
#pragma once
#include "actors/chara_object.h"
#include "flows/flow_commands.h"

// The stage position (map pixels) of the top-left corner of something w x h: mode 0 the screen
// centre, 1 the character's picture centre, 2 player 1's hero's, 3 screen cells, 4 stage cells;
// dots added. Other modes give the camera position.
void ComputeDisplayPosition(double& x, double& y, int w, int h, const CharaObject* chara, int mode, int cellsX,
                            int cellsY, int dotsX, int dotsY);
