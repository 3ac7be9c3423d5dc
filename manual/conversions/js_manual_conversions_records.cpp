// The conversion layer: geometry, colour, matrix and font records.
#include <cmath>

#include "jsb_conversions_internal.h"
#include "jsb_report.h"
#include "jsb_utf8.h"

using namespace jsbconv;
using namespace cocos2d;

namespace {

// These tables serve the readers and the makers alike. The position of a name decides the slot its
// number takes in the double array, so reordering a table silently swaps fields in both
// directions.
const char* const kXY[] = {"x", "y"};
const char* const kXYZ[] = {"x", "y", "z"};
const char* const kXYZW[] = {"x", "y", "z", "w"};
const char* const kSize[] = {"width", "height"};
const char* const kRect[] = {"x", "y", "width", "height"};
const char* const kAffine[] = {"a", "b", "c", "d", "tx", "ty"};
const char* const kAcceleration[] = {"x", "y", "z", "timestamp"};
const char* const kRGB[] = {"r", "g", "b"};
const char* const kRGBA[] = {"r", "g", "b", "a"};
const char* const kBlend[] = {"src", "dst"};

// N is deduced from both the names and the output, so a table and a buffer of different lengths do
// not compile. The NaN test runs after all the fields are read, and infinities pass it.
template <size_t N>
bool readNumbers(JSContext* cx, JS::HandleValue v, const char* const (&names)[N], double (&out)[N],
                 bool rejectNaN) {
  if (!readObjectNumbers(cx, v, names, out)) return false;
  return !(rejectNaN && anyNaN(out, N));
}

// Keeps the low eight bits and does not clamp: 255 stays 255, 256 becomes 0, 300 becomes 44 and -1
// becomes 255.
inline GLubyte byteOf(double d) { return static_cast<GLubyte>(static_cast<uint32_t>(jsb_truncate_to_int32(d)) & 0xFF); }

// Makes a record of doubles; null when anything fails. Records of a kind
// share one shape (see newFilledRecord).
template <size_t N>
JS::Value makeNumberRecord(JSContext* cx, const char* const (&names)[N], const double (&values)[N]) {
  // N is taken from both arrays, so a maker cannot pass fewer values than names.
  JS::Value filled[N];
  for (size_t i = 0; i < N; ++i) filled[i] = numberValue(values[i]);  // numbers: nothing to root
  JSObject* obj = newFilledRecord(cx, names, N, JS::HandleValueArray::fromMarkedLocation(N, filled));
  return obj ? JS::ObjectValue(*obj) : JS::NullValue();
}

// Builds the record one property at a time. A failed definition abandons the half-filled object,
// so script does not get a record with fields missing.
template <size_t N>
JS::Value makeInt32Record(JSContext* cx, const char* const (&names)[N], const int32_t (&values)[N]) {
  JS::RootedObject obj(cx, newRecord(cx));
  if (!obj) return JS::NullValue();
  for (size_t i = 0; i < N; ++i) {
    if (!defineInt32(cx, obj, names[i], values[i])) return makerFailed(cx);
  }
  return JS::ObjectValue(*obj);
}

}  // namespace

// ===========================================================================
// Readers.

bool jsb_read_point(JSContext* cx, JS::HandleValue v, Vec2* out) {
  // The fields go through a local buffer, so a failed read leaves the caller's point as it was.
  // NaN is let through here, which is the difference from jsb_read_vec2.
  double d[2];
  if (!readNumbers(cx, v, kXY, d, false)) return false;
  out->set(static_cast<float>(d[0]), static_cast<float>(d[1]));
  return true;
}

bool jsb_read_vec2(JSContext* cx, JS::HandleValue v, Vec2* out) {
  double d[2];
  // Same fields as jsb_read_point, but a NaN in either one makes the read fail.
  if (!readNumbers(cx, v, kXY, d, true)) return false;
  out->set(static_cast<float>(d[0]), static_cast<float>(d[1]));
  return true;
}

bool jsb_read_vec3(JSContext* cx, JS::HandleValue v, Vec3* out) {
  double d[3];
  // jsb_read_obb and jsb_read_ray read their parts through this function, so its NaN check holds
  // for them too.
  if (!readNumbers(cx, v, kXYZ, d, true)) return false;
  out->set(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]));
  return true;
}

bool jsb_read_vec4(JSContext* cx, JS::HandleValue v, Vec4* out) {
  double d[4];
  if (!readNumbers(cx, v, kXYZW, d, true)) return false;
  out->set(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]), static_cast<float>(d[3]));
  return true;
}

bool jsb_read_quaternion(JSContext* cx, JS::HandleValue v, Quaternion* out) {
  double d[4];
  // The four components are stored as given; nothing here normalizes the quaternion.
  if (!readNumbers(cx, v, kXYZW, d, true)) return false;
  out->set(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]), static_cast<float>(d[3]));
  return true;
}

bool jsb_read_size(JSContext* cx, JS::HandleValue v, Size* out) {
  double d[2];
  if (!readNumbers(cx, v, kSize, d, false)) return false;
  out->setSize(static_cast<float>(d[0]), static_cast<float>(d[1]));
  return true;
}

bool jsb_read_rect(JSContext* cx, JS::HandleValue v, Rect* out) {
  double d[4];
  // Script rectangles are flat, with position and size side by side, while the engine's Rect nests
  // an origin and a size. jsb_make_rect flattens it again in the same order.
  if (!readNumbers(cx, v, kRect, d, false)) return false;
  out->setRect(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]),
               static_cast<float>(d[3]));
  return true;
}

bool jsb_read_affine_transform(JSContext* cx, JS::HandleValue v, AffineTransform* out) {
  double d[6];
  // This reader calls readRecordNumbers directly with anyConvertible set, instead of going through
  // readNumbers like its neighbours, so the two paths can differ in which values they accept.
  if (!readRecordNumbers(cx, v, kAffine, 6, d, /* anyConvertible */ true)) return false;
  *out = __CCAffineTransformMake(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]),
                                 static_cast<float>(d[3]), static_cast<float>(d[4]), static_cast<float>(d[5]));
  return true;
}

bool jsb_read_acceleration(JSContext* cx, JS::HandleValue v, Acceleration* out) {
  double d[4];
  if (!readNumbers(cx, v, kAcceleration, d, false)) return false;
  // The fields are stored without a cast to float, so the timestamp keeps the full precision of
  // the script number.
  out->x = d[0];
  out->y = d[1];
  out->z = d[2];
  out->timestamp = d[3];
  return true;
}

bool jsb_read_color3b(JSContext* cx, JS::HandleValue v, Color3B* out) {
  double d[3];
  // Channels wrap instead of clamping (see byteOf), so a script that passes 256 for red gets 0.
  if (!readNumbers(cx, v, kRGB, d, false)) return false;
  *out = Color3B(byteOf(d[0]), byteOf(d[1]), byteOf(d[2]));
  return true;
}

bool jsb_read_color4b(JSContext* cx, JS::HandleValue v, Color4B* out) {
  double d[4];
  if (!readNumbers(cx, v, kRGBA, d, false)) return false;
  *out = Color4B(byteOf(d[0]), byteOf(d[1]), byteOf(d[2]), byteOf(d[3]));
  return true;
}

bool jsb_read_color4f(JSContext* cx, JS::HandleValue v, Color4F* out) {
  double d[4];
  // Script gives channels on a scale of 0 to 255 and the engine wants 0 to 1: 255 becomes 1.0 and
  // 51 becomes 0.2. Unlike the byte colours, fractions survive and larger values are not wrapped,
  // so 510 gives 2.0.
  if (!readNumbers(cx, v, kRGBA, d, false)) return false;
  *out = Color4F(static_cast<float>(d[0]) / 255.0f, static_cast<float>(d[1]) / 255.0f,
                 static_cast<float>(d[2]) / 255.0f, static_cast<float>(d[3]) / 255.0f);
  return true;
}

bool jsb_read_blend_func(JSContext* cx, JS::HandleValue v, BlendFunc* out) {
  double d[2];
  if (!readNumbers(cx, v, kBlend, d, false)) return false;
  out->src = jsb_truncate_to_uint32(d[0]);
  out->dst = jsb_truncate_to_uint32(d[1]);
  return true;
}

bool jsb_read_obb(JSContext* cx, JS::HandleValue v, OBB* out) {
  // The order of the names is tied to the indices of parts below; a name that moves must take its
  // assignment with it.
  static const char* const names[] = {"center", "xAxis", "yAxis", "zAxis", "extents", "extentX", "extentY", "extentZ"};
  JS::RootedValueVector values(cx);
  if (!fetchRecordValues(cx, v, names, 8, &values)) return false;
  // The parts are collected locally and copied only when all eight have been read, so a bad axis
  // cannot leave a half-updated box.
  Vec3 parts[8];
  for (size_t i = 0; i < 8; ++i) {
    if (!jsb_read_vec3(cx, values[i], &parts[i])) return false;
  }
  out->_center = parts[0];
  out->_xAxis = parts[1];
  out->_yAxis = parts[2];
  out->_zAxis = parts[3];
  out->_extents = parts[4];
  out->_extentX = parts[5];
  out->_extentY = parts[6];
  out->_extentZ = parts[7];
  return true;
}

bool jsb_read_ray(JSContext* cx, JS::HandleValue v, Ray* out) {
  static const char* const names[] = {"origin", "direction"};
  JS::RootedValueVector values(cx);
  if (!fetchRecordValues(cx, v, names, 2, &values)) return false;
  Vec3 origin, direction;
  // Both vectors must be readable before the ray is touched.
  if (!jsb_read_vec3(cx, values[0], &origin) || !jsb_read_vec3(cx, values[1], &direction)) return false;
  out->set(origin, direction);
  return true;
}

// Takes a script array of exactly 16 numbers in the order of Mat4's own storage, the same order
// jsb_make_matrix writes. Mat4 stores columns one after the other, so a translation sits in
// entries 12 to 14.
bool jsb_read_matrix(JSContext* cx, JS::HandleValue v, Mat4* out) {
  if (!v.isObject()) return false;
  bool isArray = false;
  // A value that is not an array fails without an error of its own, and typed arrays fall under
  // that; a wrong length or a wrong element reports what was found.
  if (!JS::IsArrayObject(cx, v, &isArray) || !isArray) return false;
  JS::RootedObject array(cx, &v.toObject());
  uint32_t length = 0;
  if (!JS::GetArrayLength(cx, array, &length)) return false;
  if (length != 16) {
    // Natives report their conversion failure after this message.
    JS_ReportErrorUTF8(cx, "array length error: %d, was expecting 16", static_cast<int>(length));
    return false;
  }
  // Entries before a bad element stay stored.
  JS::RootedValue element(cx);
  for (uint32_t i = 0; i < 16; ++i) {
    if (!JS_GetElement(cx, array, i, &element)) return false;
    // Elements must already be numbers. Nothing is converted, so the string "1" is refused
    // although other readers may accept convertible values.
    if (!element.isNumber()) {
      JS_ReportErrorUTF8(cx, "not supported type in matrix");
      return false;
    }
    out->m[i] = static_cast<float>(element.toNumber());
  }
  return true;
}

// The result has no room for a failure flag, so a caller that cares must look for a pending
// exception, as fontStyle does. Channels not reached stay 0: if reading g fails, the colour keeps
// its r with g and b at 0.
Color3B jsb_read_color3b_unchecked(JSContext* cx, JS::HandleObject obj) {
  GLubyte channels[3] = {0, 0, 0};
  JS::RootedValue value(cx);
  for (int i = 0; i < 3; ++i) {
    // A failing getter or valueOf ends the read with its exception pending.
    double d = 0;
    if (!JS_GetProperty(cx, obj, kRGB[i], &value) || !fetchNumber(cx, value, &d)) break;
    channels[i] = byteOf(d);
  }
  return Color3B(channels[0], channels[1], channels[2]);
}

namespace {

// Whether `name` is found on the object; a failing lookup fails.
bool hasProperty(JSContext* cx, JS::HandleObject obj, const char* name, bool* found) {
  // The lookup includes the prototype chain, and a property that holds undefined counts as found.
  // For such a property the font reader converts the value instead of keeping its default.
  return JS_HasProperty(cx, obj, name, found);
}

bool fontNumber(JSContext* cx, JS::HandleObject obj, const char* name, double* out) {
  JS::RootedValue value(cx);
  // A missing property would reach fetchNumber as undefined, so the callers ask hasProperty first.
  return JS_GetProperty(cx, obj, name, &value) && fetchNumber(cx, value, out);
}

bool fontBool(JSContext* cx, JS::HandleObject obj, const char* name, bool* out) {
  JS::RootedValue value(cx);
  if (!JS_GetProperty(cx, obj, name, &value)) return false;
  *out = JS::ToBoolean(value);
  return true;
}

// A style colour: the property converted to an object, its r, g and b.
bool fontStyle(JSContext* cx, JS::HandleObject obj, const char* name, Color3B* out) {
  JS::RootedValue value(cx);
  if (!JS_GetProperty(cx, obj, name, &value)) return false;
  JS::RootedObject style(cx);
  // A style of null or undefined converts to a null object without an exception and fails here,
  // which makes the whole font definition fail.
  if (!JS_ValueToObject(cx, value, &style) || !style) return false;
  *out = jsb_read_color3b_unchecked(cx, style);
  // The unchecked reader signals trouble only through the pending exception. The output has been
  // assigned by then, so a partly read colour can remain in it.
  return !JS_IsExceptionPending(cx);
}

}  // namespace

// Fills the definition property by property, in the order below. An absent property gets a default
// in most cases, while a property that is present but cannot be read ends the conversion.
bool jsval_to_FontDefinition(JSContext* cx, JS::HandleValue v, FontDefinition* out) {
  JS::RootedObject obj(cx);
  if (!JS_ValueToObject(cx, v, &obj)) return false;
  if (!obj) {
    JSB_CONV_REPORT(cx, "jsval_to_FontDefinition", "Not a valid JS object");
    return false;
  }
  // Fields set before a failing property stay set.
  FontDefinition& def = *out;
  // These are reset before the first lookup, so a definition that is reused does not carry over an
  // old shadow, stroke or fill colour.
  def._shadow._shadowEnabled = false;
  def._stroke._strokeEnabled = false;
  def._fontFillColor = Color3B::WHITE;

  JS::RootedValue value(cx);
  if (!JS_GetProperty(cx, obj, "fontName", &value)) return false;
  // The default is set after the property has been fetched, so a throwing getter leaves the
  // previous name. A value that is not a string, or an empty string, keeps the default too.
  def._fontName = "Arial";
  if (value.isString()) {
    JSUtf8Holder name(value, cx);
    if (name.text()[0] != '\0') def._fontName = name.text();
  }

  bool found = false;
  double d = 0;
  if (!hasProperty(cx, obj, "fontSize", &found)) return false;
  // The default goes in before the conversion, so a size that fails to convert leaves 32 in the
  // definition.
  def._fontSize = 32;
  if (found) {
    if (!fontNumber(cx, obj, "fontSize", &d)) return false;
    def._fontSize = jsb_truncate_to_int32(d);
  }
  if (!hasProperty(cx, obj, "textAlign", &found)) return false;
  // Script passes alignments as the numbers of the engine's enums; zero is left here and top for
  // the vertical alignment below.
  def._alignment = static_cast<TextHAlignment>(0);
  if (found) {
    if (!fontNumber(cx, obj, "textAlign", &d)) return false;
    def._alignment = static_cast<TextHAlignment>(jsb_truncate_to_int32(d));
  }
  if (!hasProperty(cx, obj, "verticalAlign", &found)) return false;
  def._vertAlignment = static_cast<TextVAlignment>(0);
  if (found) {
    if (!fontNumber(cx, obj, "verticalAlign", &d)) return false;
    def._vertAlignment = static_cast<TextVAlignment>(jsb_truncate_to_int32(d));
  }
  if (!hasProperty(cx, obj, "fillStyle", &found)) return false;
  // Without a fillStyle the white set at the start stays.
  if (found && !fontStyle(cx, obj, "fillStyle", &def._fontFillColor)) return false;

  bool hasWidth = false, hasHeight = false;
  if (!hasProperty(cx, obj, "boundingWidth", &hasWidth) || !hasProperty(cx, obj, "boundingHeight", &hasHeight))
    return false;
  // Width and height count only as a pair. With one of them missing, _dimensions keeps whatever
  // the caller's definition held, since no default is written.
  if (hasWidth && hasHeight) {
    double w = 0, h = 0;
    if (!fontNumber(cx, obj, "boundingWidth", &w) || !fontNumber(cx, obj, "boundingHeight", &h)) return false;
    def._dimensions = Size(static_cast<float>(w), static_cast<float>(h));
  }

  if (!hasProperty(cx, obj, "shadowEnabled", &found)) return false;
  if (found) {
    if (!fontBool(cx, obj, "shadowEnabled", &def._shadow._shadowEnabled)) return false;
    // The shadow details are looked up only when the flag is truthy. Otherwise shadowBlur and its
    // companions are ignored and the stored fields stay as they were.
    if (def._shadow._shadowEnabled) {
      def._shadow._shadowOffset = Size(5.0f, 5.0f);
      def._shadow._shadowBlur = 1.0f;
      def._shadow._shadowOpacity = 1.0f;
      bool hasX = false, hasY = false;
      if (!hasProperty(cx, obj, "shadowOffsetX", &hasX) || !hasProperty(cx, obj, "shadowOffsetY", &hasY))
        return false;
      // The offset is replaced only when both halves are present: shadowOffsetX alone leaves it at
      // 5 by 5.
      if (hasX && hasY) {
        double x = 0, y = 0;
        if (!fontNumber(cx, obj, "shadowOffsetX", &x) || !fontNumber(cx, obj, "shadowOffsetY", &y)) return false;
        def._shadow._shadowOffset = Size(static_cast<float>(x), static_cast<float>(y));
      }
      // The flag that led into this block has done its work, so found is reused for the optional
      // details.
      if (!hasProperty(cx, obj, "shadowBlur", &found)) return false;
      if (found) {
        if (!fontNumber(cx, obj, "shadowBlur", &d)) return false;
        def._shadow._shadowBlur = static_cast<float>(d);
      }
      if (!hasProperty(cx, obj, "shadowOpacity", &found)) return false;
      if (found) {
        if (!fontNumber(cx, obj, "shadowOpacity", &d)) return false;
        def._shadow._shadowOpacity = static_cast<float>(d);
      }
    }
  }

  if (!hasProperty(cx, obj, "strokeEnabled", &found)) return false;
  if (found) {
    if (!fontBool(cx, obj, "strokeEnabled", &def._stroke._strokeEnabled)) return false;
    if (def._stroke._strokeEnabled) {
      // As with the shadow, defaults are written once the stroke is known to be on, and
      // strokeStyle and lineWidth then override them separately.
      def._stroke._strokeSize = 1.0f;
      def._stroke._strokeColor = Color3B::BLUE;
      if (!hasProperty(cx, obj, "strokeStyle", &found)) return false;
      if (found && !fontStyle(cx, obj, "strokeStyle", &def._stroke._strokeColor)) return false;
      if (!hasProperty(cx, obj, "lineWidth", &found)) return false;
      if (found) {
        if (!fontNumber(cx, obj, "lineWidth", &d)) return false;
        def._stroke._strokeSize = static_cast<float>(d);
      }
    }
  }
  return true;
}

// Converts the value to an object before reading it, so null and undefined get a report of their
// own and jsb_read_point receives an object in every case.
bool jsval_to_CCPoint(JSContext* cx, JS::HandleValue v, Vec2* out) {
  JS::RootedObject obj(cx);
  if (!JS_ValueToObject(cx, v, &obj)) return false;
  if (!obj) {
    JSB_CONV_REPORT(cx, "jsval_to_CCPoint", "Not a valid JS object");
    return false;
  }
  // The object is boxed into a rooted value because the reader takes a handle.
  JS::RootedValue objValue(cx, JS::ObjectValue(*obj));
  return jsb_read_point(cx, objValue, out);
}

bool jsb_read_opacity(JSContext* cx, JS::HandleValue v, int* out) {
  if (!v.isObject()) return false;
  JS::RootedObject obj(cx, &v.toObject());
  JS::RootedValue value(cx);
  // A missing `a` fails without raising an exception, so a caller can treat it as a colour without
  // opacity. A getter that throws also gives false, but leaves its exception pending.
  if (!JS_GetProperty(cx, obj, "a", &value) || value.isUndefined()) return false;
  double d;
  if (!fetchNumber(cx, value, &d)) return false;
  *out = jsb_truncate_to_int32(d);
  return true;
}

// ===========================================================================
// Makers.

JS::Value jsb_make_point(JSContext* cx, const Vec2& v) {
  // Widening a float to double is exact but shows its rounding: a stored 0.1f reads in script as
  // 0.10000000149011612.
  const double d[2] = {v.x, v.y};
  return makeNumberRecord(cx, kXY, d);
}

JS::Value jsb_make_vec2(JSContext* cx, const Vec2& v) { return jsb_make_point(cx, v); }

JS::Value jsb_make_vec3(JSContext* cx, const Vec3& v) {
  const double d[3] = {v.x, v.y, v.z};
  return makeNumberRecord(cx, kXYZ, d);
}

JS::Value jsb_make_vec4(JSContext* cx, const Vec4& v) {
  const double d[4] = {v.x, v.y, v.z, v.w};
  return makeNumberRecord(cx, kXYZW, d);
}

JS::Value jsb_make_quaternion(JSContext* cx, const Quaternion& q) {
  // Uses the same names as jsb_make_vec4, so nothing in the record itself tells a quaternion from
  // a four-component vector.
  const double d[4] = {q.x, q.y, q.z, q.w};
  return makeNumberRecord(cx, kXYZW, d);
}

JS::Value jsb_make_size(JSContext* cx, const Size& v) {
  const double d[2] = {v.width, v.height};
  return makeNumberRecord(cx, kSize, d);
}

JS::Value jsb_make_rect(JSContext* cx, const Rect& v) {
  const double d[4] = {v.origin.x, v.origin.y, v.size.width, v.size.height};
  return makeNumberRecord(cx, kRect, d);
}

JS::Value jsb_make_affine_transform(JSContext* cx, const AffineTransform& t) {
  const double d[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
  return makeNumberRecord(cx, kAffine, d);
}

JS::Value jsb_make_acceleration(JSContext* cx, const Acceleration& a) {
  // Making an object needs a current realm, and this guard supplies one when the caller has none.
  // It has to stay in scope until the record is finished.
  HostRealmIfNone realm(cx);
  if (!realm.ok()) return JS::NullValue();
  const double d[4] = {a.x, a.y, a.z, a.timestamp};
  return makeNumberRecord(cx, kAcceleration, d);
}

JS::Value jsb_make_color3b(JSContext* cx, const Color3B& c) {
  // The byte channels widen to int32, so what script reads is between 0 and 255.
  const int32_t i[3] = {c.r, c.g, c.b};
  return makeInt32Record(cx, kRGB, i);
}

JS::Value jsb_make_color4b(JSContext* cx, const Color4B& c) {
  const int32_t i[4] = {c.r, c.g, c.b, c.a};
  return makeInt32Record(cx, kRGBA, i);
}

JS::Value jsb_make_color4f(JSContext* cx, const Color4F& c) {
  // The reverse of jsb_read_color4f: channels are scaled up by 255 and cut to whole numbers, so
  // 0.5 gives 127.5 and then 127. Values outside 0 to 1 are not clamped, and 2.0 gives 510.
  const int32_t i[4] = {jsb_truncate_to_int32(c.r * 255.0f), jsb_truncate_to_int32(c.g * 255.0f),
                        jsb_truncate_to_int32(c.b * 255.0f), jsb_truncate_to_int32(c.a * 255.0f)};
  return makeInt32Record(cx, kRGBA, i);
}

JS::Value jsb_make_blend_func(JSContext* cx, const BlendFunc& b) {
  JS::RootedObject obj(cx, newRecord(cx));
  if (!obj) return JS::NullValue();
  // Both factors are unsigned, and defineUint32 is used so that a value above the int32 range does
  // not turn negative.
  if (!defineUint32(cx, obj, "src", b.src) || !defineUint32(cx, obj, "dst", b.dst)) return makerFailed(cx);
  return JS::ObjectValue(*obj);
}

JS::Value jsb_make_matrix(JSContext* cx, const Mat4& m) {
  JS::RootedValueArray<16> entries(cx);
  // The array is rooted as a whole, and its entries follow the storage order of Mat4, so
  // jsb_read_matrix can read the result back.
  for (int i = 0; i < 16; ++i) entries[i].set(jsb_make_double(m.m[i]));
  JSObject* array = JS::NewArrayObject(cx, entries);
  if (!array) return makerFailed(cx);
  return JS::ObjectValue(*array);
}

JS::Value jsb_make_font_definition(JSContext* cx, const FontDefinition& f) {
  // The result is all or nothing, so the first failed definition ends it.
  JS::RootedObject obj(cx, newRecord(cx));
  if (!obj) return JS::NullValue();
  // These values are made before the first property is defined and are rooted, because each later
  // allocation can start a collection that would free or move the earlier ones.
  JS::RootedValue name(cx, jsb_make_std_string(cx, f._fontName));
  JS::RootedValue fill(cx, jsb_make_color3b(cx, f._fontFillColor));
  JS::RootedValue stroke(cx, jsb_make_color3b(cx, f._stroke._strokeColor));
  JS::RootedValue shadowOn(cx, JS::BooleanValue(f._shadow._shadowEnabled));
  JS::RootedValue strokeOn(cx, JS::BooleanValue(f._stroke._strokeEnabled));
  // The names match those jsval_to_FontDefinition looks up, so a result can be passed back in.
  // Shadow and stroke details are written even when their flag is off; on the way back the reader
  // then skips them. Both bounding sizes and both offsets are present, as the reader's pair checks
  // require.
  bool ok = defineValue(cx, obj, "fontName", name) && defineInt32(cx, obj, "fontSize", f._fontSize) &&
            defineInt32(cx, obj, "textAlign", static_cast<int32_t>(f._alignment)) &&
            defineInt32(cx, obj, "verticalAlign", static_cast<int32_t>(f._vertAlignment)) &&
            defineValue(cx, obj, "fillStyle", fill) &&
            defineNumber(cx, obj, "boundingWidth", f._dimensions.width) &&
            defineNumber(cx, obj, "boundingHeight", f._dimensions.height) &&
            defineValue(cx, obj, "shadowEnabled", shadowOn) &&
            defineNumber(cx, obj, "shadowOffsetX", f._shadow._shadowOffset.width) &&
            defineNumber(cx, obj, "shadowOffsetY", f._shadow._shadowOffset.height) &&
            defineNumber(cx, obj, "shadowBlur", f._shadow._shadowBlur) &&
            defineNumber(cx, obj, "shadowOpacity", f._shadow._shadowOpacity) &&
            defineValue(cx, obj, "strokeEnabled", strokeOn) && defineValue(cx, obj, "strokeStyle", stroke) &&
            defineNumber(cx, obj, "lineWidth", f._stroke._strokeSize);
  if (!ok) return makerFailed(cx);
  return JS::ObjectValue(*obj);
}
