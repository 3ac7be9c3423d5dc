#pragma once
// Button: a widget with normal, pressed and disabled images and a title.
//
// Each image is drawn by a Scale9Sprite renderer of its own (sliced by its
// cap insets when scale-9 is on, else stretched whole) at the button's size;
// the one shown follows the state (normal, pressed while a touch holds it,
// disabled). Without a pressed or disabled image the normal one stands in.
// With the pressed action on, a press zooms the shown image and the title by
// the zoom scale, and the release zooms them back.
//
// The button holds its renderers and its title label (a reference of its own
// besides the protected-child list), so a renderer that a script removes or
// keeps stays valid for as long as anyone holds it.
//
// Size: content adapting to its images (the default) the button has the
// normal image's size, else the title's; a button with neither keeps the size
// it is given. Scale-9 buttons keep the size they are given.
#include <string>

#include "2d/CCLabel.h"
#include "base/ccModuleRecords.h"
#include "ui/UIScale9Sprite.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

class Button : public Widget {
  CC_UI_WIDGET_FACTORY(Button)
  Button();
  ~Button() override;
  // False when an image cannot be loaded: the renderer stays empty.
  static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                        const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);
  bool init() override;
  bool init(const std::string& normalImage, const std::string& selectedImage = "", const std::string& disableImage = "",
            TextureResType texType = TextureResType::LOCAL);

  // An empty name, or one that cannot be loaded, leaves that renderer empty;
  // the file records keep the name and type asked for.
  void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled = "",
                    TextureResType texType = TextureResType::LOCAL);
  void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
  void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
  void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
  ResourceData getNormalFile() const { return _normalFile; }
  ResourceData getPressedFile() const { return _pressedFile; }
  ResourceData getDisabledFile() const { return _disabledFile; }
  Size getNormalTextureSize() const { return _normalTextureSize; }

  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return _scale9Enabled; }
  void setCapInsets(const Rect& capInsets);
  void setCapInsetsNormalRenderer(const Rect& capInsets);
  const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
  void setCapInsetsPressedRenderer(const Rect& capInsets);
  const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
  void setCapInsetsDisabledRenderer(const Rect& capInsets);
  const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }
  Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
  Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
  Scale9Sprite* getRendererDisabled() const { return _buttonDisabledRenderer; }
  // Drop that image (and its file record).
  void resetNormalRender();
  void resetPressedRender();
  void resetDisabledRender();

  void setTitleText(const std::string& text);
  std::string getTitleText() const;
  void setTitleColor(const Color3B& color);
  Color3B getTitleColor() const;
  // A name that is a font file gives a TTF title, anything else a system font.
  void setTitleFontName(const std::string& fontName);
  std::string getTitleFontName() const { return _fontName; }
  void setTitleFontSize(float size);
  float getTitleFontSize() const { return _fontSize; }
  void setTitleAlignment(TextHAlignment hAlignment);
  void setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
  // The title label, made on first use.
  Label* getTitleRenderer();
  void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
  bool isPressedActionEnabled() const { return _pressedActionEnabled; }
  void setZoomScale(float scale) { _zoomScale = scale; }
  float getZoomScale() const { return _zoomScale; }

  Size getVirtualRendererSize() const override;
  Node* getVirtualRenderer() override;

  // Tag of the zoom actions the pressed action runs on the renderers.
  static const int ZOOM_ACTION_TAG = 0x2B77;

 protected:
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  void adaptRenderers() override;
  void copySpecialProperties(Widget* model) override;
  void loadImage(Scale9Sprite* renderer, ResourceData& record, bool& loaded, const std::string& name,
                 TextureResType texType);
  void applyRenderingType(Scale9Sprite* renderer, const Rect& capInsets);
  void createTitleRenderer();
  void titleChanged();
  void show(Scale9Sprite* renderer, float zoom, bool animate);

  // Protected children too (script may remove those).
  Held<Scale9Sprite> _buttonNormalRenderer{this, "buttonNormalRenderer"};
  Held<Scale9Sprite> _buttonClickedRenderer{this, "buttonClickedRenderer"};
  Held<Scale9Sprite> _buttonDisabledRenderer{this, "buttonDisabledRenderer"};
  Held<Label> _titleRenderer{this, "titleRenderer"};
  ResourceData _normalFile, _pressedFile, _disabledFile;
  bool _normalLoaded = false, _pressedLoaded = false, _disabledLoaded = false;
  Size _normalTextureSize;
  bool _scale9Enabled = false;
  Rect _capInsetsNormal, _capInsetsPressed, _capInsetsDisabled;
  bool _pressedActionEnabled = false;
  float _zoomScale = 0.1f;
  std::string _fontName;
  float _fontSize = 14;
  bool _titleTTF = false;
};

}  // namespace ui
NS_CC_END
