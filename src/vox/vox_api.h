// The interface of the OGG player module (libvox.so): a factory `CreateVox` taking no
// arguments returns one player object; the host calls its operations through the object's
// table, slot by slot, with the object as first argument.
#pragma once

extern "C" {

struct VoxPlayer;

struct VoxOperations {
  int (*Load)(VoxPlayer* self, const char* hostPath);  // 0: 1 when the file is ready to play
  int (*Play)(VoxPlayer* self);                        // 1
  int (*Stop)(VoxPlayer* self);                        // 2
  int (*Reset)(VoxPlayer* self);                       // 3: before a load
  int (*SetLoop)(VoxPlayer* self, int count);          // 4: repeats after the first play; 0x7fffffff for ever
  // 5: adds the next `frames` stereo float frames at `rate` to `stereo`; returns the frames
  // it produced. Called on the host's audio thread; it never waits for a Load in progress.
  int (*Render)(VoxPlayer* self, float* stereo, int frames, int rate);
  int (*IsPlaying)(VoxPlayer* self);  // 6
  void* unused7;
  void* unused8;
  void (*Destroy)(VoxPlayer* self);  // 9
};

struct VoxPlayer {
  const VoxOperations* ops;
};

using CreateVoxFunction = VoxPlayer* (*)();

VoxPlayer* CreateVox();
}

constexpr int VOX_LOOP_FOREVER = 0x7fffffff;
