// jsb.AudioEngine and jsb.AudioProfile: the bindings' shapes and messages, and
// the engine really playing into the test process's wave-file output.

const TONE = "audio/tone.wav";  // 0.25 s of 440 Hz
const AE = jsb.AudioEngine;

function heard(ms, before = () => {}) {
  before();
  const mark = audioCapture.bytes();
  audioCapture.wait(ms);
  return audioCapture.loudFrames(mark);
}
function fresh() {
  AE.end();
  AE.setMaxAudioInstance(32);
}

test("registration: classes, marks, the static table and its counts", () => {
  const names = ["lazyInit", "setCurrentTime", "getVolume", "uncache", "resumeAll", "stopAll", "pause", "end",
                 "getMaxAudioInstance", "getCurrentTime", "setMaxAudioInstance", "isLoop", "pauseAll", "uncacheAll",
                 "setVolume", "preload", "play2d", "getState", "resume", "stop", "getDuration", "setLoop",
                 "getDefaultProfile", "setFinishCallback", "getProfile"];
  const lengths = [0, 2, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 2, 1, 1, 1, 1, 1, 1, 2, 0, 2, 1];
  assert.eq(Object.keys(AE).filter((k) => typeof AE[k] === "function"), names);
  assert.eq(names.map((n) => AE[n].length), lengths);
  for (const [cls, name] of [[jsb.AudioProfile, "AudioProfile"], [AE, "AudioEngine"]]) {
    assert.eq([cls.prototype._className, cls.prototype.__nativeObj, cls.prototype.__is_ref], [name, true, false]);
    assert.eq(typeof cls.extend, "undefined");
  }
  assert.eq(Object.keys(jsb.AudioProfile.prototype).filter((k) => !k.startsWith("_")), ["name", "maxInstances", "minDelay"]);
  assert.stops(() => new AE());
  assert.throws(() => AE.end(1), "js_cocos2dx_audioengine_AudioEngine_end : wrong number of arguments");
  assert.throws(() => AE.stop(), "js_cocos2dx_audioengine_AudioEngine_stop : wrong number of arguments");
  assert.throws(() => AE.stop("x"), "js_cocos2dx_audioengine_AudioEngine_stop : Error processing arguments");
  assert.throws(() => AE.setVolume(0, NaN), "js_cocos2dx_audioengine_AudioEngine_setVolume : Error processing arguments");
});

test("AudioProfile: constructor, _ctor, accessors and their messages", () => {
  const p = new jsb.AudioProfile();
  assert.eq([p.name, p.maxInstances, p.minDelay], ["", 0, 0]);
  p.name = "shots"; p.maxInstances = 3; p.minDelay = 0.25;
  assert.eq([p.name, p.maxInstances, p.minDelay], ["shots", 3, 0.25]);
  p.name = 12;
  assert.eq(p.name, "12");
  p.maxInstances = 4294967295;
  assert.eq(p.maxInstances, 4294967295);
  for (const [prop, value] of [["name", {}], ["name", undefined], ["maxInstances", NaN], ["minDelay", "abc"], ["minDelay", NaN]]) {
    assert.throws(() => { p[prop] = value; }, `js_cocos2dx_audioengine_AudioProfile_set_${prop} : Error processing new value`);
  }
  const get = Object.getOwnPropertyDescriptor(jsb.AudioProfile.prototype, "name").get;
  assert.throws(() => get.call({}), "js_cocos2dx_audioengine_AudioProfile_get_name : Invalid Native Object");
  let seen = null;
  jsb.AudioProfile.prototype._ctor = function (...args) { seen = args; };
  try {
    new jsb.AudioProfile(1, "two");
  } finally {
    delete jsb.AudioProfile.prototype._ctor;
  }
  assert.eq(seen, [1, "two"]);
  // A profile object relinked to a node by its ctor leaves the node alone when collected.
  (() => { cc.Node.prototype.ctor.call(new jsb.AudioProfile()); })();
  harness.gc();
  harness.gc(true);
});

test("play2d plays the file: samples in the output, silence paused, at volume 0 and stopped", () => {
  fresh();
  assert.eq(AE.lazyInit(), true);
  let id = -1;
  const loud = heard(600, () => { id = AE.play2d(TONE); });
  assert.ok(id >= 0, `id ${id}`);
  assert.ok(loud > 2000 && loud < 7000, `${loud} loud frames for 0.25 s at 22050 Hz`);
  assert.eq(AE.getState(id), -1, "finished");
  const loop = AE.play2d(TONE, true, 1, null);
  assert.eq([AE.isLoop(loop), AE.getVolume(loop), AE.getState(loop)], [true, 1, 1]);
  assert.ok(heard(150) > 0);
  assert.eq(heard(200, () => { AE.pause(loop); audioCapture.wait(150); }), 0, "paused");
  assert.eq(AE.getState(loop), 2);
  const at = AE.getCurrentTime(loop);
  audioCapture.wait(100);
  assert.eq(AE.getCurrentTime(loop), at, "the position stands still while paused");
  assert.ok(heard(200, () => AE.resume(loop)) > 0, "resumed");
  assert.eq(heard(200, () => { AE.setVolume(loop, 0); audioCapture.wait(150); }), 0, "volume 0");
  assert.eq(AE.getVolume(loop), 0);
  AE.setVolume(loop, 1);
  assert.eq(heard(200, () => { AE.stop(loop); audioCapture.wait(150); }), 0, "stopped");
  assert.eq(AE.getState(loop), -1);
  assert.eq(heard(300, () => AE.play2d(TONE, false, 0)), 0, "played at volume 0");
  for (const missing of ["audio/none.wav", "audio/broken.wav", ""]) assert.eq(AE.play2d(missing), -1, missing);
});

test("play2d's arguments and their messages", () => {
  fresh();
  const name = "js_cocos2dx_audioengine_AudioEngine_play2d";
  assert.throws(() => AE.play2d(TONE, true, NaN), `${name} : Error processing arguments`);
  assert.throws(() => AE.play2d(TONE, false, 1, 5), `${name} : Error processing arguments`);
  assert.throws(() => AE.play2d(TONE, false, 1, {}), "Invalid Native Object");
  assert.throws(() => AE.play2d(), `${name} : wrong number of arguments`);
  assert.throws(() => AE.play2d({}), `${name} : Error processing arguments`);
});

test("duration, position, seeking, loop per sound", () => {
  fresh();
  const id = AE.play2d(TONE, true);
  assert.near(AE.getDuration(id), 0.25, 0.01);
  audioCapture.wait(120);
  const t = AE.getCurrentTime(id);
  assert.ok(t > 0.02 && t < 0.25, `position ${t}`);
  assert.eq(AE.setCurrentTime(id, 0.2), true);
  assert.ok(AE.getCurrentTime(id) >= 0.19, `${AE.getCurrentTime(id)}`);
  assert.eq([AE.setCurrentTime(id, 5), AE.setCurrentTime(id, -1), AE.setCurrentTime(999, 0)], [false, false, false]);
  AE.setLoop(id, false);
  assert.eq(AE.isLoop(id), false);
  audioCapture.wait(400);
  assert.eq(AE.getState(id), -1, "it ended once it no longer looped");
  assert.eq([AE.getDuration(12345), AE.getCurrentTime(12345), AE.getState(12345), AE.isLoop(12345)], [-1, 0, -1, false]);
});

test("the finish callback: in the frame after the end, with the ID and the path as given; not when stopped or looping", () => {
  fresh();
  const calls = [];
  const id = AE.play2d(TONE);
  AE.setFinishCallback(id, function (audioID, path) { calls.push([audioID, path, this === AE]); });
  const stopped = AE.play2d(TONE);
  AE.setFinishCallback(stopped, () => calls.push("stopped"));
  const looping = AE.play2d(TONE, true);
  AE.setFinishCallback(looping, () => calls.push("looping"));
  AE.stop(stopped);
  harness.step(1);
  assert.eq(calls, [], "still playing");
  audioCapture.wait(450);
  assert.eq(calls, [], "only in a frame");
  harness.step(1);
  assert.eq(calls, [[id, TONE, true]]);
  harness.step(3);
  assert.eq(calls.length, 1);
  AE.stop(looping);
  const thrower = AE.play2d(TONE);
  AE.setFinishCallback(thrower, () => { throw new Error("finish boom"); });
  AE.setFinishCallback(12345, () => calls.push("unknown"));
  assert.throws(() => AE.setFinishCallback("x", () => {}),
                "js_cocos2dx_audioengine_AudioEngine_setFinishCallback : Error processing arguments");
  audioCapture.wait(400);
  harness.step(1);
  assert.ok(/finish boom/.test(harness.lastFormattedLog()), harness.lastFormattedLog());
  assert.eq(calls.length, 1);
});

test("preload: true or false on the main thread in a later frame; a non-function is no callback", () => {
  fresh();
  const results = [];
  AE.preload(TONE, (ok) => results.push(["tone", ok]));
  AE.preload("audio/broken.wav", (ok) => results.push(["broken", ok]));
  AE.preload("audio/none.wav", function (ok) { results.push(["none", ok, this === AE]); });
  AE.preload(TONE, 5);
  AE.preload(TONE);
  assert.eq(results, []);
  harness.step(1);
  assert.eq(results, [["tone", true], ["broken", false], ["none", false, true]]);
  assert.throws(() => AE.preload({}), "js_cocos2dx_audioengine_AudioEngine_preload : wrong number of arguments");
  AE.preload(TONE, () => { throw new Error("preload boom"); });
  harness.step(1);
  assert.ok(/preload boom/.test(harness.lastFormattedLog()), harness.lastFormattedLog());
});

test("profiles: copies owned by the engine, maxInstances, minDelay, lookups", () => {
  fresh();
  const p = new jsb.AudioProfile();
  p.name = "shots"; p.maxInstances = 2; p.minDelay = 0;
  const a = AE.play2d(TONE, true, 1, p), b = AE.play2d(TONE, true, 1, p);
  assert.ok(a >= 0 && b >= 0, `ids ${a} ${b}`);
  assert.eq(AE.play2d(TONE, true, 1, p), -1, "a third of at most two");
  const owned = AE.getProfile("shots");
  assert.ok(owned instanceof jsb.AudioProfile && owned !== p, "a copy");
  assert.eq([owned.name, owned.maxInstances], ["shots", 2]);
  p.maxInstances = 5;
  assert.eq(owned.maxInstances, 2, "the copy does not follow the script's profile");
  AE.stop(a);
  assert.ok(AE.play2d(TONE, true, 1, p) >= 0, "room again");
  const q = new jsb.AudioProfile();
  q.name = "3"; q.minDelay = 10;
  assert.ok(AE.play2d(TONE, false, 1, q) >= 0, "the first play of a profile with minDelay");
  assert.eq(AE.play2d(TONE, false, 1, q), -1, "within minDelay");
  assert.eq(AE.getProfile(3).name, "3", "a number looks a profile up by name");
  assert.eq(AE.getProfile("none"), null);
  assert.ok(AE.getProfile(true) === owned, "true is audio ID 1, a sound of that profile");
  assert.eq(AE.getProfile(1), null, "1 is the name \"1\"");
  assert.throws(() => AE.getProfile({}), "js_cocos2dx_audioengine_AudioEngine_getProfile : wrong number of arguments");
  const def = AE.getDefaultProfile();
  assert.ok(def instanceof jsb.AudioProfile && AE.getDefaultProfile() === def, "one default profile");
  const plain = AE.play2d(TONE, true);
  assert.ok(AE.getProfile(true) !== def, "ID 1 has the profile \"shots\"");
  def.maxInstances = 1;
  assert.eq(AE.play2d(TONE, true), -1, "the default profile limits plays without one");
  AE.end();
  assert.throws(() => owned.name, "js_cocos2dx_audioengine_AudioProfile_get_name : Invalid Native Object");
  assert.throws(() => def.maxInstances, "js_cocos2dx_audioengine_AudioProfile_get_maxInstances : Invalid Native Object");
  assert.eq(p.name, "shots", "the script's own profile lives on");
  harness.gc();
});

test("setMaxAudioInstance caps all sounds together", () => {
  fresh();
  assert.eq(AE.getMaxAudioInstance(), 32);
  assert.eq([AE.setMaxAudioInstance(0), AE.setMaxAudioInstance(-3), AE.setMaxAudioInstance(2)], [false, false, true]);
  assert.eq(AE.getMaxAudioInstance(), 2);
  assert.ok(AE.play2d(TONE, true) >= 0 && AE.play2d(TONE, true) >= 0);
  assert.eq(AE.play2d(TONE, true), -1);
  fresh();
});

test("pauseAll, resumeAll, stopAll, uncache, uncacheAll, end", () => {
  fresh();
  const a = AE.play2d(TONE, true), b = AE.play2d(TONE, true);
  assert.eq(heard(200, () => { AE.pauseAll(); audioCapture.wait(150); }), 0);
  assert.eq([AE.getState(a), AE.getState(b)], [2, 2]);
  assert.ok(heard(200, () => AE.resumeAll()) > 0);
  assert.eq(heard(200, () => { AE.stopAll(); audioCapture.wait(150); }), 0);
  assert.eq([AE.getState(a), AE.getState(b)], [-1, -1]);
  const c = AE.play2d(TONE, true);
  assert.eq(heard(200, () => { AE.uncache(TONE); audioCapture.wait(150); }), 0, "uncache stops the file's sounds");
  assert.eq(AE.getState(c), -1);
  AE.uncache("audio/none.wav");
  const d = AE.play2d(TONE, true);
  assert.eq(AE.getState(d), 1, "decoded again");
  AE.uncacheAll();
  assert.eq(AE.getState(d), -1);
  const e = AE.play2d(TONE, true);
  AE.end();
  assert.eq(AE.getState(e), -1);
  assert.ok(heard(400, () => AE.play2d(TONE)) > 0, "a later call starts afresh");
  AE.end();
});
