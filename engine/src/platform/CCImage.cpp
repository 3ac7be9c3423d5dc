/*
 * Holds one picture as packed 8-bit pixels, decoded from a PNG or JPEG stream or copied from raw
 * data, and writes it back as PNG or JPEG. The first bytes of a stream choose the decoder, which
 * checks size and JPEG scan count before it allocates the pixels. Each source completes a new
 * buffer before it calls reset(), so a failed load leaves the earlier pixels in place. The reason
 * a decode fails waits in _refusal or _limitExceeded for initWithImageFile() to log. Errors inside
 * libjpeg come back by longjmp to the function that drives it, which then releases what it holds.
 */
#include "platform/CCImage.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>
// The codes of libjpeg's messages (after jpeglib.h).
#include <jerror.h>

#include <strings.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

NS_CC_BEGIN

namespace {

bool s_pvrHavePremultipliedAlpha = false;

// Decoded images larger than this are refused (a damaged or hostile header
// must not make the process allocate gigabytes).
constexpr long long kMaxPixels = 1LL << 26;

// Divided, not multiplied: a header's sides may each be up to 2^32 - 1.
bool sizeAcceptable(long long width, long long height) {
  // A height of 0 must fail before the division. The whole-number quotient gives the exact limit:
  // 2^26 / 8192 is 8192, so 8192 x 8192 passes and 8193 x 8192 does not.
  return width > 0 && height > 0 && width <= kMaxPixels / height;
}

bool hasSuffix(const std::string& text, const char* suffix) {
  size_t n = strlen(suffix);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

// A progressive JPEG may repeat its scans without end, and each scan
// passes over the whole picture: more scans than this refuse the image,
// and so do more than kMaxJpegScanPixels / its pixels (a large picture
// gets fewer passes: 24 at 8192 x 8192, enough for any encoder's scripts).
constexpr int kMaxJpegScans = 100;
constexpr long long kMaxJpegScanPixels = 24LL << 26;

// The scans a JPEG stream announces, counted by walking its marker
// segments and skipping each scan's coded data; counting stops past
// `enough`. A stream that breaks off is counted as far as it goes (the
// decoder finds what is wrong with it).
int countJpegScans(const unsigned char* data, size_t size, int enough) {
  int scans = 0;
  size_t i = 2;  // past the start of image
  // Stops at enough + 1, which is all the caller needs to see that the limit is passed.
  while (i + 1 < size && scans <= enough) {
    if (data[i] != 0xFF) return scans;
    const unsigned char marker = data[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD9) return scans;  // end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    if (i + 3 >= size) return scans;
    // The length is big-endian and counts its own two bytes but not the marker: FF DB 00 43 gives
    // 67, and the next marker is 69 bytes on.
    const size_t length = static_cast<size_t>(data[i + 2]) << 8 | data[i + 3];
    if (length < 2) return scans;
    i += 2 + length;
    if (marker != 0xDA) continue;
    ++scans;
    // Coded data runs to the next marker: 0xFF that is not a stuffed zero
    // or a restart.
    while (i + 1 < size && !(data[i] == 0xFF && data[i + 1] != 0 && (data[i + 1] < 0xD0 || data[i + 1] > 0xD7))) ++i;
  }
  return scans;
}

// libjpeg reports fatal errors through error_exit, which must not return.
struct JpegError {
  // Must stay the first member: libjpeg hands back only info->err, and the callbacks cast that
  // pointer to a JpegError.
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  jpeg_progress_mgr progress;
  bool tooManyScans = false;
  int maxScans = kMaxJpegScans;
  const std::atomic<bool>* stop = nullptr;  // raised: give up
  bool stopped = false;
};

// Called by libjpeg between pieces of work: for a multi-scan file after each
// row of blocks of a scan it reads in (with the number of that scan), and
// for every file after each row handed out.
void jpegProgress(j_common_ptr info) {
  if (info->is_decompressor == 0) return;
  auto* err = reinterpret_cast<JpegError*>(info->err);
  // Relaxed order is enough because the flag is read alone, with no other data depending on it
  // here; a late look merely stops at a later row.
  if (err->stop && err->stop->load(std::memory_order_relaxed)) {
    err->stopped = true;
    longjmp(err->jump, 1);
  }
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number <= err->maxScans) return;
  err->tooManyScans = true;
  longjmp(err->jump, 1);
}

// What a refusal for too many scans says: the limit that applied.
std::string scanLimitText(unsigned width, unsigned height, int maxScans) {
  // A maxScans below the general limit means that the picture's size lowered it, so the text names
  // the size, as in 8192 x 8192 pixels with more than 24 scans.
  if (maxScans == kMaxJpegScans) return "is a JPEG of more than " + std::to_string(kMaxJpegScans) + " scans";
  return "is a JPEG of " + std::to_string(width) + " x " + std::to_string(height) + " pixels with more than " +
         std::to_string(maxScans) + " scans";
}

void jpegErrorExit(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  // Formatted into err, which belongs to the function jumped to, so the text is still there for
  // its cleanup branch to read.
  err->mgr.format_message(info, err->message);
  longjmp(err->jump, 1);
}

// Warnings (level -1) count; a damaged or truncated stream gives one, and
// its picture is refused rather than shown half grey.
void jpegCountWarnings(j_common_ptr info, int level) {
  // Nothing is printed; decodeJPEG() looks at the count when the last row is out.
  if (level < 0) ++info->err->num_warnings;
}

}  // namespace

Image::~Image() { reset(); }

// The sources call this only after their new buffer is complete. _heldBytes must follow _dataLen,
// here and wherever pixels are taken over.
void Image::reset() {
  free(_data);
  _data = nullptr;
  _dataLen = 0;
  _heldBytes.set(0);
  _width = _height = 0;
  _fileType = Format::UNKNOWN;
  _renderFormat = Texture2D::PixelFormat::NONE;
  _hasPremultipliedAlpha = false;
}

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
  s_pvrHavePremultipliedAlpha = haveAlphaPremultiplied;
}
bool Image::getPVRImagesHavePremultipliedAlpha() { return s_pvrHavePremultipliedAlpha; }

// 0 means no pixels or a format not handled here, and saveToFile() refuses it.
int Image::channels() const {
  switch (_renderFormat) {
    case Texture2D::PixelFormat::RGBA8888: return 4;
    case Texture2D::PixelFormat::RGB888: return 3;
    case Texture2D::PixelFormat::AI88: return 2;
    case Texture2D::PixelFormat::I8: return 1;
    default: return 0;
  }
}

// In both formats alpha is the last byte of a pixel, which savePNG() and saveJPEG() rely on to
// drop it.
bool Image::hasAlpha() const {
  return _renderFormat == Texture2D::PixelFormat::RGBA8888 || _renderFormat == Texture2D::PixelFormat::AI88;
}

int Image::getBitPerPixel() const { return channels() * 8; }

bool Image::initWithImageFile(const std::string& path) {
  std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
  if (fullPath.empty()) {
    log("Image: \"%s\" not found", logName(path).c_str());
    return false;
  }
  Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
  if (data.isNull()) {
    log("Image: \"%s\" cannot be read", logName(path).c_str());
    return false;
  }
  if (!initWithImageData(data.getBytes(), data.getSize())) {
    // A size over the pixel limit is worded in _refusal; this text is for too many scans or memory
    // running out, where the stream itself need not be damaged.
    if (!_limitExceeded.empty()) {
      log("Image: \"%s\" %s; refused", logName(path).c_str(), _limitExceeded.c_str());
      return false;
    }
    log("Image: \"%s\" is not a readable PNG or JPEG image: %s", logName(path).c_str(), _refusal.c_str());
    return false;
  }
  _filePath = fullPath;
  return true;
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen) {
  // Both texts are set anew first, so a reason from an earlier load cannot be logged for this one.
  _refusal = "neither a PNG nor a JPEG stream";
  _limitExceeded.clear();
  if (!data || dataLen < 4) return false;
  if (dataLen >= 8 && png_sig_cmp(const_cast<unsigned char*>(data), 0, 8) == 0) return decodePNG(data, dataLen);
  if (data[0] == 0xFF && data[1] == 0xD8) return decodeJPEG(data, dataLen);
  return false;
}

bool Image::acceptSize(const char* format, long long width, long long height) {
  if (sizeAcceptable(width, height)) return true;
  char why[160];
  if (width <= 0 || height <= 0) {
    snprintf(why, sizeof why, "a %s image of %lld x %lld pixels has no pixels", format, width, height);
  } else {
    snprintf(why, sizeof why, "a %s image of %lld x %lld pixels is over the limit of %lld pixels", format, width,
             height, kMaxPixels);
  }
  _refusal = why;
  return false;
}

void Image::noteOutOfMemory(long long width, long long height, size_t bytes) {
  _limitExceeded = "cannot be decoded: out of memory for its " + std::to_string(width) + " x " +
                   std::to_string(height) + " pixels (" + std::to_string(bytes) + " bytes)";
}

bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                            bool preMulti) {
  if (!data || bitsPerComponent != 8 || !sizeAcceptable(width, height)) return false;
  ssize_t pixels = static_cast<ssize_t>(width) * height;
  // The length decides the layout: 2 x 2 pixels with 16 bytes or more are RGBA, with 12 to 15 RGB,
  // and with 11 refused.
  int components = dataLen >= pixels * 4 ? 4 : 3;
  if (dataLen < pixels * components) return false;
  auto* copy = static_cast<unsigned char*>(malloc(pixels * components));
  if (!copy) return false;
  memcpy(copy, data, pixels * components);
  // Only now are the old pixels freed, so data may point into this very image.
  reset();
  _data = copy;
  _dataLen = pixels * components;
  _heldBytes.set(static_cast<size_t>(_dataLen));
  _width = width;
  _height = height;
  _fileType = Format::RAW_DATA;
  _renderFormat = components == 4 ? Texture2D::PixelFormat::RGBA8888 : Texture2D::PixelFormat::RGB888;
  _hasPremultipliedAlpha = preMulti;
  return true;
}

bool Image::decodePNG(const unsigned char* data, ssize_t dataLen) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // The header's size first: libpng refuses an empty or very wide image as damaged.
  if (dataLen >= 24 && memcmp(data + 12, "IHDR", 4) == 0) {
    // Reads a big-endian number. The signature, the chunk length and the name IHDR take 16 bytes,
    // then come width and height of 4 each: 00 00 02 80 is 640.
    auto be32 = [](const unsigned char* b) {
      return static_cast<long long>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    };
    if (!acceptSize("PNG", be32(data + 16), be32(data + 20))) return false;
  }
  _refusal = "a damaged PNG stream";
  if (!png_image_begin_read_from_memory(&image, data, static_cast<size_t>(dataLen))) return false;
  if (!acceptSize("PNG", image.width, image.height)) {
    png_image_free(&image);
    return false;
  }
  bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  bool colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  // None of these formats has the colour-map or 16-bit flag, so libpng expands palettes and
  // reduces deep samples to 8 bits. This must come before PNG_IMAGE_SIZE, which computes from the
  // format.
  image.format = colour ? (alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB) : (alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY);
  size_t size = PNG_IMAGE_SIZE(image);
  auto* pixels = static_cast<unsigned char*>(malloc(size));
  if (!pixels) {
    noteOutOfMemory(image.width, image.height, size);
    png_image_free(&image);
    return false;
  }
  // Row stride 0 means rows packed without padding, the layout that savePNG() and saveJPEG()
  // expect; no background is needed because alpha is kept.
  if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
    free(pixels);
    png_image_free(&image);
    return false;
  }
  reset();
  _data = pixels;
  _dataLen = static_cast<ssize_t>(size);
  _heldBytes.set(static_cast<size_t>(_dataLen));
  _width = static_cast<int>(image.width);
  _height = static_cast<int>(image.height);
  _fileType = Format::PNG;
  _renderFormat = colour ? (alpha ? Texture2D::PixelFormat::RGBA8888 : Texture2D::PixelFormat::RGB888)
                         : (alpha ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::I8);
  return true;
}

bool Image::decodeJPEG(const unsigned char* data, ssize_t dataLen) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.emit_message = jpegCountWarnings;
  err.progress.progress_monitor = jpegProgress;
  err.stop = _stop;
  // Volatile because it and grey change after setjmp; otherwise their values would be
  // indeterminate once longjmp returns there, and free() could get a wrong pointer.
  unsigned char* volatile pixels = nullptr;
  volatile bool grey = false;
  _refusal = "a damaged JPEG stream";
  err.message[0] = '\0';
  // Returns 0 at first and non-zero when a longjmp comes back. The flags are tested before the
  // message because they tell a deliberate stop from a damaged stream.
  if (setjmp(err.jump)) {
    if (err.stopped)
      _refusal = "stopped before the end";
    else if (err.tooManyScans)
      _limitExceeded = scanLimitText(info.image_width, info.image_height, err.maxScans);
    else if (err.mgr.msg_code == JERR_OUT_OF_MEMORY)  // the decoder's own buffers, as the pixels'
      noteOutOfMemory(info.image_width, info.image_height,
                      static_cast<size_t>(info.image_width) * info.image_height * (grey ? 1 : 3));
    else if (err.message[0])
      _refusal = std::string("a damaged JPEG stream (") + err.message + ")";
    jpeg_destroy_decompress(&info);
    free(pixels);
    return false;
  }
  jpeg_create_decompress(&info);
  // jpeg_create_decompress() clears the structure apart from err, so this must follow it.
  info.progress = &err.progress;
  // The source refers to data without copying it, so the bytes must live until decoding is over.
  jpeg_mem_src(&info, data, static_cast<unsigned long>(dataLen));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !acceptSize("JPEG", info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Refused before any work when the stream announces too many scans (the
  // count while decoding stands guard over what the walk could not see).
  const long long area = static_cast<long long>(info.image_width) * info.image_height;
  // The area is above 0 after acceptSize(). A picture of 4096 x 4096 gets 24 x 4 = 96 scans; one
  // of 1024 x 1024 would get 1536 and is held to 100.
  err.maxScans = static_cast<int>(std::min<long long>(kMaxJpegScans, std::max(1LL, kMaxJpegScanPixels / area)));
  if (countJpegScans(data, static_cast<size_t>(dataLen), err.maxScans) > err.maxScans) {
    _limitExceeded = scanLimitText(info.image_width, info.image_height, err.maxScans);
    jpeg_destroy_decompress(&info);
    return false;
  }
  grey = info.jpeg_color_space == JCS_GRAYSCALE;
  // Must lie between reading the header and starting. libjpeg converts YCbCr to RGB but not CMYK,
  // which ends in jpegErrorExit().
  info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // For a multi-scan file the scans are read in here, so jpegProgress() can stop it before the
  // pixel buffer exists.
  jpeg_start_decompress(&info);
  size_t stride = static_cast<size_t>(info.output_width) * info.output_components;
  size_t size = stride * info.output_height;
  pixels = static_cast<unsigned char*>(malloc(size));
  if (!pixels) {
    noteOutOfMemory(info.output_width, info.output_height, size);
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + stride * info.output_scanline;
    // Moves output_scanline on. Data that ends early does not stall the loop: the memory source
    // supplies an end marker with a warning, and the remaining rows are filled in.
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  // Checked after finishing so that warnings about the tail count too; the jump reuses the cleanup
  // above, and with no message the plain refusal text stands.
  if (err.mgr.num_warnings > 0) longjmp(err.jump, 1);
  int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
  jpeg_destroy_decompress(&info);
  reset();
  _data = pixels;
  _dataLen = static_cast<ssize_t>(size);
  _heldBytes.set(static_cast<size_t>(_dataLen));
  _width = width;
  _height = height;
  _fileType = Format::JPG;
  _renderFormat = grey ? Texture2D::PixelFormat::I8 : Texture2D::PixelFormat::RGB888;
  return true;
}

bool Image::saveToFile(const std::string& filename, bool isToRGB) {
  Format format = Format::UNKNOWN;
  if (hasSuffix(filename, ".png")) {
    format = Format::PNG;
  } else if (hasSuffix(filename, ".jpg") || hasSuffix(filename, ".jpeg")) {
    format = Format::JPG;
  } else {
    log("Image: \"%s\" is neither a .png nor a .jpg file name", logName(filename).c_str());
    return false;
  }
  return saveToFile(filename, format, isToRGB);
}

bool Image::saveToFile(const std::string& filename, Format format, bool isToRGB) {
  if (!_data || channels() == 0) {
    log("Image: nothing to save to \"%s\"", logName(filename).c_str());
    return false;
  }
  if (format != Format::PNG && format != Format::JPG) {
    log("Image: \"%s\" can only be saved as PNG or JPEG", logName(filename).c_str());
    return false;
  }
  bool ok = format == Format::PNG ? savePNG(filename, isToRGB) : saveJPEG(filename);
  // Done after a failed write too, as saveJPEG() may already have created or emptied the file.
  FileUtils::getInstance()->purgeCachedEntries();
  if (!ok) log("Image: \"%s\" could not be written", logName(filename).c_str());
  return ok;
}

bool Image::savePNG(const std::string& path, bool isToRGB) const {
  int from = channels();
  bool dropAlpha = isToRGB && hasAlpha();
  // RGBA goes from 4 bytes to 3 and AI88 from 2 to 1.
  int to = dropAlpha ? from - 1 : from;
  const unsigned char* pixels = _data;
  unsigned char* converted = nullptr;
  if (dropAlpha) {
    converted = static_cast<unsigned char*>(malloc(static_cast<size_t>(_width) * _height * to));
    if (!converted) return false;
    for (ssize_t i = 0, n = static_cast<ssize_t>(_width) * _height; i < n; ++i)
      memcpy(converted + i * to, _data + i * from, to);
    pixels = converted;
  }
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(_width);
  image.height = static_cast<png_uint_32>(_height);
  // Indexed by bytes per pixel; entry 0 only fills the place, since saveToFile() turns away an
  // image with no channels.
  static const png_uint_32 formats[] = {0, PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA};
  image.format = formats[to];
  bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, nullptr) != 0;
  png_image_free(&image);
  free(converted);
  return ok;
}

bool Image::saveJPEG(const std::string& path) const {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  int from = channels();
  // JPEG holds no alpha: RGBA is written as RGB and AI88 as grey, whatever isToRGB says.
  int to = from >= 3 ? 3 : 1;
  jpeg_compress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.emit_message = jpegCountWarnings;
  unsigned char* volatile row = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    free(row);
    fclose(file);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(_width);
  info.image_height = static_cast<JDIMENSION>(_height);
  info.input_components = to;
  info.in_color_space = to == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // Picks its settings from in_color_space, so the lines above come first, and the quality after
  // it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  row = static_cast<unsigned char*>(malloc(static_cast<size_t>(_width) * to));
  // Takes the same way out as a libjpeg error, where structure and file are released.
  if (!row) longjmp(err.jump, 1);
  while (info.next_scanline < info.image_height) {
    const unsigned char* src = _data + static_cast<size_t>(info.next_scanline) * _width * from;
    // Copies the leading bytes of each pixel: from 4 to 3, pixel 2 moves from byte 8 to byte 6.
    for (int x = 0; x < _width; ++x) memcpy(row + x * to, src + x * from, to);
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  free(row);
  // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close.
  return fclose(file) == 0;
}

NS_CC_END
