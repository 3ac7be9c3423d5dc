#pragma once
// What a camera clears its background with before it draws: nothing (the
// base brush), the depth buffer (depth brush), colour and depth (colour
// brush), or a sky box's six images (its faces are loaded and checked; the
// brush clears the depth buffer).
#include <string>

#include "base/CCHeld.h"
#include "base/CCRef.h"
#include "base/ccTypes.h"

NS_CC_BEGIN

class Camera;
class TextureCube;

class CameraBackgroundBrush : public Ref {
 public:
  enum class BrushType { NONE, DEPTH, COLOR, SKYBOX };

  static CameraBackgroundBrush* createNoneBrush();
  static CameraBackgroundBrush* createDepthBrush(float depth = 1.0f);
  static CameraBackgroundBrush* createColorBrush(const Color4F& color, float depth);
  // Null when a face cannot be loaded.
  static CameraBackgroundBrush* createSkyboxBrush(const std::string& positiveX, const std::string& negativeX,
                                                  const std::string& positiveY, const std::string& negativeY,
                                                  const std::string& positiveZ, const std::string& negativeZ);

  CameraBackgroundBrush() = default;
  virtual BrushType getBrushType() const { return BrushType::NONE; }
  // Clears for `camera` (GL context permitting; null camera: nothing).
  virtual void drawBackground(Camera* camera) {}
  virtual bool init() { return true; }
  virtual bool isValid() { return true; }
};

class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
 public:
  static CameraBackgroundDepthBrush* create(float depth);
  CameraBackgroundDepthBrush() = default;
  BrushType getBrushType() const override { return BrushType::DEPTH; }
  void drawBackground(Camera* camera) override;
  void setDepth(float depth) { _depth = depth; }
  float getDepth() const { return _depth; }

 protected:
  float _depth = 0.0f;
  bool _clearColor = false;
  Color4F _color = Color4F(0, 0, 0, 0);
};

class CameraBackgroundColorBrush : public CameraBackgroundDepthBrush {
 public:
  static CameraBackgroundColorBrush* create(const Color4F& color, float depth);
  CameraBackgroundColorBrush() { _clearColor = true; }
  BrushType getBrushType() const override { return BrushType::COLOR; }
  void setColor(const Color4F& color) { _color = color; }
  const Color4F& getColor() const { return _color; }
};

class CameraBackgroundSkyBoxBrush : public CameraBackgroundBrush {
 public:
  static CameraBackgroundSkyBoxBrush* create();
  // Null when a face cannot be loaded.
  static CameraBackgroundSkyBoxBrush* create(const std::string& positiveX, const std::string& negativeX,
                                             const std::string& positiveY, const std::string& negativeY,
                                             const std::string& positiveZ, const std::string& negativeZ);
  CameraBackgroundSkyBoxBrush() = default;
  ~CameraBackgroundSkyBoxBrush() override;
  BrushType getBrushType() const override { return BrushType::SKYBOX; }
  void drawBackground(Camera* camera) override;
  bool isValid() override { return _actived && _textureValid; }
  // Retained; null drops the texture.
  void setTexture(TextureCube* texture);
  TextureCube* getTexture() const { return _texture; }
  void setTextureValid(bool valid) { _textureValid = valid; }
  void setActived(bool actived) { _actived = actived; }
  bool isActived() const { return _actived; }

 private:
  Held<TextureCube> _texture{this};
  bool _actived = true;
  bool _textureValid = true;
};

NS_CC_END
