// Bounds-tested element access for every indexed use of a vector or a list. A bad index is
// reported, the main window is asked to close, and the caller goes on with a valid element.
#pragma once
#include <cstdint>
#include <list>
#include <stdexcept>
#include <vector>

// Writes the "err V[...]" / "err L[...]" line to both logs and posts WM_CLOSE.
void ReportBadIndex(char kind, std::int32_t index, std::size_t count, std::size_t elementSize);

template <class T, class A>
T& CheckedAt(std::vector<T, A>& v, std::int32_t index) {
  if (index >= 0 && static_cast<std::size_t>(index) < v.size()) return v[static_cast<std::size_t>(index)];
  ReportBadIndex('V', index, v.size(), sizeof(T));
  if (v.empty()) throw std::out_of_range("invalid vector<T> subscript");
  return v[0];
}

template <class T, class A>
const T& CheckedAt(const std::vector<T, A>& v, std::int32_t index) {
  return CheckedAt(const_cast<std::vector<T, A>&>(v), index);
}

// One fallback element per element type, never part of any list.
template <class T>
T& ListFallback() {
  static T fallback{};
  return fallback;
}

template <class T, class A>
T& CheckedListAt(std::list<T, A>& l, std::int32_t index) {
  if (index >= 0 && static_cast<std::size_t>(index) < l.size()) {
    auto it = l.begin();
    for (std::int32_t i = 0; i < index; ++i) ++it;
    return *it;
  }
  ReportBadIndex('L', index, l.size(), sizeof(T));
  return ListFallback<T>();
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
