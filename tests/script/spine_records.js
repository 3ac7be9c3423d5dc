// Record snapshots of sp.Skeleton and sp.SkeletonAnimation: property order,
// fresh objects, the root-bone rule, attachments, skeletons, states, track
// entries with their links and animations.
require("spine_files.js");
const [SKEL, ATLAS] = spineFiles.write("records");

const BONE_KEYS = ["data", "parent", "x", "y", "rotation", "scaleX", "scaleY", "m00", "m01", "worldX", "m10", "m11",
                   "worldY", "worldRotation", "worldScaleX", "worldScaleY"];
const BONE_DATA_KEYS = ["name", "parent", "length", "x", "y", "rotation", "scaleX", "scaleY", "inheritScale",
                        "inheritRotation"];
const ENTRY_KEYS = ["delay", "time", "lastTime", "endTime", "timeScale", "mixTime", "mixDuration", "animation", "next",
                    "previous"];

function ownKeys(o) {
  return Object.getOwnPropertyNames(o);
}

test("findBone: the root's snapshot has no parent, neither has its data", () => {
  const node = new sp.Skeleton(SKEL, ATLAS);
  const root = node.findBone("root");
  assert.eq(ownKeys(root), BONE_KEYS);
  assert.eq(ownKeys(root.data), BONE_DATA_KEYS);
  assert.ok("parent" in root && root.parent === undefined);
  assert.eq(root.data.parent, undefined);
  assert.eq(root.data.name, "root");
  const d = Object.getOwnPropertyDescriptor(root, "x");
  assert.eq([d.enumerable, d.configurable, d.writable], [true, false, true]);
});

test("findBone: a deep bone copies the whole chain with data at every level", () => {
  const node = new sp.Skeleton(SKEL, ATLAS);
  const arm = node.findBone("arm");
  assert.eq([arm.x, arm.y, arm.rotation, arm.worldX, arm.worldY, arm.worldRotation], [10, 0, 90, 10, 40, 90]);
  assert.near([arm.m00, arm.m01, arm.m10, arm.m11], [0, -1, 1, 0], 1e-6);
  assert.eq(arm.parent.data.name, "hip");
  assert.eq(arm.parent.parent.data.name, "root");
  assert.eq(arm.parent.parent.parent, undefined);
  assert.eq(arm.data.parent.name, "hip");
  assert.eq(arm.data.parent.parent.name, "root");
  assert.eq(arm.data.parent.parent.parent, undefined);
  assert.eq(arm.data, { name: "arm", parent: arm.data.parent, length: 20, x: 10, y: 0, rotation: 90, scaleX: 1,
                        scaleY: 1, inheritScale: 1, inheritRotation: 1 });
});

test("findBone: fresh, equal-valued objects each call; null for no such bone", () => {
  const node = new sp.Skeleton(SKEL, ATLAS);
  const a = node.findBone("hip"), b = node.findBone("hip");
  assert.ok(a !== b && a.data !== b.data);
  assert.eq(a, b);
  a.x = 99;
  assert.eq(node.findBone("hip").x, 0, "a snapshot is not tied to its bone");
  assert.eq(node.findBone("nobody"), null);
  assert.eq(node.findBone(""), null);
});

test("a chain of 40,000 bones: loaded, played, drawn, and its deepest bone found with the whole chain", () => {
  const count = 40000, tip = `b${count - 1}`;
  const bones = [{ name: "root" }];
  for (let i = 1; i < count; i++) bones.push({ name: `b${i}`, parent: i > 1 ? `b${i - 1}` : "root", x: 1 });
  const [skel, atlas] = spineFiles.write("chain", {
    bones, slots: [{ name: "tip", bone: tip, attachment: "box" }],
    skins: { default: { tip: { box: { region: "red", width: 4, height: 4 } } } },
    animations: { bend: { bones: { [tip]: { rotate: [{ time: 0, angle: 0 }, { time: 1, angle: 90 }] } } } },
  });
  const node = new sp.SkeletonAnimation(skel, atlas);
  node.setAnimation(0, "bend", true);
  node.setDebugBones(true);
  node.update(0.5);
  assert.eq(drawnQuads(node).length, 1);
  const found = node.findBone(tip);
  // Half a second and the frame drawn: 31 of 60 frames of a quarter turn.
  assert.eq([found.worldX, found.worldY, found.rotation], [count - 1, 0, 46.5]);
  let levels = 0, names = true;
  for (let b = found; b; b = b.parent, levels++) names = names && b.data.name === (b.parent ? `b${count - 1 - levels}` : "root");
  assert.eq([levels, names], [count, true]);
});

test("findSlot: colours, bone, attachment and data; attachment null when none is shown", () => {
  const node = new sp.Skeleton(SKEL, ATLAS);
  const body = node.findSlot("body");
  assert.eq(ownKeys(body), ["r", "g", "b", "a", "bone", "attachment", "data"]);
  assert.eq([body.r, body.g, body.b, body.a], [1, 1, 1, 1]);
  assert.eq(body.bone.data.name, "hip");
  assert.eq(body.attachment, { name: "box", type: 0 });
  assert.eq(ownKeys(body.data), ["name", "attachmentName", "r", "g", "b", "a", "blendMode", "boneData"]);
  assert.eq([body.data.name, body.data.attachmentName, body.data.blendMode, body.data.boneData.name],
            ["body", "box", 0, "hip"]);
  const hand = node.findSlot("hand");
  assert.eq(hand.attachment, null);
  assert.eq(hand.data.attachmentName, null);
  assert.eq(hand.data.blendMode, 1);
  assert.eq(node.findSlot("nobody"), null);
});

test("blend modes 0 to 3 as the file names them", () => {
  const skeleton = spineFiles.copy(spineFiles.SKELETON);
  skeleton.slots = ["normal", "additive", "multiply", "screen"].map((blend) => ({ name: blend, bone: "root", blend }));
  skeleton.skins = {};
  skeleton.animations = {};
  const [skel, atlas] = spineFiles.write("blends", skeleton);
  const node = new sp.Skeleton(skel, atlas);
  assert.eq(["normal", "additive", "multiply", "screen"].map((n) => node.findSlot(n).data.blendMode), [0, 1, 2, 3]);
});

test("getAttachment: the current skin, then the default; null otherwise", () => {
  const node = new sp.Skeleton(SKEL, ATLAS);
  assert.eq(node.getAttachment("hand", "fist"), { name: "fist", type: 0 });
  assert.eq(node.getAttachment("hand", "nothing"), null);
  assert.eq(node.getAttachment("nobody", "fist"), null);
  assert.eq(node.setSkin("blue"), true);
  assert.eq(node.getAttachment("body", "box"), { name: "box", type: 0 });
  assert.eq(node.getAttachment("hand", "fist"), { name: "fist", type: 0 });
});

test("getSkeleton and getState snapshots", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  const skeleton = node.getSkeleton();
  assert.eq(ownKeys(skeleton), ["x", "y", "flipX", "flipY", "time", "boneCount", "slotCount"]);
  assert.eq(skeleton, { x: 0, y: 0, flipX: 0, flipY: 0, time: 0, boneCount: 3, slotCount: 2 });
  node.update(0.25);
  assert.eq(node.getSkeleton().time, 0.25);
  assert.ok(node.getSkeleton() !== node.getSkeleton());
  assert.eq(ownKeys(node.getState()), ["timeScale", "trackCount"]);
  node.setAnimation(3, "wave", true);
  assert.eq(node.getState(), { timeScale: 1, trackCount: 4 });
  node.clearTrack(3);
  assert.eq(node.getState().trackCount, 4, "the highest track used, plus one");
});

test("track entries: fields, animation with its first timeline only", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  const entry = node.setAnimation(0, "walk", true);
  assert.eq(ownKeys(entry), ENTRY_KEYS);
  assert.eq([entry.delay, entry.time, entry.lastTime, entry.endTime, entry.timeScale, entry.mixTime, entry.mixDuration],
            [0, 0, -1, 1, 1, 0, 0]);
  assert.eq(ownKeys(entry.animation), ["duration", "timelineCount", "name", "timelines"]);
  // walk: rotate, translate, scale of hip; colour and attachment of body; events.
  assert.eq(entry.animation, { duration: 1, timelineCount: 6, name: "walk", timelines: { type: 0 } });
  assert.ok(!Array.isArray(entry.animation.timelines));
  assert.eq([entry.next, entry.previous], [undefined, undefined]);
  assert.eq(node.setAnimation(1, "jump", false).animation.timelines, { type: 1 });
  assert.eq(node.getCurrent(5), null);
});

test("timeline types in building order", () => {
  const skeleton = spineFiles.copy(spineFiles.SKELETON);
  const types = [];
  // One animation per timeline kind: the first timeline of each shows its type.
  skeleton.animations = {
    r: { bones: { hip: { rotate: [{ time: 0, angle: 1 }] } } },
    t: { bones: { hip: { translate: [{ time: 0 }] } } },
    s: { bones: { hip: { scale: [{ time: 0 }] } } },
    c: { slots: { body: { color: [{ time: 0, color: [1, 1, 1, 1] }] } } },
    a: { slots: { body: { attachment: [{ time: 0, name: "box" }] } } },
    e: { events: [{ time: 0, name: "step" }] },
    empty: {},
  };
  const [skel, atlas] = spineFiles.write("timelines", skeleton);
  const node = new sp.SkeletonAnimation(skel, atlas);
  for (const name of ["r", "t", "s", "c", "a", "e"]) types.push(node.setAnimation(0, name, false).animation.timelines.type);
  assert.eq(types, [0, 1, 2, 3, 4, 5]);
  assert.eq(node.setAnimation(0, "empty", false).animation, { duration: 0, timelineCount: 0, name: "empty", timelines: null });
});

test("queued entries: next links, delays from the previous duration and mix", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setMix("walk", "wave", 0.25);
  node.setAnimation(0, "walk", false);
  const queued = node.addAnimation(0, "wave", true);
  assert.eq(queued.delay, 0.75, "duration 1 + delay 0 - mix 0.25");
  assert.eq(node.addAnimation(0, "jump", false, -0.5).delay, 1.5, "duration 2 - 0.5 - mix 0");
  assert.near(node.addAnimation(0, "walk", false, 0.4).delay, 0.4, 1e-6);
  const current = node.getCurrent();
  assert.eq(current.animation.name, "walk");
  assert.eq(current.next.animation.name, "wave");
  assert.eq(current.next.next.animation.name, "jump");
  assert.eq(current.next.next.next.animation.name, "walk");
  assert.eq(current.next.next.next.next, undefined);
  assert.ok(isNaN(node.addAnimation(0, "walk", false, NaN).delay), "NaN still queues");
});

test("a mixing entry shows the entry it mixes from as previous", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setMix("walk", "jump", 0.5);
  node.setAnimation(0, "walk", true);
  node.update(0.25);
  const entry = node.setAnimation(0, "jump", false);
  assert.eq([entry.mixDuration, entry.mixTime], [0.5, 0]);
  assert.eq(entry.previous.animation.name, "walk");
  assert.eq(entry.previous.time, 0.25);
  assert.eq(entry.previous.previous, undefined);
  node.update(0.25);
  assert.eq(node.getCurrent().mixTime, 0.25);
  node.update(0.25);
  assert.eq(node.getCurrent().previous, undefined, "dropped when the mix ends");
});

test("getCurrent, setAnimation and addAnimation argument forms", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  assert.eq(node.getCurrent(), null);
  node.setAnimation(0, "walk", "");
  assert.eq(node.getCurrent().animation.name, "walk");
  node.update(1.5);
  assert.eq(node.findBone("hip").rotation, 90, "an empty string passes loop false: held at the end");
  assert.eq(node.setAnimation(0, "nothing", true), null);
  assert.eq(node.getCurrent().animation.name, "walk", "the track is unchanged");
  assert.eq(node.setAnimation(-1, "walk", true), null);
  assert.eq(node.addAnimation(-2, "walk", true), null);
  assert.eq(node.addAnimation(0, "nothing", true), null);
  assert.eq(node.getCurrent().next, undefined);
  assert.eq(node.addAnimation(7, "wave", true).delay, 0, "an empty track starts at once");
  assert.eq(node.getCurrent(7).animation.name, "wave");
  assert.eq(node.getCurrent(2147483647), null);
  assert.eq(node.setAnimation(2147483647, "wave", true).animation.name, "wave");
  assert.eq(node.getState().trackCount, 2147483647);
});
