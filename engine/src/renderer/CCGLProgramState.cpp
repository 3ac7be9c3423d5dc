/*
 * Stores the uniform values, textures and vertex attribute layouts that a GL program is to be
 * drawn with, and sends them to GL on request. Setters file each uniform in one of two tables: by
 * location once the program can resolve its name, by name until then. apply() makes the program
 * current, then sets up the attributes, then the uniforms; each step can also be called by itself.
 * User callbacks run during the last two steps and may change the state being applied, so those
 * loops walk copies. Two process-wide tables link programs to shared states and nodes to the
 * states bound to them.
 */
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <new>
#include <unordered_map>
#include <vector>

#include "base/CCEngineRoots.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

namespace {

bool stateHasContext() { return glfwGetCurrentContext() != nullptr; }

// The shared states of getOrCreateWithGLProgram, one per program; each
// holds its program, so a key is never reused while its state lives. They
// last as long as the process, like the program cache. Never destroyed: a
// state released during static destruction still finds the table it leaves.
std::unordered_map<GLProgram*, GLProgramState*>& sharedStates() {
  static auto* states = new std::unordered_map<GLProgram*, GLProgramState*>();
  return *states;
}

// Which states name which node as their binding. Never destroyed, so states
// that outlive static destruction stay safe.
std::unordered_multimap<const Node*, GLProgramState*>& bindings() {
  static auto* map = new std::unordered_multimap<const Node*, GLProgramState*>();
  return *map;
}

}  // namespace

// Leaves both process-wide tables before the memory goes, so that nodeDestroyed cannot write into
// a dead state. The shared table is searched by value because setGLProgram may have replaced the
// program the state was filed under. Entries hold textures through plain pointers, so each hold
// has to be given back by hand.
GLProgramState::~GLProgramState() {
  setNodeBinding(nullptr);
  auto& shared = sharedStates();
  for (auto it = shared.begin(); it != shared.end(); ++it) {
    if (it->second == this) {
      shared.erase(it);
      break;
    }
  }
  for (auto& e : _byName) dropTexture(e.second);
  for (auto& e : _byLocation) dropTexture(e.second);
  _program.reset();
}

GLProgramState* GLProgramState::create(GLProgram* program) {
  auto* state = new (std::nothrow) GLProgramState();
  if (!state) return nullptr;
  state->setGLProgram(program);
  state->autorelease();
  return state;
}

// Repeated calls with the same program return the same object, so a value set by one user is seen
// by the others. Code that needs values of its own takes create() or clone(), neither of which
// enters the table.
GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
  if (!program) return nullptr;
  auto& shared = sharedStates();
  auto it = shared.find(program);
  if (it != shared.end()) return it->second;
  GLProgramState* state = create(program);
  if (!state) return nullptr;
  // The table keeps the state alive (and with it the program).
  rootRetain(EngineRoot::kCaches, state);
  shared[program] = state;
  return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& programName) {
  return getOrCreateWithGLProgram(GLProgramCache::getInstance()->getGLProgram(programName));
}

GLProgramState* GLProgramState::getOrCreateWithShaders(const std::string& vertexFile, const std::string& fragmentFile,
                                                       const std::string& defines) {
  GLProgramCache* cache = GLProgramCache::getInstance();
  // The defines are part of the key, since the same two files built with other defines give
  // another program: "a.vert", "b.frag" and "FOG" give "a.vert+b.frag+FOG".
  const std::string key = vertexFile + "+" + fragmentFile + "+" + defines;
  GLProgram* program = cache->getGLProgram(key);
  if (!program) {
    program = GLProgram::createWithFilenames(vertexFile, fragmentFile, defines);
    if (!program) return nullptr;
    cache->addGLProgram(program, key);
  }
  return getOrCreateWithGLProgram(program);
}

// The copy shares the program but has its own values, and is not entered in the shared table. The
// texture unit counter comes along with the entries: if the copied textures use units 1 and 2, the
// next one set on the copy gets 3.
GLProgramState* GLProgramState::clone() const {
  auto* copy = new (std::nothrow) GLProgramState();
  if (!copy) return nullptr;
  copy->setGLProgram(_program);
  copy->_byName = _byName;
  copy->_byLocation = _byLocation;
  // Copying the tables duplicated bare texture pointers. The copy needs its own hold on each,
  // because its destructor gives one back per entry.
  for (auto& e : copy->_byName)
    if (e.second.texture) takeHold(copy, e.second.texture);
  for (auto& e : copy->_byLocation)
    if (e.second.texture) takeHold(copy, e.second.texture);
  copy->_attribs = _attribs;
  copy->_attribCallbacks = _attribCallbacks;
  copy->_autoBindings = _autoBindings;
  copy->_nextTextureUnit = _nextTextureUnit;
  copy->setNodeBinding(_nodeBinding);
  copy->autorelease();
  return copy;
}

void GLProgramState::setGLProgram(GLProgram* program) { _program = program; }

void GLProgramState::dropTexture(UniformEntry& e) {
  Texture2D* texture = e.texture;
  e.texture = nullptr;
  if (texture) letGoHold(this, texture);
}

// Keeps _nodeBinding and the table in agreement. Setting the same node again returns early, which
// prevents a second row for this state. Other states may be bound to the old node, so just the row
// that points to this one is erased, and the loop stops there because the iterator is no longer
// valid.
void GLProgramState::setNodeBinding(Node* node) {
  if (node == _nodeBinding) return;
  if (_nodeBinding) {
    auto range = bindings().equal_range(_nodeBinding);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == this) {
        bindings().erase(it);
        break;
      }
    }
  }
  _nodeBinding = node;
  if (node) bindings().emplace(node, this);
}

// Clears the back pointers of the states bound to a node that is going away. It writes
// _nodeBinding directly, since setNodeBinding would erase rows from the range being walked.
void GLProgramState::nodeDestroyed(Node* node) {
  auto range = bindings().equal_range(node);
  for (auto it = range.first; it != range.second; ++it) it->second->_nodeBinding = nullptr;
  bindings().erase(range.first, range.second);
}

// --- values ------------------------------------------------------------------

namespace {
// Where the program has the uniform `name`, or -1.
GLint locationOf(GLProgram* program, const std::string& name) {
  if (!program) return -1;
  if (const Uniform* u = program->getUniform(name)) return u->location;
  return program->getUniformLocation(name);
}
}  // namespace

// A uniform set by name and the same uniform set by location are one entry:
// a name the program knows is kept under its location. Either way a uniform is set, what was set for it the other way goes
// (a replaced callback is never called again).
GLProgramState::UniformEntry& GLProgramState::entry(const std::string& name) {
  // Example: a name the program cannot resolve goes to _byName. Once it resolves to location 3,
  // the next set by name drops that entry, with its texture hold, and returns _byLocation[3],
  // created empty if it was not there.
  GLint location = locationOf(_program, name);
  if (location < 0) return _byName[name];
  auto it = _byName.find(name);
  if (it != _byName.end()) {
    dropTexture(it->second);
    _byName.erase(it);
  }
  return _byLocation[location];
}

GLProgramState::UniformEntry& GLProgramState::entry(GLint location) {
  // Names that do not resolve also give -1, so a negative location must skip this sweep; otherwise
  // it would throw away the values still waiting under such names.
  if (location >= 0) {
    for (auto it = _byName.begin(); it != _byName.end();) {
      if (locationOf(_program, it->first) == location) {
        dropTexture(it->second);
        it = _byName.erase(it);
      } else {
        ++it;
      }
    }
  }
  return _byLocation[location];
}

// First clears what the entry held before, be it a texture hold or a callback, then copies the
// numbers, so the caller's array need not outlive the call. The int and callback setters pass null
// with count 0 to empty the list, and must fill in their own field afterwards.
void GLProgramState::setNumbers(UniformEntry& e, UniformEntry::Kind kind, const float* values, size_t count) {
  dropTexture(e);
  e.callback = nullptr;
  e.kind = kind;
  e.values.assign(values, values + count);
}

void GLProgramState::setTexture(UniformEntry& e, Texture2D* texture, GLuint textureId) {
  // An entry gets a unit when it becomes a texture and keeps it while it stays one. With the
  // counter at 0, two samplers get units 1 and 2, and replacing the first texture leaves it on 1.
  // An entry that turned into a number and back takes a new unit.
  if (e.kind != UniformEntry::Kind::TEXTURE) {
    // Unit 0 is the drawing node's own texture.
    e.textureUnit = ++_nextTextureUnit;
  }
  // The new texture is held before the old one is let go. Setting the same texture again changes
  // no hold, which keeps it at one per entry.
  if (texture != e.texture) {
    if (texture) takeHold(this, texture);
    dropTexture(e);
  }
  e.callback = nullptr;
  e.kind = UniformEntry::Kind::TEXTURE;
  e.texture = texture;
  e.textureId = textureId;
}

void GLProgramState::setUniformInt(const std::string& name, int value) {
  UniformEntry& e = entry(name);
  setNumbers(e, UniformEntry::Kind::INT, nullptr, 0);
  e.intValue = value;
}
// Setters by location store the value and also pass it to the program at once, whereas setters by
// name leave that to applyUniforms. Textures and callbacks wait for applyUniforms in both forms.
void GLProgramState::setUniformInt(GLint location, int value) {
  UniformEntry& e = entry(location);
  setNumbers(e, UniformEntry::Kind::INT, nullptr, 0);
  e.intValue = value;
  if (_program) _program->setUniformLocationWith1i(location, value);
}
void GLProgramState::setUniformFloat(const std::string& name, float value) {
  setNumbers(entry(name), UniformEntry::Kind::FLOATS, &value, 1);
}
void GLProgramState::setUniformFloat(GLint location, float value) {
  setNumbers(entry(location), UniformEntry::Kind::FLOATS, &value, 1);
  if (_program) _program->setUniformLocationWith1f(location, value);
}
// Empty or null input is ignored before entry() is called, so it neither creates an entry nor
// disturbs the stored value.
void GLProgramState::setUniformFloatv(const std::string& name, ssize_t size, const float* values) {
  if (size > 0 && values) setNumbers(entry(name), UniformEntry::Kind::FLOATS, values, static_cast<size_t>(size));
}
void GLProgramState::setUniformFloatv(GLint location, ssize_t size, const float* values) {
  if (size <= 0 || !values) return;
  setNumbers(entry(location), UniformEntry::Kind::FLOATS, values, static_cast<size_t>(size));
  if (_program) _program->setUniformLocationWith1fv(location, values, static_cast<unsigned int>(size));
}
void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
  setNumbers(entry(name), UniformEntry::Kind::VEC2V, &value.x, 2);
}
void GLProgramState::setUniformVec2(GLint location, const Vec2& value) {
  setNumbers(entry(location), UniformEntry::Kind::VEC2V, &value.x, 2);
  if (_program) _program->setUniformLocationWith2f(location, value.x, value.y);
}
void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
  setNumbers(entry(name), UniformEntry::Kind::VEC3V, &value.x, 3);
}
void GLProgramState::setUniformVec3(GLint location, const Vec3& value) {
  setNumbers(entry(location), UniformEntry::Kind::VEC3V, &value.x, 3);
  if (_program) _program->setUniformLocationWith3f(location, value.x, value.y, value.z);
}
void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
  setNumbers(entry(name), UniformEntry::Kind::VEC4, &value.x, 4);
}
void GLProgramState::setUniformVec4(GLint location, const Vec4& value) {
  setNumbers(entry(location), UniformEntry::Kind::VEC4, &value.x, 4);
  if (_program) _program->setUniformLocationWith4f(location, value.x, value.y, value.z, value.w);
}
// size counts vectors while the entry stores floats: 3 vectors become 6 floats, and applyEntry
// divides by 2 to get 3 back.
void GLProgramState::setUniformVec2v(const std::string& name, ssize_t size, const Vec2* values) {
  if (size > 0 && values) setNumbers(entry(name), UniformEntry::Kind::VEC2V, &values->x, static_cast<size_t>(size) * 2);
}
void GLProgramState::setUniformVec2v(GLint location, ssize_t size, const Vec2* values) {
  if (size <= 0 || !values) return;
  setNumbers(entry(location), UniformEntry::Kind::VEC2V, &values->x, static_cast<size_t>(size) * 2);
  if (_program) _program->setUniformLocationWith2fv(location, &values->x, static_cast<unsigned int>(size));
}
void GLProgramState::setUniformVec3v(const std::string& name, ssize_t size, const Vec3* values) {
  if (size > 0 && values) setNumbers(entry(name), UniformEntry::Kind::VEC3V, &values->x, static_cast<size_t>(size) * 3);
}
void GLProgramState::setUniformVec3v(GLint location, ssize_t size, const Vec3* values) {
  if (size <= 0 || !values) return;
  setNumbers(entry(location), UniformEntry::Kind::VEC3V, &values->x, static_cast<size_t>(size) * 3);
  if (_program) _program->setUniformLocationWith3fv(location, &values->x, static_cast<unsigned int>(size));
}
void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
  setNumbers(entry(name), UniformEntry::Kind::MAT4, value.m, 16);
}
void GLProgramState::setUniformMat4(GLint location, const Mat4& value) {
  setNumbers(entry(location), UniformEntry::Kind::MAT4, value.m, 16);
  if (_program) _program->setUniformLocationWithMatrix4fv(location, value.m, 1);
}
void GLProgramState::setUniformCallback(const std::string& name, const UniformCallback& callback) {
  UniformEntry& e = entry(name);
  setNumbers(e, UniformEntry::Kind::CALLBACK, nullptr, 0);
  e.callback = callback;
}
void GLProgramState::setUniformCallback(GLint location, const UniformCallback& callback) {
  UniformEntry& e = entry(location);
  setNumbers(e, UniformEntry::Kind::CALLBACK, nullptr, 0);
  e.callback = callback;
}
void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
  setTexture(entry(name), texture, 0);
}
// No hold can be taken on a bare GL name, so the caller must keep the texture alive while it is
// set here.
void GLProgramState::setUniformTexture(const std::string& name, GLuint textureId) {
  setTexture(entry(name), nullptr, textureId);
}
void GLProgramState::setUniformTexture(GLint location, Texture2D* texture) { setTexture(entry(location), texture, 0); }
void GLProgramState::setUniformTexture(GLint location, GLuint textureId) {
  setTexture(entry(location), nullptr, textureId);
}

void GLProgramState::setVertexAttribPointer(const std::string& name, int size, unsigned int type, bool normalized,
                                            int stride, void* pointer) {
  // The pointer is an offset into the buffer bound right now, so that buffer is remembered with
  // it. Without a context, or with no buffer bound, 0 is stored and applyAttributes passes the
  // attribute over.
  GLint buffer = 0;
  if (stateHasContext()) glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  _attribs[name] = VertexAttrib{size, type, normalized, stride, pointer, static_cast<unsigned int>(buffer)};
}

void GLProgramState::setVertexAttribCallback(const std::string& name, const VertexAttribCallback& callback) {
  if (callback) {
    _attribCallbacks[name] = callback;
  } else {
    _attribCallbacks.erase(name);
  }
}

void GLProgramState::applyAutoBinding(const std::string& uniformName, const std::string& autoBinding) {
  _autoBindings[uniformName] = autoBinding;
}

void GLProgramState::setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding) {
  _autoBindings[uniformName] = autoBinding;
}

// Builds a mask with bit i set for attribute location i: locations 0 and 2 give 1 + 4 = 5. Names
// the program lacks give a negative index and are left out, as are indices that do not fit in 32
// bits.
uint32_t GLProgramState::getVertexAttribsFlags() const {
  if (!_program) return 0;
  uint32_t flags = 0;
  auto add = [&](const std::string& name) {
    GLint index = _program->getAttribLocation(name);
    if (index >= 0 && index < 32) flags |= 1u << index;
  };
  for (const auto& a : _attribs) add(a.first);
  for (const auto& a : _attribCallbacks) add(a.first);
  return flags;
}

const GLProgramState::UniformEntry* GLProgramState::getUniformEntry(const std::string& name) const {
  auto it = _byName.find(name);
  if (it != _byName.end()) return &it->second;
  GLint location = locationOf(_program, name);
  return location < 0 ? nullptr : getUniformEntry(location);
}

const GLProgramState::UniformEntry* GLProgramState::getUniformEntry(GLint location) const {
  auto it = _byLocation.find(location);
  return it == _byLocation.end() ? nullptr : &it->second;
}

// Null if the uniform is missing or was last set as another kind. The pointer looks straight into
// the entry's storage, so it must not be used after that uniform is set again or dropped.
const Vec4* GLProgramState::getUniformVec4(const std::string& uniformName) const {
  const UniformEntry* e = getUniformEntry(uniformName);
  return e && e->kind == UniformEntry::Kind::VEC4 ? reinterpret_cast<const Vec4*>(e->values.data()) : nullptr;
}

const Vec4* GLProgramState::getUniformVec4(GLint uniformLocation) const {
  const UniformEntry* e = getUniformEntry(uniformLocation);
  return e && e->kind == UniformEntry::Kind::VEC4 ? reinterpret_cast<const Vec4*>(e->values.data()) : nullptr;
}

const GLProgramState::VertexAttrib* GLProgramState::getVertexAttrib(const std::string& name) const {
  auto it = _attribs.find(name);
  return it == _attribs.end() ? nullptr : &it->second;
}

// --- applying ----------------------------------------------------------------

void GLProgramState::apply(const Mat4& modelView) {
  // The order matters: the built-in uniforms are written first, so an entry of this state for the
  // same uniform is written later and wins.
  applyGLProgram(modelView);
  applyAttributes();
  applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
  if (!_program) return;
  _program->use();
  _program->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
  if (!_program || !_program->getProgram() || !stateHasContext()) return;
  // A callback below may release the last other reference to this state or replace its program, so
  // both are held until the end and the program is used through the local pointer.
  retain();
  GLProgram* program = _program;
  program->retain();
  // Each pointer is an offset into the buffer it was set with.
  GLint bound = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  for (const auto& a : _attribs) {
    GLint index = program->getAttribLocation(a.first);
    const VertexAttrib& v = a.second;
    // Passed over are attributes the program does not have, those stored without a buffer, and
    // those whose buffer has since been deleted.
    if (index < 0 || v.buffer == 0 || !glIsBuffer(v.buffer)) continue;
    glBindBuffer(GL_ARRAY_BUFFER, v.buffer);
    if (applyAttribFlags) glEnableVertexAttribArray(static_cast<GLuint>(index));
    glVertexAttribPointer(static_cast<GLuint>(index), v.size, v.type, v.normalized ? GL_TRUE : GL_FALSE, v.stride,
                          v.pointer);
  }
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bound));
  // A callback may drop itself (or another): walk a copy.
  auto callbacks = _attribCallbacks;
  for (auto& c : callbacks) {
    cocos2d::VertexAttrib* attrib = program->getVertexAttrib(c.first);
    if (!attrib) continue;
    if (applyAttribFlags) glEnableVertexAttribArray(attrib->index);
    c.second(attrib);
  }
  program->release();
  release();
}

void GLProgramState::applyEntry(GLProgram* p, GLint location, Uniform* uniform, UniformEntry& e) {
  const float* v = e.values.data();
  const auto n = static_cast<unsigned int>(e.values.size());
  switch (e.kind) {
    case UniformEntry::Kind::NONE: break;
    case UniformEntry::Kind::INT: p->setUniformLocationWith1i(location, e.intValue); break;
    case UniformEntry::Kind::FLOATS: p->setUniformLocationWith1fv(location, v, n); break;
    case UniformEntry::Kind::VEC2V: p->setUniformLocationWith2fv(location, v, n / 2); break;
    case UniformEntry::Kind::VEC3V: p->setUniformLocationWith3fv(location, v, n / 3); break;
    case UniformEntry::Kind::VEC4: p->setUniformLocationWith4fv(location, v, n / 4); break;
    case UniformEntry::Kind::MAT4: p->setUniformLocationWithMatrix4fv(location, v, n / 16); break;
    case UniformEntry::Kind::TEXTURE: {
      GLuint name = e.textureId;
      // A texture that cannot be uploaded is replaced by name 0, so that an earlier texture does
      // not stay bound to the unit.
      if (e.texture) name = e.texture->ensureUploaded() ? e.texture->getName() : 0;
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(e.textureUnit));
      glBindTexture(GL_TEXTURE_2D, name);
      // Back to unit 0, because other code such as RenderState::bind binds textures without
      // choosing a unit. The sampler uniform then gets the unit number, not the texture name.
      glActiveTexture(GL_TEXTURE0);
      p->setUniformLocationWith1i(location, e.textureUnit);
      break;
    }
    case UniformEntry::Kind::CALLBACK: {
      // Lets the callback rely on a non-null Uniform even if the program lists none at this
      // location. It lives on the stack, so the callback must not keep the pointer.
      Uniform fallback;
      fallback.location = location;
      // The callback may replace itself: call a copy.
      UniformCallback callback = e.callback;
      if (callback) callback(p, uniform ? uniform : &fallback);
      break;
    }
  }
}

void GLProgramState::applyUniforms() {
  if (!_program || !_program->getProgram() || !stateHasContext()) return;
  // A callback may drop this state or change its program.
  retain();
  GLProgram* program = _program;
  program->retain();
  // Needed even after applyGLProgram: this method can be called by itself, and an attribute
  // callback may have made another program current.
  program->use();
  // A callback may set or drop entries: walk the keys and find each entry
  // again before it is applied.
  std::vector<GLint> locations;
  for (const auto& e : _byLocation) locations.push_back(e.first);
  for (GLint location : locations) {
    auto it = _byLocation.find(location);
    if (it == _byLocation.end()) continue;
    Uniform* uniform = nullptr;
    for (auto& u : program->getUniforms())
      if (u.second.location == location) uniform = program->getUniform(u.first);
    applyEntry(program, location, uniform, it->second);
  }
  std::vector<std::string> names;
  for (const auto& e : _byName) names.push_back(e.first);
  for (const std::string& name : names) {
    auto it = _byName.find(name);
    if (it == _byName.end()) continue;
    Uniform* uniform = program->getUniform(name);
    // The name may resolve now although it did not when the value was set. The entry stays in this
    // table, and one that still has no location is kept for a later apply.
    GLint location = uniform ? uniform->location : program->getUniformLocation(name);
    if (location >= 0) applyEntry(program, location, uniform, it->second);
  }
  program->release();
  release();
}

NS_CC_END
