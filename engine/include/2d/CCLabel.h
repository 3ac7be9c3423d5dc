#pragma once
// Labels: the unified label, the legacy atlas, bitmap-font and TTF labels, and the text field. Stand-ins: each class grows the methods its bindings call.
#include "2d/CCAtlasNode.h"
#include "2d/CCNode.h"

NS_CC_BEGIN

class Label : public Node {
 public:
  Label() = default;
};

class LabelAtlas : public AtlasNode {
 public:
  LabelAtlas() = default;
};

class LabelBMFont : public Node {
 public:
  LabelBMFont() = default;
};

class LabelTTF : public Node {
 public:
  LabelTTF() = default;
};

class TextFieldTTF : public Label {
 public:
  TextFieldTTF() = default;
};

NS_CC_END
