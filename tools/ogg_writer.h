// Writes Ogg Vorbis files from generated samples (the sample project's music, the module's tests).
#pragma once
#include <functional>
#include <string>

// sample(frame, channel) gives a value in -1..1; false when the file cannot be written.
bool WriteOggVorbis(const std::string& path, int rate, int channels, long frames,
                    const std::function<float(long frame, int channel)>& sample);
