// The light classes: construction, the create statics and what each light
// records (colour, intensity, switch, flag, direction, range, cone).

test("construction and class chain", () => {
  // The base light cannot be made: the constructor fails without a message.
  const r = harness.call(() => new cc.BaseLight());
  assert.eq([r.status, r.message, r.logs], ["stopped", "", []]);
  for (const [Kind, name] of [[cc.AmbientLight, "AmbientLight"], [cc.DirectionLight, "DirectionLight"],
    [cc.PointLight, "PointLight"], [cc.SpotLight, "SpotLight"]]) {
    const light = new Kind();
    assert.eq([light._className, light instanceof cc.BaseLight, light instanceof cc.Node], [name, true, true]);
  }
  const d = cc.DirectionLight.create({x: 0, y: -1, z: 0}, {r: 255, g: 255, b: 255});
  assert.ok(cc.BaseLight.prototype.isPrototypeOf(d) && cc.Node.prototype.isPrototypeOf(d));
  assert.eq(Object.keys(cc.AmbientLight.prototype).filter((k) => typeof cc.AmbientLight.prototype[k] === "function"), []);
});

test("light types, colours by low bytes, and the base values", () => {
  const ambient = cc.AmbientLight.create({r: 300, g: -1, b: 10});
  assert.eq(ambient.getColor(), {r: 44, g: 255, b: 10});
  const point = cc.PointLight.create({x: 1, y: 2, z: 3}, {r: 1, g: 2, b: 3}, 40);
  const spot = cc.SpotLight.create({x: 0, y: 0, z: -1}, {x: 4, y: 5, z: 6}, {r: 9, g: 8, b: 7}, 0.25, 0.5, 70);
  const direction = cc.DirectionLight.create({x: 1, y: 0, z: 0}, {r: 0, g: 0, b: 0});
  assert.eq([direction, point, spot, ambient].map((l) => l.getLightType()), [0, 1, 2, 3]);
  assert.eq([point.getPosition3D(), point.getRange(), point.getColor()], [{x: 1, y: 2, z: 3}, 40, {r: 1, g: 2, b: 3}]);

  assert.eq([ambient.isEnabled(), ambient.getIntensity(), ambient.getLightFlag()], [true, 1, 1]);
  ambient.setEnabled("");
  ambient.setIntensity("2");
  ambient.setLightFlag(1 << 5);
  assert.eq([ambient.isEnabled(), ambient.getIntensity(), ambient.getLightFlag()], [false, 2, 32]);
  ambient.setEnabled({});
  assert.eq(ambient.isEnabled(), true);
});

test("directions, in the node's frame and in the world", () => {
  const light = cc.DirectionLight.create({x: 0, y: 0, z: -1}, {r: 1, g: 1, b: 1});
  assert.near(Object.values(light.getDirection()), [0, 0, -1], 1e-6);
  for (const d of [[1, 0, 0], [0, -1, 0], [0, 0, 1], [3, 4, 0], [-1, 2, -2]]) {
    light.setDirection({x: d[0], y: d[1], z: d[2]});
    const n = Math.hypot(...d);
    assert.near(Object.values(light.getDirection()), d.map((v) => v / n), 1e-5, JSON.stringify(d));
  }
  // A zero direction changes nothing.
  light.setDirection({x: 0, y: 0, z: 0});
  assert.near(Object.values(light.getDirection()), [-1 / 3, 2 / 3, -2 / 3], 1e-5);
  // Under a parent turned a quarter about y, -z in the node is -x in the world.
  const parent = new cc.Node();
  parent.setRotation3D({x: 0, y: 90, z: 0});
  parent.addChild(light);
  light.setDirection({x: 0, y: 0, z: -1});
  assert.near(Object.values(light.getDirectionInWorld()), [-1, 0, 0], 1e-5);

  const spot = cc.SpotLight.create({x: 1, y: 0, z: 0}, {x: 0, y: 0, z: 0}, {r: 1, g: 1, b: 1}, 0.5, 1, 10);
  assert.near(Object.values(spot.getDirection()), [1, 0, 0], 1e-6);
  assert.near([spot.getInnerAngle(), spot.getCosInnerAngle(), spot.getOuterAngle(), spot.getCosOuterAngle()],
    [0.5, Math.cos(0.5), 1, Math.cos(1)], 1e-6);
  spot.setInnerAngle(0.1);
  spot.setOuterAngle(Math.PI / 2);
  spot.setRange(3);
  spot.setDirection({x: 0, y: 1, z: 0});
  assert.near([spot.getCosInnerAngle(), spot.getCosOuterAngle(), spot.getRange()], [Math.cos(0.1), 0, 3], 1e-6);
  assert.near(Object.values(spot.getDirectionInWorld()), [0, 1, 0], 1e-6);
});

test("messages", () => {
  const point = new cc.PointLight();
  for (const [fn, message] of [
    [() => cc.AmbientLight.create(5), "js_cocos2dx_AmbientLight_create : Error processing arguments"],
    [() => cc.AmbientLight.create(), "js_cocos2dx_AmbientLight_create : wrong number of arguments"],
    [() => cc.PointLight.create({x: 0, y: 0, z: 0}, {r: 255, g: 255, b: 255}, NaN), "js_cocos2dx_PointLight_create : Error processing arguments"],
    [() => cc.SpotLight.create({x: 0, y: 0}, {x: 0, y: 0, z: 0}, {r: 0, g: 0, b: 0}, 1, 2, 3), "js_cocos2dx_SpotLight_create : Error processing arguments"],
    [() => cc.DirectionLight.create({x: 0, y: 0, z: 1}), "js_cocos2dx_DirectionLight_create : wrong number of arguments"],
    [() => point.setRange(NaN), "js_cocos2dx_PointLight_setRange : Error processing arguments"],
    [() => point.setRange(), "js_cocos2dx_PointLight_setRange : wrong number of arguments: 0, was expecting 1"],
    [() => point.setLightFlag(NaN), "js_cocos2dx_BaseLight_setLightFlag : Error processing arguments"],
    [() => cc.BaseLight.prototype.getIntensity.call(new cc.Node()), "js_cocos2dx_BaseLight_getIntensity : Invalid Native Object"],
  ]) assert.throws(fn, message);
});
