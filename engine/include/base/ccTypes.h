/*
 * Plain value records copied freely between engine code and GL buffers. The three colour structs
 * convert into one another through explicit constructors: bytes divide by 255 to become floats,
 * floats multiply by 255 and lose their fraction on the way back. Vertex records combine
 * positions, a colour and texture coordinates, and triangle and quad records nest those vertices,
 * so member order is also memory order. FontDefinition nests the shadow and outline settings in
 * the same manner. The named constants are only declared here and need a definition in one source
 * file.
 */
#pragma once
// The engine's small value types: colours, blend functions, texture and
// vertex records, accelerations and font definitions.
#include <cstdint>
#include <cstring>
#include <string>

#include "math/CCGeometry.h"
#include "math/Vec3.h"

// Declared here so that users of these records need no GL header. C++ accepts a repeated typedef
// only when it names the same type, so these must agree with any GL header included beside them.
typedef unsigned int GLenum;
typedef unsigned char GLubyte;
typedef short GLshort;
typedef float GLfloat;
typedef int GLint;
typedef unsigned int GLuint;
typedef int GLsizei;
typedef void GLvoid;

NS_CC_BEGIN

struct Color4B;
// Color3B's constructors take references to both RGBA types before either is complete, which is
// why their bodies stand below all three structs.
struct Color4F;

// RGB colour, one byte per channel.
struct Color3B {
  GLubyte r = 0;
  GLubyte g = 0;
  GLubyte b = 0;

  Color3B() = default;
  Color3B(GLubyte rr, GLubyte gg, GLubyte bb) : r(rr), g(gg), b(bb) {}
  explicit Color3B(const Color4B& color);
  explicit Color3B(const Color4F& color);
  bool equals(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator==(const Color3B& o) const { return equals(o); }
  bool operator!=(const Color3B& o) const { return !equals(o); }

  // A struct is incomplete inside its own body, so its constants cannot be initialised here. A
  // static initialiser in another source file may run before they are set.
  static const Color3B WHITE;
  static const Color3B YELLOW;
  static const Color3B BLUE;
  static const Color3B GREEN;
  static const Color3B RED;
  static const Color3B MAGENTA;
  static const Color3B BLACK;
  static const Color3B ORANGE;
  static const Color3B GRAY;
};

// RGBA colour, one byte per channel.
struct Color4B {
  GLubyte r = 0;
  GLubyte g = 0;
  GLubyte b = 0;
  // Zero by default, so a default-made colour is fully transparent black, unlike one converted
  // from Color3B, which gets 255.
  GLubyte a = 0;

  Color4B() = default;
  Color4B(GLubyte rr, GLubyte gg, GLubyte bb, GLubyte aa) : r(rr), g(gg), b(bb), a(aa) {}
  explicit Color4B(const Color3B& color, GLubyte aa = 255) : r(color.r), g(color.g), b(color.b), a(aa) {}
  explicit Color4B(const Color4F& color);
  bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Color4B& o) const { return !(*this == o); }

  static const Color4B WHITE;
  static const Color4B YELLOW;
  static const Color4B BLUE;
  static const Color4B GREEN;
  static const Color4B RED;
  static const Color4B MAGENTA;
  static const Color4B BLACK;
  static const Color4B ORANGE;
  static const Color4B GRAY;
};

// RGBA colour, float channels from 0 to 1.
struct Color4F {
  GLfloat r = 0.0f;
  GLfloat g = 0.0f;
  GLfloat b = 0.0f;
  GLfloat a = 0.0f;

  Color4F() = default;
  Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
  // Alpha is already a 0 to 1 float and is not divided: half opacity is 0.5f, not 128. A byte of
  // 51 becomes 0.2.
  explicit Color4F(const Color3B& color, float aa = 1.0f)
      : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(aa) {}
  explicit Color4F(const Color4B& color)
      : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(color.a / 255.0f) {}
  // Exact float comparison: channels reached by different arithmetic may differ in the last bit,
  // and a NaN channel makes a colour unequal to itself.
  bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Color4F& o) const { return !(*this == o); }

  static const Color4F WHITE;
  static const Color4F YELLOW;
  static const Color4F BLUE;
  static const Color4F GREEN;
  static const Color4F RED;
  static const Color4F MAGENTA;
  static const Color4F BLACK;
  static const Color4F ORANGE;
  static const Color4F GRAY;
};

// Alpha is dropped, not multiplied in: (200, 100, 50, 0) gives (200, 100, 50).
inline Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}
// The cast truncates: 0.5 gives 127.5 and is stored as 127. Channels must lie within 0 to 1, since
// converting a float that does not fit the byte is undefined.
inline Color3B::Color3B(const Color4F& c)
    : r(static_cast<GLubyte>(c.r * 255)), g(static_cast<GLubyte>(c.g * 255)), b(static_cast<GLubyte>(c.b * 255)) {}
inline Color4B::Color4B(const Color4F& c)
    : r(static_cast<GLubyte>(c.r * 255)),
      g(static_cast<GLubyte>(c.g * 255)),
      b(static_cast<GLubyte>(c.b * 255)),
      a(static_cast<GLubyte>(c.a * 255)) {}

// Source and destination factors of a GL blend function.
struct BlendFunc {
  GLenum src = 0;
  GLenum dst = 0;

  // Both factors at once (one comparison of a 64-bit word).
  bool operator==(const BlendFunc& o) const {
    // memcpy reads the bytes without breaking the aliasing or alignment rules that a pointer cast
    // would.
    uint64_t a, b;
    std::memcpy(&a, this, sizeof a);
    std::memcpy(&b, &o, sizeof b);
    return a == b;
  }
  bool operator!=(const BlendFunc& o) const { return !(*this == o); }
  // Orders by src, then dst: {1, 5} < {1, 7} < {2, 0}. It agrees with ==, so blend functions can
  // be keys of ordered containers.
  bool operator<(const BlendFunc& o) const { return src < o.src || (src == o.src && dst < o.dst); }

  static const BlendFunc DISABLE;            // {GL_ONE, GL_ZERO}
  static const BlendFunc ALPHA_PREMULTIPLIED;  // {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
  static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}
  static const BlendFunc ADDITIVE;           // {GL_SRC_ALPHA, GL_ONE}
};
// Guards operator==, which copies exactly eight bytes: an added field would otherwise go
// uncompared.
static_assert(sizeof(BlendFunc) == 8, "a blend function is two 32-bit factors");

// Texture coordinates.
struct Tex2F {
  GLfloat u = 0.0f;
  GLfloat v = 0.0f;
  Tex2F() = default;
  Tex2F(float uu, float vv) : u(uu), v(vv) {}
};

// A point sprite: position, colour and size.
struct PointSprite {
  Vec2 pos;
  Color4B color;
  GLfloat size = 0.0f;
};

// Vertex records of textured quads.
struct V2F_C4B_T2F {
  Vec2 vertices;
  Color4B colors;
  Tex2F texCoords;
};

struct V2F_C4F_T2F {
  // Four floats of colour take 16 bytes where Color4B takes 4, so strides and offsets differ from
  // the byte-colour record.
  Vec2 vertices;
  Color4F colors;
  Tex2F texCoords;
};

struct V3F_C4B_T2F {
  Vec3 vertices;
  Color4B colors;
  Tex2F texCoords;
};

struct V3F_T2F {
  Vec3 vertices;
  Tex2F texCoords;
};

struct V2F_C4B_T2F_Triangle {
  V2F_C4B_T2F a;
  V2F_C4B_T2F b;
  V2F_C4B_T2F c;
};

struct V2F_C4B_T2F_Quad {
  V2F_C4B_T2F bl;
  V2F_C4B_T2F br;
  V2F_C4B_T2F tl;
  V2F_C4B_T2F tr;
};

// The four corners of a textured quad, in this storage order.
struct V3F_C4B_T2F_Quad {
  // This order differs from the other quads, which start at bl, so corner indices are not
  // interchangeable. Corners 0, 1, 2 and 1, 2, 3 form the two triangles.
  V3F_C4B_T2F tl;
  V3F_C4B_T2F bl;
  V3F_C4B_T2F tr;
  V3F_C4B_T2F br;
};

struct V2F_C4F_T2F_Quad {
  V2F_C4F_T2F bl;
  V2F_C4F_T2F br;
  V2F_C4F_T2F tl;
  V2F_C4F_T2F tr;
};

struct T2F_Quad {
  Tex2F bl;
  Tex2F br;
  Tex2F tl;
  Tex2F tr;
};

// One accelerometer reading.
class Acceleration {
 public:
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double timestamp = 0.0;
};

enum class TextVAlignment { TOP, CENTER, BOTTOM };
enum class TextHAlignment { LEFT, CENTER, RIGHT };

// Shadow of a label's text.
struct FontShadow {
  bool _shadowEnabled = false;
  Size _shadowOffset;
  float _shadowBlur = 0.0f;
  // Starts at 0, as the blur does; setting _shadowEnabled changes neither.
  float _shadowOpacity = 0.0f;
};

// Outline of a label's text.
struct FontStroke {
  bool _strokeEnabled = false;
  Color3B _strokeColor = Color3B(0, 0, 0);
  // Kept apart because Color3B has no alpha channel.
  GLubyte _strokeAlpha = 255;
  float _strokeSize = 0.0f;
};

// How a label's text is drawn.
struct FontDefinition {
  std::string _fontName;
  int _fontSize = 0;
  TextHAlignment _alignment = TextHAlignment::CENTER;
  TextVAlignment _vertAlignment = TextVAlignment::TOP;
  Size _dimensions = Size(0.0f, 0.0f);
  Color3B _fontFillColor = Color3B(255, 255, 255);
  GLubyte _fontAlpha = 255;
  FontShadow _shadow;
  FontStroke _stroke;
  bool _enableWrap = true;
  // 0 none, 1 clamp, 2 shrink, 3 resize height.
  int _overflow = 0;
};

NS_CC_END
