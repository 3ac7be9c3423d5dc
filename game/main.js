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

  // Night sky: a few stars and a crescent moon, recorded once into a draw
  // node.
  var sky = new cc.DrawNode();
  var stars = [[60, 700], [250, 640], [330, 750], [420, 600], [540, 640], [610, 620],
               [700, 752], [760, 560], [990, 700], [40, 470], [470, 500], [980, 470]];
  stars.forEach(function (p, i) {
    sky.drawDot({ x: p[0], y: p[1] }, i % 3 ? 1.5 : 2.5, { r: 230, g: 230, b: 255, a: 255 });
  });
  sky.drawDot({ x: 820, y: 690 }, 26, { r: 255, g: 242, b: 191, a: 255 });
  sky.drawDot({ x: 808, y: 698 }, 24, { r: 10, g: 16, b: 46, a: 255 });
  scene.addChild(sky, -1);

  // A little yard at the right: a tile-map ground strip between two posts,
  // and crates falling onto it as sprites on Chipmunk bodies.
  var yard = { left: 560, right: 1008, ground: 128, crateSize: 48, maxCrates: 12 };
  var strip = cc.TMXTiledMap.create("res/ground.tmx");
  if (strip) {
    strip.setPosition(yard.left, yard.ground - 32);
    scene.addChild(strip);
  }
  var posts = new cc.DrawNode();
  [yard.left + 4, yard.right - 4].forEach(function (x) {
    posts.drawSegment({ x: x, y: yard.ground }, { x: x, y: yard.ground + 90 }, 4,
                      { r: 140, g: 97, b: 51, a: 255 });
  });
  scene.addChild(posts);

  var space = new cp.Space();
  space.setGravity({ x: 0, y: -900 });
  var edges = [
    [yard.left, yard.ground - 2, yard.right, yard.ground - 2, 2],
    [yard.left + 4, yard.ground, yard.left + 4, yard.ground + 90, 4],
    [yard.right - 4, yard.ground, yard.right - 4, yard.ground + 90, 4],
  ];
  edges.forEach(function (e) {
    var edge = new cp.SegmentShape(space.getStaticBody(), { x: e[0], y: e[1] }, { x: e[2], y: e[3] }, e[4]);
    edge.setFriction(0.8);
    space.addShape(edge);
  });

  // Crates live in drop order; past the limit the oldest leaves the yard.
  var physicsCrates = [];
  var half = yard.crateSize / 2;
  function dropCrate(x, y) {
    if (physicsCrates.length >= yard.maxCrates) {
      var oldest = physicsCrates.shift();
      space.removeShape(oldest.shape);
      space.removeBody(oldest.body);
      oldest.sprite.removeFromParent();
    }
    var body = space.addBody(new cp.Body(1, cp.momentForBox(1, yard.crateSize, yard.crateSize)));
    body.setPosition({ x: x, y: y });
    var shape = new cp.PolyShape(body, [-half, -half, -half, half, half, half, half, -half], { x: 0, y: 0 });
    shape.setFriction(0.8);
    space.addShape(shape);
    var sprite = cc.PhysicsSprite.create("res/crate.png");
    sprite.setScale(yard.crateSize / 32);
    sprite._setCPBody(body.getHandle());
    scene.addChild(sprite);
    var crate = { body: body, shape: shape, sprite: sprite };
    physicsCrates.push(crate);
    return crate;
  }
  dropCrate(660, 240);
  dropCrate(800, 280);
  dropCrate(806, 380);

  // Fixed steps, one per frame, so the yard behaves the same on any machine.
  var world = new cc.Node();
  world.schedule(function () {
    space.step(1 / 60);
  }, 0);
  scene.addChild(world);

  // A scale-9 button that drops another crate from above the yard.
  var button = ccui.Button.create("res/button.png");
  button.setScale9Enabled(true);
  button.setCapInsets({ x: 8, y: 8, width: 8, height: 8 });
  button.setContentSize({ width: 200, height: 56 });
  button.setPressedActionEnabled(true);
  button.setPosition(380, 160);
  // Its caption is text rendered into a texture, like the title's.
  var captionTexture = new cc.Texture2D();
  captionTexture.initWithString("Drop a crate", "Arial", 22);
  var caption = new cc.Sprite();
  caption.initWithTexture(captionTexture);
  caption.setPosition(100, 28);
  button.addChild(caption);
  var drops = 0;
  button.addClickEventListener(function () {
    drops++;
    dropCrate(yard.left + 60 + (drops * 97) % (yard.right - yard.left - 120), 560);
  });
  scene.addChild(button);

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
  lorvenhall.space = space;
  lorvenhall.world = world;
  lorvenhall.yard = yard;
  lorvenhall.physicsCrates = physicsCrates;
  lorvenhall.button = button;
})();
