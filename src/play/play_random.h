// The random numbers of stage play. The generator follows the rule of the Windows C runtime's
// rand (state * 214013 + 2531011, result bits 16..30, 0..32767), so a replay recorded by any
// build draws the same numbers. Stage set-up seeds it per attempt; nothing else in the program
// shares it, so sound or library threads cannot shift the sequence.
#pragma once
#include <cstdint>

constexpr int kPlayRandMax = 32767;

class PlayRandom {
 public:
  void Seed(std::uint32_t seed) { state_ = seed; }
  // 0..32767.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  std::uint32_t State() const { return state_; }

 private:
  std::uint32_t state_ = 1;  // the runtime's value before any seeding
};

// Game thread only.
extern PlayRandom StageRandom;

// The names stage play calls where it draws or seeds its numbers.
inline int PlayRand() { return StageRandom.Next(); }
inline void PlaySrand(std::uint32_t seed) { StageRandom.Seed(seed); }
