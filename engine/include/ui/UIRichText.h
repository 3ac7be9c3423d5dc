#pragma once
// Rich text: a widget that lays out a sequence of elements (runs of text,
// images, any node) in lines, wrapping at its width per word or per
// character, with a vertical space between lines. Without a width of its
// own (content adapting to the elements) it makes one line per line break.
#include <string>
#include <vector>

#include "2d/CCLabel.h"
#include "base/CCVector.h"
#include "ui/UIWidget.h"

NS_CC_BEGIN
namespace ui {

class RichElement : public Ref {
 public:
  enum class Type { TEXT, IMAGE, CUSTOM, NEWLINE };
  RichElement() = default;
  bool init(int tag, const Color3B& color, GLubyte opacity);
  Type getType() const { return _type; }
  int getTag() const { return _tag; }
  const Color3B& getColor() const { return _color; }
  GLubyte getOpacity() const { return _opacity; }

 protected:
  Type _type = Type::TEXT;
  int _tag = 0;
  Color3B _color = Color3B::WHITE;
  GLubyte _opacity = 255;
};

class RichElementText : public RichElement {
 public:
  enum { ITALICS_FLAG = 1, BOLD_FLAG = 2, UNDERLINE_FLAG = 4, STRIKETHROUGH_FLAG = 8, URL_FLAG = 16 };
  RichElementText() { _type = Type::TEXT; }
  static RichElementText* create(int tag, const Color3B& color, GLubyte opacity, const std::string& text,
                                 const std::string& fontName, float fontSize, uint32_t flags = 0,
                                 const std::string& url = "");
  bool init(int tag, const Color3B& color, GLubyte opacity, const std::string& text, const std::string& fontName,
            float fontSize, uint32_t flags, const std::string& url);
  const std::string& getText() const { return _text; }
  const std::string& getFontName() const { return _fontName; }
  float getFontSize() const { return _fontSize; }
  uint32_t getFlags() const { return _flags; }
  const std::string& getUrl() const { return _url; }

 protected:
  std::string _text, _fontName, _url;
  float _fontSize = 0;
  uint32_t _flags = 0;
};

class RichElementImage : public RichElement {
 public:
  RichElementImage() { _type = Type::IMAGE; }
  static RichElementImage* create(int tag, const Color3B& color, GLubyte opacity, const std::string& filePath);
  bool init(int tag, const Color3B& color, GLubyte opacity, const std::string& filePath);
  // A width or height above zero scales the image to it.
  void setWidth(int width) { _width = width; }
  void setHeight(int height) { _height = height; }
  const std::string& getFilePath() const { return _filePath; }

 protected:
  friend class RichText;
  std::string _filePath;
  int _width = -1, _height = -1;
};

class RichElementCustomNode : public RichElement {
 public:
  RichElementCustomNode() { _type = Type::CUSTOM; }
  ~RichElementCustomNode() override;
  static RichElementCustomNode* create(int tag, const Color3B& color, GLubyte opacity, Node* customNode);
  bool init(int tag, const Color3B& color, GLubyte opacity, Node* customNode);
  Node* getCustomNode() const { return _customNode; }

 protected:
  Held<Node> _customNode{this, "customNode"};
};

// A line break (from XML's <br/>).
class RichElementNewLine : public RichElement {
 public:
  RichElementNewLine() { _type = Type::NEWLINE; }
};

class RichText : public Widget {
  CC_UI_WIDGET_FACTORY(RichText)
  enum class WrapMode { WRAP_PER_WORD, WRAP_PER_CHAR };

  RichText();
  ~RichText() override;
  // Elements from XML text: texts, <font face size color>, <b>, <i>, <u>,
  // <del>, <a href>, <img src width height/>, <br/>; null for text that is
  // no such XML.
  static RichText* createWithXML(const std::string& xml);
  bool initWithXML(const std::string& xml);

  void insertElement(RichElement* element, int index);
  void pushBackElement(RichElement* element);
  bool refusesElement(const RichElement* element) const;
  void removeElement(int index);
  void removeElement(RichElement* element);
  ssize_t getElementCount() const { return _richElements.size(); }
  void setVerticalSpace(float space);
  float getVerticalSpace() const { return _verticalSpace; }
  void setWrapMode(WrapMode mode);
  WrapMode getWrapMode() const { return _wrapMode; }
  // Lays the elements out now (otherwise done before drawing, when changed).
  void formatText();
  int getLineCount() const { return static_cast<int>(_lineCount); }

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void ignoreContentAdaptWithSize(bool ignore) override;
  Size getVirtualRendererSize() const override { return _formattedSize; }

 protected:
  struct Piece;
  void adaptRenderers() override;
  void copySpecialProperties(Widget* model) override;
  void changed() { _formatTextDirty = true; }
  // Notes the node of a custom element taken into the list as a part of
  // this rich text / forgets it as the element leaves (ccSideWalks.h).
  void notePart(const RichElement* element, bool held);
  friend class RichElementCustomNode;

  HeldVector<RichElement> _richElements{this};
  Held<Node> _container{this, "container"};
  float _verticalSpace = 0;
  WrapMode _wrapMode = WrapMode::WRAP_PER_WORD;
  bool _formatTextDirty = true;
  size_t _lineCount = 0;
  Size _formattedSize;
};

}  // namespace ui
NS_CC_END
