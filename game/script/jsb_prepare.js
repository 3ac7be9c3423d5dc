// Runs first, in a fresh global, before any module registers its classes:
// the class system that the registrations make `extend` from.
var cc = cc || {};

(function () {
  var fnTest = /\b_super\b/;
  var nextInstanceId = 0;

  // The root of script classes: `cc.Class.extend(props)` makes a subclass
  // whose constructor calls `ctor` with its arguments. A method that uses
  // `this._super(...)` reaches the method it overrides.
  cc.Class = function () {};

  cc.Class.extend = function (props) {
    var _super = this.prototype;
    var prototype = Object.create(_super);
    var desc = { writable: true, enumerable: false, configurable: true };

    function Class() {
      this.__instanceId = ++nextInstanceId;
      if (this.ctor) this.ctor.apply(this, arguments);
    }
    Class.prototype = prototype;
    desc.value = Class;
    Object.defineProperty(prototype, "constructor", desc);

    for (var name in props) {
      var isFunc = typeof props[name] === "function";
      var override = typeof _super[name] === "function";
      if (isFunc && override && fnTest.test(props[name])) {
        desc.value = (function (name, fn) {
          return function () {
            var previous = this._super;
            this._super = _super[name];
            try {
              return fn.apply(this, arguments);
            } finally {
              this._super = previous;
            }
          };
        })(name, props[name]);
        Object.defineProperty(prototype, name, desc);
      } else if (isFunc) {
        desc.value = props[name];
        Object.defineProperty(prototype, name, desc);
      } else {
        prototype[name] = props[name];
      }
    }

    Class.extend = cc.Class.extend;
    return Class;
  };
})();
