// The skeleton node: loading, posing and drawing.
#include "spine/SkeletonRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

#include "../2d/CCCreateSupport.h"
#include "2d/CCDrawNode.h"
#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "renderer/CCRenderer.h"
#include "renderer/CCTexture2D.h"

using namespace cocos2d;

namespace spine {

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                                   float scale) {
  auto* node = new SkeletonRenderer();
  return finishCreate(node, node->initWithFile(skeletonDataFile, atlasFile, scale));
}

SkeletonRenderer::SkeletonRenderer() = default;

SkeletonRenderer::SkeletonRenderer(const std::string& skeletonDataFile, const std::string& atlasFile, float scale) {
  // While this constructor runs, virtual calls made by the load resolve to this class's versions,
  // even if a derived class overrides them.
  initWithFile(skeletonDataFile, atlasFile, scale);
}

SkeletonRenderer::~SkeletonRenderer() = default;

// The new data is loaded before anything is changed, so after a failure the node goes on with its
// old skeleton. After success the skeleton starts afresh and the settings reset by initialize()
// are lost.
bool SkeletonRenderer::initWithFile(const std::string& skeletonDataFile, const std::string& atlasFile, float scale) {
  std::shared_ptr<spSkeletonData> data = spSkeletonData::load(skeletonDataFile, atlasFile, scale);
  if (!data) return false;
  // Records of the old skeleton may still be read by the caller of a
  // listener that reloaded this node: keep them until the next update.
  if (_data) _oldData.push_back(std::move(_data));
  if (_skeleton) _oldSkeletons.push_back(std::move(_skeleton));
  _data = std::move(data);
  // The skeleton is built on a raw pointer to the data, so `_data` has to be set first and must
  // outlive it.
  _skeleton = std::make_unique<spSkeleton>(_data.get());
  initialize();
  onSkeletonLoaded();
  return true;
}

void SkeletonRenderer::initialize() {
  _timeScale = 1;
  _debugSlots = false;
  _debugBones = false;
  // The first page's texture decides the normal blending for the whole node. Without a texture the
  // premultiplied blend is used, but opacity does not modify the colour.
  Texture2D* texture = _data && _data->atlas ? _data->atlas->firstTexture() : nullptr;
  _blendFunc = !texture || texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                             : BlendFunc::ALPHA_NON_PREMULTIPLIED;
  setOpacityModifyRGB(texture && texture->hasPremultipliedAlpha());
  // Gives the bones world positions at once, so a draw before the first update is already posed.
  if (_skeleton) _skeleton->updateWorldTransform();
}

void SkeletonRenderer::updateWorldTransform() {
  if (_skeleton) _skeleton->updateWorldTransform();
}

void SkeletonRenderer::setToSetupPose() {
  if (_skeleton) _skeleton->setToSetupPose();
}

void SkeletonRenderer::setBonesToSetupPose() {
  if (_skeleton) _skeleton->setBonesToSetupPose();
}

void SkeletonRenderer::setSlotsToSetupPose() {
  if (_skeleton) _skeleton->setSlotsToSetupPose();
}

spBone* SkeletonRenderer::findBone(const std::string& boneName) const {
  return _skeleton ? _skeleton->findBone(boneName) : nullptr;
}

spSlot* SkeletonRenderer::findSlot(const std::string& slotName) const {
  return _skeleton ? _skeleton->findSlot(slotName) : nullptr;
}

spAttachment* SkeletonRenderer::getAttachment(const std::string& slotName, const std::string& attachmentName) const {
  return _skeleton ? _skeleton->getAttachment(slotName, attachmentName) : nullptr;
}

bool SkeletonRenderer::setAttachment(const std::string& slotName, const std::string& attachmentName) {
  return setAttachment(slotName, attachmentName.c_str());
}

// Null and an empty name both reach the skeleton as null, so the std::string overload can ask for
// no attachment by passing "".
bool SkeletonRenderer::setAttachment(const std::string& slotName, const char* attachmentName) {
  if (!_skeleton) return false;
  return _skeleton->setAttachment(slotName, attachmentName && *attachmentName ? attachmentName : nullptr);
}

bool SkeletonRenderer::setSkin(const std::string& skinName) { return _skeleton && _skeleton->setSkin(skinName); }

bool SkeletonRenderer::setSkin(const char* skinName) { return setSkin(std::string(skinName ? skinName : "")); }

void SkeletonRenderer::update(float delta) {
  Node::update(delta);
  // While a listener is being told, its caller may still read the old records, so they stay.
  // Skeletons go before the data they were built on.
  if (_telling == 0) {
    _oldSkeletons.clear();
    _oldData.clear();
  }
  // Scales the time itself, so derived classes have to pass on the unscaled delta;
  // SkeletonAnimation applies its own scaling only after this call.
  if (_skeleton) _skeleton->update(delta * _timeScale);
}

void SkeletonRenderer::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void SkeletonRenderer::onExit() {
  Node::onExit();
  unscheduleUpdate();
}

namespace {

// Only the additive mode depends on premultiplication: a premultiplied colour already contains its
// alpha, so its source factor is GL_ONE, and multiplying by alpha again would darken it.
BlendFunc slotBlend(spBlendMode mode, const BlendFunc& normal, bool premultiplied) {
  switch (mode) {
    case SP_BLEND_MODE_ADDITIVE:
      return {static_cast<GLenum>(premultiplied ? GL_ONE : GL_SRC_ALPHA), GL_ONE};
    case SP_BLEND_MODE_MULTIPLY:
      return {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
    case SP_BLEND_MODE_SCREEN:
      return {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
    default:
      return normal;
  }
}

// Clamps before scaling, since the product of the colours may leave 0..1, and rounds to nearest:
// 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.
GLubyte channel(float v) { return static_cast<GLubyte>(std::min(1.0f, std::max(0.0f, v)) * 255.0f + 0.5f); }

}  // namespace

// Adds one quad per visible region in slot order, so later slots cover earlier ones, then the
// debug shapes on top. It reads the world transforms as they stand and does not update them.
void SkeletonRenderer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  if (!renderer || !_skeleton) return;
  const spSkeleton& skeleton = *_skeleton;
  const Color3B& nodeColor = getDisplayedColor();
  float nodeAlpha = getDisplayedOpacity() / 255.0f;
  for (const auto& slotPtr : skeleton.slots) {
    const spSlot& slot = *slotPtr;
    if (!slot.attachment || slot.attachment->type != SP_ATTACHMENT_REGION) continue;
    const auto* region = static_cast<const spRegionAttachment*>(slot.attachment);
    if (!region->region || !region->region->texture) continue;
    const spBone& bone = *slot.bone;
    const float* o = region->offset;
    float v[8];
    for (int i = 0; i < 4; ++i) {
      // Takes the four local corners, stored as x, y pairs, through the bone's matrix into the
      // node's space. Their order is bottom left, top left, top right, bottom right, as the quad
      // below expects.
      v[i * 2] = o[i * 2] * bone.m00 + o[i * 2 + 1] * bone.m01 + bone.worldX;
      v[i * 2 + 1] = o[i * 2] * bone.m10 + o[i * 2 + 1] * bone.m11 + bone.worldY;
    }
    Texture2D* texture = region->region->texture;
    bool premultiplied = texture->hasPremultipliedAlpha();
    float a = nodeAlpha * skeleton.a * slot.a;
    // For premultiplied textures the colour must carry the alpha too: white at alpha 0.5 becomes
    // 128 in every channel, otherwise 255 with alpha 128.
    float m = premultiplied ? a : 1.0f;
    Color4B color(channel(nodeColor.r / 255.0f * skeleton.r * slot.r * m), channel(nodeColor.g / 255.0f * skeleton.g * slot.g * m),
                  channel(nodeColor.b / 255.0f * skeleton.b * slot.b * m), channel(a));
    const spAtlasRegion& r = *region->region;
    V3F_C4B_T2F_Quad quad;
    quad.bl.vertices = Vec3(v[0], v[1], 0);
    quad.tl.vertices = Vec3(v[2], v[3], 0);
    quad.tr.vertices = Vec3(v[4], v[5], 0);
    quad.br.vertices = Vec3(v[6], v[7], 0);
    // The bottom corners take v2 because v grows downwards through the image.
    quad.bl.texCoords = Tex2F(r.u, r.v2);
    quad.tl.texCoords = Tex2F(r.u, r.v);
    quad.tr.texCoords = Tex2F(r.u2, r.v);
    quad.br.texCoords = Tex2F(r.u2, r.v2);
    quad.bl.colors = quad.tl.colors = quad.tr.colors = quad.br.colors = color;
    renderer->addQuads(texture, slotBlend(slot.data->blendMode, _blendFunc, premultiplied), &quad, 1, transform);
  }
  if (_debugSlots || _debugBones) {
    if (!_debugDraw) _debugDraw = DrawNode::create();
    // The node is reused between frames, so the last frame's shapes have to go first.
    _debugDraw->clear();
    if (_debugSlots) {
      for (const auto& slotPtr : skeleton.slots) {
        const spSlot& slot = *slotPtr;
        if (!slot.attachment || slot.attachment->type != SP_ATTACHMENT_REGION) continue;
        const auto* region = static_cast<const spRegionAttachment*>(slot.attachment);
        const spBone& bone = *slot.bone;
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i) {
          float x = region->offset[i * 2], y = region->offset[i * 2 + 1];
          corners[i] = Vec2(x * bone.m00 + y * bone.m01 + bone.worldX, x * bone.m10 + y * bone.m11 + bone.worldY);
        }
        _debugDraw->drawPoly(corners, 4, true, Color4F(0, 0, 1, 1));
      }
    }
    if (_debugBones) {
      for (const auto& bonePtr : skeleton.bones) {
        const spBone& bone = *bonePtr;
        Vec2 from(bone.worldX, bone.worldY);
        // The tip is the local point (length, 0) taken through the bone's matrix. With length 10,
        // m00 = 0, m10 = 1 and origin (5, 5), it lies at (5, 15).
        Vec2 to(bone.data->length * bone.m00 + bone.worldX, bone.data->length * bone.m10 + bone.worldY);
        _debugDraw->drawLine(from, to, Color4F(1, 0, 0, 1));
        _debugDraw->drawDot(from, 3, Color4F(0, 0, 1, 1));
      }
    }
    _debugDraw->draw(renderer, transform, flags);
  }
}

// Draws at once with the given transform through the director's renderer, for callers that do not
// go through the scene's own drawing.
void SkeletonRenderer::drawSkeleton(const Mat4& transform, uint32_t transformFlags) {
  draw(Director::getInstance()->getRenderer(), transform, transformFlags);
}

std::string SkeletonRenderer::getDescription() const {
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "<SkeletonRenderer | tag = %d>", _tag);
  return buffer;
}

}  // namespace spine
