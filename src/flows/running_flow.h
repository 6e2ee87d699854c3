// A flow of a character while it runs, and the run state of its current command. The flow
// runtime owns these types and fills in their members.
#pragma once
#include <cstdint>
#include <vector>

class CommandRunState {
 public:
  double Vx = 0, Vy = 0;  // the command's velocity pair
  // --- flow runtime and movement commands (flows) add members here ---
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
  int Serial = 0;
  int FlowIndex = -1;  // index into the running character's Def.flows (copies stay valid)
  std::uint8_t Met = 0;                // the start conditions have held once (latch)
  int Paused = 0;
  int CurrentFrame = 0;
  std::vector<AnimeScheduleEntry> AnimeSchedule;
  // --- flow runtime (flows) adds members here ---
};
