#pragma once
// Records of shader programs as scripts see them: a uniform as
// {location, size, type, name}, a vertex attribute as {index, size, type,
// name}. Results that may be missing (a name the program has no uniform or
// attribute for) give null.
#include "jsb_generated_support.h"
#include "renderer/CCGLProgram.h"

// Relay arguments (the program state's callbacks).
template <>
struct JsbKind<cocos2d::Uniform> {
  static JS::Value make(JSContext* cx, const cocos2d::Uniform& u) { return jsb_make_uniform(cx, u); }
};
template <>
struct JsbKind<cocos2d::VertexAttrib> {
  static JS::Value make(JSContext* cx, const cocos2d::VertexAttrib& a) { return jsb_make_vertex_attrib(cx, a); }
};

// Results by pointer; results only.
struct JsbUniformRecordKind {
  static bool read(JSContext*, JS::HandleValue, cocos2d::Uniform**) { return false; }
  static JS::Value make(JSContext* cx, cocos2d::Uniform* u) { return u ? jsb_make_uniform(cx, *u) : JS::NullValue(); }
};
struct JsbVertexAttribRecordKind {
  static bool read(JSContext*, JS::HandleValue, cocos2d::VertexAttrib**) { return false; }
  static JS::Value make(JSContext* cx, cocos2d::VertexAttrib* a) {
    return a ? jsb_make_vertex_attrib(cx, *a) : JS::NullValue();
  }
};
