// Materials at draw time: binding a pass applies the render states from the
// material down to the pass and puts back the defaults for what none sets;
// a sprite with a material is drawn once per pass of the current technique.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "2d/CCSprite.h"
#include "platform/CCImage.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCRenderState.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"

using namespace cocos2d;
using SB = RenderState::StateBlock;

namespace {

// A snapshot of seven render state values, compared as a whole so that one EXPECT_EQ checks them
// together. The tests fill it by position, so the field order is part of every expected value.
struct Applied {
  bool blend;
  unsigned src, dst;
  bool depthTest, depthWrite, cullFace;
  unsigned frontFace;
  bool operator==(const Applied& o) const {
    return blend == o.blend && src == o.src && dst == o.dst && depthTest == o.depthTest &&
           depthWrite == o.depthWrite && cullFace == o.cullFace && frontFace == o.frontFace;
  }
};
// gtest finds this operator by argument-dependent lookup, so it has to stay in the same namespace
// as Applied; without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& os, const Applied& a) {
  return os << "{blend " << a.blend << ", " << a.src << "/" << a.dst << ", depthTest " << a.depthTest
            << ", depthWrite " << a.depthWrite << ", cullFace " << a.cullFace << ", frontFace " << a.frontFace << "}";
}

// Copies the values out of the shared block, so a snapshot already taken doesn't change with the
// next bind.
Applied applied() {
  const SB& s = SB::applied();
  return {s.isBlend(), s.getBlendSrc(), s.getBlendDst(), s.isDepthTest(), s.isDepthWrite(), s.isCullFace(),
          s.getFrontFace()};
}

// What must be in force once a pass is unbound: no blending with ONE/ZERO factors, no depth test,
// depth writes on, no culling, counter-clockwise front faces.
const Applied kDefaults{false, GL_ONE, GL_ZERO, false, true, false, GL_CCW};

// Gives each pass its own program and state. The reference from new goes to the autorelease pool,
// so callers have nothing to release.
GLProgramState* freshState() {
  auto* program = new GLProgram();
  program->autorelease();
  return GLProgramState::create(program);
}

// Material: blending on (SRC_ALPHA, ONE_MINUS_SRC_ALPHA); technique "lit" with
// pass 0 (depth test, culling) and pass 1 (blending off, no depth writes);
// technique "flat" with one pass that sets nothing.
struct Fixture {
  Material* material;
  // The passes are borrowed pointers: the fixture retains only the material, so they must not be
  // used after it is released.
  Pass* first;
  Pass* second;
  Pass* flat;

  Fixture() {
    material = Material::createWithGLStateProgram(freshState());
    // Balanced by the release in the destructor, so the material doesn't depend on the autorelease
    // pool while a test runs.
    material->retain();
    SB* top = material->getStateBlock();
    top->setBlend(true);
    top->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
    top->setBlendDst(RenderState::BLEND_ONE_MINUS_SRC_ALPHA);
    Technique* lit = material->getTechnique();
    lit->setName("lit");
    // The material comes with a technique that already holds one pass, so only the second pass is
    // created and added by hand.
    first = lit->getPassByIndex(0);
    first->getStateBlock()->setDepthTest(true);
    first->getStateBlock()->setCullFace(true);
    second = Pass::createWithGLProgramState(lit, freshState());
    // An explicit false, unlike a state left unset, overrides the material's true. The factors
    // stay unset here and are still inherited.
    second->getStateBlock()->setBlend(false);
    second->getStateBlock()->setDepthWrite(false);
    lit->addPass(second);
    Technique* other = Technique::createWithGLProgramState(material, freshState());
    other->setName("flat");
    material->addTechnique(other);
    flat = other->getPassByIndex(0);
  }
  ~Fixture() { material->release(); }
};

// Builds a 2x1 RGBA image: 2 pixels of 4 bytes make the 8 bytes passed in. The local references to
// image and texture are dropped before returning, so the sprite must hold the texture by itself; a
// caller that keeps the sprite retains it.
Sprite* texturedSprite() {
  const unsigned char rgba[] = {255, 128, 0, 255, 0, 160, 160, 128};
  auto* image = new Image();
  EXPECT_TRUE(image->initWithRawData(rgba, sizeof(rgba), 2, 1, 8));
  auto* texture = new Texture2D();
  EXPECT_TRUE(texture->initWithImage(image));
  Sprite* sprite = Sprite::createWithTexture(texture);
  texture->release();
  image->release();
  return sprite;
}

}  // namespace

TEST(MaterialBinding, APassGetsTheStatesFromTheMaterialDownAndDefaultsForTheRest) {
  Fixture f;
  f.first->bind(Mat4::IDENTITY);
  EXPECT_EQ(applied(), (Applied{true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true, true, true, GL_CCW}));
  // Bound straight after the first pass with no unbind between, so the depth test and culling set
  // by that pass must go back to their defaults here.
  f.second->bind(Mat4::IDENTITY, false);
  EXPECT_EQ(applied(), (Applied{false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false, false, false, GL_CCW}));
  f.second->unbind();
  EXPECT_EQ(applied(), kDefaults);
  f.flat->bind(Mat4::IDENTITY);
  EXPECT_EQ(applied(), (Applied{true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false, true, false, GL_CCW}));
  f.flat->unbind();
}

TEST(MaterialBinding, ThePassDecidesTheBlendingOfItsDraw) {
  Fixture f;
  const BlendFunc sprite{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  // Three outcomes: blending on with factors from the material gives those factors, blending off
  // gives ONE/ZERO, and a pass that sets nothing leaves the sprite's own function.
  EXPECT_EQ(f.first->getBlendFunc(sprite), (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
  EXPECT_EQ(f.second->getBlendFunc(sprite), (BlendFunc{GL_ONE, GL_ZERO}));
  Pass* loose = Pass::create(nullptr);
  EXPECT_EQ(loose->getBlendFunc(sprite), sprite);
  // Turning blending on without setting factors still falls back to the sprite's function.
  loose->getStateBlock()->setBlend(true);
  EXPECT_EQ(loose->getBlendFunc(sprite), sprite);
}

TEST(MaterialBinding, ASpriteWithAMaterialDrawsOncePerPassOfTheCurrentTechnique) {
  Fixture f;
  Sprite* sprite = texturedSprite();
  sprite->retain();
  sprite->setMaterial(f.material);
  Renderer renderer;
  sprite->draw(&renderer, Mat4::IDENTITY, 0);
  renderer.render(100, 100);
  // Both passes run inside a single command, and the sprite adds no quad to the batch.
  EXPECT_EQ(renderer.getRunCommands(), 1u);
  EXPECT_EQ(renderer.getDrawnQuads(), 0u);
  EXPECT_EQ((std::vector<unsigned>{f.first->getBindCount(), f.second->getBindCount(), f.flat->getBindCount()}),
            (std::vector<unsigned>{1, 1, 0}));
  EXPECT_EQ(applied(), kDefaults) << "every pass is unbound after its draw";

  // The switch is made on the material the sprite already has, so the next draw must pick it up.
  // Bind counts accumulate: only the flat pass goes from 0 to 1.
  f.material->setTechnique("flat");
  sprite->draw(&renderer, Mat4::IDENTITY, 0);
  renderer.render(100, 100);
  EXPECT_EQ((std::vector<unsigned>{f.first->getBindCount(), f.second->getBindCount(), f.flat->getBindCount()}),
            (std::vector<unsigned>{1, 1, 1}));

  sprite->setMaterial(nullptr);
  sprite->draw(&renderer, Mat4::IDENTITY, 0);
  renderer.render(100, 100);
  EXPECT_EQ(renderer.getDrawnQuads(), 1u) << "without a material the quad is batched again";
  EXPECT_EQ(f.flat->getBindCount(), 1u);
  sprite->release();
}
