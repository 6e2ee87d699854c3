// A list whose copies share one store until one of them changes. A character definition's flows
// are copied into every character made from it, and most characters never change them.
//
// Reading (through a const list, or Read()) never copies. Anything that can change the list, a
// non-const iterator or element included, first makes the store the list's own. So an element or
// iterator taken from a const view stays valid only while the list is not changed: after a change
// it may belong to another copy.
#pragma once
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class SharedList {
 public:
  using Store = std::vector<T>;
  using value_type = T;
  using size_type = typename Store::size_type;
  using iterator = typename Store::iterator;
  using const_iterator = typename Store::const_iterator;

  SharedList() = default;
  SharedList(Store items) : m_Store(std::make_shared<Store>(std::move(items))) {}  // NOLINT: a list is a vector
  SharedList(const SharedList&) = default;
  SharedList(SharedList&&) noexcept = default;
  SharedList& operator=(const SharedList&) = default;
  SharedList& operator=(SharedList&&) noexcept = default;
  SharedList& operator=(Store items) {
    m_Store = std::make_shared<Store>(std::move(items));
    return *this;
  }

  // --- reading ---
  const Store& Read() const { return m_Store ? *m_Store : Empty(); }
  operator const Store&() const { return Read(); }  // NOLINT: read wherever a vector is read
  size_type size() const { return Read().size(); }
  bool empty() const { return Read().empty(); }
  const T& operator[](size_type i) const { return Read()[i]; }
  const T& at(size_type i) const { return Read().at(i); }
  const T& front() const { return Read().front(); }
  const T& back() const { return Read().back(); }
  const T* data() const { return Read().data(); }
  const_iterator begin() const { return Read().begin(); }
  const_iterator end() const { return Read().end(); }
  const_iterator cbegin() const { return Read().begin(); }
  const_iterator cend() const { return Read().end(); }
  // True when both lists read the same store (neither has been changed since one was copied).
  bool SharesStoreWith(const SharedList& other) const { return m_Store && m_Store == other.m_Store; }

  // --- changing: the store is made this list's own first ---
  Store& Write() {
    if (!m_Store)
      m_Store = std::make_shared<Store>();
    else if (m_Store.use_count() > 1)
      m_Store = std::make_shared<Store>(*m_Store);
    return *m_Store;
  }
  T& operator[](size_type i) { return Write()[i]; }
  T& at(size_type i) { return Write().at(i); }
  T& front() { return Write().front(); }
  T& back() { return Write().back(); }
  T* data() { return Write().data(); }
  iterator begin() { return Write().begin(); }
  iterator end() { return Write().end(); }
  void clear() { m_Store.reset(); }
  void reserve(size_type n) { Write().reserve(n); }
  void resize(size_type n) { Write().resize(n); }
  void resize(size_type n, const T& value) { Write().resize(n, value); }
  void assign(size_type n, const T& value) { Write().assign(n, value); }
  template <class It>
  void assign(It first, It last) {
    Write().assign(first, last);
  }
  void push_back(const T& value) { Write().push_back(value); }
  void push_back(T&& value) { Write().push_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return Write().emplace_back(std::forward<Args>(args)...);
  }
  void pop_back() { Write().pop_back(); }
  // Positions are iterators of this list's own store (begin() of a non-const list), never of a
  // const view, which may be another copy's.
  iterator insert(iterator pos, const T& value) { return Write().insert(pos, value); }
  template <class It>
  iterator insert(iterator pos, It first, It last) {
    return Write().insert(pos, first, last);
  }
  iterator erase(iterator pos) { return Write().erase(pos); }
  iterator erase(iterator first, iterator last) { return Write().erase(first, last); }

 private:
  static const Store& Empty() {
    static const Store empty;
    return empty;
  }

  std::shared_ptr<Store> m_Store;  // null: empty
};
