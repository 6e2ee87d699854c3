// How stage objects refer to each other.
//
// The link rule: a link to another object that can outlive it (a character's target and its
// targeted-by list, the shots aimed at a character, a shot's firer and target, a recent
// attacker, the block character stood on, the hero's touched items, an overlay's owner) holds
// that object's serial and is looked up when used: a lookup that finds nothing means the other
// object has gone. Characters (the hero among them), items and shots are counted apart, so a
// link also knows which kind it names. Plain pointers are only held by the play scene's group
// lists, which its add and erase routines keep.
//
// Every object that leaves the stage goes through the scene's erase routines
// (PlayScene::EraseLiveObject, EraseItem, EraseShot), which clear every link to it with
// PlayScene::UnlinkObject first, so no freed object is reachable.
#pragma once

class CharaObject;
class ItemObject;
class ShotObject;

// Lookups in the current play scene; null when there is no scene or the object has gone.
CharaObject* FindCharaBySerial(int serial);
ItemObject* FindItemBySerial(int serial);
ShotObject* FindShotBySerial(int serial);
