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

  // The natives of the class's own prototype, called as its factory calls
  // the engine's: an override in a script subclass (a game's "init" of its
  // own) is not called while its object is made.
  function nativeOf(cls, name) {
    return cls && cls.prototype ? cls.prototype[name] : undefined;
  }
  function nativesOf(cls, names) {
    var own = {};
    names.forEach(function (name) { own[name] = nativeOf(cls, name); });
    return own;
  }

  // A value as a refusal names it: undefined, null, 5, "big", true, a function,
  // an array of 2, a Sprite (a native object by its class), an object.
  function described(value) {
    if (value === undefined || value === null || typeof value === "number" || typeof value === "boolean")
      return String(value);
    if (typeof value === "string") return JSON.stringify(value.length > 40 ? value.slice(0, 40) + "..." : value);
    if (typeof value === "function") return "a function";
    if (Array.isArray(value)) return "an array of " + value.length;
    if (typeof value === "object") return typeof value._className === "string" ? "a " + value._className : "an object";
    return "a " + typeof value;
  }
  // The refusal of the argument at `index` (from 0), named by `what`.
  function refused(index, what, value, expected) {
    return new Error("argument " + (index + 1) + " (" + what + ") is " + described(value) + ": " + expected +
                     " was expected");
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
  var initRenderTexture = nativeOf(cc.RenderTexture, "initWithWidthAndHeight");
  define(cc.RenderTexture, "cc.RenderTexture", function (width, height, format, depthStencilFormat) {
    if (arguments.length < 2 || arguments.length > 4)
      throw new Error("wrong number of arguments: " + arguments.length + ", was expecting 2 to 4");
    initRenderTexture.call(this, width, height, format === undefined ? 2 : format,
                           depthStencilFormat === undefined ? 0 : depthStencilFormat);
  });

  // new cc.MenuItem(callback, target)
  var initMenuItem = nativeOf(cc.MenuItem, "initWithCallback");
  define(cc.MenuItem, "cc.MenuItem", function (callback, target) {
    initMenuItem.call(this, onTarget(callback, target));
  });

  // new cc.MenuItemLabel(label, callback, target)
  var initMenuItemLabel = nativeOf(cc.MenuItemLabel, "initWithLabel");
  define(cc.MenuItemLabel, "cc.MenuItemLabel", function (label, callback, target) {
    initMenuItemLabel.call(this, label, onTarget(callback, target));
  });

  // A start character given as a character (a one-letter string) is its
  // code: "0" is 48. A number, or another string ("48"), is read as the code.
  function charCode(startChar) {
    return typeof startChar === "string" && startChar.length === 1 ? startChar.charCodeAt(0) : startChar;
  }

  // new cc.MenuItemAtlasFont(text, charMapFile, itemWidth, itemHeight, startChar, callback, target)
  var initAtlasItem = nativeOf(cc.MenuItemAtlasFont, "initWithString");
  define(cc.MenuItemAtlasFont, "cc.MenuItemAtlasFont", function (text, charMapFile, itemWidth, itemHeight, startChar,
                                                               callback, target) {
    initAtlasItem.call(this, text, charMapFile, itemWidth, itemHeight, charCode(startChar), onTarget(callback, target));
  });

  // new cc.MenuItemFont(text, callback, target)
  var initFontItem = nativeOf(cc.MenuItemFont, "initWithString");
  define(cc.MenuItemFont, "cc.MenuItemFont", function (text, callback, target) {
    initFontItem.call(this, text, onTarget(callback, target));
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
  var initSpriteItem = nativeOf(cc.MenuItemSprite, "initWithNormalSprite");
  define(cc.MenuItemSprite, "cc.MenuItemSprite", function () {
    imageForm(this, initSpriteItem, arguments, null);
  });

  // new cc.MenuItemImage(normalImage, selectedImage[, disabledImage], callback, target)
  var initImageItem = nativeOf(cc.MenuItemImage, "initWithNormalImage");
  define(cc.MenuItemImage, "cc.MenuItemImage", function () {
    imageForm(this, initImageItem, arguments, "");
  });

  // new cc.MenuItemToggle(item, ..., callback, target), or with the items in
  // an array: the items in order, the first shown.
  var toggle = nativesOf(cc.MenuItemToggle, ["initWithItem", "addSubItem", "setSelectedIndex", "setCallback"]);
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
    toggle.initWithItem.call(this, items.length ? items[0] : null);
    for (var j = 1; j < items.length; j++) toggle.addSubItem.call(this, items[j]);
    toggle.setSelectedIndex.call(this, 0);
    toggle.setCallback.call(this, onTarget(callback, target));
  });

  function wrongCount(n, expected) {
    return new Error("wrong number of arguments: " + n + ", was expecting " + expected);
  }

  // Forms that hand their arguments to one init native of the class as they stand.
  function initWith(cls, name, method) {
    var init = nativeOf(cls, method);
    define(cls, name, function () {
      init.apply(this, arguments);
    });
  }
  function passTo(init, classes) {
    classes.forEach(function (name) {
      initWith(cc[name], "cc." + name, init);
    });
  }

  // Items given one by one or in an array.
  function listOf(args) {
    return args.length === 1 && Array.isArray(args[0]) ? args[0] : Array.prototype.slice.call(args);
  }

  // new cc.Sprite(fileName[, rect]), new cc.Sprite("#frameName"),
  // new cc.Sprite(spriteFrame), new cc.Sprite(texture[, rect[, rotated]])
  var sprite = nativesOf(cc.Sprite, ["initWithSpriteFrameName", "initWithFile", "initWithSpriteFrame", "initWithTexture"]);
  define(cc.Sprite, "cc.Sprite", function (source) {
    var rest = Array.prototype.slice.call(arguments, 1);
    if (typeof source === "string" && source.charAt(0) === "#")
      sprite.initWithSpriteFrameName.apply(this, [source.slice(1)].concat(rest));
    else if (typeof source === "string") sprite.initWithFile.apply(this, arguments);
    else if (cc.SpriteFrame && source instanceof cc.SpriteFrame) sprite.initWithSpriteFrame.apply(this, arguments);
    else if (cc.Texture2D && source instanceof cc.Texture2D) sprite.initWithTexture.apply(this, arguments);
    else throw refused(0, "the image", source, "a file name, \"#\" and a frame name, a sprite frame or a texture");
  });

  // new cc.LabelTTF(text, fontName, fontSize[, dimensions[, hAlign[, vAlign]]]),
  // new cc.LabelTTF(text, fontDefinition)
  // (create centres the text where no alignment is given; initWithString
  // aligns it left)
  var labelTTF = nativesOf(cc.LabelTTF, ["initWithStringAndTextDefinition", "initWithString"]);
  define(cc.LabelTTF, "cc.LabelTTF", function (text, font) {
    if (arguments.length === 2 && font !== null && typeof font === "object")
      labelTTF.initWithStringAndTextDefinition.call(this, text, font);
    else if (arguments.length === 3) labelTTF.initWithString.call(this, text, font, arguments[2], { width: 0, height: 0 }, 1);
    else if (arguments.length === 4) labelTTF.initWithString.call(this, text, font, arguments[2], arguments[3], 1);
    else labelTTF.initWithString.apply(this, arguments);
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
  var initMenu = nativeOf(cc.Menu, "initWithArray");
  define(cc.Menu, "cc.Menu", function () {
    initMenu.call(this, checkedList(listOf(arguments), cc.MenuItem, "menu item"));
  });

  // new cc.LabelBMFont(text, fntFile[, width[, alignment[, imageOffset]]])
  passTo("initWithString", ["LabelBMFont"]);

  // new cc.LabelAtlas(text, charMapFile[, itemWidth, itemHeight, startChar]):
  // the start character a code or a character ("0" as 48).
  (function () {
    var initWithString = nativeOf(cc.LabelAtlas, "initWithString");
    define(cc.LabelAtlas, "cc.LabelAtlas", function () {
      var args = Array.prototype.slice.call(arguments);
      if (args.length === 5) args[4] = charCode(args[4]);
      initWithString.apply(this, args);
    });
  })();

  // new cc.SpriteBatchNode(fileName | texture[, capacity])
  var batch = nativesOf(cc.SpriteBatchNode, ["initWithFile", "initWithTexture"]);
  define(cc.SpriteBatchNode, "cc.SpriteBatchNode", function (source) {
    if (typeof source === "string") batch.initWithFile.apply(this, arguments);
    else if (cc.Texture2D && source instanceof cc.Texture2D) batch.initWithTexture.apply(this, arguments);
    else throw refused(0, "the image", source, "a file name or a texture");
  });

  // new cc.ParticleSystem(plistFile), new cc.ParticleSystem(particleCount)
  var particles = nativesOf(cc.ParticleSystem, ["initWithTotalParticles", "initWithFile"]);
  define(cc.ParticleSystem, "cc.ParticleSystem", function (source) {
    if (typeof source === "number") particles.initWithTotalParticles.apply(this, arguments);
    else if (typeof source === "string") particles.initWithFile.apply(this, arguments);
    else throw refused(0, "the particles", source, "a plist file name or a particle count");
  });

  // new cc.ProgressTimer(sprite), new cc.ClippingNode(stencil),
  // new cc.MotionStreak(fade, minSeg, stroke, color, texture | fileName)
  passTo("initWithSprite", ["ProgressTimer"]);
  passTo("init", ["ClippingNode"]);
  passTo("initWithFade", ["MotionStreak"]);

  // new cc.TMXTiledMap(tmxFile), new cc.TMXTiledMap(xmlText, resourcePath)
  var tiledMap = nativesOf(cc.TMXTiledMap, ["initWithXML", "initWithTMXFile"]);
  define(cc.TMXTiledMap, "cc.TMXTiledMap", function () {
    if (arguments.length === 2) tiledMap.initWithXML.apply(this, arguments);
    else tiledMap.initWithTMXFile.apply(this, arguments);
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
  var initRotateTo = nativeOf(cc.RotateTo, "initWithDuration");
  define(cc.RotateTo, "cc.RotateTo", function (duration, angle) {
    if (arguments.length === 2 && typeof angle === "number") initRotateTo.call(this, duration, angle, angle);
    else initRotateTo.apply(this, arguments);
  });

  // new cc.FadeIn(duration), new cc.FadeOut(duration)
  [["FadeIn", 255], ["FadeOut", 0]].forEach(function (form) {
    var init = nativeOf(cc[form[0]], "initWithDuration");
    define(cc[form[0]], "cc." + form[0], function (duration) {
      if (arguments.length !== 1) throw wrongCount(arguments.length, 1);
      init.call(this, duration, form[1]);
    });
  });

  // new cc.TintTo(duration, red, green, blue), new cc.TintTo(duration, color)
  var initTintTo = nativeOf(cc.TintTo, "initWithDuration");
  define(cc.TintTo, "cc.TintTo", function (duration, color) {
    if (arguments.length !== 2) return initTintTo.apply(this, arguments);
    if (color === null || typeof color !== "object") throw refused(1, "the colour", color, "a colour ({r, g, b})");
    initTintTo.call(this, duration, color.r, color.g, color.b);
  });

  // Forms of several native calls check what the factory reads before the
  // first call, so that arguments it refuses change nothing: a text (a string
  // or a number) and a number (anything whose number is not NaN).
  function isText(value) { return typeof value === "string" || typeof value === "number"; }
  function isNumber(value) { return typeof value !== "symbol" && typeof value !== "bigint" && !isNaN(Number(value)); }
  function isSize(value) { return value !== null && typeof value === "object" && isNumber(value.width) && isNumber(value.height); }
  // Argument rules: what the argument is, and what it must be.
  function textArg(what) { return [what, isText, "a string or a number"]; }
  function numberArg(what) { return [what, isNumber, "a number"]; }
  function sizeArg(what) { return [what, isSize, "a size ({width, height})"]; }
  // Each argument given meets its rule (none for null), or the first that does not is named.
  function check(args, rules) {
    for (var i = 0; i < args.length && i < rules.length; i++)
      if (rules[i] && !rules[i][1](args[i])) throw refused(i, rules[i][0], args[i], rules[i][2]);
  }
  function checkCount(n, min, max) {
    if (n < min || n > max) throw wrongCount(n, min === max ? min : min + " to " + max);
  }

  // new cc.Label(text, fontName, fontSize[, dimensions[, hAlignment[, vAlignment]]]) as
  // cc.Label.createWithSystemFont (a font name that is a font file's uses the file);
  // new cc.Label(ttfConfig, text[, hAlignment[, maxLineWidth]]) as cc.Label.createWithTTF.
  // Bitmap-font and character-map labels come from their factories, or from
  // new cc.Label() and setBMFontFilePath or setCharMap.
  (function () {
    var proto = cc.Label && cc.Label.prototype;
    if (!proto) return;
    var setTTFConfig = proto.setTTFConfig, setAlignment = proto.setAlignment,
        setHorizontalAlignment = proto.setHorizontalAlignment, setMaxLineWidth = proto.setMaxLineWidth,
        setSystemFontName = proto.setSystemFontName, setSystemFontSize = proto.setSystemFontSize,
        setDimensions = proto.setDimensions, setString = proto.setString;
    define(cc.Label, "cc.Label", function (first, second, a2, a3, a4, a5) {
      var n = arguments.length;
      if (first !== null && typeof first === "object") {
        // (ttfConfig, text[, hAlignment[, maxLineWidth]])
        checkCount(n, 2, 4);
        check(arguments, [null, textArg("the text"), numberArg("the horizontal alignment"), numberArg("the maximum line width")]);
        setTTFConfig.call(this, first);
        // A font file that is not there leaves the label without a font and
        // without its text, as the factory leaves it (the engine logs the file).
        if (!cc.FileUtils.getInstance().isFileExist(first.fontFilePath)) return;
        if (n > 2) setHorizontalAlignment.call(this, a2);
        if (n > 3) setMaxLineWidth.call(this, a3);
        setString.call(this, second);
        return;
      }
      // (text, fontName, fontSize[, dimensions[, hAlignment[, vAlignment]]])
      checkCount(n, 3, 6);
      check(arguments, [textArg("the text"), textArg("the font name"), numberArg("the font size"), sizeArg("the dimensions"),
                        numberArg("the horizontal alignment"), numberArg("the vertical alignment")]);
      // The size first: a label made by new has the default font, which the
      // size loads only where it is another; the font given is then loaded at its size.
      setSystemFontSize.call(this, a2);
      setSystemFontName.call(this, second);
      if (n > 4) setAlignment.call(this, a4, n > 5 ? a5 : 0);
      if (n > 3) setDimensions.call(this, a3.width, a3.height);
      setString.call(this, first);
    });
  })();

  // new cc.LayerMultiplex(layer, ...), new cc.LayerMultiplex([layer, ...]):
  // the layers in order, the first shown. (The class has no factory: this is
  // initWithArray.)
  (function () {
    var initWithArray = nativeOf(cc.LayerMultiplex, "initWithArray");
    define(cc.LayerMultiplex, "cc.LayerMultiplex", function () {
      initWithArray.call(this, checkedList(listOf(arguments), cc.Layer, "layer"));
    });
  })();

  if (typeof ccui !== "undefined") {
    // new ccui.EditBox(size, background sprite or null, ...), new ccui.EditBox(size, file[, texture
    // kind]): the box of that size, as create makes it (its text and placeholder in the middle of it).
    var initEditBox = nativeOf(ccui.EditBox, "initWithSizeAndBackgroundSprite");
    define(ccui.EditBox, "ccui.EditBox", function (size, background, kind) {
      if (typeof background === "string" && arguments.length >= 3) initEditBox.call(this, size, background, kind);
      else initEditBox.call(this, size, background === undefined ? null : background);
    });

    // The widgets' forms take the arguments of their create.
    var widgetInit = nativeOf(ccui.Widget, "_init");

    // new ccui.Text(text, fontName, fontSize)
    initWith(ccui.Text, "ccui.Text", "init");
    // new ccui.Button(normalImage[, selectedImage[, disabledImage[, textureKind]]])
    initWith(ccui.Button, "ccui.Button", "init");
    // new ccui.ImageView(imageFile[, textureKind])
    initWith(ccui.ImageView, "ccui.ImageView", "_init");
    // new ccui.RichElementImage(tag, color, opacity, filePath),
    // new ccui.RichElementCustomNode(tag, color, opacity, node)
    initWith(ccui.RichElementImage, "ccui.RichElementImage", "init");
    initWith(ccui.RichElementCustomNode, "ccui.RichElementCustomNode", "init");

    // new ccui.RichElementText(tag, color, opacity, text, fontName, fontSize[, flags[, url]])
    (function () {
      var init = nativeOf(ccui.RichElementText, "init");
      define(ccui.RichElementText, "ccui.RichElementText", function (tag, color, opacity, text, fontName, fontSize,
                                                                    flags, url) {
        checkCount(arguments.length, 6, 8);
        init.call(this, tag, color, opacity, text, fontName, fontSize, arguments.length > 6 ? flags : 0,
                  arguments.length > 7 ? url : "");
      });
    })();

    // new ccui.CheckBox(backGround, backGroundSelected, cross, backGroundDisabled,
    // frontCrossDisabled[, textureKind]), new ccui.CheckBox(backGround, cross[, textureKind]);
    // ccui.RadioButton the same.
    [["CheckBox", ccui.CheckBox], ["RadioButton", ccui.RadioButton]].forEach(function (form) {
      var init = nativeOf(form[1], "init");
      define(form[1], "ccui." + form[0], function (backGround, second, third) {
        var n = arguments.length;
        if (n === 2 || n === 3) init.apply(this, [backGround, "", second, "", ""].concat(n === 3 ? [third] : []));
        else if (n === 5 || n === 6) init.apply(this, arguments);
        else throw wrongCount(n, "2, 3, 5 or 6");
      });
    });

    // new ccui.TextAtlas(text, charMapFile, itemWidth, itemHeight, startCharacter)
    (function () {
      var setProperty = nativeOf(ccui.TextAtlas, "setProperty");
      define(ccui.TextAtlas, "ccui.TextAtlas", function () {
        checkCount(arguments.length, 5, 5);
        widgetInit.call(this);
        setProperty.apply(this, arguments);
      });
    })();

    // new ccui.TextBMFont(text, fntFile)
    (function () {
      var setFntFile = nativeOf(ccui.TextBMFont, "setFntFile"), setString = nativeOf(ccui.TextBMFont, "setString");
      define(ccui.TextBMFont, "ccui.TextBMFont", function (text, fntFile) {
        checkCount(arguments.length, 2, 2);
        check(arguments, [textArg("the text"), textArg("the font file name")]);
        widgetInit.call(this);
        setFntFile.call(this, fntFile);
        setString.call(this, text);
      });
    })();

    // new ccui.Slider(barImage, ballImage[, textureKind])
    (function () {
      var loadBar = nativeOf(ccui.Slider, "loadBarTexture"), loadBall = nativeOf(ccui.Slider, "loadSlidBallTextureNormal");
      define(ccui.Slider, "ccui.Slider", function (bar, ball, kind) {
        var n = arguments.length;
        checkCount(n, 2, 3);
        check(arguments, [textArg("the bar's image name"), textArg("the ball's image name"), numberArg("the texture kind")]);
        var rest = n > 2 ? [kind] : [];
        widgetInit.call(this);
        loadBar.apply(this, [bar].concat(rest));
        loadBall.apply(this, [ball].concat(rest));
      });
    })();

    // new ccui.LoadingBar(image[, percent]), new ccui.LoadingBar(image, textureKind, percent):
    // 0 percent where none is given.
    (function () {
      var load = nativeOf(ccui.LoadingBar, "loadTexture"), setPercent = nativeOf(ccui.LoadingBar, "setPercent");
      define(ccui.LoadingBar, "ccui.LoadingBar", function (image, second, third) {
        var n = arguments.length;
        checkCount(n, 1, 3);
        check(arguments, [textArg("the image name"), numberArg(n === 3 ? "the texture kind" : "the percent"), numberArg("the percent")]);
        widgetInit.call(this);
        load.apply(this, n === 3 ? [image, second] : [image]);
        setPercent.call(this, n === 3 ? third : n === 2 ? second : 0);
      });
    })();

    // new ccui.TextField(placeholder, fontName, fontSize)
    (function () {
      var proto = ccui.TextField && ccui.TextField.prototype;
      if (!proto) return;
      var setFontName = proto.setFontName, setFontSize = proto.setFontSize, setPlaceHolder = proto.setPlaceHolder;
      define(ccui.TextField, "ccui.TextField", function (placeholder, fontName, fontSize) {
        checkCount(arguments.length, 3, 3);
        check(arguments, [textArg("the placeholder"), textArg("the font name"), numberArg("the font size")]);
        widgetInit.call(this);
        setFontName.call(this, fontName);
        setFontSize.call(this, fontSize);
        setPlaceHolder.call(this, placeholder);
      });
    })();

    // new ccui.Scale9Sprite(file[, rect[, capInsets]]), new ccui.Scale9Sprite(capInsets, file),
    // new ccui.Scale9Sprite("#frameName"[, capInsets]), new ccui.Scale9Sprite(spriteFrame[, capInsets])
    (function () {
      var proto = ccui.Scale9Sprite && ccui.Scale9Sprite.prototype;
      if (!proto) return;
      var initWithFile = proto.initWithFile, initWithSpriteFrame = proto.initWithSpriteFrame,
          initWithSpriteFrameName = proto.initWithSpriteFrameName;
      define(ccui.Scale9Sprite, "ccui.Scale9Sprite", function (source) {
        var rest = Array.prototype.slice.call(arguments, 1);
        if (typeof source === "string" && source.charAt(0) === "#")
          initWithSpriteFrameName.apply(this, [source.slice(1)].concat(rest));
        else if (cc.SpriteFrame && source instanceof cc.SpriteFrame) initWithSpriteFrame.apply(this, arguments);
        else initWithFile.apply(this, arguments);
      });
    })();
  }

  // new cc.Sequence(action, ...), new cc.Spawn([action, ...]): as their
  // create, an array may hold gaps, the actions given one by one may not.
  ["Sequence", "Spawn"].forEach(function (name) {
    var init = nativeOf(cc[name], "init");
    define(cc[name], "cc." + name, function () {
      var inArray = arguments.length === 1 && Array.isArray(arguments[0]);
      init.call(this, inArray ? arguments[0] : checkedList(listOf(arguments), cc.Action, "action"));
    });
  });
})();
