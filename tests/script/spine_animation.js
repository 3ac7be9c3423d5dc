// Posing and playing: keys, world transforms, loops, queues, mixes, time
// scales, skins and attachments; listeners and what they are told.
require("spine_files.js");
const [SKEL, ATLAS] = spineFiles.write("animation");

function listen(node) {
  const log = [];
  node.setStartListener((t) => log.push(["start", t]));
  node.setEndListener((t) => log.push(["end", t]));
  node.setCompleteListener((t, n) => log.push(["complete", t, n]));
  node.setEventListener((t, e) => log.push(["event", t, e.data.name, e.intValue, e.floatValue, e.stringValue]));
  return log;
}

function hip(node) {
  const b = node.findBone("hip");
  return [b.rotation, b.x, b.y, b.scaleX, b.scaleY];
}

test("walk, looping, in steps of 0.25: keys interpolate and add to or multiply the setup pose", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setAnimation(0, "walk", true);
  const seen = [];
  for (let i = 0; i < 5; i++) {
    node.update(0.25);
    const body = node.findSlot("body");
    seen.push([hip(node), [body.r, body.g, body.b, body.a], body.attachment && body.attachment.name]);
  }
  assert.eq(seen, [
    [[22.5, 5, 42.5, 1.25, 1.5], [0.75, 0.875, 1, 0.875], "box"],
    [[45, 10, 45, 1.5, 2], [0.5, 0.75, 1, 0.75], null],
    [[67.5, 15, 47.5, 1.75, 2.5], [0.25, 0.625, 1, 0.625], null],
    [[0, 0, 40, 1, 1], [1, 1, 1, 1], null],  // 1.0 wraps to the start; no attachment key before 0.5
    [[22.5, 5, 42.5, 1.25, 1.5], [0.75, 0.875, 1, 0.875], null],
  ]);
});

test("world transforms follow the parents: rotation added, scale multiplied", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setAnimation(0, "walk", false);
  node.update(0.25);
  const arm = node.findBone("arm"), r = 22.5 * Math.PI / 180;
  assert.near([arm.worldX, arm.worldY], [5 + Math.cos(r) * 1.25 * 10, 42.5 + Math.sin(r) * 1.25 * 10], 1e-4);
  assert.near([arm.worldRotation, arm.worldScaleX, arm.worldScaleY], [112.5, 1.25, 1.5], 1e-4);
  const a = 112.5 * Math.PI / 180;
  assert.near([arm.m00, arm.m01, arm.m10, arm.m11],
              [Math.cos(a) * 1.25, -Math.sin(a) * 1.5, Math.sin(a) * 1.25, Math.cos(a) * 1.5], 1e-5);
});

test("inheritRotation and inheritScale off: the bone's own values", () => {
  const skeleton = spineFiles.copy(spineFiles.SKELETON);
  skeleton.bones[2].inheritRotation = false;
  skeleton.bones[2].inheritScale = false;
  const [skel, atlas] = spineFiles.write("inherit", skeleton);
  const node = new sp.SkeletonAnimation(skel, atlas);
  node.setAnimation(0, "walk", false);
  node.update(0.5);
  const arm = node.findBone("arm");
  assert.eq([arm.worldRotation, arm.worldScaleX, arm.worldScaleY], [90, 1, 1]);
  assert.eq([arm.data.inheritRotation, arm.data.inheritScale], [0, 0]);
});

test("listeners: start at once, events keyed in (last, now], complete each loop, wrapping", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  const log = listen(node);
  node.setAnimation(0, "walk", true);
  assert.eq(log, [["start", 0]]);
  for (let i = 0; i < 5; i++) node.update(0.25);
  assert.eq(log, [["start", 0], ["event", 0, "step", 7, 0.5, "left"], ["event", 0, "bare", 0, 0, "right"],
                  ["complete", 0, 1], ["event", 0, "step", 7, 0.5, "left"]]);
  log.length = 0;
  node.update(2);
  assert.eq(log.filter((e) => e[0] === "complete"), [["complete", 0, 3]], "the loops so far");
});

test("the event record: its data, and values that fall back to the data's", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  const events = [];
  node.setEventListener((t, e) => events.push(e));
  node.setAnimation(0, "walk", false);
  node.update(1);
  assert.eq(Object.getOwnPropertyNames(events[0]), ["data", "intValue", "floatValue", "stringValue"]);
  assert.eq(events[0], { data: { name: "step", intValue: 3, floatValue: 0.5, stringValue: "left" }, intValue: 7,
                         floatValue: 0.5, stringValue: "left" });
  assert.eq(events[1].data, { name: "bare", intValue: 0, floatValue: 0, stringValue: null });
});

test("setAnimation ends the old entry and starts the new at once; clearing ends", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  const log = listen(node);
  node.setAnimation(0, "walk", true);
  node.setAnimation(0, "wave", true);
  node.setAnimation(2, "jump", false);
  node.clearTrack(0);
  node.clearTrack(0);
  node.setAnimation(0, "walk", true);
  node.clearTracks();
  assert.eq(log, [["start", 0], ["end", 0], ["start", 0], ["start", 2], ["end", 0], ["start", 0], ["end", 0],
                  ["end", 2]]);
  assert.eq([node.getCurrent(0), node.getCurrent(2)], [null, null]);
  node.clearTrack();
  node.clearTrack(-3);
});

test("a queued entry takes over when the current one reaches its delay, with the overshoot", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  const log = listen(node);
  node.setAnimation(0, "walk", false);
  node.addAnimation(0, "wave", false);
  node.update(0.75);
  node.update(0.5);
  assert.eq(log, [["start", 0], ["event", 0, "step", 7, 0.5, "left"], ["event", 0, "bare", 0, 0, "right"],
                  ["complete", 0, 1], ["end", 0], ["start", 0]]);
  const current = node.getCurrent();
  assert.eq([current.animation.name, current.time], ["wave", 0.25]);
  assert.near(node.findBone("arm").rotation, 90 - 90 * 0.25 / 2, 1e-4);
});

test("a mix moves each value mixTime / mixDuration of the way from the previous entry", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setMix("walk", "jump", 0.5);
  node.setAnimation(0, "walk", true);
  node.update(0.25);
  node.setAnimation(0, "jump", false);
  node.update(0.25);
  assert.eq(hip(node).slice(0, 3), [45, 5, 55], "walk at 0.5, then jump at 0.25 half way");
  node.update(0.25);
  assert.eq(hip(node).slice(0, 3), [67.5, 0, 90], "walk at 0.75, then jump at its end fully");
  node.update(0.25);
  assert.eq(hip(node).slice(0, 3), [67.5, 0, 90], "walk no longer applied");
});

test("a mix turns rotations the short way", () => {
  const skeleton = spineFiles.copy(spineFiles.SKELETON);
  skeleton.animations = {
    a: { bones: { hip: { rotate: [{ time: 0, angle: 170 }, { time: 1, angle: 170 }] } } },
    b: { bones: { hip: { rotate: [{ time: 0, angle: -170 }, { time: 1, angle: -170 }] } } },
  };
  const [skel, atlas] = spineFiles.write("short", skeleton);
  const node = new sp.SkeletonAnimation(skel, atlas);
  node.setMix("a", "b", 1);
  node.setAnimation(0, "a", true);
  node.update(0.5);
  node.setAnimation(0, "b", true);
  node.update(0.5);
  assert.near(node.findBone("hip").rotation, 180, 1e-4);
});

test("setMix with unknown names logs and changes nothing", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  const logs = harness.logs(() => node.setMix("walk", "nothing", 1));
  assert.ok(logs.some((l) => l.includes("nothing")), JSON.stringify(logs));
  node.setAnimation(0, "walk", true);
  assert.eq(node.setAnimation(0, "jump", true).previous, undefined);
  assert.eq(harness.logs(() => new sp.SkeletonAnimation().setMix("a", "b", 1)).length, 1);
});

test("tracks apply in index order: a higher track keys over a lower one", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setAnimation(1, "jump", false);
  node.setAnimation(0, "walk", false);
  node.update(0.5);
  assert.eq(hip(node).slice(0, 3), [45, 0, 90]);
});

test("time scales: the node's multiplies every step", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setTimeScale(2);
  node.setAnimation(0, "walk", false);
  node.update(0.125);
  assert.eq([node.getCurrent().time, node.getSkeleton().time], [0.25, 0.25]);
  assert.eq(hip(node)[0], 22.5);
});

test("skins, attachments and the setup pose", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  assert.eq(node.setSkin("nothing"), false);
  assert.eq(node.setSkin("blue"), true);
  assert.eq(node.findSlot("body").attachment.name, "box");
  assert.eq(node.setAttachment("hand", "fist"), true);
  assert.eq(node.findSlot("hand").attachment, { name: "fist", type: 0 });
  assert.eq(node.setAttachment("hand", "nothing"), false);
  assert.eq(node.setAttachment("nobody", "fist"), false);
  assert.eq(node.setAttachment("body", ""), true);
  assert.eq(node.findSlot("body").attachment, null);
  node.setSlotsToSetupPose();
  assert.eq([node.findSlot("body").attachment.name, node.findSlot("hand").attachment], ["box", null]);
  assert.eq(node.setSkin(""), true);
  node.setAnimation(0, "walk", false);
  node.update(0.5);
  node.setBonesToSetupPose();
  const b = node.findBone("hip");
  assert.eq([b.rotation, b.x, b.y, b.worldRotation], [0, 0, 40, 45], "world transforms wait");
  node.updateWorldTransform();
  assert.eq(node.findBone("hip").worldRotation, 0);
  node.update(0.25);
  node.setToSetupPose();
  assert.eq([hip(node)[0], node.findSlot("body").a], [0, 1]);
});

test("a node in the running scene updates itself every frame", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setAnimation(0, "walk", true);
  actionFrames.stage(node);
  harness.step(1, 0.25);
  const t1 = node.getCurrent().time;
  harness.step(2, 0.25);
  assert.eq(node.getCurrent().time - t1, 0.5);
  node.removeFromParent();
  harness.step(1, 0.25);
  assert.eq(node.getCurrent().time - t1, 0.5, "not once it left");
});

test("a throwing listener is reported, and called again next time", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  let calls = 0;
  node.setStartListener(() => {
    calls++;
    throw new Error("start listener broke");
  });
  for (let i = 1; i <= 2; i++) {
    const r = harness.call(() => node.setAnimation(0, "walk", true));
    assert.eq(r.status, "ok");
    assert.eq(r.value.animation.name, "walk");
    assert.eq(calls, i);
    assert.ok(harness.lastFormattedLog().includes("start listener broke"));
  }
});

test("a listener that is not a function clears it", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  const log = listen(node);
  node.setCompleteListener(null);
  node.setStartListener(5);
  node.setAnimation(0, "walk", false);
  node.update(1);
  assert.eq(log.map((e) => e[0]), ["event", "event"]);
});

test("listeners and their this live while only the scene holds the node", () => {
  const hits = [];
  (function () {
    const node = new sp.SkeletonAnimation(SKEL, ATLAS);
    node.mark = "kept";
    node.setEventListener(function (t, e) {
      hits.push(this.mark + ":" + e.data.name);
    });
    node.setAnimation(0, "walk", true);
    actionFrames.stage(node);
  })();
  harness.gc();
  harness.gc(true);
  harness.step(4, 0.25);
  assert.ok(hits.includes("kept:step") && hits.includes("kept:bare"), JSON.stringify(hits));
  cc.Director.getInstance().getRunningScene().removeAllChildren();
  harness.gc();
});

test("listeners that change the node while they are told", () => {
  const node = new sp.SkeletonAnimation(SKEL, ATLAS);
  node.setStartListener(function () {
    this.clearTracks();
  });
  const entry = node.setAnimation(0, "walk", true);
  assert.eq([entry.animation.name, node.getCurrent()], ["walk", null], "the entry is still read");
  node.setStartListener(null);
  node.setEventListener(function () {
    this.initWithFile(SKEL, ATLAS);
    this.setAnimation(0, "wave", true);
    this.update(0.25);
  });
  node.setAnimation(0, "walk", true);
  node.update(1);
  assert.eq(node.getCurrent().animation.name, "wave");
  node.setEventListener(function () {
    this.removeFromParent();
    harness.gc();
  });
  actionFrames.stage(node);
  node.setAnimation(0, "walk", true);
  harness.step(4, 0.25);
  harness.gc();
});
