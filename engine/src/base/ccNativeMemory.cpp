// The engine's count of the memory its objects hold (see base/ccNativeMemory.h).
#include "base/ccNativeMemory.h"

NS_CC_BEGIN

namespace {

std::atomic<int64_t> g_nativeTotal{0};
std::atomic<NativeMemory::Listener> g_nativeListener{nullptr};

}  // namespace

namespace NativeMemory {

size_t total() noexcept {
  int64_t bytes = g_nativeTotal.load(std::memory_order_relaxed);
  return bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

void count(int64_t delta) noexcept {
  if (!delta) return;
  g_nativeTotal.fetch_add(delta, std::memory_order_relaxed);
  if (Listener listener = g_nativeListener.load(std::memory_order_relaxed)) listener();
}

void setListener(Listener listener) noexcept { g_nativeListener.store(listener, std::memory_order_relaxed); }

}  // namespace NativeMemory

NS_CC_END
