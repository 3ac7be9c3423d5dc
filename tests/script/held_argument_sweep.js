// Every bound native that takes an engine object, swept: a fresh receiver in
// a scene is handed an object whose callback closes over the scene (a button
// with a click listener, or a node of the parameter's class carrying such a
// button, a menu item, a call-function action, a custom listener), three
// scenes are replaced, and the live references must come back to where they
// were. What the engine keeps for a part of a scene is declared, so the scene
// goes with it.
//
// The natives and their parameter kinds are read from the binding
// descriptions (auto/*.bind), so a native added there is swept without a line
// here. Natives that hand the object to an engine root are listed below with
// that root and not called.

const director = cc.Director.getInstance();
const ROOT = cc.FileUtils.getInstance().fullPathForFilename("main.js").replace(/tests\/fixtures\/game\/main\.js$/, "");

// Natives that give the object to something that keeps it for the process
// (or until told otherwise), with that root.
const ROOTED = {
  "cc.Director.prototype.runWithScene": "the director's scene stack",
  "cc.Director.prototype.pushScene": "the director's scene stack",
  "cc.Director.prototype.replaceScene": "the director's scene stack",
  "cc.Director.prototype.setNotificationNode": "the director (its notification node)",
  "cc.EventDispatcher.prototype.addEventListenerWithFixedPriority": "the director's event dispatcher, until removed",
  "cc.ActionManager.prototype.addAction": "the director's action manager, until the target's actions are removed",
};

// ---------------------------------------------------------------------------
// The descriptions.

const text = (path) => String.fromCharCode(...harness.readBytes(ROOT + path));

// The text between the bracket at `open` and its match, and where it ends.
function bracketed(s, open) {
  let depth = 0;
  for (let i = open; i < s.length; i++) {
    if (s[i] === "(" || s[i] === "<") depth++;
    else if (s[i] === ")" || s[i] === ">") depth--;
    if (depth === 0) return [s.slice(open + 1, i), i + 1];
  }
  return [s.slice(open + 1), s.length];
}

// "a, fn<void(int, int)>, [b]" -> ["a", "fn<void(int, int)>", "b"]
function kinds(list) {
  const out = [];
  let depth = 0, start = 0;
  for (let i = 0; i <= list.length; i++) {
    const c = list[i];
    if (c === "(" || c === "<") depth++;
    else if (c === ")" || c === ">") depth--;
    else if ((c === "," && depth === 0) || i === list.length) {
      const kind = list.slice(start, i).trim().replace(/^\[(.*)\]$/, "$1");
      if (kind) out.push(kind);
      start = i + 1;
    }
  }
  return out;
}

// Every class (script path, engine name, module) and every member with its
// parameter kinds: {path, cls, kinds, kind: "method" | "static" | "new" | "function"}.
function describedNatives() {
  const classes = [], natives = [];
  const files = ["audioengine", "cocos2dx", "cocos2dx_3d", "cocos2dx_3d_extension", "cocos2dx_builder",
    "cocos2dx_extension", "cocos2dx_navmesh", "cocos2dx_physics3d", "cocos2dx_spine", "cocos2dx_studio",
    "cocos2dx_ui", "localstorage"];
  for (const file of files) {
    let namespace = "", cls = null, functions = null;
    for (const raw of text(`auto/${file}.bind`).split("\n")) {
      const line = raw.replace(/#(?!\d).*$/, "").replace(/\s+$/, "");
      if (!line.trim()) continue;
      if (!/^\s/.test(line)) {
        cls = functions = null;
        const words = line.split(/\s+/);
        if (words[0] === "namespace") namespace = words[1];
        if (words[0] === "functions") functions = words[1];
        if (words[0] === "class") {
          const script = `${namespace}.${words[1].split("/")[0]}`;
          cls = { path: script, engine: words[2], module: file };
          classes.push(cls);
          const made = line.indexOf(" new(");
          if (made >= 0) natives.push({ path: `new ${script}`, cls, kind: "new", kinds: kinds(bracketed(line, made + 4)[0]) });
        }
        continue;
      }
      const member = line.trim().match(/^(static\s+)?([\w$]+)(=[\w:$]+)?\(/);
      if (!member || (!cls && !functions)) continue;
      const params = kinds(bracketed(line.trim(), member[0].length - 1)[0]);
      if (functions) natives.push({ path: `${functions}.${member[2]}`, cls: null, kind: "function", kinds: params });
      else if (member[1]) natives.push({ path: `${cls.path}.${member[2]}`, cls, kind: "static", kinds: params });
      else natives.push({ path: `${cls.path}.prototype.${member[2]}`, cls, kind: "method", kinds: params });
    }
  }
  return [classes, natives];
}

const lookup = (path) => path.split(".").reduce((o, k) => (o == null ? undefined : o[k]), globalThis);

const [CLASSES, NATIVES] = describedNatives();

// An engine class named in a kind: the module's own first, then any.
function classOfKind(name, module) {
  const short = name.split("::").pop();
  const matches = (c) => c.engine === name || c.engine.split("::").pop() === short;
  const found = CLASSES.find((c) => c.module === module && matches(c)) || CLASSES.find((c) => c.engine === name) ||
    CLASSES.find(matches);
  return found ? lookup(found.path) : undefined;
}

// ---------------------------------------------------------------------------
// Making things.

// The engine's own instances of the roots' classes.
function shared(ctor) {
  if (ctor === cc.Director) return director;
  if (ctor === cc.Scheduler) return director.getScheduler();
  if (ctor === cc.ActionManager) return director.getActionManager();
  if (ctor === cc.EventDispatcher) return director.getEventDispatcher();
  return undefined;
}

// The classes below each class, found once.
const below = new Map();
function classesFrom(ctor) {
  if (!below.has(ctor)) {
    below.set(ctor, [ctor, ...CLASSES.map((d) => lookup(d.path))
      .filter((d) => typeof d === "function" && d !== ctor && d.prototype instanceof ctor)]);
  }
  return below.get(ctor);
}

// An instance of the class or of the first class below it that can be made
// without arguments (getInstance, new, create); how is found once.
const makers = new Map();
function instance(ctor) {
  const root = shared(ctor);
  if (root) return root;
  const known = makers.get(ctor);
  if (known === null) return undefined;
  if (known) {
    const r = harness.call(known);
    return r.status === "ok" ? r.value : undefined;
  }
  for (const c of classesFrom(ctor)) {
    if (typeof c !== "function") continue;
    for (const make of [() => (Object.prototype.hasOwnProperty.call(c, "getInstance") ? c.getInstance() : undefined),
      () => new c(), () => c.create()]) {
      const r = harness.call(make);
      if (r.status === "ok" && r.value && typeof r.value === "object") {
        makers.set(ctor, make);
        return r.value;
      }
    }
  }
  makers.set(ctor, null);
  return undefined;
}

const reach = (scene, what) => () => scene.heard.push(what);

function button(scene) {
  const b = ccui.Button.create("images/quad.png");
  b.addClickEventListener(reach(scene, "click"));
  return b;
}

// The argument for one parameter kind: [value, whether it reaches the scene].
function argument(kind, module, scene) {
  const vector = kind.match(/^Vector<(.*)>$/);
  if (vector) {
    const [value, reaches] = argument(vector[1], module, scene);
    return [[value], reaches];
  }
  const pointer = kind.match(/^([\w:]+)\*$/);
  if (pointer) {
    const short = pointer[1].split("::").pop();
    if (short === "Ref") return [button(scene), true];
    const ctor = classOfKind(pointer[1], module);
    if (!ctor) return [null, false];
    const made = button(scene);
    if (made instanceof ctor) return [made, true];
    if (short === "MenuItem") {
      const item = new cc.MenuItemFont();
      item.initWithString("go", reach(scene, "item"));
      return [item, true];
    }
    if (ctor === cc.CallFunc || ctor === cc.ActionInstant) return [cc.CallFunc.create(reach(scene, "call")), true];
    if (ctor === cc.Action || ctor === cc.FiniteTimeAction || ctor === cc.ActionInterval)
      return [cc.Sequence.create(cc.DelayTime.create(5), cc.CallFunc.create(reach(scene, "call"))), true];
    if (ctor === cc.EventListener || ctor === cc.EventListenerCustom)
      return [cc.EventListenerCustom.create("held_sweep", reach(scene, "custom")), true];
    const carrier = instance(ctor);
    if (carrier instanceof cc.Node && !shared(ctor)) {
      carrier.addChild(made);
      return [carrier, true];
    }
    return [carrier === undefined ? null : carrier, false];
  }
  if (/^fn[<:]/.test(kind)) return [() => {}, false];
  const plain = {
    bool: false, string: "", cstring: "", text: "", Vec2: { x: 1, y: 1 }, point: { x: 1, y: 1 },
    Vec3: { x: 1, y: 1, z: 1 }, Size: { width: 10, height: 10 }, GridSize: { width: 2, height: 2 },
    Rect: { x: 0, y: 0, width: 10, height: 10 }, Color3B: { r: 1, g: 2, b: 3 }, Color4B: { r: 1, g: 2, b: 3, a: 255 },
    RGBA: { r: 1, g: 2, b: 3, a: 255 }, Color4F: { r: 1, g: 1, b: 1, a: 1 }, BlendFunc: { src: 1, dst: 0 },
    Quaternion: { x: 0, y: 0, z: 0, w: 1 }, Mat4: [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],
    ValueMap: {}, ValueMapIntKey: {}, ValueVector: [], StringVector: [], Vec2List: [{ x: 0, y: 0 }, { x: 1, y: 1 }],
  };
  if (kind in plain) return [plain[kind], false];
  if (/^(int|uint|ushort|uchar|char|ssize|long|count|capacity|float|double|finite)$/.test(kind)) return [1, false];
  if (/^int:/.test(kind)) return [0, false];
  return [undefined, false];
}

// One call of a native: the receiver (kept by the scene) handed objects that
// reach the scene. Gives whether the call ended normally.
function call(native, scene) {
  const module = native.cls ? native.cls.module : "cocos2dx";
  const args = native.kinds.map((kind) => argument(kind, module, scene)[0]);
  const owner = native.cls && lookup(native.cls.path);
  let receiver;
  if (native.kind === "method") {
    receiver = instance(owner);
    if (receiver === undefined) return false;
    if (receiver instanceof cc.Node && !(receiver instanceof cc.Scene) && !shared(owner) && !receiver.getParent())
      scene.addChild(receiver);
  }
  const name = native.path.replace(/^new /, "").split(".");
  const r = harness.call(() => {
    if (native.kind === "new") return Reflect.construct(owner, args);
    const fn = native.kind === "method" ? owner.prototype[name[name.length - 1]] : lookup(native.path);
    return fn.apply(native.kind === "method" ? receiver : lookup(name.slice(0, -1).join(".")), args);
  });
  scene.kept.push(receiver, r.value);
  if (r.value instanceof cc.Node && !(r.value instanceof cc.Scene) && !r.value.getParent() && r.value !== director)
    harness.call(() => scene.addChild(r.value));
  return r.status === "ok";
}

// The natives with at least one parameter that reaches the scene, each with
// its parameter kinds (one case per signature of an overloaded native).
const SWEPT = [], LISTED = [];
{
  const probe = new cc.Scene();
  probe.heard = [];
  for (const native of NATIVES) {
    if (!native.kinds.some((kind) => argument(kind, native.cls ? native.cls.module : "cocos2dx", probe)[1])) continue;
    const name = `${native.path}(${native.kinds.join(", ")})`;
    if (ROOTED[native.path]) LISTED.push(native.path);
    else SWEPT.push(Object.assign({ name }, native));
  }
}

if (!director.getRunningScene()) director.runWithScene(new cc.Scene());
harness.step(2);

// The extra live references that three replaced scenes leave, each given
// one call of every native of `group`.
const extraRefs = (group) => replacedSceneRefs((scene) => {
  scene.kept = [];
  for (const native of group) call(native, scene);
}, 2, () => {});

// The natives whose scenes stay, with what they leave: a group that leaves
// nothing is clean; one that does is halved until each native is alone.
function leaking(group) {
  const extra = extraRefs(group);
  if (extra === 0 || (group.length === 1 && extra < 0)) return [];
  if (group.length === 1) return [[group[0].name, extra]];
  const half = group.length >> 1;
  return [...leaking(group.slice(0, half)), ...leaking(group.slice(half))];
}

test("the natives that take engine objects are found and most take the button", () => {
  const scene = new cc.Scene();
  scene.heard = [];
  scene.kept = [];
  const taken = SWEPT.filter((native) => call(native, scene));
  assert.ok(SWEPT.length > 300, `natives found: ${SWEPT.length}`);
  assert.ok(taken.length > 0.75 * SWEPT.length, `calls that ended normally: ${taken.length} of ${SWEPT.length}`);
  assert.eq(LISTED.sort(), Object.keys(ROOTED).sort(), "every listed root native is described");
});

// Groups of 32 to begin with: one native that frees what an earlier scene
// left is less likely to hide another's references in its group.
test("every native that takes an engine object lets its scene go", () => {
  const failures = [];
  for (let i = 0; i < SWEPT.length; i += 32) failures.push(...leaking(SWEPT.slice(i, i + 32)));
  assert.eq(failures.map(([name, extra]) => `${name}: +${extra}`), [], "natives whose replaced scenes stay");
});
