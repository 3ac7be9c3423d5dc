#pragma once
#include <vector>

#include "base/CCRef.h"

NS_CC_BEGIN

class AutoreleasePool {
 public:
  AutoreleasePool();
  ~AutoreleasePool();
  void addObject(Ref* object);
  // Releases every object once, in the order they were added. Objects that
  // are autoreleased while draining go into the next drain.
  void clear();
  bool contains(Ref* object) const;
  size_t size() const { return _managedObjects.size(); }

 private:
  std::vector<Ref*> _managedObjects;
  bool _isClearing = false;
};

class PoolManager {
 public:
  static PoolManager* getInstance();
  static void destroyInstance();
  AutoreleasePool* getCurrentPool() const;
  bool isObjectInPools(Ref* object) const;

 private:
  PoolManager();
  ~PoolManager();
  std::vector<AutoreleasePool*> _releasePoolStack;
  friend class AutoreleasePool;
};

NS_CC_END
