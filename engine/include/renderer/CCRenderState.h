#pragma once
// Render states, materials, techniques and passes.
//
// A material holds techniques, a technique passes; each of the three is a
// RenderState with a texture, a parent (the technique of a pass, the
// material of a technique) and a state block of fixed-function GL state
// (blending, depth, culling). Binding a pass applies the state blocks from
// the material down to the pass (a lower block overrides what a higher one
// sets; state that none sets goes back to GL's defaults) and the pass's
// program state. Unbinding restores the defaults.
//
// Materials are made from a program state or read from a ".material" file
// (a Properties tree):
//
//   material name
//   {
//       renderState { blend = true  blendSrc = SRC_ALPHA ... }
//       technique name
//       {
//           pass name
//           {
//               shader
//               {
//                   vertexShader = file.vert
//                   fragmentShader = file.frag
//                   defines = A;B          (optional)
//                   u_amount = 0.5         (uniforms: numbers, vectors, matrices)
//                   sampler u_texture { path = image.png }
//               }
//               renderState { depthTest = true  cullFace = true ... }
//           }
//       }
//   }
#include <cstdint>
#include <string>
#include <vector>

#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/CCVector.h"
#include "base/ccTypes.h"
#include "math/Mat4.h"

NS_CC_BEGIN

class GLProgramState;
class Material;
class Pass;
class Properties;
class Technique;
class Texture2D;

// How a pass's program reads its vertex attributes (kept for the pass; the
// renderer's own vertex layout is used when none is set).
class VertexAttribBinding : public Ref {
 public:
  static VertexAttribBinding* create(GLProgramState* state);
  GLProgramState* getGLProgramState() const { return _state; }
  ~VertexAttribBinding() override;

 private:
  Held<GLProgramState> _state{this};
};

class RenderState : public Ref {
 public:
  // GL's own enumerants.
  enum Blend : unsigned int {
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SRC_COLOR = 0x0300,
    BLEND_ONE_MINUS_SRC_COLOR = 0x0301,
    BLEND_SRC_ALPHA = 0x0302,
    BLEND_ONE_MINUS_SRC_ALPHA = 0x0303,
    BLEND_DST_ALPHA = 0x0304,
    BLEND_ONE_MINUS_DST_ALPHA = 0x0305,
    BLEND_DST_COLOR = 0x0306,
    BLEND_ONE_MINUS_DST_COLOR = 0x0307,
    BLEND_SRC_ALPHA_SATURATE = 0x0308,
    BLEND_CONSTANT_ALPHA = 0x8003,
    BLEND_ONE_MINUS_CONSTANT_ALPHA = 0x8004,
  };
  enum DepthFunction : unsigned int {
    DEPTH_NEVER = 0x0200,
    DEPTH_LESS = 0x0201,
    DEPTH_EQUAL = 0x0202,
    DEPTH_LEQUAL = 0x0203,
    DEPTH_GREATER = 0x0204,
    DEPTH_NOTEQUAL = 0x0205,
    DEPTH_GEQUAL = 0x0206,
    DEPTH_ALWAYS = 0x0207,
  };
  enum CullFaceSide : unsigned int {
    CULL_FACE_SIDE_FRONT = 0x0404,
    CULL_FACE_SIDE_BACK = 0x0405,
    CULL_FACE_SIDE_FRONT_AND_BACK = 0x0408,
  };
  enum FrontFace : unsigned int { FRONT_FACE_CW = 0x0900, FRONT_FACE_CCW = 0x0901 };

  class StateBlock : public Ref {
   public:
    // Which values a block sets.
    enum Bits : uint32_t {
      RS_BLEND = 1u << 0,
      RS_BLEND_FUNC = 1u << 1,
      RS_CULL_FACE = 1u << 2,
      RS_DEPTH_TEST = 1u << 3,
      RS_DEPTH_WRITE = 1u << 4,
      RS_DEPTH_FUNC = 1u << 5,
      RS_CULL_FACE_SIDE = 1u << 6,
      RS_FRONT_FACE = 1u << 7,
      RS_ALL_ONES = 0xffu,
    };

    static StateBlock* create();

    // Applies what this block sets, then puts what it does not set back to
    // the defaults.
    void bind();
    // Puts every value outside `overrideBits` back to the defaults.
    static void restore(uint32_t overrideBits);
    // What was last applied (also without a GL context: the GL calls are
    // made only when a context is current).
    static const StateBlock& applied();

    void setBlend(bool enabled);
    void setBlendFunc(const BlendFunc& blendFunc);
    void setBlendSrc(Blend blend);
    void setBlendDst(Blend blend);
    void setCullFace(bool enabled);
    void setCullFaceSide(CullFaceSide side);
    void setFrontFace(FrontFace winding);
    void setDepthTest(bool enabled);
    void setDepthWrite(bool enabled);
    void setDepthFunction(DepthFunction func);
    // A value by its file name ("blend", "blendSrc", "blendDst", "cullFace",
    // "cullFaceSide", "frontFace", "depthTest", "depthWrite", "depthFunc")
    // and file spelling ("true", "SRC_ALPHA", "BACK", "CCW", "LEQUAL", ...).
    // False, with a log line, for an unknown name or value.
    bool setState(const std::string& name, const std::string& value);

    uint32_t getBits() const { return _bits; }
    bool isBlend() const { return _blend; }
    Blend getBlendSrc() const { return _blendSrc; }
    Blend getBlendDst() const { return _blendDst; }
    bool isCullFace() const { return _cullFace; }
    CullFaceSide getCullFaceSide() const { return _cullFaceSide; }
    FrontFace getFrontFace() const { return _frontFace; }
    bool isDepthTest() const { return _depthTest; }
    bool isDepthWrite() const { return _depthWrite; }
    DepthFunction getDepthFunction() const { return _depthFunction; }
    uint32_t getHash() const;

    void copyFrom(const StateBlock& other);

   private:
    void bindNoRestore() const;
    static void applyValue(uint32_t bit, const StateBlock& from);
    friend class RenderState;

    bool _blend = false;
    Blend _blendSrc = BLEND_ONE;
    Blend _blendDst = BLEND_ZERO;
    bool _cullFace = false;
    CullFaceSide _cullFaceSide = CULL_FACE_SIDE_BACK;
    FrontFace _frontFace = FRONT_FACE_CCW;
    bool _depthTest = false;
    bool _depthWrite = true;
    DepthFunction _depthFunction = DEPTH_LESS;
    uint32_t _bits = 0;
  };

  // The default state block's lifetime (made on first use when not
  // initialized).
  static void initialize();
  static void finalize();

  ~RenderState() override;

  virtual void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return _texture; }
  // The highest render state above this one whose parent is `below` (or that
  // has no parent); null when this is `below`. getTopmost(nullptr) is the
  // material; getTopmost(material) the technique of a pass.
  RenderState* getTopmost(RenderState* below);
  // Not retained: a render state that goes away unlinks the states whose
  // parent it is. A parent that would make a cycle is refused (log line).
  void setParent(RenderState* parent);
  RenderState* getParent() const { return _parent; }
  StateBlock* getStateBlock() const { return _state; }
  void setStateBlock(StateBlock* state);
  std::string getName() const { return _name; }

  // Applies the state blocks from the topmost render state down to `pass`
  // and the texture of the nearest one that has a texture.
  void bind(Pass* pass);

 protected:
  RenderState();
  void copyInto(RenderState* other) const;

  RenderState* _parent = nullptr;
  std::vector<RenderState*> _children;  // the states whose parent this is
  Held<StateBlock> _state{this};
  Held<Texture2D> _texture{this};
  std::string _name;
};

class Pass : public RenderState {
 public:
  static Pass* create(Technique* parent);
  static Pass* createWithGLProgramState(Technique* parent, GLProgramState* programState);
  ~Pass() override;

  GLProgramState* getGLProgramState() const { return _programState; }
  void setGLProgramState(GLProgramState* programState);
  // Binds the program state (with the model-view matrix) and the render
  // states; `bindAttributes` also enables the program's vertex attributes.
  void bind(const Mat4& modelView);
  void bind(const Mat4& modelView, bool bindAttributes);
  void unbind();
  Pass* clone() const;
  // The blending a draw of this pass uses: `fallback` unless the render
  // states set blending (off: source only; on: their function, else
  // `fallback`'s).
  BlendFunc getBlendFunc(const BlendFunc& fallback) const;
  // Program, texture and state block together.
  uint32_t getHash() const;
  VertexAttribBinding* getVertexAttributeBinding() const { return _vertexAttribBinding; }
  void setVertexAttribBinding(VertexAttribBinding* binding);
  void setName(const std::string& name) { _name = name; }
  Technique* getTechnique() const;

  // Binds of this pass so far (what a draw applied).
  unsigned int getBindCount() const { return _binds; }

 private:
  Pass() = default;

  Held<GLProgramState> _programState{this};
  Held<VertexAttribBinding> _vertexAttribBinding{this};
  unsigned int _binds = 0;
};

class Technique : public RenderState {
 public:
  static Technique* create(Material* parent);
  static Technique* createWithGLProgramState(Material* parent, GLProgramState* state);
  ~Technique() override;

  void addPass(Pass* pass);
  std::string getName() const { return _name; }
  void setName(const std::string& name) { _name = name; }
  Pass* getPassByIndex(ssize_t index) const;
  ssize_t getPassCount() const { return _passes.size(); }
  Vector<Pass*> getPasses() const { return _passes.snapshot(); }
  Technique* clone() const;
  Material* getMaterial() const;

 private:
  Technique() = default;

  HeldVector<Pass> _passes{this};
};

class Material : public RenderState {
 public:
  // Reads a ".material" file (a "#id" suffix picks a material of a file of
  // several). Null, with a log line, when it cannot be read or used.
  static Material* createWithFilename(const std::string& path);
  static Material* createWithGLStateProgram(GLProgramState* programState);
  static Material* createWithProperties(Properties* materialProperties);
  ~Material() override;

  std::string getName() const { return _name; }
  void setName(const std::string& name) { _name = name; }
  Technique* getTechniqueByName(const std::string& name) const;
  Technique* getTechniqueByIndex(ssize_t index) const;
  // The technique in use (the first one unless setTechnique chose another).
  Technique* getTechnique() const { return _currentTechnique; }
  Vector<Technique*> getTechniques() const { return _techniques.snapshot(); }
  ssize_t getTechniqueCount() const { return _techniques.size(); }
  void addTechnique(Technique* technique);
  void setTechnique(const std::string& techniqueName);
  Material* clone() const;

 private:
  Material() = default;
  bool initWithProperties(Properties* properties);
  bool parseTechnique(Properties* ns);
  bool parsePass(Technique* technique, Properties* ns);
  bool parseShader(Pass* pass, Properties* ns);
  bool parseSampler(GLProgramState* state, Properties* ns);
  static void parseRenderState(RenderState* state, Properties* ns);

  HeldVector<Technique> _techniques{this};
  Technique* _currentTechnique = nullptr;
};

NS_CC_END
