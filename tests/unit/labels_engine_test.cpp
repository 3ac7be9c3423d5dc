// The labels' native side: FreeType measurement against the font's own
// metrics, UTF-8 handling of the layout, and text entry through the
// input-method calls of TextFieldTTF.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "2d/CCFontFreeType.h"
#include "2d/CCLabel.h"

using namespace cocos2d;

namespace {

const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The advance of one character straight from FreeType, in pixels.
float freetypeAdvance(const char* file, float size, char32_t c) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  EXPECT_EQ(FT_New_Face(lib, file, 0, &face), 0);
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72);
  FT_Load_Char(face, c, FT_LOAD_DEFAULT);
  float advance = face->glyph->advance.x / 64.0f;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return advance;
}

struct LabelHolder {
  Label* label;
  explicit LabelHolder(Label* l) : label(l) { label->retain(); }
  ~LabelHolder() { label->release(); }
  Label* operator->() const { return label; }
};

}  // namespace

TEST(LabelsEngine, TtfWidthIsTheSumOfFreeTypeAdvances) {
  for (float size : {12.0f, 20.0f, 33.0f}) {
    LabelHolder label(Label::createWithTTF("mmmm", kMono, size));
    EXPECT_FLOAT_EQ(label->getContentSize().width, 4 * freetypeAdvance(kMono, size, 'm')) << size;
  }
}

TEST(LabelsEngine, FontsAreSharedAndMissingFilesGiveNull) {
  auto a = FontFreeType::get(kMono, 20);
  auto b = FontFreeType::get(kMono, 20);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), FontFreeType::get(kMono, 21).get());
  EXPECT_EQ(FontFreeType::get("/nonexistent/font.ttf", 20), nullptr);
  EXPECT_EQ(FontFreeType::get(kMono, 0), nullptr);
  EXPECT_FALSE(FontFreeType::fileForFamily("monospace").empty());
}

// The last eight fonts asked for stay loaded when nobody holds them (a label
// turning its outline on and off goes between two), and no more.
TEST(LabelsEngine, RecentFontsStayLoadedUpToEight) {
  std::weak_ptr<FontFreeType> plain = FontFreeType::get(kMono, 30);
  std::weak_ptr<FontFreeType> outlined = FontFreeType::get(kMono, 30, 4);
  ASSERT_FALSE(plain.expired());
  ASSERT_FALSE(outlined.expired());
  EXPECT_EQ(FontFreeType::get(kMono, 30).get(), plain.lock().get());
  for (int size = 31; size < 38; ++size) ASSERT_NE(FontFreeType::get(kMono, static_cast<float>(size)), nullptr);
  EXPECT_TRUE(outlined.expired());
  EXPECT_FALSE(plain.expired());  // asked for again since
  ASSERT_NE(FontFreeType::get(kMono, 38), nullptr);
  EXPECT_TRUE(plain.expired());
}

TEST(LabelsEngine, InvalidUtf8BecomesReplacementCharacters) {
  LabelHolder label(Label::createWithTTF("a\xff\xc3", kMono, 20));
  EXPECT_EQ(label->getStringLength(), 3);
  LabelHolder four(Label::createWithTTF("a\xf0\x9f\x98\x80", kMono, 20));
  EXPECT_EQ(four->getStringLength(), 2);
}

TEST(LabelsEngine, TextFieldTakesInsertAndDeleteFromTheInputMethod) {
  TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("hint", kMono, 20);
  ASSERT_NE(field, nullptr);
  field->retain();
  EXPECT_TRUE(field->attachWithIME());
  field->insertText("h\xc3\xa9", 3);
  field->insertText("llo", 3);
  EXPECT_EQ(field->getString(), "h\xc3\xa9llo");
  EXPECT_EQ(field->getCharCount(), 5u);
  field->deleteBackward();
  field->deleteBackward();
  field->deleteBackward();
  field->deleteBackward();  // the two-byte character goes whole
  EXPECT_EQ(field->getString(), "h");
  EXPECT_EQ(field->getCharCount(), 1u);
  field->deleteBackward();
  field->deleteBackward();  // nothing left: no change
  EXPECT_EQ(field->getCharCount(), 0u);
  EXPECT_EQ(field->getDisplayedString(), "hint");
  // With the cursor on, input goes in at the cursor and deletes before it.
  field->setCursorEnabled(true);
  field->insertText("abcd", 4);
  field->setCursorPosition(2);
  field->insertText("X", 1);
  EXPECT_EQ(field->getString(), "abXcd");
  EXPECT_EQ(field->getDisplayedString(), "abX|cd");
  field->deleteBackward();
  field->deleteBackward();
  EXPECT_EQ(field->getString(), "acd");
  EXPECT_EQ(field->getCursorPosition(), 1u);
  field->setCursorPosition(9);  // past the end: refused
  EXPECT_EQ(field->getCursorPosition(), 1u);
  // A line break takes the text before it and detaches.
  field->insertText("q\nrest", 6);
  EXPECT_EQ(field->getString(), "aqcd");
  EXPECT_FALSE(field->isAttachedWithIME());
  field->release();
}

// Typed text (appended a piece at a time) is laid out as the whole text is: each kerned pair's
// second letter moved by the pair's kerning, the content as wide as the moved pens, and a letter
// with ink above the font's ascender growing the line as the whole text's layout does.
TEST(LabelsEngine, AppendedTextIsPlacedAsTheWholeText) {
  const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::string nimbus = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
  std::vector<std::pair<std::string, std::string>> cases = {
      {sans, "To LAVA Ty"}, {sans, "AVATAR"}, {nimbus, "AEO \xC3\x85\xC3\x89\xC3\x96 A"}};
  for (const auto& [font, text] : cases) {
    if (font == nimbus && !std::ifstream(nimbus).good()) continue;
    for (float size : {24.0f, 72.0f}) {
      LabelHolder whole(Label::createWithTTF(text, font, size));
      LabelHolder typed(Label::createWithTTF("", font, size));
      for (size_t i = 0; i < text.size();) {
        size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        typed->appendString(text.substr(i, next - i));
        i = next;
      }
      const auto& a = whole->getLetters();
      const auto& b = typed->getLetters();
      ASSERT_EQ(a.size(), b.size()) << text;
      EXPECT_EQ(whole->getContentSize().width, typed->getContentSize().width) << text << " " << size;
      EXPECT_EQ(whole->getContentSize().height, typed->getContentSize().height) << text << " " << size;
      // The accents are drawn above the top of a line of the font's height.
      EXPECT_EQ(whole->getContentSize().height, whole->getLineHeight()) << text << " " << size;
      EXPECT_FLOAT_EQ(whole->getInkAbove(), typed->getInkAbove()) << text << " " << size;
      EXPECT_EQ(whole->getInkAbove() > 0, font == nimbus) << text << " " << size;
      for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_FLOAT_EQ(a[k].position.x, b[k].position.x) << text << " " << size << " " << k;
        EXPECT_FLOAT_EQ(a[k].position.y, b[k].position.y) << text << " " << size << " " << k;
      }
    }
  }
}
