/*
 * Loads materials from property trees and applies their blend, culling and depth settings, shaders
 * and textures to GL. A Material owns Techniques, which own Passes; all three are RenderStates
 * linked upward by plain parent pointers, each with a StateBlock whose bits tell which values it
 * sets. Binding a pass sends its program state first, then lays the blocks over each other from
 * the material down to the pass and puts the remaining values back to the defaults. The default
 * block and the record of what was last applied are shared by the whole process.
 */
#include "renderer/CCRenderState.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "base/CCDirector.h"
#include "base/CCProperties.h"
#include "platform/CCCommon.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCTexture2D.h"

NS_CC_BEGIN

namespace {

RenderState::StateBlock* g_defaultState = nullptr;

// What was last applied, kept without a GL context too.
RenderState::StateBlock& appliedState() {
  static auto* state = new RenderState::StateBlock();
  return *state;
}

bool glCurrent() { return glfwGetCurrentContext() != nullptr; }

RenderState::StateBlock* defaultState() {
  if (!g_defaultState) RenderState::initialize();
  return g_defaultState;
}

template <class T>
bool lookUp(const std::map<std::string, T>& table, const std::string& value, T* out) {
  auto it = table.find(value);
  if (it == table.end()) return false;
  *out = it->second;
  return true;
}

const std::map<std::string, RenderState::Blend>& blendNames() {
  static const std::map<std::string, RenderState::Blend> names = {
      {"ZERO", RenderState::BLEND_ZERO},
      {"ONE", RenderState::BLEND_ONE},
      {"SRC_COLOR", RenderState::BLEND_SRC_COLOR},
      {"ONE_MINUS_SRC_COLOR", RenderState::BLEND_ONE_MINUS_SRC_COLOR},
      {"DST_COLOR", RenderState::BLEND_DST_COLOR},
      {"ONE_MINUS_DST_COLOR", RenderState::BLEND_ONE_MINUS_DST_COLOR},
      {"SRC_ALPHA", RenderState::BLEND_SRC_ALPHA},
      {"ONE_MINUS_SRC_ALPHA", RenderState::BLEND_ONE_MINUS_SRC_ALPHA},
      {"DST_ALPHA", RenderState::BLEND_DST_ALPHA},
      {"ONE_MINUS_DST_ALPHA", RenderState::BLEND_ONE_MINUS_DST_ALPHA},
      {"CONSTANT_ALPHA", RenderState::BLEND_CONSTANT_ALPHA},
      {"ONE_MINUS_CONSTANT_ALPHA", RenderState::BLEND_ONE_MINUS_CONSTANT_ALPHA},
      {"SRC_ALPHA_SATURATE", RenderState::BLEND_SRC_ALPHA_SATURATE},
  };
  return names;
}

bool parseBool(const std::string& value, bool* out) {
  if (value == "true") {
    *out = true;
  } else if (value == "false") {
    *out = false;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// --- VertexAttribBinding ------------------------------------------------------------------

VertexAttribBinding* VertexAttribBinding::create(GLProgramState* state) {
  auto* binding = new VertexAttribBinding();
  binding->_state = state;
  binding->autorelease();
  return binding;
}

VertexAttribBinding::~VertexAttribBinding() = default;

// --- StateBlock ---------------------------------------------------------------------------

RenderState::StateBlock* RenderState::StateBlock::create() {
  auto* block = new StateBlock();
  block->autorelease();
  return block;
}

const RenderState::StateBlock& RenderState::StateBlock::applied() { return appliedState(); }

// Applies this block alone: its own values first, then the defaults for those it does not set, so
// that none of these settings carries over from the previous draw.
void RenderState::StateBlock::bind() {
  bindNoRestore();
  restore(_bits);
}

void RenderState::StateBlock::bindNoRestore() const {
  // Visits the flags one bit at a time, so each must be a single bit and RS_FRONT_FACE the
  // highest; a flag above it would be missed by this loop and the one in restore().
  for (uint32_t bit = 1; bit <= RS_FRONT_FACE; bit <<= 1) {
    if (_bits & bit) applyValue(bit, *this);
  }
}

// overrideBits names the values to leave alone because a block has just set them. With 0, as
// Pass::unbind passes, each value goes back to its default.
void RenderState::StateBlock::restore(uint32_t overrideBits) {
  const StateBlock& defaults = *defaultState();
  for (uint32_t bit = 1; bit <= RS_FRONT_FACE; bit <<= 1) {
    if (!(overrideBits & bit)) applyValue(bit, defaults);
  }
}

// Applies one value of `from` (always: other drawing changes GL state too).
void RenderState::StateBlock::applyValue(uint32_t bit, const StateBlock& from) {
  StateBlock& now = appliedState();
  const bool gl = glCurrent();
  auto toggle = [gl](GLenum cap, bool on) {
    if (!gl) return;
    if (on) {
      glEnable(cap);
    } else {
      glDisable(cap);
    }
  };
  switch (bit) {
    case RS_BLEND:
      now._blend = from._blend;
      toggle(GL_BLEND, from._blend);
      break;
    // Source and destination share one flag because glBlendFunc sets both. A block on which just
    // one of them was set therefore applies its stored value for the other as well.
    case RS_BLEND_FUNC:
      now._blendSrc = from._blendSrc;
      now._blendDst = from._blendDst;
      if (gl) glBlendFunc(from._blendSrc, from._blendDst);
      break;
    case RS_CULL_FACE:
      now._cullFace = from._cullFace;
      toggle(GL_CULL_FACE, from._cullFace);
      break;
    case RS_DEPTH_TEST:
      now._depthTest = from._depthTest;
      toggle(GL_DEPTH_TEST, from._depthTest);
      break;
    case RS_DEPTH_WRITE:
      now._depthWrite = from._depthWrite;
      if (gl) glDepthMask(from._depthWrite ? GL_TRUE : GL_FALSE);
      break;
    case RS_DEPTH_FUNC:
      now._depthFunction = from._depthFunction;
      if (gl) glDepthFunc(from._depthFunction);
      break;
    case RS_CULL_FACE_SIDE:
      now._cullFaceSide = from._cullFaceSide;
      if (gl) glCullFace(from._cullFaceSide);
      break;
    case RS_FRONT_FACE:
      now._frontFace = from._frontFace;
      if (gl) glFrontFace(from._frontFace);
      break;
    default:
      break;
  }
  now._bits |= bit;
}

// Each setter also raises its flag, even if the value equals the default. That flag, not the
// value, is what lets a pass override its technique or material.
void RenderState::StateBlock::setBlend(bool enabled) {
  _blend = enabled;
  _bits |= RS_BLEND;
}

void RenderState::StateBlock::setBlendFunc(const BlendFunc& blendFunc) {
  setBlendSrc(static_cast<Blend>(blendFunc.src));
  setBlendDst(static_cast<Blend>(blendFunc.dst));
}

void RenderState::StateBlock::setBlendSrc(Blend blend) {
  _blendSrc = blend;
  _bits |= RS_BLEND_FUNC;
}

void RenderState::StateBlock::setBlendDst(Blend blend) {
  _blendDst = blend;
  _bits |= RS_BLEND_FUNC;
}

void RenderState::StateBlock::setCullFace(bool enabled) {
  _cullFace = enabled;
  _bits |= RS_CULL_FACE;
}

void RenderState::StateBlock::setCullFaceSide(CullFaceSide side) {
  _cullFaceSide = side;
  _bits |= RS_CULL_FACE_SIDE;
}

void RenderState::StateBlock::setFrontFace(FrontFace winding) {
  _frontFace = winding;
  _bits |= RS_FRONT_FACE;
}

void RenderState::StateBlock::setDepthTest(bool enabled) {
  _depthTest = enabled;
  _bits |= RS_DEPTH_TEST;
}

void RenderState::StateBlock::setDepthWrite(bool enabled) {
  _depthWrite = enabled;
  _bits |= RS_DEPTH_WRITE;
}

void RenderState::StateBlock::setDepthFunction(DepthFunction func) {
  _depthFunction = func;
  _bits |= RS_DEPTH_FUNC;
}

// Each test pairs a name with the parsing of its value, and ok tells a bad value from an unknown
// name. For "blend" with "yes", parseBool fails and ok becomes false; no later name matches, the
// last branch is skipped, and the message is about the value. For an unknown name ok is still
// true, so the last branch reports the name. The block stays unchanged in both cases.
bool RenderState::StateBlock::setState(const std::string& name, const std::string& value) {
  bool flag = false;
  Blend blend;
  bool ok = true;
  if (name == "blend" && (ok = parseBool(value, &flag))) {
    setBlend(flag);
  } else if (name == "blendSrc" && (ok = lookUp(blendNames(), value, &blend))) {
    setBlendSrc(blend);
  } else if (name == "blendDst" && (ok = lookUp(blendNames(), value, &blend))) {
    setBlendDst(blend);
  } else if (name == "cullFace" && (ok = parseBool(value, &flag))) {
    setCullFace(flag);
  } else if (name == "depthTest" && (ok = parseBool(value, &flag))) {
    setDepthTest(flag);
  } else if (name == "depthWrite" && (ok = parseBool(value, &flag))) {
    setDepthWrite(flag);
  } else if (name == "cullFaceSide") {
    static const std::map<std::string, CullFaceSide> sides = {
        {"BACK", CULL_FACE_SIDE_BACK}, {"FRONT", CULL_FACE_SIDE_FRONT}, {"FRONT_AND_BACK", CULL_FACE_SIDE_FRONT_AND_BACK}};
    CullFaceSide side;
    if ((ok = lookUp(sides, value, &side))) setCullFaceSide(side);
  } else if (name == "frontFace") {
    static const std::map<std::string, FrontFace> faces = {{"CW", FRONT_FACE_CW}, {"CCW", FRONT_FACE_CCW}};
    FrontFace face;
    if ((ok = lookUp(faces, value, &face))) setFrontFace(face);
  } else if (name == "depthFunc") {
    static const std::map<std::string, DepthFunction> funcs = {
        {"NEVER", DEPTH_NEVER},   {"LESS", DEPTH_LESS},         {"EQUAL", DEPTH_EQUAL},
        {"LEQUAL", DEPTH_LEQUAL}, {"GREATER", DEPTH_GREATER},   {"NOTEQUAL", DEPTH_NOTEQUAL},
        {"GEQUAL", DEPTH_GEQUAL}, {"ALWAYS", DEPTH_ALWAYS}};
    DepthFunction func;
    if ((ok = lookUp(funcs, value, &func))) setDepthFunction(func);
  } else if (ok) {
    log("RenderState: unknown state '%s'", logName(name).c_str());
    return false;
  }
  if (!ok) log("RenderState: bad value '%s' for '%s'", logName(value).c_str(), logName(name).c_str());
  return ok;
}

// Starts from the flags, so a value set to its default counts as different from one not set. Each
// step is h * 31 + v with unsigned wrap-around: 2 followed by 1 gives 63. Equal blocks give equal
// hashes, but equal hashes do not prove equal blocks.
uint32_t RenderState::StateBlock::getHash() const {
  uint32_t h = _bits;
  auto mix = [&h](uint32_t v) { h = h * 31u + v; };
  mix(_blend);
  mix(_blendSrc);
  mix(_blendDst);
  mix(_cullFace);
  mix(_cullFaceSide);
  mix(_frontFace);
  mix(_depthTest);
  mix(_depthWrite);
  mix(_depthFunction);
  return h;
}

// Copies the values and flags but leaves the block's own reference count alone. A value added to
// StateBlock has to be added here, in getHash() and in applyValue() too.
void RenderState::StateBlock::copyFrom(const StateBlock& other) {
  _blend = other._blend;
  _blendSrc = other._blendSrc;
  _blendDst = other._blendDst;
  _cullFace = other._cullFace;
  _cullFaceSide = other._cullFaceSide;
  _frontFace = other._frontFace;
  _depthTest = other._depthTest;
  _depthWrite = other._depthWrite;
  _depthFunction = other._depthFunction;
  _bits = other._bits;
}

// --- RenderState --------------------------------------------------------------------------

void RenderState::initialize() {
  if (g_defaultState) return;
  g_defaultState = new StateBlock();
  // The defaults set every value (GL's own initial state).
  g_defaultState->_bits = StateBlock::RS_ALL_ONES;
}

void RenderState::finalize() {
  if (g_defaultState) g_defaultState->release();
  g_defaultState = nullptr;
}

RenderState::RenderState() {
  // new gives the block one reference and _state takes a second; releasing the first leaves _state
  // as the owner. Releasing before the assignment would destroy the block.
  auto* block = new StateBlock();
  _state = block;
  block->release();
}

RenderState::~RenderState() {
  // Parent and children point at each other without owning, so both directions are cut here. A
  // child kept alive by someone else would otherwise go on using a dead parent.
  setParent(nullptr);
  for (RenderState* child : _children) child->_parent = nullptr;
  _state.reset();
  _texture.reset();
}

void RenderState::setTexture(Texture2D* texture) { _texture = texture; }

// Steps through the chain from the top down, given the previous result. For a pass P in technique
// T of material M: null gives M, M gives T, T gives P, and P gives null, which ends the loop in
// bind().
RenderState* RenderState::getTopmost(RenderState* below) {
  if (this == below) return nullptr;
  for (RenderState* rs = this; rs; rs = rs->_parent) {
    if (rs->_parent == below || !rs->_parent) return rs;
  }
  return nullptr;
}

void RenderState::setParent(RenderState* parent) {
  if (parent == _parent) return;
  // Walking up from the new parent meets this object if the link would close a ring, in which the
  // loops over _parent would not end. The old parent is kept in that case.
  for (RenderState* above = parent; above; above = above->_parent) {
    if (above == this) {
      log("RenderState: a render state cannot be its own parent");
      return;
    }
  }
  if (_parent) {
    auto& siblings = _parent->_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  }
  _parent = parent;
  if (parent) parent->_children.push_back(this);
}

void RenderState::setStateBlock(StateBlock* state) { _state = state; }

void RenderState::bind(Pass* pass) {
  if (!pass) return;
  Texture2D* texture = nullptr;
  // The texture nearest to the pass wins, so one on the technique or material serves passes that
  // have none.
  for (RenderState* rs = pass; rs && !texture; rs = rs->_parent) texture = rs->_texture;
  if (texture && texture->getName() && glCurrent()) glBindTexture(GL_TEXTURE_2D, texture->getName());
  uint32_t overrideBits = 0;
  // Goes from the material down, so the pass is applied last and wins: blending on in the material
  // and off in the pass ends up off. The collected flags keep restore() from resetting what a
  // block has set.
  for (RenderState* rs = nullptr; (rs = pass->getTopmost(rs));) {
    if (rs->_state) {
      rs->_state->bindNoRestore();
      overrideBits |= rs->_state->_bits;
    }
  }
  StateBlock::restore(overrideBits);
}

// Copies values into the other's own block, so later changes to one do not reach the other. Parent
// and children are not copied; the clone methods link those themselves.
void RenderState::copyInto(RenderState* other) const {
  other->setTexture(_texture);
  if (_state) other->_state->copyFrom(*_state);
  other->_name = _name;
}

// --- Pass ---------------------------------------------------------------------------------

Pass* Pass::create(Technique* parent) {
  auto* pass = new Pass();
  // The parent link does not own the pass: until addPass() is called, the autorelease pool is what
  // keeps it alive.
  pass->setParent(parent);
  pass->autorelease();
  return pass;
}

Pass* Pass::createWithGLProgramState(Technique* parent, GLProgramState* programState) {
  if (!programState) return nullptr;
  Pass* pass = create(parent);
  pass->setGLProgramState(programState);
  return pass;
}

Pass::~Pass() {
  _programState.reset();
  _vertexAttribBinding.reset();
}

void Pass::setGLProgramState(GLProgramState* programState) { _programState = programState; }

void Pass::setVertexAttribBinding(VertexAttribBinding* binding) { _vertexAttribBinding = binding; }

void Pass::bind(const Mat4& modelView) { bind(modelView, true); }

// The program state goes first and the render state last, on texture unit 0, which applyUniforms
// selects again after each sampler. _programState is read once into a local, as a callback may set
// another one on this pass and retain and release must hit the same object.
void Pass::bind(const Mat4& modelView, bool bindAttributes) {
  ++_binds;
  if (_programState) {
    // A uniform callback may drop the state meanwhile.
    GLProgramState* state = _programState;
    state->retain();
    state->applyGLProgram(modelView);
    if (bindAttributes) state->applyAttributes();
    state->applyUniforms();
    state->release();
  }
  RenderState::bind(this);
}

void Pass::unbind() { StateBlock::restore(0); }

Pass* Pass::clone() const {
  Pass* pass = create(nullptr);
  copyInto(pass);
  // The program state is cloned so that uniforms set on the copy do not change the original; if
  // that fails, the two share one. The vertex attribute binding is shared in either case, and the
  // copy has no parent until addPass() gives it one.
  GLProgramState* state = _programState ? _programState->clone() : nullptr;
  pass->setGLProgramState(state ? state : _programState);
  pass->setVertexAttribBinding(_vertexAttribBinding);
  return pass;
}

// Covers this pass alone: textures and blocks of its parents are not mixed in. The program state
// goes in by address, so the hash can differ between runs and does not reflect changed uniform
// values.
uint32_t Pass::getHash() const {
  uint32_t program = _programState && _programState->getGLProgram() ? _programState->getGLProgram()->getProgram() : 0;
  uint32_t texture = _texture ? _texture->getName() : 0;
  uint32_t h = static_cast<uint32_t>(std::hash<const void*>()(_programState));
  h = h * 31u + program;
  h = h * 31u + texture;
  return h * 31u + (_state ? _state->getHash() : 0);
}

// Walks from the pass up, the reverse of bind(), so the first block found with a flag is the one
// that wins; the switch and the function may come from different levels. If no block sets the
// switch, the fallback is returned even if a function is set. Blending switched off gives ONE and
// ZERO, which overwrites the target just as no blending does. Switched on without a function, it
// gives the fallback again.
BlendFunc Pass::getBlendFunc(const BlendFunc& fallback) const {
  const StateBlock* enabling = nullptr;
  const StateBlock* function = nullptr;
  for (const RenderState* rs = this; rs; rs = rs->getParent()) {
    const StateBlock* block = rs->getStateBlock();
    if (!block) continue;
    if (!enabling && (block->getBits() & StateBlock::RS_BLEND)) enabling = block;
    if (!function && (block->getBits() & StateBlock::RS_BLEND_FUNC)) function = block;
  }
  if (!enabling) return fallback;
  if (!enabling->isBlend()) return BlendFunc{GL_ONE, GL_ZERO};
  return function ? BlendFunc{function->getBlendSrc(), function->getBlendDst()} : fallback;
}

Technique* Pass::getTechnique() const { return dynamic_cast<Technique*>(_parent); }

// --- Technique ----------------------------------------------------------------------------

Technique* Technique::create(Material* parent) {
  auto* technique = new Technique();
  technique->setParent(parent);
  technique->autorelease();
  return technique;
}

Technique* Technique::createWithGLProgramState(Material* parent, GLProgramState* state) {
  if (!state) return nullptr;
  Technique* technique = create(parent);
  technique->addPass(Pass::createWithGLProgramState(technique, state));
  return technique;
}

// _passes is destroyed before ~RenderState runs, so a pass freed with it can still take itself out
// of this object's _children.
Technique::~Technique() = default;

void Technique::addPass(Pass* pass) {
  if (!pass) return;
  _passes.pushBack(pass);
  pass->setParent(this);
}

Pass* Technique::getPassByIndex(ssize_t index) const {
  return index >= 0 && static_cast<size_t>(index) < _passes.size() ? _passes.at(index) : nullptr;
}

Technique* Technique::clone() const {
  Technique* technique = create(nullptr);
  copyInto(technique);
  for (Pass* pass : _passes) technique->addPass(pass->clone());
  return technique;
}

Material* Technique::getMaterial() const { return dynamic_cast<Material*>(_parent); }

// --- Material -----------------------------------------------------------------------------

Material* Material::createWithFilename(const std::string& path) {
  // The property tree is needed just while parsing and is freed on return, so what the material
  // keeps must be copied out of it.
  std::unique_ptr<Properties> properties(Properties::createNonRefCounted(path));
  if (!properties) return nullptr;
  return createWithProperties(properties.get());
}

Material* Material::createWithGLStateProgram(GLProgramState* programState) {
  if (!programState) return nullptr;
  auto* material = new Material();
  material->autorelease();
  material->addTechnique(Technique::createWithGLProgramState(material, programState));
  return material;
}

Material* Material::createWithProperties(Properties* materialProperties) {
  if (!materialProperties) return nullptr;
  auto* material = new Material();
  if (!material->initWithProperties(materialProperties)) {
    // Not autoreleased yet, so it is deleted directly. Techniques created so far may still be
    // waiting in the autorelease pool; ~RenderState clears their parent pointers.
    delete material;
    return nullptr;
  }
  material->autorelease();
  return material;
}

Material::~Material() = default;

bool Material::initWithProperties(Properties* properties) {
  Properties* ns = properties;
  if (std::strcmp(ns->getNamespace(), "material") != 0) ns = properties->getNamespace("material", true, false);
  if (!ns) {
    log("Material: no 'material' namespace");
    return false;
  }
  _name = ns->getId();
  // The cursor belongs to the node: rewinding first makes the loop see the children from the
  // start, and rewinding after it leaves the node ready for the next reader. The other parse
  // methods do the same.
  ns->rewind();
  for (Properties* child; (child = ns->getNextNamespace());) {
    if (std::strcmp(child->getNamespace(), "technique") == 0) {
      if (!parseTechnique(child)) return false;
    } else if (std::strcmp(child->getNamespace(), "renderState") == 0) {
      parseRenderState(this, child);
    }
  }
  ns->rewind();
  return true;
}

bool Material::parseTechnique(Properties* ns) {
  // Linked to the material at once but added to its list after parsing succeeds, so one that fails
  // to parse does not enter the list.
  Technique* technique = Technique::create(this);
  technique->setName(ns->getId());
  ns->rewind();
  for (Properties* child; (child = ns->getNextNamespace());) {
    if (std::strcmp(child->getNamespace(), "pass") == 0) {
      if (!parsePass(technique, child)) return false;
    } else if (std::strcmp(child->getNamespace(), "renderState") == 0) {
      parseRenderState(technique, child);
    }
  }
  ns->rewind();
  addTechnique(technique);
  return true;
}

bool Material::parsePass(Technique* technique, Properties* ns) {
  // A pass without a shader block is accepted; it has no program state, and Pass::bind() then
  // applies just the render state.
  Pass* pass = Pass::create(technique);
  pass->setName(ns->getId());
  ns->rewind();
  for (Properties* child; (child = ns->getNextNamespace());) {
    if (std::strcmp(child->getNamespace(), "shader") == 0) {
      if (!parseShader(pass, child)) return false;
    } else if (std::strcmp(child->getNamespace(), "renderState") == 0) {
      parseRenderState(pass, child);
    }
  }
  ns->rewind();
  technique->addPass(pass);
  return true;
}

bool Material::parseShader(Pass* pass, Properties* ns) {
  std::string files[2];
  const char* keys[2] = {"vertexShader", "fragmentShader"};
  for (int i = 0; i < 2; ++i) {
    if (!ns->getPath(keys[i], &files[i])) {
      const char* named = ns->getString(keys[i]);
      log("Material: %s '%s' not found", keys[i], logName(named).c_str());
      return false;
    }
  }
  const char* defines = ns->getString("defines", "");
  GLProgram* program = nullptr;
  if (glCurrent()) {
    GLProgramState* shared = GLProgramState::getOrCreateWithShaders(files[0], files[1], defines);
    program = shared ? shared->getGLProgram() : nullptr;
    if (!program) {
      log("Material: the shaders '%s' and '%s' do not build", logName(files[0]).c_str(), logName(files[1]).c_str());
      return false;
    }
  } else {
    // Nothing compiles without a context: the pass keeps its values on a
    // program that is not built.
    program = new GLProgram();
    program->autorelease();
  }
  // Each pass has a state of its own, so that its values are its own.
  GLProgramState* state = GLProgramState::create(program);
  if (!state) return false;
  pass->setGLProgramState(state);
  ns->rewind();
  for (const char* name; (name = ns->getNextProperty());) {
    if (!std::strcmp(name, "vertexShader") || !std::strcmp(name, "fragmentShader") || !std::strcmp(name, "defines")) {
      continue;
    }
    Vec4 v;
    switch (ns->getType()) {
      case Properties::NUMBER: state->setUniformFloat(name, ns->getFloat()); break;
      case Properties::VECTOR2: {
        Vec2 v2;
        ns->getVec2(name, &v2);
        state->setUniformVec2(name, v2);
        break;
      }
      case Properties::VECTOR3: {
        Vec3 v3;
        ns->getVec3(name, &v3);
        state->setUniformVec3(name, v3);
        break;
      }
      case Properties::VECTOR4:
        ns->getVec4(name, &v);
        state->setUniformVec4(name, v);
        break;
      case Properties::MATRIX: {
        Mat4 m;
        ns->getMat4(name, &m);
        state->setUniformMat4(name, m);
        break;
      }
      // A value of another type is reported and passed over; it does not fail the material, unlike
      // a missing shader or sampler image.
      default:
        log("Material: uniform '%s' has no number value", logName(name).c_str());
        break;
    }
  }
  for (Properties* child; (child = ns->getNextNamespace());) {
    if (std::strcmp(child->getNamespace(), "sampler") == 0 && !parseSampler(state, child)) return false;
  }
  ns->rewind();
  return true;
}

bool Material::parseSampler(GLProgramState* state, Properties* ns) {
  std::string path;
  // The id doubles as the uniform name, so it cannot be empty.
  if (!*ns->getId() || !ns->getPath("path", &path)) {
    log("Material: sampler '%s' has no image", logName(ns->getId()).c_str());
    return false;
  }
  Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
  if (!texture) {
    log("Material: sampler '%s' cannot load '%s'", logName(ns->getId()).c_str(), logName(path).c_str());
    return false;
  }
  state->setUniformTexture(ns->getId(), texture);
  return true;
}

void Material::parseRenderState(RenderState* state, Properties* ns) {
  ns->rewind();
  for (const char* name; (name = ns->getNextProperty());) {
    // The result is ignored: setState() has logged a bad line, and the remaining ones still apply.
    state->getStateBlock()->setState(name, ns->getString());
  }
  ns->rewind();
}

Technique* Material::getTechniqueByName(const std::string& name) const {
  for (Technique* technique : _techniques) {
    if (technique->getName() == name) return technique;
  }
  return nullptr;
}

Technique* Material::getTechniqueByIndex(ssize_t index) const {
  return index >= 0 && static_cast<size_t>(index) < _techniques.size() ? _techniques.at(index) : nullptr;
}

void Material::addTechnique(Technique* technique) {
  if (!technique) return;
  _techniques.pushBack(technique);
  technique->setParent(this);
  // The first technique added becomes the current one, so a material has a selection without a
  // call to setTechnique().
  if (!_currentTechnique) _currentTechnique = technique;
}

void Material::setTechnique(const std::string& techniqueName) {
  // An unknown name leaves the current technique as it is.
  if (Technique* technique = getTechniqueByName(techniqueName)) _currentTechnique = technique;
}

Material* Material::clone() const {
  auto* material = new Material();
  material->autorelease();
  copyInto(material);
  for (Technique* technique : _techniques) {
    Technique* copy = technique->clone();
    material->addTechnique(copy);
    // addTechnique() has made the first copy current; this moves the choice to the copy of the
    // technique that is current in the original.
    if (technique == _currentTechnique) material->_currentTechnique = copy;
  }
  return material;
}

NS_CC_END
