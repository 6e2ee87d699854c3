// Least forms of the block characters until those land (see play/play_calls.h).
#include "actors/enemy_chara.h"
#include "play/play_calls.h"

// Least form: block characters crush nothing.
int CollideBlockCharas(CharaObject&, PlayScene::CharaListType&) { return 0; }
// Least form: riders are not carried.
void CarryRider(CharaObject&, PlayScene::CharaListType&) {}
// Least form: there are no block characters to overlap.
bool OverlapsBlockChara(const MovableObject&) { return false; }
