#pragma once
// The host's part in collections. The collector sees the script heap only;
// the native memory that wrappers keep alive (textures, render targets,
// recorded vertices, node trees) is told to it here as memory of the script
// heap (JS::AddAssociatedMemory on one meter object), so that a game that
// drops what it made is collected by malloc pressure without asking: each
// owning wrapper's node estimate, and the engine's total of the memory its
// objects make (textures, vertices, quads...), kept up to date as it changes
// whenever the memory is made. A
// scene that leaves the stage for good leaves its tree to its wrapper: when
// the trees left since the last collection, with what script made since
// then, are large enough, an
// incremental collection starts at the next frame and goes on a slice per
// frame until it ends. A slice is budgeted at kSliceMilliseconds, not bounded
// by it: steps the collector does not split (emptying the nursery before a
// collection, the start of sweeping) can make one several milliseconds
// longer (bench_native_memory).
#include <js/GCAPI.h>
#include <jsapi.h>

#include <cstddef>
#include <cstdint>

namespace cocos2d {
class Node;
class Ref;
}  // namespace cocos2d

namespace jsbcollector {

// The time budget of a slice (JSGC_SLICE_TIME_BUDGET_MS and the host's own
// slices).
constexpr int64_t kSliceMilliseconds = 4;
// Native bytes in scenes that left the stage since the last collection,
// with the script heap's growth since then, that start one.
constexpr size_t kSceneGarbageBytes = 512 * 1024;
// What a wrapper's native is taken to hold besides the memory the engine
// counts for it, measured as the malloc bytes in use (mallinfo2) per object
// made, held and then given back by a collection, a few thousand of each:
// a node (its children's vector entry, its render command, bookkeeping)
// 0.86-0.94 kB; a sprite (its quad and texture state too) 1.31 kB; an
// animation 0.24 kB, an Animate 0.1 kB, a Sequence with the MoveBy and the
// RemoveSelf it holds 0.5 kB together. A sprite running an Animate of eight
// sheet frames in a Sequence with a RemoveSelf gave back 3.0 kB so, 0.86 kB
// of it counted by the engine (the animation's frames, the Animate's times).
// Labels, each with its text "+N0" drawn, two thousand of each made,
// drawn and given back, less what the engine counts for them (its letters,
// quads, font description or text texture): a cc.Label 2.7 kB, a
// cc.LabelBMFont (a node around a label) 4.27 kB, a cc.LabelTTF 3.09 kB.
// (Nodes and sprites measured so again: 0.95-1.07 kB, 1.39-1.42 kB.)
constexpr size_t kNodeBytes = 1024;
constexpr size_t kSpriteBytes = 1344;
constexpr size_t kActionBytes = 256;
constexpr size_t kLabelBytes = 2700;
constexpr size_t kLabelBMFontBytes = 4270;
constexpr size_t kLabelTTFBytes = 3090;
// Growth of the count (the engine's total, cocos2d::NativeMemory, and the
// wrappers' estimates) over what was counted once the last collection's
// garbage was gone that starts one: this or half of that, whichever is more.
constexpr size_t kEngineGrowthBytes = 24 * 1024 * 1024;
// Slower growth starts one too once the count has grown this much and this
// many frames have passed since that collection (8 s at 60 frames a
// second): a level that drops a few kB a frame (sprites running their
// animations) is collected within 10 s, not after minutes.
constexpr size_t kSlowGrowthBytes = 4 * 1024 * 1024;
constexpr unsigned kSlowGrowthFrames = 480;

}  // namespace jsbcollector

// On a new context: incremental collections with the slice budget above,
// and the meter. Before the context goes: the meter's count taken back.
void jsb_collector_attach(JSContext* cx);
void jsb_collector_detach(JSContext* cx);

// What a wrapper that owns a reference to `native` counts for it: the
// native object's own estimate (a node's, a sprite's, an action's or an
// animation's). The memory natives make for what they hold (pixels and the GL's copies, vertices, quads, particle arrays,
// mesh data) is counted apart, from the engine's total
// (cocos2d::NativeMemory), as it is made and given back.
size_t jsb_native_retained_bytes(const cocos2d::Ref* native);

// Wrappers keep `delta` bytes more (or fewer, negative) of native memory.
void jsb_collector_count(int64_t delta);

// `scene` left the stage for good (its cleanup ran): what its tree holds
// goes with its wrapper.
void jsb_collector_scene_left(cocos2d::Node* scene);

// The collector's slice callback (a major collection began, a slice of it
// ended, it ended).
void jsb_collector_slice(JSContext* cx, JS::GCProgress progress);

// The native bytes counted now; the collections the host started.
size_t jsb_collector_counted_bytes();
size_t jsb_collector_started_count();
