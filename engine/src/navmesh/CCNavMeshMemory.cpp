// Detour's meshes, queries, tile caches and crowds, and what Recast makes
// while a mesh is built, go through the engine's counted allocator
// (base/ccLibraryMemory.h): a mesh is counted in the engine's total as the
// libraries make and free it. Both libraries check what their allocator
// gives, so a block the system refuses is a null here: the build or the
// call that wanted it fails as the library fails it.
#include <DetourAlloc.h>
#include <RecastAlloc.h>

#include "base/ccLibraryMemory.h"
#include "navmesh/CCNavMesh.h"

NS_CC_BEGIN
namespace navmesh_detail {

namespace {

void* detourAllocate(size_t size, dtAllocHint) { return LibraryMemory::allocate(size); }
void* recastAllocate(size_t size, rcAllocHint) { return LibraryMemory::allocate(size); }
void navigationRelease(void* block) { LibraryMemory::release(block); }

}  // namespace

void countNavigationMemory() {
  static const bool installed = [] {
    dtAllocSetCustom(detourAllocate, navigationRelease);
    rcAllocSetCustom(recastAllocate, navigationRelease);
    return true;
  }();
  (void)installed;
}

}  // namespace navmesh_detail
NS_CC_END
