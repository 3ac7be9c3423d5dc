// cc.AudioEngine, the simple audio engine: real decoding and mixing into
// the test process's wave-file output (audioCapture).

const TONE = "audio/tone.wav";  // 0.25 s of 440 Hz
let audio = cc.AudioEngine.getInstance();

// Loud frames written while `ms` of real time pass after `before` ran.
function heard(ms, before = () => {}) {
  before();
  const mark = audioCapture.bytes();
  audioCapture.wait(ms);
  return audioCapture.loudFrames(mark);
}

test("registration: the class, its names and counts", () => {
  assert.eq([cc.AudioEngine.prototype._className, cc.AudioEngine.prototype.__is_ref], ["SimpleAudioEngine", false]);
  const lengths = { preloadMusic: 1, stopMusic: 0, stopAllEffects: 0, getMusicVolume: 0, resumeMusic: 0, setMusicVolume: 1,
                    preloadEffect: 1, isMusicPlaying: 0, getEffectsVolume: 0, willPlayMusic: 0, pauseEffect: 1, playEffect: 1,
                    rewindMusic: 0, playMusic: 1, resumeAllEffects: 0, setEffectsVolume: 1, stopEffect: 1, pauseMusic: 0,
                    pauseAllEffects: 0, unloadEffect: 1, resumeEffect: 1 };
  assert.eq(Object.keys(cc.AudioEngine.prototype).filter((k) => typeof cc.AudioEngine.prototype[k] === "function"),
            Object.keys(lengths));
  for (const [k, n] of Object.entries(lengths)) assert.eq(cc.AudioEngine.prototype[k].length, n, k);
  assert.eq([cc.AudioEngine.end.length, cc.AudioEngine.getInstance.length], [0, 0]);
  assert.ok(cc.AudioEngine.getInstance() === audio);
  assert.stops(() => new cc.AudioEngine());
  assert.throws(() => cc.AudioEngine.getInstance(1), "js_cocos2dx_SimpleAudioEngine_getInstance : wrong number of arguments");
});

test("a played effect's samples reach the output; it ends by itself", () => {
  audio.stopAllEffects();
  let id = 0;
  const loud = heard(600, () => { id = audio.playEffect(TONE); });
  assert.ok(id > 0, `id ${id}`);
  assert.ok(loud > 2000 && loud < 7000, `${loud} loud frames for 0.25 s at 22050 Hz`);
  assert.eq(heard(200), 0, "silence once the effect has ended");
});

test("a stopped effect ends; pause and resume per effect and for all", () => {
  const id = audio.playEffect(TONE, true);
  assert.ok(heard(150) > 0, "a looping effect plays");
  assert.eq(heard(200, () => { audio.pauseEffect(id); audioCapture.wait(60); }), 0, "paused");
  assert.ok(heard(200, () => audio.resumeEffect(id)) > 0, "resumed");
  assert.eq(heard(200, () => { audio.pauseAllEffects(); audioCapture.wait(60); }), 0, "all paused");
  assert.ok(heard(200, () => audio.resumeAllEffects()) > 0, "all resumed");
  assert.eq(heard(200, () => { audio.stopEffect(id); audioCapture.wait(60); }), 0, "stopped");
  audio.resumeEffect(id);  // a stopped effect stays stopped
  assert.eq(heard(150), 0);
  const a = audio.playEffect(TONE, true), b = audio.playEffect(TONE, true, 1.5, -1, 0.5);
  assert.ok(a > 0 && b > a);
  assert.eq(heard(200, () => { audio.stopAllEffects(); audioCapture.wait(60); }), 0, "all stopped");
});

test("effect volume, gain and unloading", () => {
  audio.setEffectsVolume(0.5);
  assert.eq(audio.getEffectsVolume(), 0.5);
  audio.setEffectsVolume(0);
  assert.eq(heard(300, () => audio.playEffect(TONE)), 0, "volume 0 is silent");
  audio.setEffectsVolume(1);
  assert.eq(heard(300, () => audio.playEffect(TONE, false, 1, 0, 0)), 0, "gain 0 is silent");
  audio.preloadEffect(TONE);
  const id = audio.playEffect(TONE, true);
  assert.ok(id > 0);
  assert.eq(heard(200, () => { audio.unloadEffect(TONE); audioCapture.wait(60); }), 0, "unloading stops its effects");
  assert.ok(heard(400, () => audio.playEffect(TONE)) > 0, "and it loads again");
});

test("music: play, pause, resume, rewind, loop, stop and its data", () => {
  audio.setMusicVolume(2);
  assert.eq(audio.getMusicVolume(), 2, "passed unclamped");
  audio.setMusicVolume(1);
  audio.playMusic(TONE);
  assert.eq(audio.isMusicPlaying(), true);
  audio.pauseMusic();
  assert.eq(audio.isMusicPlaying(), false);
  audio.resumeMusic();
  assert.eq(audio.isMusicPlaying(), true);
  audioCapture.wait(400);
  assert.eq(audio.isMusicPlaying(), false, "a track that does not loop ends");
  audio.rewindMusic();
  assert.eq(audio.isMusicPlaying(), true);
  audio.playMusic(TONE, "yes");
  audioCapture.wait(400);
  assert.eq(audio.isMusicPlaying(), true, "a non-empty string loops");
  assert.ok(heard(150) > 0);
  audio.stopMusic();
  assert.eq([audio.isMusicPlaying(), audio.willPlayMusic()], [false, true], "stopped, data kept");
  audio.playMusic(TONE, 0);
  audioCapture.wait(400);
  assert.eq(audio.isMusicPlaying(), false, "0 does not loop");
  audio.stopMusic(true);
  assert.eq(audio.willPlayMusic(), false, "data released");
  audio.preloadMusic(TONE);
  assert.eq(audio.willPlayMusic(), true);
  audio.stopMusic(true);
});

test("rewinding music plays it from its start: after a pause, and while it plays", () => {
  audio.playMusic(TONE);
  audio.pauseMusic();
  audioCapture.wait(60);
  assert.eq(heard(150), 0, "paused");
  // The whole 0.25 s again (about 5500 frames at 22050 Hz) after a pause...
  const afterPause = heard(600, () => audio.rewindMusic());
  assert.ok(afterPause > 4000 && afterPause < 7000, `${afterPause} loud frames`);
  // ... and while it plays: 0.15 s in, rewinding makes it last the whole 0.25 s longer.
  audio.playMusic(TONE);
  audioCapture.wait(150);
  const restarted = heard(600, () => audio.rewindMusic());
  assert.ok(restarted > 4000 && restarted < 7000, `${restarted} loud frames`);
  audio.stopMusic();
});

test("files that are missing or no sound: effect id 0, no music, a log line", () => {
  for (const file of ["audio/missing.wav", "audio/broken.wav"]) {
    const r = harness.call(() => audio.playEffect(file));
    assert.eq(r.value, 0, file);
    assert.ok(r.logs.some((l) => l.includes(file)), r.logs.join("\n"));
    const m = harness.call(() => audio.playMusic(file));
    assert.eq([m.status, audio.isMusicPlaying()], ["ok", false]);
    assert.ok(m.logs.some((l) => l.includes(file)));
  }
});

test("argument rules", () => {
  const rows = [
    [() => audio.playEffect(TONE, false, NaN), "js_cocos2dx_SimpleAudioEngine_playEffect : Error processing arguments"],
    [() => audio.playEffect(), "js_cocos2dx_SimpleAudioEngine_playEffect : wrong number of arguments: 0, was expecting 1"],
    [() => audio.playEffect(TONE, 1, 1, 1, 1, 1), "js_cocos2dx_SimpleAudioEngine_playEffect : wrong number of arguments: 6, was expecting 1"],
    [() => audio.playMusic(), "js_cocos2dx_SimpleAudioEngine_playBackgroundMusic : wrong number of arguments: 0, was expecting 1"],
    [() => audio.stopMusic(true, 1), "js_cocos2dx_SimpleAudioEngine_stopBackgroundMusic : wrong number of arguments: 2, was expecting 0"],
    [() => audio.pauseEffect(NaN), "js_cocos2dx_SimpleAudioEngine_pauseEffect : Error processing arguments"],
    [() => audio.setMusicVolume(NaN), "js_cocos2dx_SimpleAudioEngine_setBackgroundMusicVolume : Error processing arguments"],
    [() => audio.preloadEffect({}), "js_cocos2dx_SimpleAudioEngine_preloadEffect : Error processing arguments"],
    [() => cc.AudioEngine.end(1), "js_cocos2dx_SimpleAudioEngine_end : wrong number of arguments"],
    [() => cc.AudioEngine.prototype.stopAllEffects.call({}), "js_cocos2dx_SimpleAudioEngine_stopAllEffects : Invalid Native Object"],
  ];
  for (const [fn, message] of rows) assert.throws(fn, message);
});

test("end destroys the engine; a kept object fails, getInstance makes a new one", () => {
  audio.playEffect(TONE, true);
  const old = audio;
  cc.AudioEngine.end();
  assert.throws(() => old.getMusicVolume(), "js_cocos2dx_SimpleAudioEngine_getBackgroundMusicVolume : Invalid Native Object");
  assert.eq(heard(200, () => audioCapture.wait(60)), 0, "the ended engine's effects are gone");
  audio = cc.AudioEngine.getInstance();
  assert.ok(audio !== old);
  assert.eq([audio.getMusicVolume(), audio.getEffectsVolume()], [1, 1]);
  assert.ok(heard(400, () => audio.playEffect(TONE)) > 0, "the new engine plays");
  cc.AudioEngine.end();
  cc.AudioEngine.end();  // nothing to end: no effect
  audio = cc.AudioEngine.getInstance();
});
