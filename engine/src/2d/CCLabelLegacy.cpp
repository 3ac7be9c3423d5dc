// LabelAtlas, LabelBMFont and LabelTTF (declared in 2d/CCLabel.h).
#include "2d/CCLabel.h"
#include "base/CCDirector.h"
#include "renderer/CCTextureAtlas.h"
#include "CCLabelSupport.h"
#include "base/ccAutoreleaseIf.h"
#include "platform/CCCommon.h"
#include "renderer/CCTexture2D.h"

// Three label node classes that turn text into something drawable in two ways. LabelAtlas builds
// its own quads, cutting one fixed-size cell per byte out of a char-map texture, and rebuilds them
// whenever text, displayed colour or displayed opacity changes. LabelBMFont and LabelTTF draw
// nothing here: each owns an inner Label child, forwards its setters to it, and then copies the
// child's content size so that layout and anchoring of the outer node match the text. LabelTTF
// also keeps a FontDefinition as its master state, which apply() pushes to the child as a whole.
NS_CC_BEGIN

using namespace labelsupport;

namespace {

// The inner label of the legacy labels: a child at the origin.
Label* innerLabel(Node* owner) {
  auto* label = new (std::nothrow) Label();
  if (!label) return nullptr;
  label->setAnchorPoint(Vec2::ZERO);
  label->setPosition(Vec2::ZERO);
  // The child list takes its own reference here, so the caller can drop the one from `new` once it
  // has stored the pointer.
  owner->addChild(label);
  return label;  // with the reference of `new`
}
}  // namespace

// --- LabelAtlas ----------------------------------------------------------------------------

LabelAtlas* LabelAtlas::create() {
  // No init runs here, so the label has no char map or item size until one of the initWithString
  // overloads is called.
  auto* label = new (std::nothrow) LabelAtlas();
  return autoreleaseIf(label, label != nullptr);
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap) {
  auto* label = new (std::nothrow) LabelAtlas();
  return autoreleaseIf(label, label && label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap));
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& fntFile) {
  auto* label = new (std::nothrow) LabelAtlas();
  return autoreleaseIf(label, label && label->initWithString(string, fntFile));
}

// Checks come before any member is written, so a missing file or a zero or negative item size
// returns false and leaves the label as it was.
bool LabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap) {
  std::string path = existingFile(charMapFile, "LabelAtlas");
  if (path.empty()) return false;
  if (itemWidth <= 0 || itemHeight <= 0) {
    log("LabelAtlas: item size %d x %d", itemWidth, itemHeight);
    return false;
  }
  _charMapFile = path;
  _itemWidth = itemWidth;
  _itemHeight = itemHeight;
  // Kept as a byte value from 0 to 255, the same range updateAtlasValues gives each character
  // before it subtracts this start.
  _mapStartChar = static_cast<unsigned char>(startCharMap);
  if (Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path)) setTexture(texture);
  setString(string);
  return true;
}

// Takes the cell size, first character and texture path from the property list, then runs the
// char-map overload, which applies its own checks to those values.
bool LabelAtlas::initWithString(const std::string& string, const std::string& fntFile) {
  CharMapInfo info;
  if (!readCharMapPlist(fntFile, &info)) return false;
  return initWithString(string, info.textureFile, info.itemWidth, info.itemHeight, info.firstChar);
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap) {
  if (!texture || itemWidth <= 0 || itemHeight <= 0) {
    log("LabelAtlas: no texture, or item size %d x %d", itemWidth, itemHeight);
    return false;
  }
  setTexture(texture);
  _itemWidth = itemWidth;
  _itemHeight = itemHeight;
  _mapStartChar = static_cast<unsigned char>(startCharMap);
  setString(string);
  return true;
}

// The width counts every byte, including those that have no item in the map: 5 bytes with items 16
// wide give 80. The quads depend on the text, so they are rebuilt at once.
void LabelAtlas::setString(const std::string& label) {
  _string = label;
  // One item per byte: char maps hold single-byte characters.
  setContentSize(Size(static_cast<float>(label.size() * _itemWidth), static_cast<float>(_itemHeight)));
  updateAtlasValues();
}

// Rebuilds all quads from _string. Texture, cell grid, text and colour all end up baked into the
// vertices, so a change to one of them shows only after this has run again.
void LabelAtlas::updateAtlasValues() {
  if (!_textureAtlas) return;
  _textureAtlas->removeAllQuads();
  // Cleared before the next check, so that an early return draws nothing instead of the quads of
  // the previous text.
  _quadsToDraw = 0;
  Texture2D* texture = getTexture();
  // Zero sizes are stopped here because the code below divides by the texture size and by
  // _itemsPerRow.
  if (!texture || _itemsPerRow <= 0 || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return;
  const float texW = static_cast<float>(texture->getPixelsWide()), texH = static_cast<float>(texture->getPixelsHigh());
  const long items = static_cast<long>(_itemsPerRow) * _itemsPerColumn;
  // Read once, since all characters of the label share one colour.
  const Color4B color = quadColor();
  for (size_t i = 0; i < _string.size(); ++i) {
    // With _mapStartChar 48, the byte '5' (53) gives index 5, while a space (32) gives -16 and is
    // skipped. Without the cast to unsigned char, bytes above 127 would turn negative where char
    // is signed.
    long index = static_cast<long>(static_cast<unsigned char>(_string[i])) - _mapStartChar;
    if (index < 0 || index >= items) continue;  // no item for this character
    // Cells are numbered row by row from the top left. With 4 items per row, 16 x 16 items and a
    // 64 x 64 texture, index 5 is column 1, row 1, so left and top are both 16 / 64 = 0.25.
    float left = (index % _itemsPerRow) * _itemWidth / texW, top = (index / _itemsPerRow) * _itemHeight / texH;
    V3F_C4B_T2F_Quad quad;
    // The position follows the byte's place in the string, not the number of quads so far: a
    // skipped character leaves a gap one item wide, in step with the width set by setString.
    float x0 = static_cast<float>(i * _itemWidth);
    quad.bl.vertices = Vec3(x0, 0, 0);
    quad.br.vertices = Vec3(x0 + _itemWidth, 0, 0);
    quad.tl.vertices = Vec3(x0, static_cast<float>(_itemHeight), 0);
    quad.tr.vertices = Vec3(x0 + _itemWidth, static_cast<float>(_itemHeight), 0);
    // Texture rows count downwards while vertex y counts upwards, so the top vertices take the
    // smaller t.
    quad.tl.texCoords = Tex2F(left, top);
    quad.tr.texCoords = Tex2F(left + _itemWidth / texW, top);
    quad.bl.texCoords = Tex2F(left, top + _itemHeight / texH);
    quad.br.texCoords = Tex2F(left + _itemWidth / texW, top + _itemHeight / texH);
    quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
    _textureAtlas->insertQuad(quad, _textureAtlas->getTotalQuads());
  }
  // Can be less than the string's length, because characters without an item add no quad.
  _quadsToDraw = _textureAtlas->getTotalQuads();
}

// The base class goes first so that the new displayed colour is in place when the quads are
// coloured again.
void LabelAtlas::updateDisplayedColor(const Color3B& parentColor) {
  AtlasNode::updateDisplayedColor(parentColor);
  updateAtlasValues();
}

void LabelAtlas::updateDisplayedOpacity(GLubyte parentOpacity) {
  AtlasNode::updateDisplayedOpacity(parentOpacity);
  updateAtlasValues();
}

// --- LabelBMFont -----------------------------------------------------------------------------

LabelBMFont* LabelBMFont::create() {
  // Succeeds only if the constructor got its inner label; the forwarding methods use _label
  // without a null check and rely on this.
  auto* label = new (std::nothrow) LabelBMFont();
  return autoreleaseIf(label, label && label->_label);
}

LabelBMFont* LabelBMFont::create(const std::string& str, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset) {
  auto* label = new (std::nothrow) LabelBMFont();
  return autoreleaseIf(label, label && label->initWithString(str, fntFile, width, alignment, imageOffset));
}

// The inner label is made here rather than in an init method, so it exists before any setter can
// be forwarded to it.
LabelBMFont::LabelBMFont() {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  _label = innerLabel(this);
  if (_label) _label->release();  // the reference of `new`: held now
}

LabelBMFont::~LabelBMFont() {
  _label.reset();
}

// The font is loaded first: if that fails, nothing else is changed and false is returned. The
// content size is copied last, once width, alignment and text have all had their effect on the
// layout.
bool LabelBMFont::initWithString(const std::string& str, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset) {
  if (!_label || !_label->setBMFontFilePath(fntFile, imageOffset)) return false;
  _fntFile = fntFile;
  _label->setMaxLineWidth(width);
  _label->setAlignment(alignment);
  _label->setString(str);
  follow();
  return true;
}

// Has to run after each change that can alter the layout of the inner label; otherwise the outer
// node keeps a stale size, and its centre anchor point would be off.
void LabelBMFont::follow() { setContentSize(_label->getContentSize()); }

void LabelBMFont::setString(const std::string& newString) {
  _label->setString(newString);
  follow();
}

const std::string& LabelBMFont::getString() const { return _label->getString(); }

void LabelBMFont::setAlignment(TextHAlignment alignment) {
  _label->setAlignment(alignment);
  follow();
}

void LabelBMFont::setWidth(float width) {
  _label->setMaxLineWidth(width);
  follow();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
  _label->setLineBreakWithoutSpace(breakWithoutSpace);
  follow();
}

// Asking for the current file again does no work. The name is stored only after a successful load,
// so after a failure _fntFile still names the font in use and the same request can be tried again.
void LabelBMFont::setFntFile(const std::string& fntFile, const Vec2& imageOffset) {
  if (fntFile == _fntFile || !_label->setBMFontFilePath(fntFile, imageOffset)) return;
  _fntFile = fntFile;
  follow();
}

const BlendFunc& LabelBMFont::getBlendFunc() const { return _label->getBlendFunc(); }
void LabelBMFont::setBlendFunc(const BlendFunc& blendFunc) { _label->setBlendFunc(blendFunc); }
Sprite* LabelBMFont::getLetter(int index) { return _label->getLetter(index); }

// --- LabelTTF ----------------------------------------------------------------------------

LabelTTF* LabelTTF::create() {
  auto* label = new (std::nothrow) LabelTTF();
  return autoreleaseIf(label, label && label->initWithString("", "Helvetica", 12));
}

LabelTTF* LabelTTF::create(const std::string& string, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
  auto* label = new (std::nothrow) LabelTTF();
  return autoreleaseIf(label,
                      label && label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment));
}

LabelTTF* LabelTTF::createWithFontDefinition(const std::string& string, FontDefinition& textDefinition) {
  auto* label = new (std::nothrow) LabelTTF();
  return autoreleaseIf(label, label && label->initWithStringAndTextDefinition(string, textDefinition));
}

// As in LabelBMFont, the inner label is created up front; the init methods return false if that
// failed, and the setters assume it is there.
LabelTTF::LabelTTF() {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  _label = innerLabel(this);
  if (_label) _label->release();  // the reference of `new`: held now
}

LabelTTF::~LabelTTF() {
  _label.reset();
}

// Fills only the font, size, dimensions and alignment fields of _definition; fill colour, shadow
// and stroke keep the values they already have. Success means that the inner label reports a font
// after apply().
bool LabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
  if (!_label) return false;
  _definition._fontName = fontName;
  // The definition holds whole sizes, so the fraction is cut off: 12.7 becomes 12.
  _definition._fontSize = static_cast<int>(fontSize);
  _definition._dimensions = dimensions;
  _definition._alignment = hAlignment;
  _definition._vertAlignment = vAlignment;
  _label->setString(string);
  apply();
  return _label->hasFont();
}

// Replaces the whole definition with a copy, so later changes to the caller's object have no
// effect on this label.
bool LabelTTF::initWithStringAndTextDefinition(const std::string& string, FontDefinition& textDefinition) {
  if (!_label) return false;
  _definition = textDefinition;
  _label->setString(string);
  apply();
  return _label->hasFont();
}

// Pushes every field of _definition to the inner label, not just the changed one. That is why
// setters may update a field and leave the rest to a later call.
void LabelTTF::apply() {
  const FontDefinition& d = _definition;
  _label->setSystemFontName(d._fontName);
  _label->setSystemFontSize(static_cast<float>(d._fontSize));
  _label->setDimensions(d._dimensions.width, d._dimensions.height);
  _label->setAlignment(d._alignment, d._vertAlignment);
  _label->enableWrap(d._enableWrap);
  // The definition stores fill colour and alpha apart; the inner label wants them as one colour.
  _label->setTextColor(Color4B(d._fontFillColor.r, d._fontFillColor.g, d._fontFillColor.b, d._fontAlpha));
  if (d._shadow._shadowEnabled) {
    // The shadow is black, with its opacity scaled from 0..1 to a byte: 0.5 * 255 = 127.5 is cut
    // to 127. The blur loses its fraction too.
    _label->enableShadow(Color4B(0, 0, 0, static_cast<GLubyte>(d._shadow._shadowOpacity * 255)),
                         d._shadow._shadowOffset, static_cast<int>(d._shadow._shadowBlur));
  } else {
    // An effect from an earlier apply() would stay on the inner label if it were not turned off
    // here; the outline below is treated the same way.
    _label->disableEffect(LabelEffect::SHADOW);
  }
  if (d._stroke._strokeEnabled) {
    const FontStroke& s = d._stroke;
    _label->enableOutline(Color4B(s._strokeColor.r, s._strokeColor.g, s._strokeColor.b, s._strokeAlpha),
                          static_cast<int>(s._strokeSize));
  } else {
    _label->disableEffect(LabelEffect::OUTLINE);
  }
  // Last, because font, dimensions, wrapping and effects can all change the size of the text.
  setContentSize(_label->getContentSize());
}

void LabelTTF::setTextDefinition(const FontDefinition& theDefinition) {
  _definition = theDefinition;
  apply();
}

const FontDefinition& LabelTTF::getTextDefinition() { return _definition; }

// With mustUpdateTexture false only _definition changes, and the shadow appears with the next
// apply(), whichever setter triggers it. Several changes can be grouped that way, with true passed
// on the last one.
void LabelTTF::enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool mustUpdateTexture) {
  _definition._shadow._shadowEnabled = true;
  _definition._shadow._shadowOffset = shadowOffset;
  _definition._shadow._shadowOpacity = shadowOpacity;
  _definition._shadow._shadowBlur = shadowBlur;
  if (mustUpdateTexture) apply();
}

// Only the flag is cleared; offset, opacity and blur stay in the definition.
void LabelTTF::disableShadow(bool mustUpdateTexture) {
  _definition._shadow._shadowEnabled = false;
  if (mustUpdateTexture) apply();
}

// Sets colour and size but not the stroke's alpha, which keeps the value it has in _definition.
void LabelTTF::enableStroke(const Color3B& strokeColor, float strokeSize, bool mustUpdateTexture) {
  _definition._stroke._strokeEnabled = true;
  _definition._stroke._strokeColor = strokeColor;
  _definition._stroke._strokeSize = strokeSize;
  if (mustUpdateTexture) apply();
}

void LabelTTF::disableStroke(bool mustUpdateTexture) {
  _definition._stroke._strokeEnabled = false;
  if (mustUpdateTexture) apply();
}

void LabelTTF::setFontFillColor(const Color3B& tintColor, bool mustUpdateTexture) {
  _definition._fontFillColor = tintColor;
  if (mustUpdateTexture) apply();
}

// The text lives in the inner label, not in _definition, so apply() is not needed. Changes still
// waiting in the definition are not picked up here.
void LabelTTF::setString(const std::string& label) {
  _label->setString(label);
  setContentSize(_label->getContentSize());
}

const std::string& LabelTTF::getString() const { return _label->getString(); }

// This setter and the ones below have no mustUpdateTexture flag: each calls apply() at once, which
// also brings in changes that were held back earlier.
void LabelTTF::setHorizontalAlignment(TextHAlignment alignment) {
  _definition._alignment = alignment;
  apply();
}

void LabelTTF::setVerticalAlignment(TextVAlignment verticalAlignment) {
  _definition._vertAlignment = verticalAlignment;
  apply();
}

void LabelTTF::setDimensions(const Size& dim) {
  _definition._dimensions = dim;
  apply();
}

void LabelTTF::setFontSize(float fontSize) {
  _definition._fontSize = static_cast<int>(fontSize);
  apply();
}

void LabelTTF::setFontName(const std::string& fontName) {
  _definition._fontName = fontName;
  apply();
}

const BlendFunc& LabelTTF::getBlendFunc() const { return _label->getBlendFunc(); }
void LabelTTF::setBlendFunc(const BlendFunc& blendFunc) { _label->setBlendFunc(blendFunc); }

NS_CC_END
