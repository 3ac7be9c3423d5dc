#pragma once
// Loading an image into a widget's renderer sprite (shared by the widgets
// that draw textures).
#include <string>

#include "2d/CCSprite.h"
#include "2d/CCSpriteFrame.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

// A file (LOCAL) or a sprite frame's name (PLIST) into `sprite`; an empty
// name, or one that names nothing, leaves the sprite without a texture.
// True when an image was loaded.
inline bool loadRendererTexture(Sprite* sprite, const std::string& name, Widget::TextureResType type) {
  if (!name.empty()) {
    if (type == Widget::TextureResType::PLIST) {
      if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        sprite->setSpriteFrame(frame);
        return true;
      }
    } else {
      sprite->setTexture(name);
      if (sprite->getTexture()) return true;
    }
  }
  sprite->setTexture(static_cast<Texture2D*>(nullptr));
  sprite->setTextureRect(Rect::ZERO);
  return false;
}

}  // namespace ui
NS_CC_END
