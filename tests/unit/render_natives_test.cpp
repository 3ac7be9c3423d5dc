// The shader, texture and render-texture natives where the engine side is
// the point: what a script sets is what the engine records, and a render
// texture's save writes a real file and relays to its callback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "2d/CCRenderTexture.h"
#include "base/CCDirector.h"
#include "host_fixture.h"
#include "jsb_templates.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "renderer/CCGLProgram.h"
#include "renderer/CCTexture2D.h"
#include "renderer/ccGLStateCache.h"

using namespace cocos2d;

// Script calls the bound natives, and the tests then read the engine objects from C++ or compare
// the error text, so argument conversion and the stored result are both checked. Where a test
// builds the native itself, expose publishes it as a script global, and a later release of the
// test's own reference leaves script or another engine object holding it. The callback test goes
// the other way, invoking from C++ what script registered. No GL context is needed, because the
// values are read from the engine's own records.
class RenderNativesTest : public HostTest {
 protected:
  // Binds `native` to a script object stored as the global `name`.
  template <class T>
  void expose(const char* name, T* native) {
    // Rooted because setting the property can allocate and so collect, and the new wrapper is not
    // yet reachable from the global.
    JS::RootedValue v(cx(), jsb_wrap_native_value<T>(cx(), native));
    // A fatal assertion returns from this helper only; the calling test carries on without the
    // global.
    ASSERT_TRUE(v.isObject());
    ASSERT_TRUE(JS_SetProperty(cx(), global(), name, v));
  }
};

TEST_F(RenderNativesTest, UniformFloatsByArgumentCount) {
  auto* program = new GLProgram();
  expose("__program", program);
  // Released only after expose: new gives a count of one, so releasing first would destroy the
  // program before the wrapper could take hold of it.
  program->release();
  eval("__program.setUniformLocationF32(1, 0.5);"
       "__program.setUniformLocationF32(2, 1, 2);"
       "__program.setUniformLocationF32(3, 1, 2, '3');"
       "__program.setUniformLocationF32(4, 1, 2, 3, 4);"
       "__program.setUniformLocationF32(5);"
       "__program.setUniformLocationF32(6, 1, 2, 3, 4, 5);");
  // Location n was given n floats above, so the location doubles as the expected component count.
  // Locations 5 and 6 got none and five, outside the one to four that store a value.
  for (int location = 1; location <= 4; ++location) {
    const GLProgram::UniformValue* u = program->getUniformValue(location);
    ASSERT_NE(u, nullptr) << location;
    EXPECT_EQ(u->kind, GLProgram::UniformValue::Kind::FLOATS);
    EXPECT_EQ(u->components, location);
  }
  // The third value was passed as the string '3' and is converted to a number like the others.
  EXPECT_EQ(program->getUniformValue(3)->values, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(program->getUniformValue(1)->values, (std::vector<float>{0.5f}));
  EXPECT_EQ(program->getUniformValue(5), nullptr);
  EXPECT_EQ(program->getUniformValue(6), nullptr);
  EXPECT_TRUE(eval("__program.setUniformLocationF32(7) === undefined").toBoolean());
  // NaN values pass (ToNumber); an unconvertible location does not.
  eval("__program.setUniformLocationF32(8, NaN);");
  EXPECT_TRUE(std::isnan(program->getUniformValue(8)->values[0]));
  EXPECT_EQ(evalError("__program.setUniformLocationF32('x', 1)"), "Error processing arguments");
  // The program was constructed but never given shaders, so its GL name is still 0.
  EXPECT_EQ(eval("__program.getProgram()").toNumber(), 0.0);
  EXPECT_EQ(evalError("__program.getProgram(1)"), "wrong number of arguments: 1, was expecting 0");
  // Borrowing the method for a plain object leaves no native behind this, which must end in an
  // error and not in a call through a null pointer.
  EXPECT_EQ(evalError("cc.GLProgram.prototype.getProgram.call({})"), "Invalid Native Object");
}

TEST_F(RenderNativesTest, UniformMatricesAreCheckedAgainstTheirList) {
  auto* program = new GLProgram();
  expose("__program", program);
  program->release();
  // The arguments are location, list, matrix count and matrix size. The first call needs 2 x 2 x 2
  // = 8 floats and the second 1 x 4 x 4 = 16, exactly what their lists hold.
  eval("__program.setUniformLocationWithMatrixfvUnion(1, [1,2,3,4, 5,6,7,8], 2, 2);"
       "__program.setUniformLocationWithMatrixfvUnion(2, [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16], 1, 4);"
       "__program.setUniformLocationWithMatrixfvUnion(3, [1,2,3,4,5,6,7,8,9], 1, 5);");
  const GLProgram::UniformValue* m2 = program->getUniformValue(1);
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(m2->kind, GLProgram::UniformValue::Kind::MATRIX2);
  EXPECT_EQ(m2->count, 2u);
  EXPECT_EQ(m2->values, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(program->getUniformValue(2)->kind, GLProgram::UniformValue::Kind::MATRIX4);
  EXPECT_EQ(program->getUniformValue(3), nullptr) << "size 5 sets nothing";
  // A list shorter than count x size x size is refused; nothing is read past it.
  EXPECT_EQ(evalError("__program.setUniformLocationWithMatrixfvUnion(4, [1,2,3], 1, 2)"), "Error processing arguments");
  // This count asks for 4294967295 x 2 x 2 = 17179869180 floats. Read as a signed 32-bit number it
  // would be -1, and the resulting -4 would pass a plain comparison with the list's length of 4.
  EXPECT_EQ(evalError("__program.setUniformLocationWithMatrixfvUnion(4, [1,2,3,4], 4294967295, 2)"),
            "Error processing arguments");
  EXPECT_EQ(program->getUniformValue(4), nullptr);
  EXPECT_EQ(evalError("__program.setUniformLocationWithMatrixfvUnion(4, [1,2,3,4], 1)"),
            "wrong number of arguments: 3, was expecting 4");
}

TEST_F(RenderNativesTest, ProgramStateUniformsAndAttributes) {
  auto* program = new GLProgram();
  // The state holds the program from here on, so the test can drop its own reference and still
  // read the program below.
  GLProgramState* state = GLProgramState::create(program);
  program->release();
  expose("__state", state);
  eval("__state.setUniformVec4('u_color', {x: 1, y: 2, z: 3, w: 4});"
       "__state.setUniformVec4(3, {x: 5, y: 6, z: 7, w: 8});"
       "__state.setUniformVec4(true, {x: 9, y: 9, z: 9, w: 9});"
       "__state.setVertexAttribPointer('a_position', 2, 0x1406, 257, 16, 8);");
  ASSERT_NE(state->getUniformVec4("u_color"), nullptr);
  EXPECT_EQ(state->getUniformVec4("u_color")->w, 4.0f);
  ASSERT_NE(state->getUniformVec4("3"), nullptr) << "a number is a name";
  EXPECT_EQ(state->getUniformVec4("3")->x, 5.0f);
  ASSERT_NE(state->getUniformVec4(1), nullptr) << "true is location 1";
  // A value set by location is also passed on to the program, where it appears as four floats.
  EXPECT_EQ(program->getUniformValue(1)->values, (std::vector<float>{9, 9, 9, 9}));
  const GLProgramState::VertexAttrib* attrib = state->getVertexAttrib("a_position");
  ASSERT_NE(attrib, nullptr);
  EXPECT_EQ(attrib->size, 2);
  EXPECT_EQ(attrib->type, 0x1406u);
  // 257 is 0x101, whose low byte is 1 and so true; 256 would have a low byte of 0.
  EXPECT_TRUE(attrib->normalized) << "the low byte of 257";
  EXPECT_EQ(attrib->stride, 16);
  // The script's number 8 is carried in the pointer itself as a byte offset, so it is compared as
  // an integer and must not be dereferenced.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(attrib->pointer), 8u);
  // The count is right here but the vector is not an object. The native reports that with its
  // argument-count message too, hence the odd "2, was expecting 2".
  EXPECT_EQ(evalError("__state.setUniformVec4('u', 1)"),
            "js_cocos2dx_GLProgramState_setUniformVec4 : wrong number of arguments: 2, was expecting 2");
  EXPECT_EQ(evalError("__state.setUniformVec4('u')"),
            "js_cocos2dx_GLProgramState_setUniformVec4 : wrong number of arguments: 1, was expecting 2");
  EXPECT_EQ(evalError("__state.setVertexAttribPointer('a', 2)"),
            "js_cocos2dx_GLProgramState_setVertexAttribPointer : wrong number of arguments: 2, was expecting 6");
  // Unlike setUniformVec4, this native has a separate message for a right count with an
  // unconvertible argument.
  EXPECT_EQ(evalError("__state.setVertexAttribPointer('a', 'x', 1, 0, 0, 0)"),
            "js_cocos2dx_GLProgramState_setVertexAttribPointer : Error processing arguments");
  EXPECT_EQ(evalError("cc.GLProgramState.prototype.setUniformVec4.call({}, 'u', {x:0,y:0,z:0,w:0})"),
            "js_cocos2dx_GLProgramState_setUniformVec4 : Invalid Native Object");
}

TEST_F(RenderNativesTest, TextureParametersAndVertexAttributeFlags) {
  // Three parameters are numbers and the last a numeric string, which must convert to the same
  // kind of value.
  eval("var __texture = new cc.Texture2D(); __texture.setTexParameters(0x2600, 0x2601, 0x2901, '33648');");
  JS::RootedValue v(cx());
  ASSERT_TRUE(JS_GetProperty(cx(), global(), "__texture", &v));
  // Here script created the object, so the native is looked up from its wrapper, the reverse of
  // expose.
  auto* texture = jsb_native_of<Texture2D>(&v.toObject());
  ASSERT_NE(texture, nullptr);
  const Texture2D::_TexParams& p = texture->getTexParameters();
  EXPECT_EQ(p.minFilter, 0x2600u);
  EXPECT_EQ(p.magFilter, 0x2601u);
  EXPECT_EQ(p.wrapS, 0x2901u);
  EXPECT_EQ(p.wrapT, 33648u);
  EXPECT_EQ(evalError("__texture.setTexParameters(1, 2, 3)"), "wrong number of arguments: 3, was expecting 4");
  // NaN is refused where an integer is wanted, while the float uniforms accept it as a value.
  EXPECT_EQ(evalError("__texture.setTexParameters(1, 2, 3, NaN)"), "Error processing arguments");
  EXPECT_EQ(evalError("cc.Texture2D.prototype.setTexParameters.call({}, 1, 2, 3, 4)"), "Invalid Native Object");

  // The argument is a bit mask: 5 is binary 101, which stands for attributes 0 and 2.
  eval("cc.glEnableVertexAttribs(5)");
  EXPECT_EQ(GL::enabledVertexAttribs(), 5u);
  evalError("cc.glEnableVertexAttribs(NaN)");
  EXPECT_EQ(GL::enabledVertexAttribs(), 5u) << "a refused call enables nothing";
  // The mask is global engine state that outlives this test, so it is put back to 0.
  eval("cc.glEnableVertexAttribs(0)");
}

TEST_F(RenderNativesTest, RenderTextureSaveFormsFailWithoutAGLContext) {
  // Headless there is no frame buffer to read: every form answers false,
  // writes nothing and never calls back (the files and the callback relay
  // are checked under a real window by program.render_texture).
  RenderTexture* texture = RenderTexture::create(4, 2);
  ASSERT_NE(texture, nullptr);
  // create returns an autoreleased object, so unlike the programs made with new there is no
  // reference for the test to release.
  expose("__rt", texture);
  const std::string dir = FileUtils::getInstance()->getWritablePath();
  // The calls cover a name alone, a name with the RGBA flag, a format with the flag, a callback
  // after an object, all four arguments, and a format number that is not accepted.
  eval("var __calls = [];"
       "var __results = ["
       "  __rt.saveToFile('rt_one.png'),"
       "  __rt.saveToFile('rt_jpg_format.png', false),"
       "  __rt.saveToFile('rt_rgb.png', 1, false),"
       "  __rt.saveToFile('rt_cb.png', {}, function (t, path) { __calls.push([this === __rt, t === __rt, path]); }),"
       "  __rt.saveToFile('rt_cb4.jpg', 0, true, function () { __calls.push(4); }),"
       "  __rt.saveToFile('rt_bad.png', 9),"
       "];");
  // String joins the array with commas, so one comparison checks the six answers in order.
  JS::RootedValue results(cx(), eval("String(__results)"));
  EXPECT_EQ(str(results), "false,false,false,false,false,false");
  for (const char* name : {"rt_one.png", "rt_jpg_format.png", "rt_rgb.png", "rt_cb.png", "rt_cb4.jpg", "rt_bad.png"})
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(dir + name)) << name;
  // Runs a frame, so that a save put off until rendering would have had its chance to call back
  // before the calls are counted.
  Director::getInstance()->mainLoop(1.0f / 60);
  EXPECT_EQ(eval("__calls.length").toInt32(), 0);
  EXPECT_EQ(eval("__rt.newImage()").isNull(), true);

  EXPECT_EQ(evalError("__rt.saveToFile()"), "js_cocos2dx_RenderTexture_saveToFile : wrong number of arguments");
  // With toString and valueOf both null the object cannot become a string. The conversion failure
  // must come out as the native's own message.
  EXPECT_EQ(evalError("__rt.saveToFile({toString: null, valueOf: null})"),
            "js_cocos2dx_RenderTexture_saveToFile : wrong number of arguments");
  // An object in second place is accepted before a callback in the three-argument call above, but
  // the four-argument form needs a format there.
  EXPECT_EQ(evalError("__rt.saveToFile('a.png', {}, true, function () {})"),
            "js_cocos2dx_RenderTexture_saveToFile : wrong number of arguments");
  EXPECT_EQ(evalError("cc.RenderTexture.prototype.saveToFile.call({}, 'a.png')"),
            "js_cocos2dx_RenderTexture_saveToFile : Invalid Native Object");
  // A texture without a size writes nothing.
  EXPECT_FALSE(eval("new cc.RenderTexture().saveToFile('rt_empty.png')").toBoolean());
}

TEST_F(RenderNativesTest, ImagePngRoundTripKeepsEveryPixel) {
  // Six RGBA pixels, 3 x 2 x 4 = 24 bytes. The third is full blue with alpha 0: premultiplying on
  // the way would turn it into 0, 0, 0, 0 and lose the blue.
  const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  Image image;
  ASSERT_TRUE(image.initWithRawData(pixels, sizeof pixels, 3, 2, 8));
  const std::string path = FileUtils::getInstance()->getWritablePath() + "roundtrip_pixels.png";
  ASSERT_TRUE(image.saveToFile(path, false));
  Image back;
  ASSERT_TRUE(back.initWithImageFile(path));
  // The length is asserted before the comparison, so memcmp cannot read past a shorter decoded
  // buffer.
  ASSERT_EQ(back.getDataLen(), static_cast<ssize_t>(sizeof pixels));
  EXPECT_EQ(0, memcmp(back.getData(), pixels, sizeof pixels));
  // As RGB the colour channels stay and alpha goes.
  ASSERT_TRUE(image.saveToFile(path, true));
  ASSERT_TRUE(back.initWithImageFile(path));
  // Three channels for 3 x 2 pixels make 18 bytes, which also shows that the second load replaced
  // the 24 bytes of the first.
  ASSERT_EQ(back.getDataLen(), 18);
  // The decoded data steps by 3 and the source by 4: for i = 3, bytes 9 to 11 are compared with
  // source bytes 12 to 14, which are 10, 20, 30.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(0, memcmp(back.getData() + i * 3, pixels + i * 4, 3)) << i;
  FileUtils::getInstance()->removeFile(path);
}

TEST_F(RenderNativesTest, ProgramStateTakesTheLocationOrTheNameForm) {
  auto* program = new GLProgram();
  GLProgramState* state = GLProgramState::create(program);
  program->release();
  expose("__state", state);
  // How the first argument is read depends on the method. For setUniformInt the string '3' is a
  // location and 'u_count' a name, whereas setUniformTexture takes the number 5 as the name "5".
  eval("var __texture = new cc.Texture2D();"
       "__state.setUniformInt('3', 7);"
       "__state.setUniformInt('u_count', 8);"
       "__state.setUniformFloat(null, 0.5);"
       "__state.setUniformTexture(5, 12);"
       "__state.setUniformTexture(6, __texture);"
       "__state.setUniformTexture(9, 13);"
       "__state.setUniformVec2v(1, 2, [{x: 1, y: 2}, {x: 3, y: 4}, {x: 5, y: 6}]);"
       "__state.setUniformVec3v('u_v3', 1, [{x: 1, y: 2, z: 3}]);"
       "__state.setUniformFloatv('u_f', 2, [0.5, 1.5, 9]);");
  using Kind = GLProgramState::UniformEntry::Kind;
  ASSERT_NE(state->getUniformEntry(3), nullptr) << "a numeric string is a location";
  EXPECT_EQ(state->getUniformEntry(3)->intValue, 7);
  // The numeric string must be stored under the location alone, not under the name as well.
  EXPECT_EQ(state->getUniformEntry("3"), nullptr);
  EXPECT_EQ(state->getUniformEntry("u_count")->intValue, 8);
  ASSERT_NE(state->getUniformEntry(0), nullptr) << "null reads as location 0";
  EXPECT_EQ(state->getUniformEntry(0)->values, (std::vector<float>{0.5f}));
  EXPECT_EQ(program->getUniformValue(3)->kind, GLProgram::UniformValue::Kind::INTS) << "locations reach the program";
  // setUniformTexture: a number first argument is a name in the first two forms.
  ASSERT_NE(state->getUniformEntry("5"), nullptr);
  EXPECT_EQ(state->getUniformEntry("5")->textureId, 12u);
  EXPECT_EQ(state->getUniformEntry(5), nullptr);
  ASSERT_NE(state->getUniformEntry("6"), nullptr);
  // An object as second argument stores the texture itself; a number, as with 12 and 13, stores a
  // texture id.
  EXPECT_NE(state->getUniformEntry("6")->texture, nullptr);
  EXPECT_EQ(state->getUniformEntry("9")->textureId, 13u);
  // Two textures sharing a unit would overwrite each other's binding when both are applied.
  EXPECT_NE(state->getUniformEntry("5")->textureUnit, state->getUniformEntry("9")->textureUnit);
  EXPECT_GE(state->getUniformEntry("5")->textureUnit, 1) << "unit 0 is the node's own texture";
  EXPECT_EQ(state->getUniformEntry(1)->kind, Kind::VEC2V);
  EXPECT_EQ(state->getUniformEntry(1)->values, (std::vector<float>{1, 2, 3, 4})) << "count records, not the list";
  EXPECT_EQ(state->getUniformEntry("u_v3")->values, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(state->getUniformEntry("u_f")->values, (std::vector<float>{0.5f, 1.5f}));
  // A refused count leaves the value as it was.
  evalError("__state.setUniformVec2v(1, 4, [{x: 9, y: 9}])");
  // Four records were asked of a list holding one. The earlier four floats are intact, so the list
  // is checked before anything is stored.
  EXPECT_EQ(state->getUniformEntry(1)->values, (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(RenderNativesTest, ProgramStateCallbacksRelayWithTheirThisAndArguments) {
  auto* program = new GLProgram();
  GLProgramState* state = GLProgramState::create(program);
  // Without this reference the state could be freed once its script object is collected below,
  // before its callback is invoked for the last time.
  state->retain();  // held natively, as a node holds it
  program->release();
  expose("__state", state);
  // Both natives have their wrappers before any callback runs, so the identity checks in script
  // show that the relay passes on the existing objects and not fresh ones.
  expose("__program", program);
  eval("var __calls = [];"
       "__state.setUniformCallback('u_time', function (p, u) {"
       "  __calls.push([this === __state, p === __program, u.name, u.location, u.size, u.type]); });"
       "__state.setVertexAttribCallback('a_extra', function (a) {"
       "  __calls.push([this === __state, a.name, a.index, a.size, a.type]); });");
  const GLProgramState::UniformEntry* entry = state->getUniformEntry("u_time");
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(static_cast<bool>(entry->callback));
  Uniform uniform;
  uniform.name = "u_time";
  uniform.location = 4;
  uniform.size = 1;
  uniform.type = 0x1406;
  // Nothing is drawn here, so the stored callback is invoked by hand, as applying the uniforms
  // would do.
  entry->callback(program, &uniform);
  // A null program must still reach the script function; only its comparison with __program turns
  // false.
  entry->callback(nullptr, &uniform);
  VertexAttrib attrib;
  attrib.name = "a_extra";
  attrib.index = 3;
  attrib.size = 2;
  attrib.type = 0x1406;
  ASSERT_NE(state->getVertexAttribCallback("a_extra"), nullptr);
  (*state->getVertexAttribCallback("a_extra"))(&attrib);
  JS::RootedValue calls(cx(), eval("JSON.stringify(__calls)"));
  // The type 0x1406 prints as 5126 in decimal.
  EXPECT_EQ(str(calls), "[[true,true,\"u_time\",4,1,5126],[true,false,\"u_time\",4,1,5126],"
                        "[true,\"a_extra\",3,2,5126]]");
  eval("__calls.length = 0");

  // A throwing callback is reported and cleared.
  eval("__state.setUniformCallback('u_time', function () { throw new Error('boom'); });");
  state->getUniformEntry("u_time")->callback(program, &uniform);
  // An exception left pending would surface in a later, unrelated script call.
  EXPECT_FALSE(JS_IsExceptionPending(cx()));

  // A replaced callback is dropped: its function can be collected and is
  // never called again; the new one runs even after the state's script
  // object is gone.
  eval("__state.setUniformCallback('u_time', function () { __calls.push('new'); });"
       "__state = null;");
  // By now the old function and the state's wrapper are both unreachable from script, so this
  // collection may take them; the new function has to survive it through the native side.
  JS_GC(cx(), JS::GCReason::API);
  JS_GC(cx(), JS::GCReason::API);
  state->getUniformEntry("u_time")->callback(program, &uniform);
  JS::RootedValue after(cx(), eval("JSON.stringify(__calls)"));
  // The list was emptied earlier and the throwing callback added nothing, so a single "new" shows
  // that just the latest function ran.
  EXPECT_EQ(str(after), "[\"new\"]");
  eval("__state = null");
  // Balances the retain at the top of the test.
  state->release();
}
