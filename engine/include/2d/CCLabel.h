#pragma once
// Labels: the unified label (system-font, TTF, bitmap-font and char-map
// text; CCLabel.cpp), the legacy atlas, bitmap-font and TTF labels
// (CCLabelLegacy.cpp) and the text field (CCTextFieldTTF.cpp).
//
// A label measures its text with the real font: FreeType for TTF and
// system fonts, the ".fnt" description for bitmap fonts, the item size for
// char maps. Its content size is the laid-out text (or its dimensions).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ccNativeMemory.h"
#include "2d/CCAtlasNode.h"
#include "2d/CCNode.h"
#include "base/ccTypes.h"

NS_CC_BEGIN

class Sprite;
class Texture2D;
class FontFreeType;
class Camera;
class BMFontConfiguration;

enum class GlyphCollection { DYNAMIC, NEHE, ASCII, CUSTOM };

enum class LabelEffect { NORMAL, OUTLINE, SHADOW, GLOW, ITALICS, BOLD, UNDERLINE, STRIKETHROUGH, ALL };

typedef struct _ttfConfig {
  std::string fontFilePath;
  float fontSize;
  GlyphCollection glyphs;
  const char* customGlyphs;
  bool distanceFieldEnabled;
  int outlineSize;
  bool italics = false;
  bool bold = false;
  bool underline = false;
  bool strikethrough = false;

  _ttfConfig(const std::string& filePath = "", float size = 12, const GlyphCollection& glyphCollection = GlyphCollection::DYNAMIC,
             const char* customGlyphCollection = nullptr, bool useDistanceField = false, int outline = 0)
      : fontFilePath(filePath),
        fontSize(size),
        glyphs(glyphCollection),
        customGlyphs(customGlyphCollection),
        distanceFieldEnabled(useDistanceField),
        outlineSize(outline) {}
} TTFConfig;

// Where one character of a label ended up.
struct LabelLetter {
  char32_t character = 0;
  bool visible = false;  // a drawn glyph (not a space, line break or missing glyph)
  int line = 0;
  Vec2 position;  // centre of the glyph's box, node space
  Size size;
};

class Label : public Node {
 public:
  enum class Overflow { NONE, CLAMP, SHRINK, RESIZE_HEIGHT };
  enum class LabelType { TTF, BMFONT, CHARMAP, STRING_TEXTURE };

  static Label* create();
  static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                     const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                     TextVAlignment vAlignment = TextVAlignment::TOP);
  static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                              const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                              TextVAlignment vAlignment = TextVAlignment::TOP);
  static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                              TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
  static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                 const TextHAlignment& hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                 const Vec2& imageOffset = Vec2::ZERO);
  static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
  static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
  static Label* createWithCharMap(const std::string& plistFile);

  explicit Label(TextHAlignment hAlignment = TextHAlignment::LEFT, TextVAlignment vAlignment = TextVAlignment::TOP);
  ~Label() override;

  // --- fonts (each false, with a log line, when the font cannot be loaded) ---
  virtual bool setTTFConfig(const TTFConfig& ttfConfig);
  virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
  bool initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                   const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                   TextVAlignment vAlignment = TextVAlignment::TOP);
  bool initWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment = TextHAlignment::LEFT,
                   int maxLineWidth = 0);
  virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO,
                                 float fontSize = 0);
  const std::string& getBMFontFilePath() const { return _bmFontPath; }
  virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
  virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
  virtual bool setCharMap(const std::string& plistFile);
  virtual void setSystemFontName(const std::string& font);
  virtual const std::string& getSystemFontName() const { return _systemFont; }
  virtual void setSystemFontSize(float fontSize);
  virtual float getSystemFontSize() const { return _systemFontSize; }
  // Loads the system font again (and makes it the label's font).
  virtual void requestSystemFontRefresh();
  void setBMFontSize(float fontSize);
  float getBMFontSize() const;
  LabelType getLabelType() const { return _currentLabelType; }
  // Whether a font is loaded (a label made with `new` and no font has none).
  bool hasFont() const;

  // --- text -----------------------------------------------------------------------
  virtual void setString(const std::string& text);
  // setString(getString() + text). A single line that neither wraps nor
  // fits dimensions takes the new characters after its last one without
  // laying out the letters before them again (typing costs the same
  // however long the text is); anything else is laid out again whole.
  void appendString(const std::string& text);
  virtual const std::string& getString() const { return _utf8Text; }
  int getStringNumLines();
  int getStringLength();

  // --- layout ---------------------------------------------------------------------
  void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
  void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
  TextHAlignment getTextAlignment() const { return _hAlignment; }
  void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
  TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
  void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
  TextVAlignment getVerticalAlignment() const { return _vAlignment; }
  void setLineBreakWithoutSpace(bool breakWithoutSpace);
  void setMaxLineWidth(float maxLineWidth);
  float getMaxLineWidth() { return _maxLineWidth; }
  void setWidth(float width) { setDimensions(width, _labelHeight); }
  float getWidth() const { return _labelWidth; }
  void setHeight(float height) { setDimensions(_labelWidth, height); }
  float getHeight() const { return _labelHeight; }
  void setDimensions(float width, float height);
  const Size& getDimensions() const { return _labelDimensions; }
  void setLineHeight(float height);
  float getLineHeight() const;
  void setLineSpacing(float height);
  float getLineSpacing() const { return _lineSpacing; }
  void setAdditionalKerning(float space);
  float getAdditionalKerning() const { return _additionalKerning; }
  void enableWrap(bool enable);
  bool isWrapEnabled() const { return _enableWrap; }
  void setOverflow(Overflow overflow);
  Overflow getOverflow() const { return _overflow; }
  // With clipped margins a label of no fixed height is as tall as its
  // glyphs' ink, without the space above and below them in their lines.
  void setClipMarginEnabled(bool clipEnabled);
  bool isClipMarginEnabled() const { return _clipEnabled; }
  // Lays the text out again when something changed.
  virtual void updateContent();
  // The laid-out characters, in text order.
  const CountedVector<LabelLetter>& getLetters();
  // The font size the text is laid out with (smaller than the font's when
  // the shrink overflow made it fit).
  float getRenderingFontSize();
  // How far the drawn text reaches above the label's top: ink above the font's
  // ascender (accents over capitals, in some fonts "$" or tall letters) of
  // rendered text, which leaves the label's size and baseline as the font puts
  // them. 0 in a box, which moves its lines down as far as that ink would pass it.
  float getInkAbove();

  // --- colour and effects ---------------------------------------------------------
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return _textColor; }
  virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                            int blurRadius = 0);
  virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
  virtual void enableGlow(const Color4B& glowColor);
  virtual void enableItalics();
  virtual void enableBold();
  virtual void enableUnderline();
  virtual void enableStrikethrough();
  virtual void disableEffect();
  virtual void disableEffect(LabelEffect effect);
  bool isShadowEnabled() const { return _shadowEnabled; }
  Size getShadowOffset() const { return _shadowOffset; }
  float getShadowBlurRadius() const { return _shadowBlurRadius; }
  Color4F getShadowColor() const { return _shadowColor4F; }
  int getOutlineSize() const { return _outlineSize; }
  LabelEffect getLabelEffectType() const { return _currLabelEffect; }
  Color4F getEffectColor() const { return _effectColorF; }
  bool isItalicsEnabled() const { return _italicsEnabled; }
  bool isBoldEnabled() const { return _boldEnabled; }
  bool isUnderlineEnabled() const { return _underlineEnabled; }
  bool isStrikethroughEnabled() const { return _strikethroughEnabled; }
  const BlendFunc& getBlendFunc() const { return _blendFunc; }
  void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

  // The letter sprite of character `index` (a child of the label, kept in
  // place with the layout); null for an index out of range or a character
  // that draws nothing.
  virtual Sprite* getLetter(int letterIndex);

  void removeAllChildrenWithCleanup(bool cleanup) override;

  // Queues the text: one quad of the rendered text (TTF and system fonts)
  // or one quad per visible glyph of the font's page (bitmap fonts, char maps).
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  // The texture the label draws with (rendering the text first when it
  // changed); null when there is nothing to draw.
  Texture2D* getDrawTexture();

 public:
  // Where the glyph metrics come from (a FreeType font, a bitmap font, a char map).
  struct Source;

 protected:
  bool useSource(std::shared_ptr<Source> source, LabelType type);
  void relayout();
  // Lays the text out at `scale` times the font's size, with a line height
  // and spacing of the label's own `shrink` times theirs; false when
  // a letter's ink within its own cell (its advance, its line) passes the
  // content box (or, `withShadow`, the shadow a shrinking box holds does).
  bool layoutOnce(float scale, float shrink = 1, bool withShadow = true);
  // Whether appendString can lay out `added` (UTF-32) after the last letter.
  bool canAppendInPlace(const std::u32string& added) const;
  void placeLetterSprites();
  void loadSystemFont();
  void rebuildQuads();
  void renderTextTexture();
  // The glow of the text whose coverage (width x height) was rendered at fontSize pixels.
  void renderGlowTexture(const std::vector<unsigned char>& coverage, int width, int height, float fontSize);

  std::shared_ptr<Source> _source;
  LabelType _currentLabelType = LabelType::STRING_TEXTURE;
  std::string _utf8Text;
  std::u32string _utf32Text;
  TTFConfig _fontConfig;
  std::string _customGlyphs;  // kept for _fontConfig.customGlyphs
  std::string _systemFont = "Helvetica";
  float _systemFontSize = 12;
  bool _systemFontDirty = true;
  std::string _bmFontPath;
  float _bmFontSize = -1;
  float _bmOriginalSize = 0;
  TextHAlignment _hAlignment;
  TextVAlignment _vAlignment;
  float _maxLineWidth = 0;
  float _labelWidth = 0, _labelHeight = 0;
  Size _labelDimensions;
  float _lineHeight = 0;  // 0: the font's
  float _lineSpacing = 0;
  float _additionalKerning = 0;
  bool _enableWrap = true;
  bool _lineBreakWithoutSpaces = false;
  Overflow _overflow = Overflow::NONE;
  bool _clipEnabled = false;
  float _fontScale = 1;
  int _numberOfLines = 0;
  bool _contentDirty = false;
  CountedVector<LabelLetter> _letters;
  // Where the last layout left the pen on its last line, and the right end
  // of that line's last character that is not a space.
  float _penX = 0, _lineRight = 0;
  // How far rendered ink above the font's ascender passes the content's top (0 in a box that
  // holds its text), and the image rows drawn above the content for it.
  float _inkAbove = 0;
  int rowsAbove() const;
  void shadowMoved();
  std::map<int, Sprite*> _letterSprites;  // children, each held by the label (takeHold)

  Color4B _textColor = Color4B::WHITE;
  bool _shadowEnabled = false;
  Size _shadowOffset;
  float _shadowBlurRadius = 0;
  Color4F _shadowColor4F = Color4F::BLACK;
  int _outlineSize = 0;
  LabelEffect _currLabelEffect = LabelEffect::NORMAL;
  Color4F _effectColorF = Color4F::BLACK;
  bool _italicsEnabled = false, _boldEnabled = false, _underlineEnabled = false, _strikethroughEnabled = false;
  BlendFunc _blendFunc;

  // What draw() queues (node space), rebuilt when the layout or the text
  // colour changed.
  bool _quadsDirty = true;
  Held<Texture2D> _textTexture{this};     // the rendered text of TTF and system-font labels
  Held<Texture2D> _outlineTexture{this};  // its outline, when the font has one
  Held<Texture2D> _glowTexture{this};     // its glow, drawn over _glowQuad (larger than the text)
  V3F_C4B_T2F_Quad _glowQuad;
  CountedVector<V3F_C4B_T2F_Quad> _quads;
};

// Text drawn from a char-map image: one item of `itemWidth` by `itemHeight`
// pixels per character, starting at `startCharMap`.
class LabelAtlas : public AtlasNode {
 public:
  static LabelAtlas* create();
  static LabelAtlas* create(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                            int startCharMap);
  static LabelAtlas* create(const std::string& string, const std::string& fntFile);
  LabelAtlas() = default;

  bool initWithString(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                      int startCharMap);
  bool initWithString(const std::string& string, const std::string& fntFile);
  bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
  virtual void setString(const std::string& label);
  virtual const std::string& getString() const { return _string; }

  int getItemWidth() const { return _itemWidth; }
  int getItemHeight() const { return _itemHeight; }
  int getMapStartChar() const { return _mapStartChar; }
  const std::string& getCharMapFile() const { return _charMapFile; }
  // One quad per character with an item in the image.
  void updateAtlasValues() override;
  void updateDisplayedColor(const Color3B& parentColor) override;
  void updateDisplayedOpacity(GLubyte parentOpacity) override;

 protected:
  std::string _string;
  std::string _charMapFile;
  int _mapStartChar = 0;
};

// Bitmap-font text (a label inside).
class LabelBMFont : public Node {
 public:
  static LabelBMFont* create();
  static LabelBMFont* create(const std::string& str, const std::string& fntFile, float width = 0,
                             TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);
  LabelBMFont();
  ~LabelBMFont() override;

  bool initWithString(const std::string& str, const std::string& fntFile, float width = 0,
                      TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);
  virtual void setString(const std::string& newString);
  virtual const std::string& getString() const;
  virtual void setAlignment(TextHAlignment alignment);
  virtual void setWidth(float width);
  virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
  void setFntFile(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
  const std::string& getFntFile() const { return _fntFile; }
  const BlendFunc& getBlendFunc() const;
  void setBlendFunc(const BlendFunc& blendFunc);
  virtual Sprite* getLetter(int index);
  Label* getInnerLabel() const { return _label; }

 protected:
  void follow();
  Held<Label> _label{this, "label"};  // a child, and held
  std::string _fntFile;
};

// Text in a named system font with a font-definition record (a label inside).
class LabelTTF : public Node {
 public:
  static LabelTTF* create();
  static LabelTTF* create(const std::string& string, const std::string& fontName, float fontSize,
                          const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                          TextVAlignment vAlignment = TextVAlignment::TOP);
  static LabelTTF* createWithFontDefinition(const std::string& string, FontDefinition& textDefinition);
  LabelTTF();
  ~LabelTTF() override;

  bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                      const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                      TextVAlignment vAlignment = TextVAlignment::TOP);
  bool initWithStringAndTextDefinition(const std::string& string, FontDefinition& textDefinition);
  void setTextDefinition(const FontDefinition& theDefinition);
  const FontDefinition& getTextDefinition();
  void enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool mustUpdateTexture = true);
  void disableShadow(bool mustUpdateTexture = true);
  void enableStroke(const Color3B& strokeColor, float strokeSize, bool mustUpdateTexture = true);
  void disableStroke(bool mustUpdateTexture = true);
  void setFontFillColor(const Color3B& tintColor, bool mustUpdateTexture = true);
  virtual void setString(const std::string& label);
  virtual const std::string& getString() const;
  TextHAlignment getHorizontalAlignment() const { return _definition._alignment; }
  void setHorizontalAlignment(TextHAlignment alignment);
  TextVAlignment getVerticalAlignment() const { return _definition._vertAlignment; }
  void setVerticalAlignment(TextVAlignment verticalAlignment);
  const Size& getDimensions() const { return _definition._dimensions; }
  void setDimensions(const Size& dim);
  float getFontSize() const { return static_cast<float>(_definition._fontSize); }
  void setFontSize(float fontSize);
  const std::string& getFontName() const { return _definition._fontName; }
  void setFontName(const std::string& fontName);
  void setFlippedX(bool flippedX) { _flippedX = flippedX; }
  void setFlippedY(bool flippedY) { _flippedY = flippedY; }
  bool isFlippedX() const { return _flippedX; }
  bool isFlippedY() const { return _flippedY; }
  const BlendFunc& getBlendFunc() const;
  void setBlendFunc(const BlendFunc& blendFunc);
  Label* getInnerLabel() const { return _label; }

 protected:
  // Hands the definition to the inner label and takes its size.
  void apply();
  Held<Label> _label{this, "label"};  // a child, and held
  FontDefinition _definition;
  bool _flippedX = false, _flippedY = false;
};

// What the engine's text input sends to whatever takes it.
// At most one delegate is attached at a time: attaching one detaches the
// one before it, and typed text goes to the attached one.
class IMEDelegate {
 public:
  virtual ~IMEDelegate();
  // The attached delegate, or null.
  static IMEDelegate* attachedDelegate();
  virtual bool attachWithIME();
  virtual bool detachWithIME();
  virtual bool canAttachWithIME() { return false; }
  virtual void didAttachWithIME() {}
  virtual bool canDetachWithIME() { return false; }
  virtual void didDetachWithIME() {}
  virtual void insertText(const char* text, size_t len) {}
  virtual void deleteBackward() {}
  virtual const std::string& getContentText();
  bool isAttachedWithIME() const { return _attached; }

 protected:
  bool _attached = false;
};

class TextFieldTTF;

// Asked by a text field before it attaches, detaches, inserts or deletes:
// true refuses the step.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender) { return false; }
  virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender) { return false; }
  virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t nLen) { return false; }
  virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* delText, size_t nLen) { return false; }
};

// A label that takes text input through the input-method calls.
class TextFieldTTF : public Label, public IMEDelegate {
 public:
  static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                TextHAlignment alignment, const std::string& fontName, float fontSize);
  static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                float fontSize);
  TextFieldTTF();
  ~TextFieldTTF() override;

  bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                           const std::string& fontName, float fontSize);
  bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

  bool attachWithIME() override;
  bool detachWithIME() override;
  // A field that leaves the stage lets the input method go: its delegate
  // hears of it but cannot keep it attached.
  void onExit() override;
  bool canAttachWithIME() override { return true; }
  bool canDetachWithIME() override { return true; }
  void insertText(const char* text, size_t len) override;
  void deleteBackward() override;
  const std::string& getContentText() override { return _inputText; }

  // The entered text (the label shows the placeholder while it is empty).
  void setString(const std::string& text) override;
  const std::string& getString() const override { return _inputText; }
  void appendString(const std::string& text);
  // Characters (not bytes) of the entered text.
  std::size_t getCharCount() const { return _charCount; }
  void setPlaceHolder(const std::string& text);
  const std::string& getPlaceHolder() const { return _placeHolder; }
  void setColorSpaceHolder(const Color3B& color);
  void setColorSpaceHolder(const Color4B& color);
  const Color4B& getColorSpaceHolder() const { return _colorSpaceHolder; }
  void setTextColor(const Color4B& textColor);
  void setSecureTextEntry(bool value);
  bool isSecureTextEntry() const { return _secureTextEntry; }
  void setPasswordTextStyle(const std::string& text);
  const std::string& getPasswordTextStyle() const { return _passwordStyleText; }
  void setCursorEnabled(bool enabled);
  bool isCursorEnabled() const { return _cursorEnabled; }
  void setCursorChar(char cursor);
  char getCursorChar() const { return _cursorChar; }
  // Character index of the cursor, 0 .. getCharCount().
  void setCursorPosition(std::size_t cursorPosition);
  std::size_t getCursorPosition() const { return _cursorPosition; }
  // Puts the cursor at the character nearest to a point (world space).
  void setCursorFromPoint(const Vec2& point, const Camera* camera);
  // What the label shows: the placeholder, the text or its password form,
  // with the cursor character while the cursor is on and the field is
  // attached to the input method.
  const std::string& getDisplayedString() const { return Label::getString(); }
  void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
  TextFieldDelegate* getDelegate() const { return _delegate; }

 protected:
  void refreshDisplay();
  bool cursorShown() const { return _cursorEnabled && _attached; }

  TextFieldDelegate* _delegate = nullptr;

  std::string _inputText;
  std::string _placeHolder;
  std::size_t _charCount = 0;
  Color4B _colorSpaceHolder = Color4B(127, 127, 127, 255);
  Color4B _colorText = Color4B::WHITE;
  bool _secureTextEntry = false;
  std::string _passwordStyleText = "\xe2\x80\xa2";  // U+2022 bullet
  bool _cursorEnabled = false;
  std::size_t _cursorPosition = 0;
  char _cursorChar = '|';
};

NS_CC_END
