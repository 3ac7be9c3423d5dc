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
