#pragma once
// The renderer that draw and visit hand their quads to. A frame's visit
// collects textured quads in world coordinates, in tree order, grouped into
// batches of one texture and blend function; render() then draws them with
// OpenGL when a GL context is current (and only counts them without one),
// and starts the next frame empty.
#include <cstddef>
#include <functional>
#include <vector>

#include "base/ccTypes.h"
#include "math/Mat4.h"

NS_CC_BEGIN

class CustomCommand;
class GLProgramState;
class Ref;
class Texture2D;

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
  void addQuad(Texture2D* texture, const BlendFunc& blend, const V3F_C4B_T2F_Quad& quad, const Mat4& modelView);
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
  const std::vector<V3F_C4B_T2F_Quad>& getLastFrameQuads() const { return _lastQuads; }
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
  void releaseCommands(std::vector<QueuedCommand>& commands);

  std::vector<V3F_C4B_T2F_Quad> _quads;
  std::vector<Batch> _batches;
  std::vector<V3F_C4B_T2F_Quad> _lastQuads;
  std::vector<Batch> _lastBatches;
  std::vector<unsigned int> _indices;
  size_t _drawnQuads = 0;
  size_t _drawnBatches = 0;
  std::vector<QueuedCommand> _commands;
  size_t _runCommands = 0;
  float _viewWidth = 0.0f;
  float _viewHeight = 0.0f;
  bool _rendering = false;
  Mat4 _projection;
  std::vector<Mat4> _projectionStack;
  bool _directorProjectionPushed = false;
};

NS_CC_END
