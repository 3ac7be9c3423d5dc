#include "renderer/CCRenderer.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstddef>
#include <new>

#include <cstdlib>

#include "base/CCDirector.h"
#include "base/CCEngineRoots.h"
#include "base/CCHeldLoops.h"
#include "base/CCRef.h"
#include "renderer/CCCustomCommand.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

namespace {

// Gives back the references the batches hold on their textures. They note
// no suspects of loops of holds: a texture holds nothing that could hold it
// back (its program only), so it is in no loop, however long the batch held
// it.
void releaseBatches(std::vector<Renderer::Batch>& batches) {
  std::vector<Renderer::Batch> done;
  done.swap(batches);
  for (const Renderer::Batch& batch : done) rootReleaseWalkHold(EngineRoot::kDirector, batch.texture);
}

}  // namespace

QuadBuffer::~QuadBuffer() { std::free(_data); }

void QuadBuffer::reserveMore(size_t count) {
  static_assert(std::is_trivially_copyable<V3F_C4B_T2F_Quad>::value, "quads are moved as bytes");
  const size_t used = size(), capacity = static_cast<size_t>(_capacityEnd - _data);
  if (capacity - used >= count) return;
  if (count > SIZE_MAX / sizeof(V3F_C4B_T2F_Quad) / 2 - used) throw std::bad_alloc();
  const size_t grown = std::max(used + count, capacity * 2);
  auto* data = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(_data, grown * sizeof(V3F_C4B_T2F_Quad)));
  if (!data) throw std::bad_alloc();
  _data = data;
  _end = data + used;
  _capacityEnd = data + grown;
}

void Renderer::addQuads(Texture2D* texture, const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t count,
                        const Mat4& modelView) {
  if (!texture || !quads || count == 0) return;
  _quads.reserveMore(count);
  for (size_t i = 0; i < count; ++i) writeQuad(modelView, quads[i], _quads.append());
  if (texture == _openTexture && blend == _openBlend) {
    _batches.back().count += count;
    return;
  }
  // The batch holds its texture until the frame is done with it: a command
  // run before the batch is drawn (a script draw, an owner let go) may
  // otherwise free the texture while its quads wait. The renderer is the
  // director's: what it keeps for the frame, the director keeps.
  rootRetain(EngineRoot::kDirector, texture);
  _batches.push_back(Batch{texture, blend, _quads.size() - count, count});
  _openTexture = texture;
  _openBlend = blend;
}

Texture2D* Renderer::getWhiteTexture() {
  static Texture2D* white = [] {
    const unsigned char pixels[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255};
    auto* texture = new (std::nothrow) Texture2D();
    if (texture && !texture->initWithData(pixels, sizeof pixels, Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2))) {
      texture->release();
      texture = nullptr;
    }
    return texture;
  }();
  return white;
}

Renderer::~Renderer() {
  releaseCommands(_commands, _commandsLooks);
  releaseBatches(_batches);
  releaseBatches(_lastBatches);
}

void Renderer::clear() {
  _quads.clear();
  _openTexture = nullptr;
  releaseBatches(_batches);
  releaseCommands(_commands, _commandsLooks);
}

void Renderer::addCommand(CustomCommand* command, Ref* owner) {
  if (!command) return;
  if (owner) rootRetain(EngineRoot::kDirector, owner);
  if (_commands.empty()) _commandsLooks = heldLoopLookCount();
  _commands.push_back(QueuedCommand{_batches.size(), command, owner, nullptr});
  _openTexture = nullptr;
}

void Renderer::addFunction(std::function<void()> func, Ref* owner) {
  if (!func) return;
  if (owner) rootRetain(EngineRoot::kDirector, owner);
  if (_commands.empty()) _commandsLooks = heldLoopLookCount();
  _commands.push_back(QueuedCommand{_batches.size(), nullptr, owner, std::move(func)});
  _openTexture = nullptr;
}

namespace {

void runCommand(const std::function<void()>& own, CustomCommand* command) {
  if (command) {
    if (command->func) command->func();
  } else if (own) {
    own();
  }
}

}  // namespace

Mat4 Renderer::windowProjection(float width, float height) {
  Mat4 projection;
  Mat4::createOrthographicOffCenter(0, width, 0, height, -1024, 1024, &projection);
  return projection;
}

void Renderer::setProjection(const Mat4& projection) {
  _projection = projection;
  // Programs take their projection from the director's stack: while this
  // frame renders, its top follows the renderer's (restored at the end).
  Director* director = Director::getInstance();
  if (!_directorProjectionPushed) {
    director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    _directorProjectionPushed = true;
  }
  director->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, projection);
  loadProjection();
}

void Renderer::restoreDirectorProjection() {
  if (!_directorProjectionPushed) return;
  _directorProjectionPushed = false;
  Director::getInstance()->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
}

void Renderer::pushProjection(const Mat4& projection) {
  _projectionStack.push_back(_projection);
  setProjection(projection);
}

void Renderer::popProjection() {
  if (_projectionStack.empty()) return;
  Mat4 projection = _projectionStack.back();
  _projectionStack.pop_back();
  setProjection(projection);
}

void Renderer::releaseCommands(std::vector<QueuedCommand>& commands, uint32_t looks) {
  std::vector<QueuedCommand> done;
  done.swap(commands);
  // A command's hold on its owner lasts until the command ran, within the
  // frame as a rule: its end lets nothing go that was not let go meanwhile
  // (what went while it was held noted a suspect already). When a look for
  // loops of holds came in between (a command queued between frames), that
  // look took the owner as kept because of it: it is a suspect again.
  const bool looked = heldLoopLookCount() != looks;
  for (const QueuedCommand& c : done) {
    if (!c.owner) continue;
    if (looked) rootRelease(EngineRoot::kDirector, c.owner);
    else rootReleaseWalkHold(EngineRoot::kDirector, c.owner);
  }
}

void Renderer::keepAsLastFrame() {
  // The drawn batches keep the references they took when queued.
  releaseBatches(_lastBatches);
  _lastQuads.swap(_quads);
  _lastBatches.swap(_batches);
  clear();
}

void Renderer::render(float viewWidth, float viewHeight) {
  _drawnQuads = _quads.size();
  _drawnBatches = _batches.size();
  // The commands run in queue order; one that queues more (a draw that
  // visits) adds to the next frame, not to this walk.
  std::vector<QueuedCommand> commands;
  commands.swap(_commands);
  const uint32_t commandsLooks = _commandsLooks;
  _runCommands = commands.size();
  const bool gl = glfwGetCurrentContext() != nullptr;
  _viewWidth = viewWidth;
  _viewHeight = viewHeight;
  _projectionStack.clear();
  _projection = windowProjection(viewWidth, viewHeight);
  if ((_quads.empty() && commands.empty()) || !gl) {
    for (const QueuedCommand& c : commands) runCommand(c.func, c.command);
    restoreDirectorProjection();
    releaseCommands(commands, commandsLooks);
    keepAsLastFrame();
    return;
  }
  loadProjection();
  _rendering = true;
  // A command may leave a frame buffer bound (a render texture's begin
  // without its end): the frame ends on the window, as it began.
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);

  if (_indices.size() < _quads.size() * 6) {
    size_t quads = _quads.size();
    _indices.resize(quads * 6);
    for (size_t i = 0; i < quads; ++i) {
      unsigned int base = static_cast<unsigned int>(i * 4);  // tl, bl, tr, br
      unsigned int* idx = &_indices[i * 6];
      idx[0] = base;
      idx[1] = base + 1;
      idx[2] = base + 2;
      idx[3] = base + 3;
      idx[4] = base + 2;
      idx[5] = base + 1;
    }
  }

  size_t next = 0;
  for (const QueuedCommand& c : commands) {
    drawBatches(next, c.beforeBatch);
    next = std::max(next, c.beforeBatch);
    runCommand(c.func, c.command);
  }
  drawBatches(next, _batches.size());
  _rendering = false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  restoreDirectorProjection();
  releaseCommands(commands, commandsLooks);
  keepAsLastFrame();
}

void Renderer::loadProjection() {
  if (!glfwGetCurrentContext()) return;
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(_projection.m);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void Renderer::drawBatches(size_t from, size_t to) {
  if (from >= to) return;
  const auto* base = reinterpret_cast<const unsigned char*>(_quads.data());
  const GLsizei stride = sizeof(V3F_C4B_T2F);
  // What a command drew may have left a program, buffers or a matrix bound.
  glUseProgram(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
  loadProjection();
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, base + offsetof(V3F_C4B_T2F, vertices));
  glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(V3F_C4B_T2F, colors));
  glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(V3F_C4B_T2F, texCoords));
  for (size_t i = from; i < to; ++i) {
    const Batch& batch = _batches[i];
    if (!batch.texture->ensureUploaded()) continue;
    glBindTexture(GL_TEXTURE_2D, batch.texture->getName());
    glBlendFunc(batch.blend.src, batch.blend.dst);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count * 6), GL_UNSIGNED_INT,
                   _indices.data() + batch.first * 6);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::drawQuadsWithProgram(GLProgramState* state, Texture2D* texture, const BlendFunc& blend,
                                    const V3F_C4B_T2F_Quad* quads, size_t count, const Mat4& modelView) {
  if (!state || !texture || !quads || count == 0 || !glfwGetCurrentContext()) return;
  GLProgram* program = state->getGLProgram();
  if (!program || !program->getProgram() || !texture->ensureUploaded()) return;
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture->getName());
  glEnable(GL_BLEND);
  glBlendFunc(blend.src, blend.dst);
  // Program, built-ins and the state's own uniforms first (a uniform texture
  // binds its own unit), then the quads' attributes from client memory. A
  // uniform callback may drop the state or reset the program meanwhile.
  state->retain();
  program->retain();
  state->applyGLProgram(modelView);
  state->applyUniforms();
  if (program->getProgram()) {
    state->applyAttributes();
    program->use();
    drawQuadAttributes(quads, count);
    glUseProgram(0);
  }
  program->release();
  state->release();
}

void Renderer::drawQuadAttributes(const V3F_C4B_T2F_Quad* quads, size_t count) {
  const auto* base = reinterpret_cast<const unsigned char*>(quads);
  const GLsizei stride = sizeof(V3F_C4B_T2F);
  const GLuint position = GLProgram::VERTEX_ATTRIB_POSITION;
  const GLuint color = GLProgram::VERTEX_ATTRIB_COLOR;
  const GLuint texCoord = GLProgram::VERTEX_ATTRIB_TEX_COORD;
  glEnableVertexAttribArray(position);
  glEnableVertexAttribArray(color);
  glEnableVertexAttribArray(texCoord);
  glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(V3F_C4B_T2F, vertices));
  glVertexAttribPointer(color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(V3F_C4B_T2F, colors));
  glVertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(V3F_C4B_T2F, texCoords));
  for (size_t i = 0; i < count; ++i) glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(i * 4), 4);
  // The state's own attributes were enabled too.
  GLint max = 0;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &max);
  for (GLint i = 0; i < max && i < 32; ++i) glDisableVertexAttribArray(static_cast<GLuint>(i));
}

NS_CC_END
