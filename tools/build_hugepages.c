/* Preloaded into the build's processes by tools/build.sh: asks the kernel to
 * back every large anonymous mapping with transparent huge pages where it
 * allows them on request ("madvise" mode). The compiler takes its working
 * memory (a few hundred MB per unit) in such mappings; on virtual machines
 * where each first touch of a 4 KiB page is slow, huge pages cut a compile's
 * CPU time by a sixth to a quarter. Where the kernel refuses, nothing changes.
 * Objects come out byte for byte the same. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/types.h>

typedef void *(*mmap_fn)(void *, size_t, int, int, int, off_t);
static mmap_fn real_mmap;

static void find_real_mmap(void) {
  if (!real_mmap) real_mmap = (mmap_fn)dlsym(RTLD_NEXT, "mmap");
}

__attribute__((constructor)) static void build_hugepages_init(void) { find_real_mmap(); }

void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset) {
  find_real_mmap();
  void *result = real_mmap(addr, length, prot, flags, fd, offset);
  if (result != MAP_FAILED && (flags & MAP_ANONYMOUS) && length >= ((size_t)1 << 20))
    madvise(result, length, MADV_HUGEPAGE);
  return result;
}

void *mmap64(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
    __attribute__((alias("mmap")));
