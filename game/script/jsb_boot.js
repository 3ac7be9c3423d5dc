// Runs after every module has registered: the script side of the native
// references that keep script values alive for native owners.
var jsb = jsb || {};

// The owner of values kept for the whole runtime.
jsb._root = jsb._root || {};

(function () {
  // Each owner keeps its targets in a Map from target to the number of
  // registrations (insertion order), so that registering and withdrawing one
  // costs the same for an owner of ten thousand children as for an owner of
  // one, and a target that two holders registered (a node that is both a
  // child and the user object of its parent, one function set as two
  // listeners) stays until both have withdrawn it.
  function refsOf(owner, create) {
    var refs = owner.__nativeRefs;
    if (!refs && create) {
      refs = new Map();
      Object.defineProperty(owner, "__nativeRefs", { value: refs, writable: true, enumerable: false, configurable: true });
    }
    return refs;
  }

  function isOwner(owner) {
    return !!owner && (typeof owner === "object" || typeof owner === "function");
  }

  // Keeps `target` alive as long as `owner` is, until withdrawn as many
  // times as it was registered.
  jsb.registerNativeRef = function (owner, target) {
    if (!isOwner(owner)) return;
    if (target === undefined || target === null) return;
    var refs = refsOf(owner, true);
    refs.set(target, (refs.get(target) || 0) + 1);
  };

  // Registers `target` with `owner` unless it is registered already (the
  // host links a script object to its holder's this way when the holder's
  // own registration may already exist).
  jsb.ensureNativeRef = function (owner, target) {
    if (!isOwner(owner)) return;
    if (target === undefined || target === null) return;
    var refs = refsOf(owner, true);
    if (!refs.has(target)) refs.set(target, 1);
  };

  jsb.unregisterNativeRef = function (owner, target) {
    if (!isOwner(owner)) return;
    var refs = refsOf(owner, false);
    if (!refs) return;
    var count = refs.get(target);
    if (count === undefined) return;
    if (count > 1) refs.set(target, count - 1);
    else refs.delete(target);
  };

  jsb.unregisterAllNativeRefs = function (owner) {
    if (!isOwner(owner)) return;
    var refs = refsOf(owner, false);
    if (refs) refs.clear();
  };
})();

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
// log line (the construction itself does not fail).
(function () {
  function define(cls, name, init) {
    if (!cls || !cls.prototype) return;
    var ctor = function () {
      if (arguments.length === 0) return;
      try {
        init.apply(this, arguments);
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
})();
