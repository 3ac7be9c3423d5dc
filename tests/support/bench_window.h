#pragma once
// The benchmarks' GL window: one 1024 x 768 window without vertical sync,
// made at the first call when there is a display (null without one).
namespace cocos2d {
class GLViewImpl;
}

cocos2d::GLViewImpl* benchWindow(const char* title);
