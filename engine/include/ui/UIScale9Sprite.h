#pragma once
// Scale9Sprite: one texture region drawn at a preferred size. Sliced (the
// default) it is cut into nine slices by its cap insets: the four corners keep
// their size, the edges stretch along their length and the centre both ways
// (when the preferred size is smaller than the corners, they shrink in
// proportion). Simple, the whole region is stretched.
//
// Cap insets are a rectangle in the image's untrimmed coordinates (origin top
// left): the centre slice; a trimmed frame's region sits at its offset inside
// the untrimmed image and the slices cut it where they cross it. The zero rectangle means the middle third both ways.
// In the gray state the image is drawn from a grayscale copy of its texture
// (luminance, alpha kept) with the colour's luminance.
#include <string>
#include <vector>

#include "2d/CCNode.h"
#include "2d/CCSprite.h"
#include "2d/CCSpriteFrame.h"
#include "base/ccAutoreleaseIf.h"
#include "base/ccTypes.h"

NS_CC_BEGIN

namespace ui {

class Scale9Sprite : public Node {
 public:
  enum class State { NORMAL, GRAY };
  enum class RenderingType { SIMPLE, SLICE };

  static Scale9Sprite* create();
  static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
  static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
  static Scale9Sprite* create(const std::string& file, const Rect& rect);
  static Scale9Sprite* create(const std::string& file);
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);

  // Centred anchor, colour and opacity cascading (also for scripts' `new`).
  Scale9Sprite();

  // An empty sprite (draws nothing).
  bool init() override;
  // A null sprite gives an empty one; otherwise the region `rect` of the
  // sprite's texture (the sprite's own rectangle when `rect` is zero).
  bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
  bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
  bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
            const Rect& capInsets);
  // As init, but keeps the preferred size when one was set; false for a
  // null sprite.
  bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
  bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize, const Rect& capInsets);
  // False when the file, or the frame, cannot be found.
  bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
  bool initWithFile(const std::string& file, const Rect& rect);
  bool initWithFile(const Rect& capInsets, const std::string& file);
  bool initWithFile(const std::string& file);
  bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
  bool initWithSpriteFrame(SpriteFrame* spriteFrame);
  bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
  bool initWithSpriteFrameName(const std::string& name);

  // Shows the frame's region (a null frame changes nothing).
  void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets = Rect::ZERO);
  // A new sprite of the same region with other cap insets (autoreleased).
  Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets) const;
  // Drops the image: nothing is drawn until another one is set.
  void resetRender();
  Sprite* getSprite() const { return _scale9Image; }

  void setState(State state);
  State getState() const { return _state; }
  void setRenderingType(RenderingType type);
  RenderingType getRenderingType() const { return _renderingType; }
  void setScale9Enabled(bool enabled) { setRenderingType(enabled ? RenderingType::SLICE : RenderingType::SIMPLE); }
  bool isScale9Enabled() const { return _renderingType == RenderingType::SLICE; }

  void setCapInsets(const Rect& capInsets);
  // The insets as given (zero: the default thirds apply).
  const Rect& getCapInsets() const { return _capInsets; }
  void setInsetLeft(float inset);
  void setInsetTop(float inset);
  void setInsetRight(float inset);
  void setInsetBottom(float inset);
  float getInsetLeft() const { return _insetLeft; }
  float getInsetTop() const { return _insetTop; }
  float getInsetRight() const { return _insetRight; }
  float getInsetBottom() const { return _insetBottom; }

  // The untrimmed size of the image; the preferred size is the content size.
  const Size& getOriginalSize() const { return _originalSize; }
  void setPreferredSize(const Size& size) { setContentSize(size); }
  const Size& getPreferredSize() const { return _contentSize; }

  void setFlippedX(bool flippedX);
  bool isFlippedX() const { return _flippedX; }
  void setFlippedY(bool flippedY);
  bool isFlippedY() const { return _flippedY; }
  void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
  const BlendFunc& getBlendFunc() const { return _blendFunc; }

  // The slices in node space, as draw() hands them on (none without image).
  const std::vector<V3F_C4B_T2F_Quad>& getQuads();

  void setContentSize(const Size& size) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

 protected:
  ~Scale9Sprite() override;
  bool setImage(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                const Rect& capInsets, bool keepSize);
  // The untrimmed size the slices are measured on (the region's size when
  // there is none).
  Size domainSize() const;
  // Insets from the cap rectangle, and back.
  void updateInsets();
  void applyInsets();
  void rebuildQuads();
  Color4B vertexColor() const;
  // The texture drawn: the image's, or in the gray state its grayscale copy.
  Texture2D* drawnTexture();

  Held<Sprite> _scale9Image{this, "scale9Image"};  // holds the texture
  Rect _rect;                      // the region in the texture, points
  bool _rotated = false;
  Size _originalSize;
  Vec2 _offset;  // the region's centre from the untrimmed image's centre (trimmed frames)
  Rect _capInsets;
  float _insetLeft = 0, _insetTop = 0, _insetRight = 0, _insetBottom = 0;
  State _state = State::NORMAL;
  RenderingType _renderingType = RenderingType::SLICE;
  bool _flippedX = false;
  bool _flippedY = false;
  BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
  Held<Texture2D> _graySource{this};   // the texture _grayTexture copies
  Held<Texture2D> _grayTexture{this};  // null when none could be made
  std::vector<V3F_C4B_T2F_Quad> _quads;
  bool _quadsDirty = true;
};

}  // namespace ui
NS_CC_END
