/*
 * Wraps a vector of plain Ref pointers in index-based calls, using signed ssize_t counts and
 * positions so that -1 can mean absent. Iteration runs over the live vector, with no snapshot
 * taken. The loop macro at the end skips a null array and evaluates its array argument twice, so
 * pass it a plain variable.
 */
#pragma once
// The engine's older reference-counted array: holds (and retains) Ref objects.
#include <sys/types.h>

#include <vector>

#include "base/CCRef.h"

NS_CC_BEGIN

class __Array : public Ref {
 public:
  static __Array* create();
  static __Array* createWithCapacity(ssize_t capacity);
  static __Array* createWithObject(Ref* object);
  static __Array* createWithArray(__Array* other);

  ~__Array() override;

  bool init() { return true; }
  bool initWithCapacity(ssize_t capacity);

  ssize_t count() const { return static_cast<ssize_t>(_data.size()); }
  ssize_t capacity() const { return static_cast<ssize_t>(_data.capacity()); }
  // -1 when the object is not in the array.
  ssize_t getIndexOfObject(Ref* object) const;
  // Null for an index out of range.
  Ref* getObjectAtIndex(ssize_t index) const;
  Ref* getLastObject() const { return _data.empty() ? nullptr : _data.back(); }
  // Index 0 is a valid hit, hence the test against 0 and not for non-zero.
  bool containsObject(Ref* object) const { return getIndexOfObject(object) >= 0; }
  bool isEqualToArray(__Array* other) const;

  // Null objects are ignored.
  void addObject(Ref* object);
  void addObjectsFromArray(__Array* other);
  void insertObject(Ref* object, ssize_t index);
  void setObject(Ref* object, ssize_t index);
  void removeLastObject();
  void removeObject(Ref* object);
  void removeObjectAtIndex(ssize_t index);
  void removeAllObjects();
  void exchangeObjectAtIndex(ssize_t index1, ssize_t index2);
  void reverseObjects();
  void reduceMemoryFootprint() { _data.shrink_to_fit(); }

  // Adding or removing objects inside a loop can invalidate these iterators.
  std::vector<Ref*>::const_iterator begin() const { return _data.begin(); }
  std::vector<Ref*>::const_iterator end() const { return _data.end(); }

 private:
  // The vector releases nothing itself when it erases or is destroyed, so methods that change it
  // must pair each retain with a release.
  std::vector<Ref*> _data;
};

NS_CC_END

#define CCARRAY_FOREACH(__array__, __object__) \
  if (__array__)                               \
    for (::cocos2d::Ref* __object__ : *(__array__))
