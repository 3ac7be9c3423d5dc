// Runs after every module has registered: the script side of the native
// references that keep script values alive for native owners.
var jsb = jsb || {};

// The owner of values kept for the whole runtime.
jsb._root = jsb._root || {};

(function () {
  function refsOf(owner, create) {
    var refs = owner.__nativeRefs;
    if (!refs && create) {
      refs = [];
      Object.defineProperty(owner, "__nativeRefs", { value: refs, writable: true, enumerable: false, configurable: true });
    }
    return refs;
  }

  // Keeps `target` alive as long as `owner` is.
  jsb.registerNativeRef = function (owner, target) {
    if (!owner || (typeof owner !== "object" && typeof owner !== "function")) return;
    if (target === undefined || target === null) return;
    var refs = refsOf(owner, true);
    if (refs.indexOf(target) === -1) refs.push(target);
  };

  jsb.unregisterNativeRef = function (owner, target) {
    if (!owner || (typeof owner !== "object" && typeof owner !== "function")) return;
    var refs = refsOf(owner, false);
    if (!refs) return;
    var index = refs.indexOf(target);
    if (index !== -1) refs.splice(index, 1);
  };

  jsb.unregisterAllNativeRefs = function (owner) {
    if (!owner || (typeof owner !== "object" && typeof owner !== "function")) return;
    var refs = refsOf(owner, false);
    if (refs) refs.length = 0;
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
