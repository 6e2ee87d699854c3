// Writes Ogg Vorbis files from generated samples (the sample project's music, the module's tests).
#pragma once
#include <functional>
#include <string>

// sample(frame, channel) gives a value in -1..1; false when the file cannot be written. With
// append, the stream (of its own serial number) follows what the file holds: a chained file.
bool WriteOggVorbis(const std::string& path, int rate, int channels, long frames,
                    const std::function<float(long frame, int channel)>& sample, bool append = false,
                    int serial = 1);
