#pragma once
// The renderer that draw and visit hand their quads to. A frame's visit
// collects textured quads in world coordinates, in tree order, grouped into
// batches of one texture and blend function; render() then draws them with
// OpenGL when a GL context is current (and only counts them without one),
// and starts the next frame empty.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/ccTypes.h"
#include "math/Mat4.h"

NS_CC_BEGIN

class CustomCommand;
class GLProgramState;
class Ref;
class Texture2D;

// A growing array of quads written in place: a quad is made straight in its
// slot (see Renderer::addQuad), never built elsewhere and copied in. Read
// like a vector.
class QuadBuffer {
 public:
  QuadBuffer() = default;
  QuadBuffer(const QuadBuffer&) = delete;
  QuadBuffer& operator=(const QuadBuffer&) = delete;
  ~QuadBuffer();

  size_t size() const { return static_cast<size_t>(_end - _data); }
  bool empty() const { return _end == _data; }
  const V3F_C4B_T2F_Quad* data() const { return _data; }
  const V3F_C4B_T2F_Quad* begin() const { return _data; }
  const V3F_C4B_T2F_Quad* end() const { return _end; }
  const V3F_C4B_T2F_Quad& operator[](size_t i) const { return _data[i]; }
  const V3F_C4B_T2F_Quad& back() const { return _end[-1]; }

  void clear() { _end = _data; }
  void swap(QuadBuffer& other) noexcept {
    std::swap(_data, other._data);
    std::swap(_end, other._end);
    std::swap(_capacityEnd, other._capacityEnd);
  }
  bool hasRoom() const { return _end != _capacityEnd; }
  // Room for `count` more quads (grown by doubling at least).
  void reserveMore(size_t count);
  // The next slot, for the caller to fill (room checked before).
  V3F_C4B_T2F_Quad* append() { return _end++; }

 private:
  V3F_C4B_T2F_Quad* _data = nullptr;
  V3F_C4B_T2F_Quad* _end = nullptr;
  V3F_C4B_T2F_Quad* _capacityEnd = nullptr;
};

class Renderer {
 public:
  struct Batch {
    Texture2D* texture;
    BlendFunc blend;
    size_t first;
    size_t count;
  };

  Renderer() = default;
  virtual ~Renderer();

  // Appends `count` quads given in node space, transformed by `modelView`
  // into world space. A null texture, or no quads, adds nothing.
  void addQuads(Texture2D* texture, const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t count,
                const Mat4& modelView);
  // One quad, the same way (a sprite's draw).
  void addQuad(Texture2D* texture, const BlendFunc& blend, const V3F_C4B_T2F_Quad& quad, const Mat4& modelView) {
    // The usual case: the last batch is open (no command after it), of the
    // same texture and blend function, and the buffer has room.
    if (texture == _openTexture && texture && blend == _openBlend && _quads.hasRoom()) {
      writeQuad(modelView, quad, _quads.append());
      ++_batches.back().count;
      return;
    }
    addQuads(texture, blend, &quad, 1, modelView);
  }
  // `in` with its corners through `t` (x, y, z, 1) into `out`; colours and
  // texture coordinates as they are.
  static void writeQuad(const Mat4& t, const V3F_C4B_T2F_Quad& in, V3F_C4B_T2F_Quad* out);
  // Draws what was collected (GL context permitting); what was drawn is
  // kept as the last frame and the next frame starts empty.
  // Queues a command at this point of the frame: it runs after the quads
  // added before it and before those added after it, with or without a GL
  // context. `owner` (may be null) is kept alive until the command has run.
  void addCommand(CustomCommand* command, Ref* owner = nullptr);
  // Queues a function the same way; the renderer keeps it until it ran.
  void addFunction(std::function<void()> func, Ref* owner = nullptr);
  void render(float viewWidth, float viewHeight);
  // Draws `count` quads given in node space at once with a node's program
  // state: the state is applied with `modelView`, the quads' positions,
  // colours and texture coordinates go to the attributes a_position,
  // a_color and a_texCoord, the texture to unit 0. Only with a GL context
  // and a linked program; from a command, at its place in the frame.
  static void drawQuadsWithProgram(GLProgramState* state, Texture2D* texture, const BlendFunc& blend,
                                   const V3F_C4B_T2F_Quad* quads, size_t count, const Mat4& modelView);
  void clear();
  // A 2x2 white texture: untextured quads (colour layers) are drawn with it,
  // so their colour is the quads' own. Made once, kept for the process.
  static Texture2D* getWhiteTexture();
  // The quads (world coordinates) and batches of the last render(); the
  // batches hold their textures until the next render().
  const QuadBuffer& getLastFrameQuads() const { return _lastQuads; }
  const std::vector<Batch>& getLastFrameBatches() const { return _lastBatches; }

  // Of the last render(): quads and GL draw calls (batches).
  size_t getDrawnQuads() const { return _drawnQuads; }
  size_t getDrawnBatches() const { return _drawnBatches; }
  // Collected since the last render().
  size_t getPendingQuads() const { return _quads.size(); }
  // Commands run by the last render().
  size_t getRunCommands() const { return _runCommands; }
  // Whether render() is drawing with GL now (its commands run).
  bool isRendering() const { return _rendering; }

  // While render() runs: the projection the following quads are drawn
  // with (world coordinates to clip space). Each render() starts with the
  // window's orthographic projection; commands change it (a camera, a
  // render texture) and restore what they pushed. While the frame renders,
  // the director's projection matrix follows it (for the programs' built-in
  // uniforms).
  const Mat4& getProjection() const { return _projection; }
  void setProjection(const Mat4& projection);
  void pushProjection(const Mat4& projection);
  void popProjection();
  // The window's orthographic projection of the given size.
  static Mat4 windowProjection(float width, float height);

 private:
  struct QueuedCommand {
    size_t beforeBatch;  // runs before the batch of this index
    CustomCommand* command;
    Ref* owner;
    std::function<void()> func;  // for addFunction (command is null)
  };

  static void drawQuadAttributes(const V3F_C4B_T2F_Quad* quads, size_t count);
  void keepAsLastFrame();
  void drawBatches(size_t from, size_t to);
  void loadProjection();
  void restoreDirectorProjection();
  void releaseCommands(std::vector<QueuedCommand>& commands, uint32_t looks);

  QuadBuffer _quads;
  std::vector<Batch> _batches;
  // The last batch while quads may still join it (nothing queued after it):
  // its texture (null when there is none) and blend function.
  Texture2D* _openTexture = nullptr;
  BlendFunc _openBlend;
  QuadBuffer _lastQuads;
  std::vector<Batch> _lastBatches;
  std::vector<unsigned int> _indices;
  size_t _drawnQuads = 0;
  size_t _drawnBatches = 0;
  std::vector<QueuedCommand> _commands;
  // The looks for loops of holds (heldLoopLookCount) there had been when
  // the first of the commands was queued: their owners' holds end as holds
  // of one walk only if no look came in between.
  uint32_t _commandsLooks = 0;
  size_t _runCommands = 0;
  float _viewWidth = 0.0f;
  float _viewHeight = 0.0f;
  bool _rendering = false;
  Mat4 _projection;
  std::vector<Mat4> _projectionStack;
  bool _directorProjectionPushed = false;
};

inline void Renderer::writeQuad(const Mat4& t, const V3F_C4B_T2F_Quad& in, V3F_C4B_T2F_Quad* out) {
  static_assert(sizeof(V3F_C4B_T2F) == 24 && offsetof(V3F_C4B_T2F, colors) == 12 &&
                    offsetof(V3F_C4B_T2F, texCoords) == 16 && sizeof(V3F_C4B_T2F_Quad) == 4 * sizeof(V3F_C4B_T2F),
                "corners of 24 bytes: position, colour, texture coordinates; four corners a quad");
  // The four corners follow each other (tl, bl, tr, br).
  const V3F_C4B_T2F* from = &in.tl;
  V3F_C4B_T2F* to = &out->tl;
#if defined(__SSE2__)
  const __m128 c0 = _mm_loadu_ps(t.m), c1 = _mm_loadu_ps(t.m + 4), c2 = _mm_loadu_ps(t.m + 8),
               c3 = _mm_loadu_ps(t.m + 12);
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    // x, y, z and the colour's four bytes at once.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&from[i]));
    const __m128 x = _mm_castsi128_ps(_mm_shuffle_epi32(v, 0x00)), y = _mm_castsi128_ps(_mm_shuffle_epi32(v, 0x55)),
                 z = _mm_castsi128_ps(_mm_shuffle_epi32(v, 0xaa));
    const __m128 r = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, x), _mm_mul_ps(c1, y)), _mm_mul_ps(c2, z)), c3);
    // The new x, y, z and the colour in one store, then the texture
    // coordinates.
    const __m128 high = _mm_unpackhi_ps(r, _mm_castsi128_ps(v));  // r.z, -, -, the colour
    _mm_storeu_ps(&to[i].vertices.x, _mm_shuffle_ps(r, high, _MM_SHUFFLE(3, 0, 1, 0)));
    to[i].texCoords = from[i].texCoords;
  }
#else
  const float* m = t.m;
  for (int i = 0; i < 4; ++i) {
    const Vec3 p = from[i].vertices;
    to[i].vertices.x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    to[i].vertices.y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    to[i].vertices.z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    to[i].colors = from[i].colors;
    to[i].texCoords = from[i].texCoords;
  }
#endif
}

NS_CC_END
