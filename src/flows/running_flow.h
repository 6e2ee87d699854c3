// A flow of a character while it runs, and the run state of each of its commands. The flow
// runtime owns these types and fills in their members.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

class CommandRecord;

// Every command of every live character has one, so it stays small and allocates nothing.
class CommandRunState {
 public:
  double Vx = 0, Vy = 0;  // the command's velocity pair
  // The character's copy of the command record; linked again before every step (the lists of
  // a character are copied with it). Read only: the copy may be shared with the definition and
  // other characters (WritableCommand gives the character's own).
  const CommandRecord* Command = nullptr;
  int Done = 0;
  int UseTime = 0;    // sub-steps
  int Remaining = 0;  // sub-steps; 0 = not started
  std::uint8_t MoveOption = 0;  // the move settings' direction byte
  // Homing move: a target point is remembered at each re-aim and aimed at on the next one.
  bool HasRememberedPoint = false;
  double Speed = 0;  // pixels per sub-step (a jump: its starting speed)
  // The six int work values, cleared when the command starts.
  int FacingCode = 0;  // 0 keep, 1 face left, 2 face right (also the aim's direction code)
  int Started = 0;
  int StepCounter = 0;
  int StoredFacing = 0;
  int ErrorShown = 0;  // a code error was shown in this run of the command
  int WorkInt = 0;
  // Kept from the set-up.
  int ReaimInterval = 0;  // homing move, sub-steps
  double Angle = 0;
  double OffsetX = 0, OffsetY = 0;  // offsets or target coordinates
  double Radius = 0;
  double StartAngle = 0, EndAngle = 0;
  double PhaseX = 0, PhaseY = 0;
  double RememberedX = 0, RememberedY = 0;  // homing move, with HasRememberedPoint
  double MaxSpeed = 0;                      // pixels per sub-step
};

// A command animation the flow set-up schedules for a frame of the flow.
struct AnimeScheduleEntry {
  int Start = 0;  // the flow frame on which it starts
  int Anime = 0;  // Anime table index
  int SkippedFrames = 0;
  int FramesToPlay = 0;
  int CommandTime = 0;
  int Flag = 0;
};

class RunningFlow {
 public:
  int Serial = 0;      // the flow's serial key; its animations are keyed by it
  int FlowIndex = -1;  // index into the running character's Def.flows (copies stay valid)
  std::uint8_t Met = 0;                // the start conditions have held once (latch)
  int Paused = 0;
  int CurrentFrame = 0;  // the step counter: sub-steps stepped since the start
  std::vector<AnimeScheduleEntry> AnimeSchedule;
  int KeyLatch = 0;  // the key sequence held at the previous test
  std::vector<CommandRunState> Commands;
  int Running = 0;
  int StoppedForever = 0;
  int Deleted = 0;
  int CurrentIndex = 0;    // first command not yet allowed to finish
  int InputDirection = 0;  // direction held when the flow started (0 none .. 8 down-right)
  int TriedThisStep = 0;
  int StartedThisStep = 0;
  int MessageChain = 0;  // 1 after a key-wait message finished
  int Break = 0;         // stop stepping this flow in this sub-step
};
