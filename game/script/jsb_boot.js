// Runs after every module has registered. The native references that keep
// script values alive for native owners (jsb.registerNativeRef and its kin)
// are the host's own: it defines them before any script runs and never calls
// a script's version of them.
var jsb = jsb || {};

// The owner of values kept for the whole runtime.
jsb._root = jsb._root || {};

// Keyboard listeners: the host calls "_onKeyPressed" and "_onKeyReleased" on
// the listener; the game's scripts write "onKeyPressed" and "onKeyReleased".
// A listener that defines the underscored handlers itself keeps them.
(function () {
  var listener = cc.EventListenerKeyboard;
  if (!listener || !listener.prototype) return;
  ["onKeyPressed", "onKeyReleased"].forEach(function (name) {
    Object.defineProperty(listener.prototype, "_" + name, {
      value: function (keyCode, event) {
        var handler = this[name];
        if (typeof handler === "function") return handler.call(this, keyCode, event);
      },
      writable: true,
      enumerable: false,
      configurable: true,
    });
  });
})();

// Constructor forms. A class's native constructor makes its engine object and
// calls "_ctor" with the constructor's arguments; these initialise it as the
// matching factory or init call does. Without arguments the object is left
// to an init call of the script's own (as a subclass's ctor makes).
// Arguments the init call refuses leave the object uninitialised, with one
// log line (after the init native's own report, where it makes one; the
// construction itself does not fail).
(function () {
  // The form belongs to the class and to script classes extended from it; an
  // engine subclass (with a class name of its own) makes itself as before.
  function nativeName(obj) {
    for (var p = Object.getPrototypeOf(obj); p; p = Object.getPrototypeOf(p))
      if (Object.prototype.hasOwnProperty.call(p, "_className")) return p._className;
    return undefined;
  }

  function define(cls, name, init) {
    if (!cls || !cls.prototype) return;
    var own = cls.prototype._className;
    var ctor = function () {
      if (arguments.length === 0) return;
      try {
        if (nativeName(this) === own) init.apply(this, arguments);
      } catch (e) {
        console.log("new " + name + ": " + (e instanceof Error ? e.message : "failed"));
      }
    };
    Object.defineProperty(cls.prototype, "_ctor", { value: ctor, writable: true, enumerable: false, configurable: true });
  }

  // A menu item's callback is called on the item with the item; given a
  // target, on the target with the item.
  function onTarget(callback, target) {
    if (typeof callback !== "function" || target === undefined || target === null) return callback;
    return function (sender) { return callback.call(target, sender); };
  }

  // new cc.RenderTexture(width, height[, pixelFormat[, depthStencilFormat]]):
  // as cc.RenderTexture.create (RGBA8888, no depth-stencil buffer by default;
  // a size no texture can have is refused with a log line).
  define(cc.RenderTexture, "cc.RenderTexture", function (width, height, format, depthStencilFormat) {
    if (arguments.length < 2 || arguments.length > 4)
      throw new Error("wrong number of arguments: " + arguments.length + ", was expecting 2 to 4");
    this.initWithWidthAndHeight(width, height, format === undefined ? 2 : format,
                                depthStencilFormat === undefined ? 0 : depthStencilFormat);
  });

  // new cc.MenuItem(callback, target)
  define(cc.MenuItem, "cc.MenuItem", function (callback, target) {
    this.initWithCallback(onTarget(callback, target));
  });

  // new cc.MenuItemLabel(label, callback, target)
  define(cc.MenuItemLabel, "cc.MenuItemLabel", function (label, callback, target) {
    this.initWithLabel(label, onTarget(callback, target));
  });

  // new cc.MenuItemAtlasFont(text, charMapFile, itemWidth, itemHeight, startChar, callback, target)
  define(cc.MenuItemAtlasFont, "cc.MenuItemAtlasFont", function (text, charMapFile, itemWidth, itemHeight, startChar,
                                                               callback, target) {
    this.initWithString(text, charMapFile, itemWidth, itemHeight, startChar, onTarget(callback, target));
  });

  // new cc.MenuItemFont(text, callback, target)
  define(cc.MenuItemFont, "cc.MenuItemFont", function (text, callback, target) {
    this.initWithString(text, onTarget(callback, target));
  });

  // The image forms take the disabled image or not:
  // (normal, selected, callback, target) or (normal, selected, disabled, callback, target);
  // `none` stands for an image left out.
  function imageForm(self, init, args, none) {
    var disabled = args[2], callback = args[3], target = args[4];
    if (typeof disabled === "function") {
      target = callback;
      callback = disabled;
      disabled = undefined;
    }
    var given = function (image) { return image === undefined ? none : image; };
    init.call(self, args[0], given(args[1]), given(disabled), onTarget(callback, target));
  }

  // new cc.MenuItemSprite(normal, selected[, disabled], callback, target)
  define(cc.MenuItemSprite, "cc.MenuItemSprite", function () {
    imageForm(this, this.initWithNormalSprite, arguments, null);
  });

  // new cc.MenuItemImage(normalImage, selectedImage[, disabledImage], callback, target)
  define(cc.MenuItemImage, "cc.MenuItemImage", function () {
    imageForm(this, this.initWithNormalImage, arguments, "");
  });

  // new cc.MenuItemToggle(item, ..., callback, target), or with the items in
  // an array: the items in order, the first shown.
  define(cc.MenuItemToggle, "cc.MenuItemToggle", function () {
    var args = Array.prototype.slice.call(arguments);
    var callback, target;
    for (var i = 0; i < args.length; i++) {
      if (typeof args[i] === "function") {
        callback = args[i];
        target = args[i + 1];
        args = args.slice(0, i);
        break;
      }
    }
    var items = args.length === 1 && Array.isArray(args[0]) ? args[0] : args;
    this.initWithItem(items.length ? items[0] : null);
    for (var j = 1; j < items.length; j++) this.addSubItem(items[j]);
    this.setSelectedIndex(0);
    this.setCallback(onTarget(callback, target));
  });

  function wrongCount(n, expected) {
    return new Error("wrong number of arguments: " + n + ", was expecting " + expected);
  }

  // Forms that hand their arguments to one init native as they stand.
  function passTo(init, classes) {
    classes.forEach(function (name) {
      define(cc[name], "cc." + name, function () {
        this[init].apply(this, arguments);
      });
    });
  }

  // Items given one by one or in an array.
  function listOf(args) {
    return args.length === 1 && Array.isArray(args[0]) ? args[0] : Array.prototype.slice.call(args);
  }

  // new cc.Sprite(fileName[, rect]), new cc.Sprite("#frameName"),
  // new cc.Sprite(spriteFrame), new cc.Sprite(texture[, rect[, rotated]])
  define(cc.Sprite, "cc.Sprite", function (source) {
    var rest = Array.prototype.slice.call(arguments, 1);
    if (typeof source === "string" && source.charAt(0) === "#")
      this.initWithSpriteFrameName.apply(this, [source.slice(1)].concat(rest));
    else if (typeof source === "string") this.initWithFile.apply(this, arguments);
    else if (cc.SpriteFrame && source instanceof cc.SpriteFrame) this.initWithSpriteFrame.apply(this, arguments);
    else if (cc.Texture2D && source instanceof cc.Texture2D) this.initWithTexture.apply(this, arguments);
    else throw new Error("a file name, \"#\" and a frame name, a sprite frame or a texture was expected");
  });

  // new cc.LabelTTF(text, fontName, fontSize[, dimensions[, hAlign[, vAlign]]]),
  // new cc.LabelTTF(text, fontDefinition)
  define(cc.LabelTTF, "cc.LabelTTF", function (text, font) {
    if (arguments.length === 2 && font !== null && typeof font === "object")
      this.initWithStringAndTextDefinition(text, font);
    else this.initWithString.apply(this, arguments);
  });

  // new cc.LayerColor(color[, width, height])
  passTo("init", ["LayerColor"]);
  // new cc.LayerGradient(start, end[, vector])
  passTo("initWithColor", ["LayerGradient"]);

  // Each of `items` an instance of `cls` (a null or a stray value is refused).
  function checkedList(items, cls, what) {
    for (var i = 0; i < items.length; i++)
      if (!(items[i] instanceof cls)) throw new Error("item " + i + " is no " + what);
    return items;
  }

  // new cc.Menu(item, ...), new cc.Menu([item, ...])
  define(cc.Menu, "cc.Menu", function () {
    this.initWithArray(checkedList(listOf(arguments), cc.MenuItem, "menu item"));
  });

  // new cc.LabelBMFont(text, fntFile[, width[, alignment[, imageOffset]]]),
  // new cc.LabelAtlas(text, charMapFile[, itemWidth, itemHeight, startChar])
  passTo("initWithString", ["LabelBMFont", "LabelAtlas"]);

  // new cc.SpriteBatchNode(fileName | texture[, capacity])
  define(cc.SpriteBatchNode, "cc.SpriteBatchNode", function (source) {
    if (typeof source === "string") this.initWithFile.apply(this, arguments);
    else if (cc.Texture2D && source instanceof cc.Texture2D) this.initWithTexture.apply(this, arguments);
    else throw new Error("a file name or a texture was expected");
  });

  // new cc.ParticleSystem(plistFile), new cc.ParticleSystem(particleCount)
  define(cc.ParticleSystem, "cc.ParticleSystem", function (source) {
    if (typeof source === "number") this.initWithTotalParticles.apply(this, arguments);
    else if (typeof source === "string") this.initWithFile.apply(this, arguments);
    else throw new Error("a plist file name or a particle count was expected");
  });

  // new cc.ProgressTimer(sprite), new cc.ClippingNode(stencil),
  // new cc.MotionStreak(fade, minSeg, stroke, color, texture | fileName)
  passTo("initWithSprite", ["ProgressTimer"]);
  passTo("init", ["ClippingNode"]);
  passTo("initWithFade", ["MotionStreak"]);

  // new cc.TMXTiledMap(tmxFile), new cc.TMXTiledMap(xmlText, resourcePath)
  define(cc.TMXTiledMap, "cc.TMXTiledMap", function () {
    if (arguments.length === 2) this.initWithXML.apply(this, arguments);
    else this.initWithTMXFile.apply(this, arguments);
  });

  // Actions: new cc.MoveTo(duration, position) and the others take the
  // arguments of their create.
  passTo("initWithDuration", ["MoveBy", "MoveTo", "ScaleTo", "ScaleBy", "RotateBy", "FadeTo", "TintBy", "JumpBy",
                              "JumpTo", "BezierBy", "BezierTo", "CatmullRomBy", "CatmullRomTo", "CardinalSplineTo",
                              "CardinalSplineBy", "DelayTime", "SkewTo", "SkewBy", "Blink", "ProgressTo",
                              "ProgressFromTo"]);
  passTo("initWithAction", ["Repeat", "RepeatForever", "ReverseTime"]);
  passTo("initWithFunction", ["CallFunc"]);
  passTo("initWithTarget", ["TargetedAction"]);
  passTo("initWithFlipX", ["FlipX"]);
  passTo("initWithFlipY", ["FlipY"]);
  passTo("initWithPosition", ["Place"]);

  // new cc.RotateTo(duration, angle) turns both skews to the angle.
  define(cc.RotateTo, "cc.RotateTo", function (duration, angle) {
    if (arguments.length === 2 && typeof angle === "number") this.initWithDuration(duration, angle, angle);
    else this.initWithDuration.apply(this, arguments);
  });

  // new cc.FadeIn(duration), new cc.FadeOut(duration)
  [["FadeIn", 255], ["FadeOut", 0]].forEach(function (form) {
    define(cc[form[0]], "cc." + form[0], function (duration) {
      if (arguments.length !== 1) throw wrongCount(arguments.length, 1);
      this.initWithDuration(duration, form[1]);
    });
  });

  // new cc.TintTo(duration, red, green, blue), new cc.TintTo(duration, color)
  define(cc.TintTo, "cc.TintTo", function (duration, color) {
    if (arguments.length !== 2) return this.initWithDuration.apply(this, arguments);
    if (color === null || typeof color !== "object") throw new Error("a colour was expected");
    this.initWithDuration(duration, color.r, color.g, color.b);
  });

  // new ccui.EditBox(size, background sprite or null, ...), new ccui.EditBox(size, file[, texture
  // kind]): the box of that size, as create makes it (its text and placeholder in the middle of it).
  if (typeof ccui !== "undefined") {
    define(ccui.EditBox, "ccui.EditBox", function (size, background, kind) {
      if (typeof background === "string" && arguments.length >= 3) this.initWithSizeAndBackgroundSprite(size, background, kind);
      else this.initWithSizeAndBackgroundSprite(size, background === undefined ? null : background);
    });
  }

  // new cc.Sequence(action, ...), new cc.Spawn([action, ...]): as their
  // create, an array may hold gaps, the actions given one by one may not.
  ["Sequence", "Spawn"].forEach(function (name) {
    define(cc[name], "cc." + name, function () {
      var inArray = arguments.length === 1 && Array.isArray(arguments[0]);
      this.init(inArray ? arguments[0] : checkedList(listOf(arguments), cc.Action, "action"));
    });
  });
})();
