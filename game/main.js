// QUINTARA: Lorvenhall: the game's entry script.
var lorvenhall = lorvenhall || {};
lorvenhall.started = true;

(function () {
  var director = cc.Director.getInstance();
  var size = director.getWinSize();

  director.setClearColor({ r: 10, g: 16, b: 46, a: 255 });
  var scene = new cc.Scene();

  // The title, rendered from text into a texture.
  var titleTexture = new cc.Texture2D();
  titleTexture.initWithString("QUINTARA: Lorvenhall", "Arial", 40);
  var title = new cc.Sprite();
  title.initWithTexture(titleTexture);
  title.setColor({ r: 255, g: 230, b: 160 });
  title.setPosition(size.width / 2, size.height - 70);
  scene.addChild(title);
  var compass = new cc.Node();
  compass.setPosition(size.width / 2, size.height / 2);
  compass.setTag(1);
  scene.addChild(compass);

  // A slow turn, ticked by the director's scheduler.
  compass.schedule(function (dt) {
    this.setRotation((this.getRotation() + 30 * dt) % 360);
  }, 0);

  // A row of crates along the bottom, drawn from one batch node.
  var crates = cc.SpriteBatchNode.create("res/crate.png");
  for (var i = 0; i < 10; i++) {
    var crate = new cc.Sprite();
    crate.initWithTexture(crates.getTexture());
    crate.setPosition(64 + i * 100, 48);
    crate.setScale(i % 2 ? 1.5 : 2);
    crates.addChild(crate);
  }
  scene.addChild(crates);

  // The ship crosses the screen and turns back at the edges, mirrored to
  // face where it goes.
  var ship = new cc.Sprite();
  ship.initWithFile("res/ship.png");
  ship.setScale(2);
  ship.setPosition(size.width / 2, size.height / 2);
  ship.speed = 160;
  ship.schedule(function (dt) {
    var x = this.getPositionX() + this.speed * dt;
    if (x > size.width - 64 || x < 64) {
      this.speed = -this.speed;
      this.setFlippedX(this.speed < 0);
    }
    this.setPositionX(x);
  }, 0);
  scene.addChild(ship, 1);

  // A red beacon above, turning and fading in and out.
  var beacon = new cc.Sprite();
  beacon.initWithFile("res/ship.png");
  beacon.setColor({ r: 255, g: 60, b: 60 });
  beacon.setScale(1.5);
  beacon.setPosition(size.width - 120, size.height - 180);
  beacon.schedule(function (dt) {
    this.setRotation((this.getRotation() + 90 * dt) % 360);
    this.phase = ((this.phase || 0) + dt) % 2;
    this.setOpacity(Math.round(155 + 100 * Math.abs(1 - this.phase)));
  }, 0);
  scene.addChild(beacon);

  // A lantern at the left, its flame a frame animation from the animation
  // cache (which loads the lantern's sprite sheet), bobbing up and down on
  // an eased move.
  var animations = cc.AnimationCache.getInstance();
  animations.addAnimations("res/lantern_anims.plist");
  var glow = animations.getAnimation("glow");
  var lantern = new cc.Sprite();
  lantern.setScale(2);
  lantern.setPosition(150, size.height - 200);
  if (glow) {
    lantern.initWithSpriteFrame(glow.getFrames()[0].getSpriteFrame());
    lantern.runAction(cc.RepeatForever.create(cc.Animate.create(glow)));
    var rise = cc.EaseSineInOut.create(cc.MoveBy.create(1.2, { x: 0, y: 60 }));
    lantern.runAction(cc.RepeatForever.create(cc.Sequence.create(rise, rise.reverse())));
  }
  scene.addChild(lantern);

  // Escape leaves the game.
  var keys = cc.EventListenerKeyboard.create();
  keys.onKeyReleased = function (keyCode) {
    if (keyCode === 6) close();
  };
  director.getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, compass);

  director.runWithScene(scene);
  lorvenhall.scene = scene;
  lorvenhall.ship = ship;
  lorvenhall.crates = crates;
  lorvenhall.beacon = beacon;
  lorvenhall.title = title;
  lorvenhall.lantern = lantern;
})();
