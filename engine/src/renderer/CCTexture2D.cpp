#include "renderer/CCTexture2D.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "base/CCDirector.h"
#include "platform/CCCommon.h"
#include "platform/CCImage.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCTextRender.h"

NS_CC_BEGIN

namespace {

using PF = Texture2D::PixelFormat;

const Texture2D::PixelFormatInfo kFormats[] = {
    {32, false, true, "BGRA8888"},  {32, false, true, "RGBA8888"},  {24, false, false, "RGB888"},
    {16, false, false, "RGB565"},   {8, false, true, "A8"},         {8, false, false, "I8"},
    {16, false, true, "AI88"},      {16, false, true, "RGBA4444"},  {16, false, true, "RGB5A1"},
    {4, true, false, "PVRTC4"},     {4, true, true, "PVRTC4A"},     {2, true, false, "PVRTC2"},
    {2, true, true, "PVRTC2A"},     {4, true, false, "ETC"},        {4, true, false, "S3TC_DXT1"},
    {8, true, true, "S3TC_DXT3"},   {8, true, true, "S3TC_DXT5"},   {4, true, false, "ATC_RGB"},
    {8, true, true, "ATC_EXPLICIT_ALPHA"}, {8, true, true, "ATC_INTERPOLATED_ALPHA"},
};

bool hasGLContext() { return glfwGetCurrentContext() != nullptr; }

bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Converts RGBA8888 pixels into `to` (an uncompressed format).
std::vector<unsigned char> fromRGBA(const unsigned char* src, size_t pixels, PF to) {
  std::vector<unsigned char> out;
  auto push16 = [&out](unsigned v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
  };
  for (size_t i = 0; i < pixels; ++i) {
    const unsigned char* p = src + i * 4;
    unsigned r = p[0], g = p[1], b = p[2], a = p[3];
    switch (to) {
      case PF::RGBA8888: out.insert(out.end(), p, p + 4); break;
      case PF::BGRA8888: out.insert(out.end(), {p[2], p[1], p[0], p[3]}); break;
      case PF::RGB888: out.insert(out.end(), p, p + 3); break;
      case PF::A8: out.push_back(p[3]); break;
      case PF::I8: out.push_back(static_cast<unsigned char>((r * 299 + g * 587 + b * 114) / 1000)); break;
      case PF::AI88:
        out.push_back(static_cast<unsigned char>((r * 299 + g * 587 + b * 114) / 1000));
        out.push_back(p[3]);
        break;
      case PF::RGB565: push16(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); break;
      case PF::RGBA4444: push16(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4)); break;
      case PF::RGB5A1: push16(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7)); break;
      default: return {};
    }
  }
  return out;
}

// One pixel of `format` at `p` as RGBA.
Color4B toRGBA(const unsigned char* p, PF format) {
  auto u16 = [p]() { return static_cast<unsigned>(p[0] | (p[1] << 8)); };
  auto scale = [](unsigned v, unsigned bits) {
    return static_cast<GLubyte>(v * 255 / ((1u << bits) - 1));
  };
  switch (format) {
    case PF::RGBA8888: return Color4B(p[0], p[1], p[2], p[3]);
    case PF::BGRA8888: return Color4B(p[2], p[1], p[0], p[3]);
    case PF::RGB888: return Color4B(p[0], p[1], p[2], 255);
    case PF::A8: return Color4B(255, 255, 255, p[0]);
    case PF::I8: return Color4B(p[0], p[0], p[0], 255);
    case PF::AI88: return Color4B(p[0], p[0], p[0], p[1]);
    case PF::RGB565: {
      unsigned v = u16();
      return Color4B(scale(v >> 11, 5), scale((v >> 5) & 63, 6), scale(v & 31, 5), 255);
    }
    case PF::RGBA4444: {
      unsigned v = u16();
      return Color4B(scale(v >> 12, 4), scale((v >> 8) & 15, 4), scale((v >> 4) & 15, 4), scale(v & 15, 4));
    }
    case PF::RGB5A1: {
      unsigned v = u16();
      return Color4B(scale(v >> 11, 5), scale((v >> 6) & 31, 5), scale((v >> 1) & 31, 5), (v & 1) ? 255 : 0);
    }
    default: return Color4B(0, 0, 0, 0);
  }
}

// GL upload parameters of an uncompressed format; false for the others.
bool glFormatOf(PF format, GLenum& internal, GLenum& external, GLenum& type) {
  type = GL_UNSIGNED_BYTE;
  switch (format) {
    case PF::RGBA8888: internal = external = GL_RGBA; return true;
    case PF::BGRA8888: internal = GL_RGBA; external = GL_BGRA; return true;
    case PF::RGB888: internal = external = GL_RGB; return true;
    case PF::A8: internal = external = GL_ALPHA; return true;
    case PF::I8: internal = external = GL_LUMINANCE; return true;
    // Luminance and alpha (label text) are kept by the GL as RGBA (grey, the
    // same texels): a software GL samples a luminance-alpha texture at more
    // than twice the cost of an RGBA one, every frame it is drawn. They are
    // handed over and read back as RGBA too (see greyFromLuminanceAlpha).
    case PF::AI88: internal = external = GL_RGBA; return true;
    case PF::RGB565: internal = external = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; return true;
    case PF::RGBA4444: internal = external = GL_RGBA; type = GL_UNSIGNED_SHORT_4_4_4_4; return true;
    case PF::RGB5A1: internal = external = GL_RGBA; type = GL_UNSIGNED_SHORT_5_5_5_1; return true;
    default: return false;
  }
}

#if defined(__SSE2__)
// Luminance-alpha texels to grey RGBA, as many as whole steps take (the
// count done). With AVX2, 32 texels a step: each (L, A) pair's bytes are
// picked as L, L, L, A. Without, 8 a step: each 16-bit pair beside
// L * 0x0101 gives the same four bytes.
__attribute__((target("avx2"))) size_t greyByAVX2(const unsigned char* from, size_t texels, unsigned char* to) {
  // Within each half: the first four texels of its low quarter, then of its high one.
  const __m256i first = _mm256_setr_epi8(0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6, 6, 7, 0, 0, 0, 1, 2, 2, 2, 3, 4,
                                         4, 4, 5, 6, 6, 6, 7);
  const __m256i second = _mm256_add_epi8(first, _mm256_set1_epi8(8));
  size_t i = 0;
  for (; i + 32 <= texels; i += 32) {
    for (size_t half = 0; half < 32; half += 16) {
      // Quarters in the order 0, 2, 1, 3, so that each half picks from its own.
      const __m256i pairs = _mm256_permute4x64_epi64(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + (i + half) * 2)), 0xD8);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + (i + half) * 4), _mm256_shuffle_epi8(pairs, first));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + (i + half) * 4 + 32), _mm256_shuffle_epi8(pairs, second));
    }
  }
  return i;
}

size_t greyBySSE2(const unsigned char* from, size_t texels, unsigned char* to) {
  const __m128i low = _mm_set1_epi16(0x00FF), twice = _mm_set1_epi16(0x0101);
  size_t i = 0;
  for (; i + 8 <= texels; i += 8) {
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 2));
    const __m128i doubled = _mm_mullo_epi16(_mm_and_si128(pairs, low), twice);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * 4), _mm_unpacklo_epi16(doubled, pairs));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * 4 + 16), _mm_unpackhi_epi16(doubled, pairs));
  }
  return i;
}
#endif

// Luminance-alpha texels (L, A) as grey RGBA (L, L, L, A), the GL's own form
// of them: handed over so, the GL copies them where it would convert each
// texel by its general path (several times the cost of an RGBA upload).
void greyFromLuminanceAlpha(const unsigned char* from, size_t texels, unsigned char* to) {
  size_t i = 0;
#if defined(__SSE2__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) i = greyByAVX2(from, texels, to);
  i += greyBySSE2(from + i * 2, texels - i, to + i * 4);
#endif
  for (; i < texels; ++i) {
    to[i * 4] = to[i * 4 + 1] = to[i * 4 + 2] = from[i * 2];
    to[i * 4 + 3] = from[i * 2 + 1];
  }
}

// Room for the grey copy of `texels` luminance-alpha texels on their way to
// the GL, null without memory. Up to 1,048,576 texels (4 MB) the room is
// kept for the next upload (memory fresh from the system costs several
// times more to fill than the conversion itself); larger copies are made in
// `own` for the one upload.
constexpr size_t kKeptGreyTexels = 1024 * 1024;
unsigned char* greyRoom(size_t texels, std::unique_ptr<unsigned char[]>& own) {
  if (texels > kKeptGreyTexels) {
    own.reset(new (std::nothrow) unsigned char[texels * 4]);
    return own.get();
  }
  thread_local std::unique_ptr<unsigned char[]> kept;
  thread_local size_t keptTexels = 0;
  if (texels > keptTexels) {
    size_t grown = 4096;
    while (grown < texels) grown *= 2;
    kept.reset(new (std::nothrow) unsigned char[grown * 4]);
    keptTexels = kept ? grown : 0;
  }
  return kept.get();
}

// The luminance-alpha texels of grey RGBA ones (the red and alpha of each).
void luminanceAlphaFromGrey(const unsigned char* from, size_t texels, unsigned char* to) {
  for (size_t i = 0; i < texels; ++i) {
    to[i * 2] = from[i * 4];
    to[i * 2 + 1] = from[i * 4 + 3];
  }
}

}  // namespace

Texture2D::PixelFormat Texture2D::s_defaultAlphaPixelFormat = Texture2D::PixelFormat::RGBA8888;

Texture2D::Texture2D() : _texParams{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE} {}

Texture2D::~Texture2D() {
  deleteGLTexture();
  _glProgram.reset();
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { s_defaultAlphaPixelFormat = format; }
Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }

const Texture2D::PixelFormatInfo* Texture2D::getPixelFormatInfo(PixelFormat format) {
  int code = static_cast<int>(format);
  if (code < 1 || code > static_cast<int>(sizeof(kFormats) / sizeof(kFormats[0]))) return nullptr;
  return &kFormats[code - 1];
}

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) {
  const PixelFormatInfo* info = getPixelFormatInfo(format);
  return info ? static_cast<unsigned int>(info->bpp) : 0;
}

const char* Texture2D::getStringForFormat() const {
  const PixelFormatInfo* info = getPixelFormatInfo(_pixelFormat);
  return info ? info->name : nullptr;
}

void Texture2D::reset() {
  deleteGLTexture();
  _pixels.clear();
  _pixels.shrink_to_fit();
  _pixelsInGL = false;
  _pixelFormat = PixelFormat::NONE;
  _pixelsWide = _pixelsHigh = 0;
  _maxS = _maxT = 0.0f;
  _contentSize = Size::ZERO;
  _hasPremultipliedAlpha = false;
  _hasMipmaps = false;
  recount();
}

void Texture2D::recount() const {
  size_t bytes = _pixels.capacity();
  if (_name) {
    const PixelFormatInfo* info = getPixelFormatInfo(_pixelFormat);
    // The GL's copy, as the GL keeps it: luminance and alpha as RGBA.
    const unsigned bits = _pixelFormat == PixelFormat::AI88 ? 32 : (info ? info->bpp : 0);
    bytes += static_cast<size_t>(_pixelsWide) * static_cast<size_t>(_pixelsHigh) * bits / 8;
  }
  _heldBytes.set(bytes);
}

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat format, int pixelsWide,
                             int pixelsHigh, const Size& contentSize) {
  const PixelFormatInfo* info = getPixelFormatInfo(format);
  if (!data || !info || info->compressed || pixelsWide <= 0 || pixelsHigh <= 0) return false;
  size_t need = static_cast<size_t>(pixelsWide) * pixelsHigh * info->bpp / 8;
  if (dataLen < 0 || static_cast<size_t>(dataLen) < need) return false;
  reset();
  const auto* bytes = static_cast<const unsigned char*>(data);
  _pixelFormat = format;
  _pixelsWide = pixelsWide;
  _pixelsHigh = pixelsHigh;
  _contentSize = contentSize;
  _maxS = pixelsWide > 0 ? contentSize.width / pixelsWide : 0.0f;
  _maxT = pixelsHigh > 0 ? contentSize.height / pixelsHigh : 0.0f;
  // Uploaded straight from the caller's bytes when a GL context is current;
  // otherwise kept until the first draw uploads them.
  if (!upload(bytes)) _pixels.assign(bytes, bytes + need);
  recount();
  return true;
}

bool Texture2D::initWithRenderTarget(int pixelsWide, int pixelsHigh, PixelFormat format, GLuint name) {
  if (pixelsWide <= 0 || pixelsHigh <= 0 || !getPixelFormatInfo(format)) return false;
  reset();
  _pixelFormat = format;
  _pixelsWide = pixelsWide;
  _pixelsHigh = pixelsHigh;
  _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
  _maxS = _maxT = 1.0f;
  _hasPremultipliedAlpha = true;
  setRenderTargetName(name);
  return true;
}

void Texture2D::setRenderTargetName(GLuint name) {
  deleteGLTexture();
  _name = name;
  applyTexParameters();
  recount();
}

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, PixelFormat::AUTO); }

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
  if (!image || !image->getData() || image->getWidth() <= 0 || image->getHeight() <= 0) {
    log("Texture2D: cannot make a texture from an empty image");
    return false;
  }
  PixelFormat source = image->getRenderFormat();
  const PixelFormatInfo* sourceInfo = getPixelFormatInfo(source);
  if (!sourceInfo || sourceInfo->compressed) {
    log("Texture2D: the image's pixel format is not supported");
    return false;
  }
  if (format == PixelFormat::AUTO || format == PixelFormat::NONE) {
    format = sourceInfo->alpha ? s_defaultAlphaPixelFormat : source;
  }
  const PixelFormatInfo* info = getPixelFormatInfo(format);
  if (!info || info->compressed) format = source;
  int w = image->getWidth(), h = image->getHeight();
  Size size(static_cast<float>(w), static_cast<float>(h));
  bool ok;
  if (format == source) {
    ok = initWithData(image->getData(), image->getDataLen(), format, w, h, size);
  } else {
    // Through RGBA8888.
    size_t pixels = static_cast<size_t>(w) * h;
    std::vector<unsigned char> rgba(pixels * 4);
    const unsigned char* src = image->getData();
    size_t step = sourceInfo->bpp / 8;
    if (static_cast<size_t>(image->getDataLen()) < pixels * step) return false;
    for (size_t i = 0; i < pixels; ++i) {
      Color4B c = toRGBA(src + i * step, source);
      memcpy(&rgba[i * 4], &c, 4);
    }
    std::vector<unsigned char> converted = fromRGBA(rgba.data(), pixels, format);
    ok = !converted.empty() && initWithData(converted.data(), converted.size(), format, w, h, size);
  }
  if (!ok) return false;
  _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
  _filePath = image->getFilePath();
  return true;
}

bool Texture2D::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, int hAlignment, int vAlignment) {
  FontDefinition def;
  def._fontName = fontName;
  def._fontSize = static_cast<int>(fontSize);
  def._dimensions = dimensions;
  def._alignment = static_cast<TextHAlignment>(hAlignment);
  def._vertAlignment = static_cast<TextVAlignment>(vAlignment);
  return initWithString(text, def);
}

bool Texture2D::initWithString(const std::string& text, const FontDefinition& def) {
  TextBitmap bitmap;
  if (!renderTextToBitmap(text, def._fontName, static_cast<float>(def._fontSize), def._dimensions,
                          static_cast<int>(def._alignment), static_cast<int>(def._vertAlignment), bitmap)) {
    return false;
  }
  Size size(static_cast<float>(bitmap.width), static_cast<float>(bitmap.height));
  if (!initWithData(bitmap.alpha.data(), bitmap.alpha.size(), PixelFormat::A8, bitmap.width, bitmap.height, size)) {
    return false;
  }
  _hasPremultipliedAlpha = false;
  return true;
}

Size Texture2D::getContentSize() const {
  float scale = Director::getInstance()->getContentScaleFactor();
  if (scale <= 0.0f) scale = 1.0f;
  return Size(_contentSize.width / scale, _contentSize.height / scale);
}

Color4B Texture2D::getPixelRGBA(int x, int y) const {
  const PixelFormatInfo* info = getPixelFormatInfo(_pixelFormat);
  if (!info || info->compressed || x < 0 || y < 0 || x >= _pixelsWide || y >= _pixelsHigh) {
    return Color4B(0, 0, 0, 0);
  }
  size_t step = info->bpp / 8;
  const size_t at = (static_cast<size_t>(y) * _pixelsWide + x) * step;
  const std::vector<unsigned char>& pixels = getPixels();
  if (pixels.size() < at + step) return Color4B(0, 0, 0, 0);
  return toRGBA(&pixels[at], _pixelFormat);
}

std::string Texture2D::getDescription() const {
  char buffer[128];
  snprintf(buffer, sizeof(buffer), "<Texture2D | Name = %u | Dimensions = %d x %d | Coordinates = (%.2f, %.2f)>",
           _name, _pixelsWide, _pixelsHigh, _maxS, _maxT);
  return buffer;
}

bool Texture2D::upload(const unsigned char* pixels) {
  if (_name) return true;
  if (!pixels || !hasGLContext()) return false;
  GLenum internal, external, type;
  if (!glFormatOf(_pixelFormat, internal, external, type)) return false;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGenTextures(1, &_name);
  glBindTexture(GL_TEXTURE_2D, _name);
  std::unique_ptr<unsigned char[]> own;
  if (_pixelFormat == PixelFormat::AI88) {
    // Handed over grey, which the GL copies as it is; without memory for
    // the grey copy, the GL converts the texels itself.
    const size_t texels = static_cast<size_t>(_pixelsWide) * _pixelsHigh;
    if (unsigned char* grey = greyRoom(texels, own)) {
      greyFromLuminanceAlpha(pixels, texels, grey);
      pixels = grey;
    } else {
      external = GL_LUMINANCE_ALPHA;
    }
  }
  glTexImage2D(GL_TEXTURE_2D, 0, internal, _pixelsWide, _pixelsHigh, 0, external, type, pixels);
  if (_hasMipmaps && glGenerateMipmap) glGenerateMipmap(GL_TEXTURE_2D);
  applyTexParameters();
  // The GL texture holds the pixels from now on: a reader of them gets them
  // back from it (see getPixels).
  _pixelsInGL = true;
  recount();
  return true;
}

bool Texture2D::ensureUploaded() {
  if (_name) return true;
  if (_pixels.empty() || !upload(_pixels.data())) return false;
  _pixels.clear();
  _pixels.shrink_to_fit();
  recount();
  return true;
}

const std::vector<unsigned char>& Texture2D::getPixels() const {
  if (!_pixels.empty() || !_pixelsInGL || !_name || !hasGLContext()) return _pixels;
  GLenum internal, external, type;
  const PixelFormatInfo* info = getPixelFormatInfo(_pixelFormat);
  if (!info || !glFormatOf(_pixelFormat, internal, external, type)) return _pixels;
  const size_t texels = static_cast<size_t>(_pixelsWide) * _pixelsHigh;
  // Kept from now on: whatever read them once is likely to read them again.
  _pixels.resize(texels * info->bpp / 8);
  // Luminance and alpha are read back grey and taken apart here (else by the GL).
  std::unique_ptr<unsigned char[]> grey(
      _pixelFormat == PixelFormat::AI88 ? new (std::nothrow) unsigned char[texels * 4] : nullptr);
  if (_pixelFormat == PixelFormat::AI88 && !grey) external = GL_LUMINANCE_ALPHA;
  GLint bound = 0, alignment = 4;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, _name);
  glGetTexImage(GL_TEXTURE_2D, 0, external, type, grey ? grey.get() : _pixels.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  if (grey) luminanceAlphaFromGrey(grey.get(), texels, _pixels.data());
  recount();
  return _pixels;
}

void Texture2D::releaseGLTexture() {
  getPixels();  // the next draw uploads them again
  deleteGLTexture();
}

void Texture2D::deleteGLTexture() {
  if (_name && hasGLContext()) glDeleteTextures(1, &_name);
  _name = 0;
  recount();
}

void Texture2D::applyTexParameters() {
  if (!_name || !hasGLContext()) return;
  glBindTexture(GL_TEXTURE_2D, _name);
  GLuint minFilter = _texParams.minFilter;
  // A mipmap filter without mipmaps would leave the texture incomplete.
  if (!_hasMipmaps && minFilter != GL_NEAREST && minFilter != GL_LINEAR) {
    minFilter = (minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_NEAREST_MIPMAP_LINEAR) ? GL_NEAREST
                                                                                                 : GL_LINEAR;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(_texParams.magFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(_texParams.wrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(_texParams.wrapT));
}

void Texture2D::setTexParameters(const TexParams& texParams) {
  _texParams = texParams;
  applyTexParameters();
}

void Texture2D::setAntiAliasTexParameters() {
  _antialiased = true;
  _texParams.minFilter = _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
  _texParams.magFilter = GL_LINEAR;
  applyTexParameters();
}

void Texture2D::setAliasTexParameters() {
  _antialiased = false;
  _texParams.minFilter = _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
  _texParams.magFilter = GL_NEAREST;
  applyTexParameters();
}

void Texture2D::generateMipmap() {
  if (!isPowerOfTwo(_pixelsWide) || !isPowerOfTwo(_pixelsHigh)) {
    log("Texture2D: mipmaps need a power-of-two texture (%d x %d)", _pixelsWide, _pixelsHigh);
    return;
  }
  if (_pixels.empty() && !_name) return;
  _hasMipmaps = true;
  if (_name && hasGLContext() && glGenerateMipmap) {
    glBindTexture(GL_TEXTURE_2D, _name);
    glGenerateMipmap(GL_TEXTURE_2D);
  }
}

void Texture2D::setGLProgram(GLProgram* program) {
  _glProgram = program;
}

void Texture2D::drawAtPoint(const Vec2& point) {
  drawInRect(Rect(point.x, point.y, _pixelsWide * _maxS, _pixelsHigh * _maxT));
}

void Texture2D::drawInRect(const Rect& rect) {
  if (!ensureUploaded()) return;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, _name);
  glColor4ub(255, 255, 255, 255);
  float l = rect.origin.x, b = rect.origin.y, r = l + rect.size.width, t = b + rect.size.height;
  // Rows are stored from the top: t = 0 is the image's top edge.
  glBegin(GL_QUADS);
  glTexCoord2f(0, _maxT);
  glVertex2f(l, b);
  glTexCoord2f(_maxS, _maxT);
  glVertex2f(r, b);
  glTexCoord2f(_maxS, 0);
  glVertex2f(r, t);
  glTexCoord2f(0, 0);
  glVertex2f(l, t);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

NS_CC_END
