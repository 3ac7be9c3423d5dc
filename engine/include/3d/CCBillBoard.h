#pragma once
// A sprite that faces the camera every frame, whatever its own rotation:
// towards the camera's position (VIEW_POINT_ORIENTED) or parallel to the
// camera's plane (VIEW_PLANE_ORIENTED).
#include <string>

#include "2d/CCSprite.h"

NS_CC_BEGIN

class BillBoard : public Sprite {
 public:
  enum class Mode { VIEW_POINT_ORIENTED = 0, VIEW_PLANE_ORIENTED = 1 };

  static BillBoard* create(Mode mode = Mode::VIEW_POINT_ORIENTED);
  // Null for a missing image.
  static BillBoard* create(const std::string& filename, Mode mode = Mode::VIEW_POINT_ORIENTED);
  static BillBoard* create(const std::string& filename, const Rect& rect, Mode mode = Mode::VIEW_POINT_ORIENTED);
  // Null for a null texture.
  static BillBoard* createWithTexture(Texture2D* texture, Mode mode = Mode::VIEW_POINT_ORIENTED);

  BillBoard() = default;
  void setMode(Mode mode) { _mode = mode; }
  Mode getMode() const { return _mode; }
  // The world transform of the last draw (turned to the camera).
  const Mat4& getBillboardTransform() const { return _billboardTransform; }
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

 private:
  Mode _mode = Mode::VIEW_POINT_ORIENTED;
  Mat4 _billboardTransform;
};

NS_CC_END
