/*
 * Keeps a sequence of object pointers in which each slot owns one reference, so an object listed
 * twice is retained twice. Adding retains, removing releases, and moves or swaps carry the
 * references along without touching the counts. Since a release may destroy an object and run
 * other code, the removing methods take the pointer out of the storage first and release it
 * afterwards.
 */
#pragma once
// A vector of reference-counted objects that retains what it holds (its
// storage from `Alloc`).
#include <algorithm>
#include <vector>

#include "base/CCRef.h"

NS_CC_BEGIN

template <class T, class Alloc = std::allocator<T>>
class Vector {
 public:
  using iterator = typename std::vector<T, Alloc>::iterator;
  using const_iterator = typename std::vector<T, Alloc>::const_iterator;

  Vector() = default;
  Vector(const Vector& other) : _data(other._data) { retainAll(); }
  Vector(Vector&& other) noexcept : _data(std::move(other._data)) {}
  Vector& operator=(const Vector& other) {
    if (this != &other) {
      // The copy retains the new objects before the old ones, swapped into it, are released at the
      // end of this block, so an object in both lists stays alive.
      Vector copy(other);
      swap(copy);
    }
    return *this;
  }
  Vector& operator=(Vector&& other) noexcept {
    if (this != &other) {
      clear();
      _data = std::move(other._data);
    }
    return *this;
  }
  ~Vector() { clear(); }

  void swap(Vector& other) noexcept { _data.swap(other._data); }
  size_t size() const { return _data.size(); }
  bool empty() const { return _data.empty(); }
  void reserve(size_t n) { _data.reserve(n); }
  T at(size_t i) const { return _data.at(i); }
  T front() const { return _data.front(); }
  T back() const { return _data.back(); }
  // Writing another pointer through a mutable iterator skips the counting; reordering the same
  // pointers is fine, but a new object should go in through replace.
  iterator begin() { return _data.begin(); }
  iterator end() { return _data.end(); }
  const_iterator begin() const { return _data.begin(); }
  const_iterator end() const { return _data.end(); }
  bool contains(T object) const { return std::find(_data.begin(), _data.end(), object) != _data.end(); }
  ssize_t getIndex(T object) const {
    auto it = std::find(_data.begin(), _data.end(), object);
    return it == _data.end() ? -1 : it - _data.begin();
  }
  const std::vector<T, Alloc>& asStdVector() const { return _data; }

  void pushBack(T object) {
    // Null is dropped here, in insert and in replace, which is why the releasing code needs no
    // check.
    if (!object) return;
    _data.push_back(object);
    object->retain();
  }
  void insert(size_t index, T object) {
    if (!object) return;
    // The index isn't checked and must be at most size(); with 3 elements, index 3 appends.
    _data.insert(_data.begin() + index, object);
    object->retain();
  }
  void popBack() {
    if (_data.empty()) return;
    T last = _data.back();
    _data.pop_back();
    last->release();
  }
  void replace(size_t index, T object) {
    if (!object || index >= _data.size()) return;
    // Retained before the release below, so replacing an object with itself can't destroy it.
    object->retain();
    _data[index]->release();
    _data[index] = object;
  }
  iterator erase(iterator position) {
    T object = *position;
    auto next = _data.erase(position);
    object->release();
    return next;
  }
  void eraseObject(T object, bool removeAll = false) {
    for (auto it = _data.begin(); it != _data.end();) {
      if (*it == object) {
        // erase returns the position after the removed one, so adjacent duplicates aren't skipped:
        // removing A from [A, A, B] leaves [B] with removeAll and [A, B] without.
        it = erase(it);
        if (!removeAll) return;
      } else {
        ++it;
      }
    }
  }
  void erase(size_t index) {
    if (index < _data.size()) erase(_data.begin() + index);
  }
  void clear() {
    if (_data.empty()) return;
    // The list is emptied before the first release, so a destructor that reaches this vector sees
    // it empty, and can even add to it without disturbing the loop.
    std::vector<T, Alloc> old;
    old.swap(_data);
    for (T object : old) object->release();
  }
  // The same for a list that held its objects for the length of a call
  // (Ref::endCallHold): their references go back where the call found them.
  void clearCallHolds() {
    if (_data.empty()) return;
    std::vector<T, Alloc> old;
    old.swap(_data);
    // Takes the place of release; the destructor's clear() then finds nothing, so no reference is
    // given back twice.
    for (T object : old) object->endCallHold();
  }

 private:
  void retainAll() {
    for (T object : _data) object->retain();
  }
  std::vector<T, Alloc> _data;
};

NS_CC_END
