// What the shot, sword and summon commands share: when they act and their sound.
#pragma once

class CharaObject;
class CommandRecord;
class CommandRunState;

// Shots and summons act on their first step and then every six frames while the command runs.
bool ObjectCommandActs(CommandRunState& state);
// The command's sound, unless it is for on-screen characters only and the character is off it.
void PlayObjectCommandSound(const CharaObject& chara, const CommandRecord& command);
