// Bullet's memory goes through the engine's counted allocator
// (base/ccLibraryMemory.h): worlds, bodies, shapes and joints are counted in
// the engine's total as Bullet makes and frees them.
//
// Bullet uses what its allocator gives unchecked (a null pool is written
// to), so a block the system refuses throws std::bad_alloc here: making a
// world, body or shape then fails as an out-of-memory native, and a step
// that meets it ends early (Physics3DWorld::stepSimulate).
#include <LinearMath/btAlignedAllocator.h>

#include <new>

#include "CCPhysics3DBullet.h"
#include "base/ccLibraryMemory.h"

NS_CC_BEGIN
namespace physics3d {

namespace {

void* bulletAllocate(size_t size) {
  void* block = LibraryMemory::allocate(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void* bulletAllocateAligned(size_t size, int alignment) {
  void* block = LibraryMemory::allocate(size, alignment > 0 ? static_cast<size_t>(alignment) : 16);
  if (!block) throw std::bad_alloc();
  return block;
}

void bulletRelease(void* block) { LibraryMemory::release(block); }

}  // namespace

void countBulletMemory() {
  static const bool installed = [] {
    btAlignedAllocSetCustom(bulletAllocate, bulletRelease);
    btAlignedAllocSetCustomAligned(bulletAllocateAligned, bulletRelease);
    return true;
  }();
  (void)installed;
}

}  // namespace physics3d
NS_CC_END
