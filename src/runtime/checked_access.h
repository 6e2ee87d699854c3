// Bounds-tested element access for every indexed use of a vector or a list. Indices come from
// the author's data, so a bad one must not end the game or touch a real element: it is reported
// once, and the caller goes on with a blank scratch element that belongs to no list.
#pragma once
#include <cstdint>
#include <list>
#include <vector>

// Writes the "err V[...]" / "err L[...]" line to both logs, the first time this access
// (kind, index, count, element size) goes wrong; a bad index met every frame is one line.
void ReportBadIndex(char kind, std::int32_t index, std::size_t count, std::size_t elementSize);
// The next bad access of every kind is reported again (a new test, a new run of the checks).
void ForgetReportedBadIndexes();

// A blank element of the type, made anew at each bad access so a write through one bad index
// is never read back through another; one per thread, as the game and pause threads both look.
template <class T>
T& ScratchElement() {
  thread_local T scratch{};
  scratch = T{};
  return scratch;
}

template <class T, class A>
T& CheckedAt(std::vector<T, A>& v, std::int32_t index) {
  if (index >= 0 && static_cast<std::size_t>(index) < v.size()) return v[static_cast<std::size_t>(index)];
  ReportBadIndex('V', index, v.size(), sizeof(T));
  return ScratchElement<T>();
}

template <class T, class A>
const T& CheckedAt(const std::vector<T, A>& v, std::int32_t index) {
  return CheckedAt(const_cast<std::vector<T, A>&>(v), index);
}

template <class T, class A>
T& CheckedListAt(std::list<T, A>& l, std::int32_t index) {
  if (index >= 0 && static_cast<std::size_t>(index) < l.size()) {
    auto it = l.begin();
    for (std::int32_t i = 0; i < index; ++i) ++it;
    return *it;
  }
  ReportBadIndex('L', index, l.size(), sizeof(T));
  return ScratchElement<T>();
}

template <class T, class A>
const T& CheckedListAt(const std::list<T, A>& l, std::int32_t index) {
  return CheckedListAt(const_cast<std::list<T, A>&>(l), index);
}

// Removes every element equal to p; true when at least one was removed.
template <class T, class A>
bool RemovePointer(std::vector<T*, A>& v, const T* p) {
  bool removed = false;
  for (std::int32_t i = 0; static_cast<std::size_t>(i) < v.size();) {
    if (CheckedAt(v, i) == p) {
      v.erase(v.begin() + i);
      removed = true;
    } else {
      ++i;
    }
  }
  return removed;
}
