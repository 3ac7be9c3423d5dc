// QUINTARA: Lorvenhall: the game's entry script.
var lorvenhall = lorvenhall || {};
lorvenhall.started = true;

if (typeof console !== "undefined" && console.log) {
  console.log("QUINTARA: Lorvenhall " + __getVersion());
}

if (cc.director && cc.Scene) {
  cc.director.runWithScene(new cc.Scene());
}
