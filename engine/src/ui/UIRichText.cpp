// Rich text and its elements (declared in ui/UIRichText.h).
#include "ui/UIRichText.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unordered_map>

#include "../2d/ccSideWalks.h"
#include "2d/CCSprite.h"
#include "base/CCRefHolder.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCSAXParser.h"

// Turns a list of text, image, custom-node and line-break elements into nodes placed line by line.
// Editing the list calls changed(), and a dirty text is laid out by formatText() in the next
// visit. There TextRuns cuts each text into labels, a LineBuilder shared by all elements collects
// the nodes into lines, and its place() positions them and adds them to _container. XML input is
// first read into the same kinds of elements through a stack of styles. Whenever an element enters
// or leaves the list, notePart() must record it, so that custom nodes are counted once per place.
NS_CC_BEGIN
namespace ui {

// --- elements ---------------------------------------------------------------------------

bool RichElement::init(int tag, const Color3B& color, GLubyte opacity) {
  _tag = tag;
  _color = color;
  _opacity = opacity;
  return true;
}

RichElementText* RichElementText::create(int tag, const Color3B& color, GLubyte opacity, const std::string& text,
                                         const std::string& fontName, float fontSize, uint32_t flags,
                                         const std::string& url) {
  auto* element = new (std::nothrow) RichElementText();
  return autoreleaseIf(element, element && element->init(tag, color, opacity, text, fontName, fontSize, flags, url));
}

bool RichElementText::init(int tag, const Color3B& color, GLubyte opacity, const std::string& text,
                           const std::string& fontName, float fontSize, uint32_t flags, const std::string& url) {
  RichElement::init(tag, color, opacity);
  _text = text;
  _fontName = fontName;
  _fontSize = fontSize;
  _flags = flags;
  _url = url;
  return true;
}

RichElementImage* RichElementImage::create(int tag, const Color3B& color, GLubyte opacity,
                                           const std::string& filePath) {
  auto* element = new (std::nothrow) RichElementImage();
  return autoreleaseIf(element, element && element->init(tag, color, opacity, filePath));
}

bool RichElementImage::init(int tag, const Color3B& color, GLubyte opacity, const std::string& filePath) {
  RichElement::init(tag, color, opacity);
  _filePath = filePath;
  return true;
}

RichElementCustomNode::~RichElementCustomNode() = default;

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, GLubyte opacity,
                                                     Node* customNode) {
  auto* element = new (std::nothrow) RichElementCustomNode();
  return autoreleaseIf(element, element && element->init(tag, color, opacity, customNode));
}

namespace {

// The rich texts that keep this element in their lists, with how many
// places each.
template <class F>
void forEachHoldingRichText(const RichElement* element, F&& visit) {
  element->forEachDeclaredHolder([&](const Ref::HolderEntry& e) {
    if (auto* rich = dynamic_cast<RichText*>(e.holder)) visit(rich, e.count);
  });
}

}  // namespace

bool RichElementCustomNode::init(int tag, const Color3B& color, GLubyte opacity, Node* customNode) {
  // A node that holds a rich text keeping this element is refused: the rich
  // text would keep itself.
  bool refused = false;
  // Asked before anything is changed, so a refusal leaves the element as it was. This matters when
  // init() runs again on an element that is already in use; a new one has no holders yet.
  if (customNode && customNode != _customNode)
    forEachHoldingRichText(this, [&](RichText* rich, unsigned) { refused = refused || sidewalk::holds(customNode, rich); });
  if (refused) {
    log("RichElementCustomNode::init: a custom element cannot show a rich text that keeps it or a node that holds one");
    return false;
  }
  RichElement::init(tag, color, opacity);
  if (customNode == _customNode) return true;
  // Holds are counted per place: an element listed twice in one rich text gives up the old node
  // twice and takes the new one twice, matching what notePart() did on each insertion. It has to
  // run while _customNode still names the old node.
  forEachHoldingRichText(this, [&](RichText* rich, unsigned places) {
    for (unsigned i = 0; i < places; ++i) {
      sidewalk::letGoPart(rich, _customNode);
      sidewalk::holdPart(rich, customNode);
    }
    rich->changed();
  });
  _customNode = customNode;
  return true;
}

// --- layout -----------------------------------------------------------------------------

namespace {

// The number of bytes in a character, from its first byte: 0xe4 gives 3. A stray continuation byte
// (0x80 to 0xbf) counts as 1, so a reader still moves forward.
size_t utf8Length(unsigned char lead) { return lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4; }

// Pieces of a text to place: per word, a word with the spaces after it;
// per character, each character; a line break stands alone.
std::vector<std::string> tokensOf(const std::string& text, RichText::WrapMode mode) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      tokens.emplace_back("\n");
      ++i;
      continue;
    }
    size_t end;
    if (mode == RichText::WrapMode::WRAP_PER_CHAR) {
      // The limit keeps a character cut off at the end of the text from reaching past it.
      end = std::min(text.size(), i + utf8Length(static_cast<unsigned char>(text[i])));
    } else {
      // "ab  cd" gives "ab  " and "cd"; spaces at the start of a text form a piece of their own.
      // The piece is never empty, because a line break was handled above, so the loop always
      // advances.
      end = i;
      while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
      while (end < text.size() && text[end] == ' ') ++end;
    }
    tokens.push_back(text.substr(i, end - i));
    i = end;
  }
  return tokens;
}

Label* labelFor(const RichElementText& element) {
  Label* label;
  if (FileUtils::getInstance()->isFileExist(element.getFontName()))
    label = Label::createWithTTF("", element.getFontName(), element.getFontSize());
  else
    label = Label::createWithSystemFont("", element.getFontName(), element.getFontSize());
  // The callers use the label unchecked, so a font that cannot be used falls back to a plain
  // label.
  if (!label) label = Label::create();
  uint32_t flags = element.getFlags();
  if (flags & RichElementText::ITALICS_FLAG) label->enableItalics();
  if (flags & RichElementText::BOLD_FLAG) label->enableBold();
  // Links are underlined even without the underline flag.
  if (flags & (RichElementText::UNDERLINE_FLAG | RichElementText::URL_FLAG)) label->enableUnderline();
  if (flags & RichElementText::STRIKETHROUGH_FLAG) label->enableStrikethrough();
  label->setTextColor(Color4B(element.getColor(), element.getOpacity()));
  return label;
}

// Lines being filled left to right, each as high as its highest node.
class LineBuilder {
 public:
  // There is at least one line from the start, and place() never removes the last one, so
  // _lines.back() is valid throughout.
  explicit LineBuilder(float maxWidth) : _maxWidth(maxWidth) { _lines.emplace_back(); }
  float used() const { return _lines.back().width; }
  // Whether `width` more fits on the line; anything fits on an empty line.
  bool fits(float width) const { return used() == 0 || used() + width <= _maxWidth; }
  // Unlike fits(), this gives no exception to an empty line: with a maximum of 100, a width of 150
  // fits an empty line there but not here. TextRuns uses it because it must also consider text it
  // has not yet put on the line.
  bool fitsBeside(float width) const { return used() + width <= _maxWidth; }
  float maxWidth() const { return _maxWidth; }
  void add(Node* node, float width, float height) {
    Line& line = _lines.back();
    // The node starts where the line ends so far. The pointer is not retained, so the node has to
    // live until place() adds it to the container.
    line.nodes.push_back({node, line.width});
    line.width += width;
    line.height = std::max(line.height, height);
  }
  // A line break; an empty line is as high as the one before it, or `height`.
  void breakLine(float height = 0) {
    Line& line = _lines.back();
    // A line with nodes keeps their height; the given height counts only for a blank one, such as
    // the middle line of "a\n\nb".
    if (line.nodes.empty()) line.height = std::max(line.height, height);
    _lines.emplace_back();
  }
  // Places the nodes in `container`, lines from `top` down; the size taken.
  Size place(Node* container, float verticalSpace, float top, bool fromTop) {
    // The line opened by a final break is dropped, so "a\n" takes one line and not two.
    if (_lines.size() > 1 && _lines.back().nodes.empty() && _lines.back().height == 0) _lines.pop_back();
    float total = 0, widest = 0;
    for (size_t i = 0; i < _lines.size(); ++i) {
      // A blank line without a height copies the line above. Going from the top lets several in a
      // row pass the height on; a blank first line stays 0 high.
      if (_lines[i].nodes.empty() && _lines[i].height == 0 && i > 0) _lines[i].height = _lines[i - 1].height;
      total += _lines[i].height + (i ? verticalSpace : 0);
      widest = std::max(widest, _lines[i].width);
    }
    float y = fromTop ? top : total;
    for (size_t i = 0; i < _lines.size(); ++i) {
      y -= _lines[i].height + (i ? verticalSpace : 0);
      for (const auto& placed : _lines[i].nodes) {
        Node* node = placed.node;
        // The bounding box includes the node's scale. The anchor's share is added below so that
        // the lower left corner lands on the line's base whatever the anchor: x 30 with width 20
        // and anchor 0.5 gives 40.
        Size size = node->getBoundingBox().size;
        Vec2 anchor = node->getAnchorPoint();
        node->setPosition(placed.x + anchor.x * size.width, y + anchor.y * size.height);
        container->addChild(node);
      }
    }
    return Size(widest, total);
  }
  size_t lineCount() const { return _lines.size(); }

 private:
  struct Placed {
    Node* node;
    float x;
  };
  struct Line {
    std::vector<Placed> nodes;
    float width = 0, height = 0;
  };
  float _maxWidth;
  std::vector<Line> _lines;
};

// A text element's runs: tokens gathered into one label per line piece.
class TextRuns {
 public:
  // The probe label only measures and is never shown. It is retained because nothing else owns it,
  // and released in the destructor.
  TextRuns(const RichElementText& element, LineBuilder& lines) : _element(element), _lines(lines) {
    _probe = labelFor(element);
    _probe->retain();
    _lineHeight = measure("A").second;
    // A label's size leaves out the spaces at its end, so a space is measured between two letters
    // and the letters are subtracted.
    _spaceWidth = measure("A A").first - measure("AA").first;
  }
  ~TextRuns() { _probe->release(); }

  void add(const std::string& text, RichText::WrapMode mode) {
    for (const std::string& token : tokensOf(text, mode)) {
      if (token == "\n") {
        // The text gathered so far belongs to the line that ends here, so it is put down before
        // the break.
        flush();
        _lines.breakLine(_lineHeight);
        continue;
      }
      // The spaces after a word do not count when deciding whether it fits. For a piece of spaces
      // alone the search finds nothing, its result plus 1 wraps to 0, and the word is empty.
      std::string word = token.substr(0, token.find_last_not_of(' ') + 1);
      // A word wider than a whole line goes per character.
      if (mode == RichText::WrapMode::WRAP_PER_WORD && countCharacters(word) > 1 &&
          measure(word).first > _lines.maxWidth()) {
        // The characters carry on from the run in progress. The mode check above is false in the
        // inner call, so this goes only one level deep.
        add(token, RichText::WrapMode::WRAP_PER_CHAR);
        continue;
      }
      // used() covers what is already on the line, perhaps from earlier elements, and _run what is
      // still waiting. With a maximum of 100, 30 used and 75 for the run with this word, 105 is
      // too much, so the run is put down and the word opens the next line. When both are empty
      // there is no break, as it would only leave a blank line.
      if (!_lines.fitsBeside(measure(_run + word).first) && (_lines.used() > 0 || !_run.empty())) {
        flush();
        _lines.breakLine();
      }
      _run += token;
    }
    // What remains must be put down now, because the next element has its own font and colour.
    flush();
  }

 private:
  static size_t countCharacters(const std::string& text) {
    size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx; counting the others counts characters.
    for (unsigned char c : text) count += (c & 0xc0) != 0x80;
    return count;
  }
  // Width and height of a text in the element's font (remembered).
  std::pair<float, float> measure(const std::string& text) {
    // Setting a string on the probe means laying it out again, so sizes are kept for words that
    // return.
    auto found = _sizes.find(text);
    if (found != _sizes.end()) return found->second;
    _probe->setString(text);
    Size size = _probe->getContentSize();
    return _sizes[text] = {size.width, size.height};
  }
  void flush() {
    if (_run.empty()) return;
    Label* label = labelFor(_element);
    label->setString(_run);
    label->setAnchorPoint(Vec2::ZERO);
    Size size = label->getContentSize();
    // A label's size leaves out the spaces it ends with; the line does not.
    size_t spaces = _run.size() - (_run.find_last_not_of(' ') + 1);
    // For "ab  " the last letter is at 1, so 4 - 2 = 2 spaces are added: a label 20 wide with
    // spaces of 5 takes 30. Otherwise the next element would stick to the word.
    _lines.add(label, size.width + spaces * _spaceWidth, size.height);
    _run.clear();
  }

  const RichElementText& _element;
  LineBuilder& _lines;
  Label* _probe = nullptr;
  float _lineHeight = 0, _spaceWidth = 0;
  std::string _run;
  std::unordered_map<std::string, std::pair<float, float>> _sizes;
};

}  // namespace

RichText::RichText() {
  _ignoreSize = true;
  _container = Node::create();
  // The elements' nodes take the widget's colour and opacity through it.
  _container->setCascadeColorEnabled(true);
  _container->setCascadeOpacityEnabled(true);
  addProtectedChild(_container, 0);
}

RichText::~RichText() {
  // One hold is given up for each place in the list, the counterpart of the insertions.
  for (RichElement* element : _richElements) notePart(element, false);
  _container->removeAllChildren();
}

void RichText::notePart(const RichElement* element, bool held) {
  auto* custom = dynamic_cast<const RichElementCustomNode*>(element);
  // Only an element with a custom node has a hold to record; text, images and line breaks pass
  // through without effect.
  if (!custom || !custom->getCustomNode()) return;
  if (held)
    sidewalk::holdPart(this, custom->getCustomNode());
  else
    sidewalk::letGoPart(this, custom->getCustomNode());
}

// A custom element showing the rich text itself or a node that holds it
// (above it, or through child lists, stencils or parts) is refused: kept in
// the list, it would keep the rich text for ever.
bool RichText::refusesElement(const RichElement* element) const {
  auto* custom = dynamic_cast<const RichElementCustomNode*>(element);
  if (!custom || !custom->getCustomNode()) return false;
  if (!custom->getCustomNode()->isAtOrAbove(this) && !sidewalk::holds(custom->getCustomNode(), this)) return false;
  log("RichText: a custom element cannot show the rich text itself or a node that holds it");
  return true;
}

void RichText::insertElement(RichElement* element, int index) {
  if (!element || index < 0 || index > static_cast<int>(_richElements.size())) return;
  if (refusesElement(element)) return;
  _richElements.insert(index, element);
  notePart(element, true);
  changed();
}

void RichText::pushBackElement(RichElement* element) {
  if (!element || refusesElement(element)) return;
  _richElements.pushBack(element);
  notePart(element, true);
  changed();
}

void RichText::removeElement(int index) {
  if (index < 0 || index >= static_cast<int>(_richElements.size())) return;
  // Done before the erase, which may free the element.
  notePart(_richElements.at(index), false);
  _richElements.erase(index);
  changed();
}

void RichText::removeElement(RichElement* element) {
  // An element that is not in the list has no hold recorded, so giving one up would upset the
  // count.
  if (!element || !_richElements.contains(element)) return;
  notePart(element, false);
  _richElements.eraseObject(element);
  changed();
}

void RichText::setVerticalSpace(float space) {
  _verticalSpace = space;
  changed();
}

void RichText::setWrapMode(WrapMode mode) {
  _wrapMode = mode;
  changed();
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
  Widget::ignoreContentAdaptWithSize(ignore);
  changed();
}

void RichText::adaptRenderers() { changed(); }

void RichText::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // Layout waits for the visit, so several changes in between cost one pass.
  if (_formatTextDirty) formatText();
  Widget::visit(renderer, parentTransform, parentFlags);
}

void RichText::formatText() {
  // Cleared first, so a change that comes in during the layout stays marked for the next visit.
  _formatTextDirty = false;
  retain();
  // Takes out the earlier labels and sprites, and also frees the custom nodes from the container
  // so that they can be placed again.
  _container->removeAllChildren();
  // Without a fixed width nothing wraps by itself, and only line breaks start new lines.
  float maxWidth = !_ignoreSize && _customSize.width > 0 ? _customSize.width : std::numeric_limits<float>::max();
  LineBuilder lines(maxWidth);
  // Elements can be changed by nothing that runs here, but keep them alive.
  Vector<RichElement*> elements = _richElements.snapshot();
  for (RichElement* element : elements) {
    switch (element->getType()) {
      case RichElement::Type::TEXT: {
        auto* text = static_cast<RichElementText*>(element);
        // The runs object lives for this one element, but the lines go on: the next element
        // continues on the same line.
        TextRuns(*text, lines).add(text->getText(), _wrapMode);
        break;
      }
      case RichElement::Type::IMAGE: {
        auto* image = static_cast<RichElementImage*>(element);
        Sprite* sprite = Sprite::create(image->getFilePath());
        if (!sprite) break;
        Size own = sprite->getContentSize();
        // A size given for the image becomes a scale: 50 for an image 100 wide gives 0.5. The
        // check on the own size prevents a division by zero.
        if (image->_width > 0 && own.width > 0) sprite->setScaleX(image->_width / own.width);
        if (image->_height > 0 && own.height > 0) sprite->setScaleY(image->_height / own.height);
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setColor(image->getColor());
        sprite->setOpacity(image->getOpacity());
        // Read after scaling, so the line gets the width that is shown.
        Size size = sprite->getBoundingBox().size;
        if (!lines.fits(size.width)) lines.breakLine();
        lines.add(sprite, size.width, size.height);
        break;
      }
      case RichElement::Type::CUSTOM: {
        Node* node = static_cast<RichElementCustomNode*>(element)->getCustomNode();
        if (!node) break;
        // A node has one parent at a time, so it is taken from its present one before it goes to
        // the container.
        if (node->getParent()) node->removeFromParent();
        Size size = node->getBoundingBox().size;
        if (!lines.fits(size.width)) lines.breakLine();
        lines.add(node, size.width, size.height);
        break;
      }
      case RichElement::Type::NEWLINE:
        // No height is passed: a blank line made this way takes that of the line above in place().
        lines.breakLine();
        break;
    }
  }
  Size taken = lines.place(_container, _verticalSpace, _contentSize.height, !_ignoreSize);
  _lineCount = lines.lineCount();
  _formattedSize = taken;
  // Set on ProtectedNode directly, since here the size is a result of the layout and not one asked
  // of the widget.
  if (_ignoreSize) ProtectedNode::setContentSize(taken);
  endCallHold();
}

void RichText::copySpecialProperties(Widget* model) {
  auto* rich = dynamic_cast<RichText*>(model);
  if (!rich) return;
  // Copying from itself would clear the very list that is to be read.
  if (rich == this) return;
  for (RichElement* element : _richElements) notePart(element, false);
  _richElements.clear();
  for (RichElement* element : rich->_richElements) {
    // The elements are shared with the model, not cloned, so one whose node holds this rich text
    // has to be left out.
    if (refusesElement(element)) continue;
    _richElements.pushBack(element);
    notePart(element, true);
  }
  _verticalSpace = rich->_verticalSpace;
  _wrapMode = rich->_wrapMode;
  changed();
}

// --- XML --------------------------------------------------------------------------------

namespace {

Color3B colorOf(const char* text, const Color3B& otherwise) {
  // Takes exactly "#rrggbb": "#ff8000" gives 255, 128, 0. A missing attribute, another length or a
  // character that is not hexadecimal keeps the colour passed in.
  if (!text || text[0] != '#' || std::char_traits<char>::length(text) != 7) return otherwise;
  char* end = nullptr;
  unsigned long rgb = std::strtoul(text + 1, &end, 16);
  if (*end) return otherwise;
  return Color3B((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// Elements from the SAX events: a stack of text styles, one per open tag.
class RichXmlReader : public SAXDelegator {
 public:
  struct Style {
    std::string face = "Arial";
    float size = 12;
    Color3B color = Color3B::WHITE;
    uint32_t flags = 0;
    std::string url;
  };
  explicit RichXmlReader(Vector<RichElement*>& out) : _out(out) { _styles.emplace_back(); }

  void startElement(void*, const char* name, const char** atts) override {
    // Each tag starts from a copy of the style around it, so a "b" inside a red "font" is red and
    // bold.
    Style style = _styles.back();
    std::string tag = name;
    auto attribute = [&](const char* key) -> const char* {
      // Names and values alternate, and a null name ends the array.
      for (const char** a = atts; a && a[0]; a += 2)
        if (std::string(a[0]) == key) return a[1];
      return nullptr;
    };
    if (tag == "font") {
      if (const char* face = attribute("face")) style.face = face;
      if (const char* size = attribute("size")) style.size = static_cast<float>(std::atof(size));
      style.color = colorOf(attribute("color"), style.color);
    } else if (tag == "b") {
      style.flags |= RichElementText::BOLD_FLAG;
    } else if (tag == "i") {
      style.flags |= RichElementText::ITALICS_FLAG;
    } else if (tag == "u") {
      style.flags |= RichElementText::UNDERLINE_FLAG;
    } else if (tag == "del") {
      style.flags |= RichElementText::STRIKETHROUGH_FLAG;
    } else if (tag == "a") {
      style.flags |= RichElementText::URL_FLAG;
      if (const char* href = attribute("href")) style.url = href;
    } else if (tag == "img") {
      if (const char* src = attribute("src")) {
        RichElementImage* image = RichElementImage::create(0, style.color, 255, src);
        if (const char* width = attribute("width")) image->setWidth(std::atoi(width));
        if (const char* height = attribute("height")) image->setHeight(std::atoi(height));
        _out.pushBack(image);
      }
    } else if (tag == "br") {
      // A new element starts with one reference and the list adds its own; the release leaves the
      // list as sole owner.
      _out.pushBack(new RichElementNewLine());
      _out.back()->release();
    }
    // Every tag pushes a style, even an unknown one or one that shows nothing, because
    // endElement() pops one without looking at the name.
    _styles.push_back(style);
  }

  void endElement(void*, const char*) override {
    // The base style is never popped, so _styles.back() stays valid.
    if (_styles.size() > 1) _styles.pop_back();
  }

  void textHandler(void*, const char* s, size_t len) override {
    if (len == 0) return;
    const Style& style = _styles.back();
    // Line breaks within the text are kept and later start new lines, as tokensOf() treats them as
    // pieces of their own.
    _out.pushBack(RichElementText::create(0, style.color, 255, std::string(s, len), style.face, style.size,
                                          style.flags, style.url));
  }

 private:
  Vector<RichElement*>& _out;
  std::vector<Style> _styles;
};

}  // namespace

RichText* RichText::createWithXML(const std::string& xml) {
  auto* rich = new (std::nothrow) RichText();
  return autoreleaseIf(rich, rich && rich->init() && rich->initWithXML(xml));
}

bool RichText::initWithXML(const std::string& xml) {
  // Read into a list of its own first, so text that cannot be parsed adds nothing to the rich
  // text.
  Vector<RichElement*> elements;
  RichXmlReader reader(elements);
  SAXParser parser;
  if (!parser.init("UTF-8")) return false;
  parser.setDelegator(&reader);
  // XML allows one outermost element, while the text may be bare or hold several tags side by
  // side. The added root is an unknown tag to the reader and leaves the style unchanged.
  std::string document = "<root>" + xml + "</root>";
  std::string notWellFormed;
  if (!parser.parse(document.c_str(), document.size(), &notWellFormed)) {
    // A text refused for its bounds has had its line from the parser.
    if (!notWellFormed.empty())
      log("RichText: the XML text is not read: it is not well-formed XML (%s)", notWellFormed.c_str());
    return false;
  }
  for (RichElement* element : elements) {
    // The reader makes no custom elements, so refusesElement() need not be asked. The elements are
    // added after those already present.
    _richElements.pushBack(element);
    notePart(element, true);
  }
  changed();
  return true;
}

}  // namespace ui
NS_CC_END
