#pragma once
// A sprite that follows a Chipmunk body: its position and rotation are the
// body's, read when it is drawn or asked, and setting them moves the body.
#include <chipmunk/chipmunk.h>

#include "2d/CCSprite.h"

NS_CC_BEGIN
namespace extension {

// Whoever keeps Chipmunk structures alive (the script host) is told when a
// node (the holder) starts and stops referring to one, so a structure never
// goes while a node still draws from it. Unset, nothing is told.
struct PhysicsStructureKeeper {
  void (*hold)(void* structure, Ref* holder) = nullptr;
  void (*release)(void* structure, Ref* holder) = nullptr;
};
void setPhysicsStructureKeeper(const PhysicsStructureKeeper& keeper);
void holdPhysicsStructure(void* structure, Ref* holder);
void releasePhysicsStructure(void* structure, Ref* holder);

class PhysicsSprite : public Sprite {
 public:
  PhysicsSprite() = default;
  ~PhysicsSprite() override;

  static PhysicsSprite* create();
  static PhysicsSprite* create(const std::string& filename);
  static PhysicsSprite* create(const std::string& filename, const Rect& rect);
  static PhysicsSprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
  static PhysicsSprite* createWithSpriteFrameName(const std::string& spriteFrameName);

  // Whether the sprite's transform must be recomputed each frame: always, a
  // body moves without telling it.
  virtual bool isDirty() const { return true; }

  cpBody* getCPBody() const { return _body; }
  void setCPBody(cpBody* body);
  bool isIgnoreBodyRotation() const { return _ignoreBodyRotation; }
  void setIgnoreBodyRotation(bool ignore) { _ignoreBodyRotation = ignore; }

  const Vec2& getPosition() const override;
  void getPosition(float* x, float* y) const override;
  float getPositionX() const override { return getPosition().x; }
  float getPositionY() const override { return getPosition().y; }
  void setPosition(const Vec2& position) override { setPosition(position.x, position.y); }
  void setPosition(float x, float y) override;
  float getRotation() const override;
  void setRotation(float rotation) override;

  using Sprite::visit;
  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

 private:
  // Takes the body's position and angle into the node.
  void syncFromBody();

  cpBody* _body = nullptr;
  bool _ignoreBodyRotation = false;
  mutable Vec2 _bodyPosition;
};

}  // namespace extension
NS_CC_END
