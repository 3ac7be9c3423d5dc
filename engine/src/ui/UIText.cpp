// Text widgets (declared in ui/UIText.h).
#include "ui/UIText.h"

#include "base/ccRefHold.h"
#include "platform/CCFileUtils.h"

// Shows text through one Label that each widget keeps as a protected child. Setters that can alter
// the text's extent change the label and then call labelChanged, which sizes the widget and has
// adaptRenderers place the label. _ignoreSize sets the direction: when on, the widget takes the
// size of its text; when off, it keeps _customSize, and Text lays its text out inside that. The
// free functions pick fonts, place and measure for a given Label, so other widgets can use them
// too.
NS_CC_BEGIN
namespace ui {

// --- shared -----------------------------------------------------------------------------

TextBase::TextBase() {
  // Must be set before setLabel, whose labelChanged already reads it to choose the size.
  _ignoreSize = true;
  setLabel(Label::create());
}

TextBase::~TextBase() = default;

void TextBase::setLabel(Label* label) {
  if (!label) return;
  // Keeps the incoming label alive through the swap. If it is the current label, removing it as a
  // child could otherwise drop its last reference before it is added again.
  RefHold hold(label);
  if (_labelRenderer) removeProtectedChild(_labelRenderer);
  _labelRenderer = label;
  addProtectedChild(label, -1);
  labelChanged();
}

Size TextBase::getVirtualRendererSize() const {
  if (!_labelRenderer) return Size();
  // Pending changes are laid out first, so the size belongs to the present text and font.
  _labelRenderer->updateContent();
  return _labelRenderer->getContentSize();
}

const std::string& TextBase::getString() const { return _labelRenderer->getString(); }
int TextBase::getStringLength() const { return _labelRenderer->getStringLength(); }

void TextBase::labelChanged() {
  // Goes to ProtectedNode directly and not through Widget::setContentSize, so _customSize keeps
  // the size the caller asked for and returns when _ignoreSize is switched off.
  if (_ignoreSize) ProtectedNode::setContentSize(getVirtualRendererSize());
  else ProtectedNode::setContentSize(_customSize);
  adaptRenderers();
}

// With fixedSize the label gets the widget's size as its layout box, so wrapping and alignment
// work within it; otherwise the label keeps its own dimensions. Either way its middle lies on the
// widget's middle: (100, 25) for 200 x 50.
void placeWidgetLabel(Label* label, const Size& widgetSize, bool fixedSize) {
  if (fixedSize) label->setDimensions(widgetSize.width, widgetSize.height);
  label->setAnchorPoint(Vec2(0.5f, 0.5f));
  label->setPosition(widgetSize.width / 2, widgetSize.height / 2);
}

// Measures the text without a box. Dimensions of 0 lift the limits, so the text is not wrapped;
// afterwards the old box is restored and laid out again, leaving the label as it was.
Size labelAutoRenderSize(Label* label) {
  // Has to be a copy, since the next line changes the label's own value.
  Size dimensions = label->getDimensions();
  label->setDimensions(0, 0);
  label->updateContent();
  Size size = label->getContentSize();
  label->setDimensions(dimensions.width, dimensions.height);
  label->updateContent();
  return size;
}

// The label sits in the middle of the widget.
void TextBase::adaptRenderers() {
  if (_labelRenderer) placeWidgetLabel(_labelRenderer, _contentSize, false);
}

// --- Text -------------------------------------------------------------------------------

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
  auto* text = new (std::nothrow) Text();
  return autoreleaseIf(text, text && text->init(textContent, fontName, fontSize));
}

bool Text::init() { return Widget::init(); }

bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize) {
  if (!Widget::init()) return false;
  setTouchEnabled(false);
  // The name comes first because it settles _type, which setFontSize reads to choose between the
  // TTF configuration and the system font size.
  setFontName(fontName);
  setFontSize(fontSize);
  setString(textContent);
  return true;
}

void Text::setString(const std::string& text) {
  _labelRenderer->setString(text);
  labelChanged();
}

// A name that exists as a file is used as a TTF font, any other as a system font name; the result
// tells the caller which it was. wasTTF is the kind in use before the call.
bool setWidgetLabelFont(Label* label, const std::string& name, float size, bool wasTTF) {
  if (FileUtils::getInstance()->isFileExist(name)) {
    // Starts from the present configuration, so settings other than path and size survive.
    TTFConfig config = label->getTTFConfig();
    config.fontFilePath = name;
    config.fontSize = size;
    label->setTTFConfig(config);
    return true;
  }
  label->setSystemFontName(name);
  if (wasTTF) label->requestSystemFontRefresh();
  label->setSystemFontSize(size);
  return false;
}

// The flag must match the font the label uses now; Text passes its _type, which setFontName keeps
// up to date.
void setWidgetLabelFontSize(Label* label, float size, bool ttf) {
  if (!ttf) {
    label->setSystemFontSize(size);
    return;
  }
  TTFConfig config = label->getTTFConfig();
  config.fontSize = size;
  label->setTTFConfig(config);
}

void Text::setFontSize(float size) {
  setWidgetLabelFontSize(_labelRenderer, size, _type == Type::TTF);
  _fontSize = size;
  labelChanged();
}

void Text::setFontName(const std::string& name) {
  // The old _type is read as the argument before the result replaces it.
  _type = setWidgetLabelFont(_labelRenderer, name, _fontSize, _type == Type::TTF) ? Type::TTF : Type::SYSTEM;
  _fontName = name;
  labelChanged();
}

Size Text::getAutoRenderSize() { return labelAutoRenderSize(_labelRenderer); }

// A widget of a size of its own takes the area as its size.
void Text::setTextAreaSize(const Size& size) {
  if (!_ignoreSize) {
    setContentSize(size);
    return;
  }
  // Remembered apart from the label, because a fixed widget size overwrites the label's
  // dimensions; ignoreContentAdaptWithSize(true) puts this area back.
  _textAreaSize = size;
  _labelRenderer->setDimensions(size.width, size.height);
  labelChanged();
}

void Text::ignoreContentAdaptWithSize(bool ignore) {
  // The text's own area first: the size that follows the text is measured in it.
  if (ignore) _labelRenderer->setDimensions(_textAreaSize.width, _textAreaSize.height);
  TextBase::ignoreContentAdaptWithSize(ignore);
}

// A widget of a size of its own lays its text out in that size.
void Text::adaptRenderers() {
  if (_labelRenderer) placeWidgetLabel(_labelRenderer, _contentSize, !_ignoreSize);
}

// Reads the label's box, so while _ignoreSize is off this is the widget's size and not
// _textAreaSize.
const Size& Text::getTextAreaSize() const { return _labelRenderer->getDimensions(); }

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
  _labelRenderer->setHorizontalAlignment(alignment);
  labelChanged();
}
TextHAlignment Text::getTextHorizontalAlignment() const { return _labelRenderer->getHorizontalAlignment(); }

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
  _labelRenderer->setVerticalAlignment(alignment);
  labelChanged();
}
TextVAlignment Text::getTextVerticalAlignment() const { return _labelRenderer->getVerticalAlignment(); }

void Text::setTextColor(const Color4B& color) { _labelRenderer->setTextColor(color); }
const Color4B& Text::getTextColor() const { return _labelRenderer->getTextColor(); }

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
  _labelRenderer->enableShadow(shadowColor, offset, blurRadius);
}
void Text::enableOutline(const Color4B& outlineColor, int outlineSize) {
  _labelRenderer->enableOutline(outlineColor, outlineSize);
  // The outline can change the extent of the text, so the widget is measured again.
  labelChanged();
}
void Text::enableGlow(const Color4B& glowColor) { _labelRenderer->enableGlow(glowColor); }
void Text::disableEffect() {
  _labelRenderer->disableEffect();
  labelChanged();
}
void Text::disableEffect(LabelEffect effect) {
  _labelRenderer->disableEffect(effect);
  labelChanged();
}
bool Text::isShadowEnabled() const { return _labelRenderer->isShadowEnabled(); }
Size Text::getShadowOffset() const { return _labelRenderer->getShadowOffset(); }
float Text::getShadowBlurRadius() const { return _labelRenderer->getShadowBlurRadius(); }
Color4B Text::getShadowColor() const { return Color4B(_labelRenderer->getShadowColor()); }
int Text::getOutlineSize() const { return _labelRenderer->getOutlineSize(); }
LabelEffect Text::getLabelEffectType() const { return _labelRenderer->getLabelEffectType(); }
Color4B Text::getEffectColor() const { return Color4B(_labelRenderer->getEffectColor()); }

// With the touch scale change on, a pressed text grows a little.
void Text::onPressStateChangedToNormal() {
  if (_touchScaleChangeEnabled) _labelRenderer->setScale(_normalScaleValueX, _normalScaleValueY);
}

void Text::onPressStateChangedToPressed() {
  if (!_touchScaleChangeEnabled) return;
  // The scale before the press is stored for the release: 1.0 grows to 1.1 and goes back to 1.0.
  // Widget::setBrightStyle drops a repeated style, so a second highlight in a row does not record
  // 1.1 as normal. Only the label is scaled, so the widget's touch area stays the same.
  _normalScaleValueX = _labelRenderer->getScaleX();
  _normalScaleValueY = _labelRenderer->getScaleY();
  _labelRenderer->setScale(_normalScaleValueX + 0.1f, _normalScaleValueY + 0.1f);
}

void Text::copySpecialProperties(Widget* model) {
  auto* text = dynamic_cast<Text*>(model);
  if (!text) return;
  setFontName(text->_fontName);
  setFontSize(text->_fontSize);
  setTextColor(text->getTextColor());
  setString(text->getString());
  setTouchScaleChangeEnabled(text->_touchScaleChangeEnabled);
  setTextHorizontalAlignment(text->getTextHorizontalAlignment());
  setTextVerticalAlignment(text->getTextVerticalAlignment());
  _textAreaSize = text->_textAreaSize;
  // copyProperties has already copied _ignoreSize. With it off, the label's box comes from the
  // widget's size in adaptRenderers, so the area is only stored.
  if (_ignoreSize) _labelRenderer->setDimensions(_textAreaSize.width, _textAreaSize.height);
  labelChanged();
}

// --- TextAtlas --------------------------------------------------------------------------

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap) {
  TextAtlas* atlas = create();
  if (atlas) atlas->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
  return atlas;
}

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
  _stringValue = stringValue;
  _charMapFileName = charMapFile;
  _itemWidth = itemWidth;
  _itemHeight = itemHeight;
  _startCharMap = startCharMap;
  // The first byte of startCharMap is the code of the first glyph: "0" gives 48. The cast keeps
  // bytes above 127 positive where char is signed, so 0xE9 gives 233 and not -23.
  int start = startCharMap.empty() ? 0 : static_cast<unsigned char>(startCharMap[0]);
  _labelRenderer->setCharMap(charMapFile, itemWidth, itemHeight, start);
  _labelRenderer->setString(stringValue);
  labelChanged();
}

void TextAtlas::setString(const std::string& value) {
  // An unchanged value skips the label update and the new layout.
  if (value == _stringValue) return;
  _stringValue = value;
  _labelRenderer->setString(value);
  labelChanged();
}

ResourceData TextAtlas::getRenderFile() const { return ResourceData{0, _charMapFileName, ""}; }

void TextAtlas::adaptRenderers() { TextBase::adaptRenderers(); }

void TextAtlas::copySpecialProperties(Widget* model) {
  if (auto* atlas = dynamic_cast<TextAtlas*>(model))
    setProperty(atlas->_stringValue, atlas->_charMapFileName, atlas->_itemWidth, atlas->_itemHeight,
                atlas->_startCharMap);
}

// --- TextBMFont -------------------------------------------------------------------------

TextBMFont* TextBMFont::create(const std::string& text, const std::string& filename) {
  TextBMFont* font = create();
  if (!font) return nullptr;
  font->setFntFile(filename);
  font->setString(text);
  return font;
}

void TextBMFont::setFntFile(const std::string& fileName) {
  // An empty name leaves the present font in place.
  if (fileName.empty()) return;
  _fntFileName = fileName;
  _labelRenderer->setBMFontFilePath(fileName);
  // The text is put in again with the font, which is how a fresh label from resetRender gets its
  // string back.
  _labelRenderer->setString(_stringValue);
  labelChanged();
}

void TextBMFont::setString(const std::string& value) {
  // Compared with the label and not with _stringValue, since a replaced label can be empty while
  // _stringValue still holds the text.
  if (value == _labelRenderer->getString()) return;
  _stringValue = value;
  _labelRenderer->setString(value);
  labelChanged();
}

ResourceData TextBMFont::getRenderFile() const { return ResourceData{0, _fntFileName, ""}; }

void TextBMFont::resetRender() {
  Label* fresh = Label::create();
  // The old label stays in use if no new one can be made.
  if (!fresh) return;
  setLabel(fresh);
  if (!_fntFileName.empty()) setFntFile(_fntFileName);
}

void TextBMFont::copySpecialProperties(Widget* model) {
  if (auto* font = dynamic_cast<TextBMFont*>(model)) {
    setFntFile(font->_fntFileName);
    setString(font->_stringValue);
  }
}

}  // namespace ui
NS_CC_END
