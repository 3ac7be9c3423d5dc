#pragma once
// Text widgets on the label machinery: Text (a TTF or system-font label),
// TextAtlas (a character map) and TextBMFont (a bitmap font). Each keeps its
// label as a protected child; with the content adapting to the text (the
// default) the widget's size is the label's.
#include <string>

#include "2d/CCLabel.h"
#include "base/ccModuleRecords.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

// The font of a widget's label: a name that is a font file makes a TTF label
// of that file, anything else a system font of that name (`wasTTF`: the label
// had a TTF font before). Answers whether the label is TTF now.
bool setWidgetLabelFont(Label* label, const std::string& name, float size, bool wasTTF);
void setWidgetLabelFontSize(Label* label, float size, bool ttf);

// A widget's label, centred in the widget. A widget of a size of its own
// (`fixedSize`: it does not adapt to its text) lays the text out in its whole
// area, by the label's alignments and wrapped at the area's width; otherwise
// the label keeps the text area it has.
void placeWidgetLabel(Label* label, const Size& widgetSize, bool fixedSize);
// The size the label's text takes with no area to fit in.
Size labelAutoRenderSize(Label* label);

// What the three text widgets share: the label and the size that follows it.
class TextBase : public Widget {
 public:
  Size getVirtualRendererSize() const override;
  Node* getVirtualRenderer() override { return _labelRenderer; }
  const std::string& getString() const;
  int getStringLength() const;

 protected:
  TextBase();
  ~TextBase() override;
  void setLabel(Label* label);  // replaces the renderer
  void labelChanged();          // the label's text or font changed: adapt the size
  void adaptRenderers() override;
  Held<Label> _labelRenderer{this, "labelRenderer"};  // a protected child too
};

class Text : public TextBase {
  CC_UI_WIDGET_FACTORY(Text)
  enum class Type { SYSTEM, TTF };
  static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);
  bool init() override;
  bool init(const std::string& textContent, const std::string& fontName, float fontSize);

  void setString(const std::string& text);
  void setFontSize(float size);
  float getFontSize() const { return _fontSize; }
  void setFontName(const std::string& name);
  const std::string& getFontName() const { return _fontName; }
  Type getType() const { return _type; }
  void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
  bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }
  Size getAutoRenderSize();
  // The area the text is laid out in (aligned, wrapped at its width): the
  // widget's own size when the widget does not adapt to its text, else the
  // size set here (zero: the text's own size).
  void setTextAreaSize(const Size& size);
  const Size& getTextAreaSize() const;
  void ignoreContentAdaptWithSize(bool ignore) override;
  void setTextHorizontalAlignment(TextHAlignment alignment);
  TextHAlignment getTextHorizontalAlignment() const;
  void setTextVerticalAlignment(TextVAlignment alignment);
  TextVAlignment getTextVerticalAlignment() const;
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const;
  void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2), int blurRadius = 0);
  void enableOutline(const Color4B& outlineColor, int outlineSize = 1);
  void enableGlow(const Color4B& glowColor);
  void disableEffect();
  void disableEffect(LabelEffect effect);
  bool isShadowEnabled() const;
  Size getShadowOffset() const;
  float getShadowBlurRadius() const;
  Color4B getShadowColor() const;
  int getOutlineSize() const;
  LabelEffect getLabelEffectType() const;
  Color4B getEffectColor() const;

 protected:
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void adaptRenderers() override;
  void copySpecialProperties(Widget* model) override;

  Size _textAreaSize;
  std::string _fontName = "Thonburi";
  float _fontSize = 10;
  Type _type = Type::SYSTEM;
  bool _touchScaleChangeEnabled = false;
  float _normalScaleValueX = 1, _normalScaleValueY = 1;
};

class TextAtlas : public TextBase {
  CC_UI_WIDGET_FACTORY(TextAtlas)
  static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                           int itemHeight, const std::string& startCharMap);
  void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
                   const std::string& startCharMap);
  void setString(const std::string& value);
  ResourceData getRenderFile() const;
  void adaptRenderers() override;

 protected:
  void copySpecialProperties(Widget* model) override;
  std::string _stringValue, _charMapFileName, _startCharMap;
  int _itemWidth = 0, _itemHeight = 0;
};

class TextBMFont : public TextBase {
  CC_UI_WIDGET_FACTORY(TextBMFont)
  static TextBMFont* create(const std::string& text, const std::string& filename);
  void setFntFile(const std::string& fileName);
  void setString(const std::string& value);
  ResourceData getRenderFile() const;
  void resetRender();

 protected:
  void copySpecialProperties(Widget* model) override;
  std::string _fntFileName, _stringValue;
};

}  // namespace ui
NS_CC_END
