// QUINTARA: Lorvenhall: the game's entry script.
var lorvenhall = lorvenhall || {};
lorvenhall.started = true;

(function () {
  var director = cc.Director.getInstance();
  var size = director.getWinSize();

  var scene = new cc.Scene();
  var compass = new cc.Node();
  compass.setPosition(size.width / 2, size.height / 2);
  compass.setTag(1);
  scene.addChild(compass);

  // A slow turn, ticked by the director's scheduler.
  compass.schedule(function (dt) {
    this.setRotation((this.getRotation() + 30 * dt) % 360);
  }, 0);

  // Escape leaves the game.
  var keys = cc.EventListenerKeyboard.create();
  keys.onKeyReleased = function (keyCode) {
    if (keyCode === 6) close();
  };
  director.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, compass);

  director.runWithScene(scene);
  lorvenhall.scene = scene;
})();
