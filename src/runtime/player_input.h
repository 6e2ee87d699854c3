// Player 1's input each frame, its history for the game logic, and the key configuration.
#pragma once
#include <cstdint>
#include <vector>

struct InputRun {
  std::uint16_t value = 0;
  std::int32_t frames = 0;
};

struct KeyHistoryEntry {
  std::int32_t state = 0;  // 0 released, 1 pressed
  std::int32_t frames = 0;
};
// Newest run first; always 32 entries once prepared.
using KeyHistory = std::vector<KeyHistoryEntry>;

constexpr int kInputRingSize = 32;
constexpr int kKeyHistoryLength = 32;
constexpr int kDirectionHistories = 10;
constexpr int kButtonHistories = 9;

// Built-in mapping flags of ReadPadAndKeyboard.
constexpr int kUseJoystick = 1;
constexpr int kUseKeyboard = 2;

struct PlayerInput {
  std::uint16_t Directions = 0;  // 1 left, 2 right, 4 up, 8 down
  std::uint16_t Buttons = 0;     // bit i = button i + 1
  std::uint16_t DirectionTrail = 0;
  InputRun InputRings[2][kInputRingSize]{};  // 0 directions, 1 buttons
  std::int32_t RingIndex[2]{};
  std::vector<KeyHistory> DirectionKeyHistories;
  std::vector<KeyHistory> ButtonKeyHistories;
  std::int32_t DirectionNumber = 0;
  std::int32_t HorizontalRepeatCount = 0;
  std::int32_t VerticalRepeatCount = 0;
  std::int32_t RepeatDelay = 0;
  std::int32_t RepeatInterval = 0;
  std::int32_t ButtonLatch = 0;
  std::uint16_t PadButtonMasks[8]{};
  std::int32_t PadPresent = 0;
  std::int32_t PadRetryCountdown = 0;

  PlayerInput();

  int ReadPadAndKeyboard(int padNumber, int useFlags, int frames);
  int ReadAllPads(int playerCount, int frames);
  void ClearDirections();
  void ClearButtons();
  void ClearInputHistory();
  void SetKeyRepeat(int delay, int interval);
  void InitPadButtonMasks();
  void RecordInputHistory();
  std::uint16_t InputValueFramesAgo(int ring, int n) const;
  void PrepareKeyHistories();
  void RecordKeyHistories();
  void ApplyKeyRepeat();
  void LatchButtons(std::uint16_t mask);
};

// Element 0 is player 1, the only player.
extern std::vector<PlayerInput> PlayerInputs;

int DirectionNumber(std::uint16_t directions);
struct JoystickState;
bool PadStickDirection(const JoystickState& state, int code);

constexpr std::int32_t kKeyboardSource = 8;

struct KeyBinding {
  std::int32_t source = 0;  // 8 keyboard, else a joystick number
  std::uint16_t code = 0;                 // virtual key, stick direction or button mask
  std::uint16_t unused = 0;
};

// "user_data\KeyConfig.dat": 108 raw bytes, read only. Built all zero, so a short file
// leaves no stray values behind.
struct KeyConfigData {
  KeyBinding bindings[12];  // left, right, up, down, buttons 1..8
  std::int32_t bindingsInUse = 0;
  std::int32_t joystickCount = 0;
  std::int32_t useConfiguration = 0;
};
extern KeyConfigData KeyConfig;

void DefaultKeyConfig(KeyConfigData& config);
// Reads the file over the record (a short file changes only what it holds); false when it
// cannot be opened. Counts are kept within what the record can hold.
bool ReadKeyConfig(const char* path, KeyConfigData& config);
