#pragma once
// Shader programs, their states and the program cache. Stand-ins: each class grows the methods its bindings call.
#include "base/CCRef.h"

NS_CC_BEGIN

class GLProgram : public Ref {
 public:
  GLProgram() = default;
};

class GLProgramState : public Ref {
 public:
  GLProgramState() = default;
};

class GLProgramCache : public Ref {
 public:
  GLProgramCache() = default;
};

NS_CC_END
