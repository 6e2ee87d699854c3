// Damaged copies of good record files, for the readers' mutation tests.
#pragma once
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "records/record_base.h"
#include "support/test_support.h"

// Damaged copies of a good file: flipped bits, odd counts over any four bytes, cuts, repeats.
inline std::string Mutate(const std::string& in, std::mt19937& rng) {
  std::string b = in;
  static const int32_t kValues[] = {-1, 0, 1, 255, 0x7FFFFFFF, static_cast<int32_t>(0x80000000), 65536, 1000000};
  for (int step = 0, steps = 1 + static_cast<int>(rng() % 3); step < steps && !b.empty(); ++step) {
    const size_t at = rng() % b.size();
    switch (rng() % 5) {
      case 0: b[at] = static_cast<char>(b[at] ^ (1 << (rng() % 8))); break;
      case 1: {
        const uint32_t v = static_cast<uint32_t>(kValues[rng() % 8]);
        for (size_t k = 0; k < 4 && at + k < b.size(); ++k) b[at + k] = static_cast<char>(v >> (8 * k));
        break;
      }
      case 2: b.resize(at); break;
      case 3: b.erase(at, 1 + rng() % 16); break;
      default: b.insert(at, b.substr(at, 1 + rng() % 16)); break;
    }
  }
  if (b.size() >= 4 && rng() % 2) {  // mostly a known version, so the upgrades run
    const uint32_t version = 50 + rng() % 660;
    for (size_t k = 0; k < 4; ++k) b[k] = static_cast<char>(version >> (8 * k));
  }
  return b;
}

// The bytes a record writes now, to compare its state before and after a failed load.
template <class T>
inline std::string Snapshot(const T& record) {
  T copy = record;
  RecordFile* file = OpenRecordBufferForWrite();
  copy.Save(*file);
  std::string bytes(file->Contents().begin(), file->Contents().end());
  CloseRecordFile(file);
  return bytes;
}


// Writes a damaged copy of seed as fileName and loads it into record. A failed load must leave
// the record exactly as it was; returns whether the load succeeded, for the caller's own checks.
template <class T>
inline bool LoadMutatedCopy(const ScopedGameFolder& folder, const char* fileName, const std::string& seed,
                            std::mt19937& rng, T& record, int attempt) {
  folder.WriteFile(fileName, Mutate(seed, rng));
  const std::string before = Snapshot(record);
  if (record.LoadFile(fileName)) return true;
  EXPECT_EQ(Snapshot(record), before) << fileName << " copy " << attempt;
  return false;
}
