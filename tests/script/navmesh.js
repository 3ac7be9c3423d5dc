// Navigation meshes: registration, meshes built by Recast from OBJ files,
// agents walking real paths (around obstacles, past each other, over
// off-mesh links), synchronisation, the move relay and the messages.

// Runs `scene` as the director's scene (replacing the one running) and draws a frame.
function show(scene, frames) {
  const director = cc.Director.getInstance();
  if (director.getRunningScene()) director.replaceScene(scene);
  else director.runWithScene(scene);
  harness.step(frames === undefined ? 1 : frames);
}

// Walkable rectangles (x0, z0, x1, z1) at height y as an OBJ (y up, faces up).
function writeObj(path, rects, y) {
  const lines = [];
  rects.forEach(([x0, z0, x1, z1], k) => {
    lines.push(`v ${x0} ${y || 0} ${z0}`, `v ${x0} ${y || 0} ${z1}`, `v ${x1} ${y || 0} ${z1}`, `v ${x1} ${y || 0} ${z0}`);
    const b = k * 4 + 1;
    lines.push(`f ${b} ${b + 1} ${b + 2}`, `f ${b} ${b + 2} ${b + 3}`);
  });
  harness.writeFile(path, lines.join("\n") + "\n");
}
writeObj("nav_plane.obj", [[-10, -10, 10, 10]]);
// Two platforms with a gap between x = -2 and x = 2.
writeObj("nav_islands.obj", [[-10, -4, -2, 4], [2, -4, 10, 4]]);
// A corridor that turns: the straight line from its start to its end leaves it.
writeObj("nav_elbow.obj", [[-10, -10, -6, 10], [-10, 6, 10, 10]]);
harness.writeFile("nav_link.json", JSON.stringify({
  offMeshLinks: [{ start: [-3, 0, 0], end: [3, 0, 0], radius: 0.6, bidirectional: true }] }));
harness.writeFile("nav_fine.json", JSON.stringify({ cellSize: 0.25, cellHeight: 0.2, agentRadius: 0.5, tileSize: 32 }));
harness.writeFile("nav_bad.json", "{ cellSize: ");
harness.writeFile("nav_badvalue.json", JSON.stringify({ cellSize: -1 }));
harness.writeFile("nav_bad.obj", "v 0 0 0\nf 1 2 3\n");
harness.writeFile("nav_empty.obj", "# nothing\n");

const dist2 = (a, b) => Math.hypot(a.x - b.x, a.z - b.z);

// A running scene with the mesh and one node per agent (placed at `at`).
function stage(mesh, places, make) {
  const scene = new cc.Scene();
  scene.setNavMesh(mesh);
  const nodes = places.map((at) => {
    const node = new cc.Node();
    node.setPosition3D(at);
    scene.addChild(node);
    node.addComponent(make ? make() : jsb.NavMeshAgent.create({ radius: 0.5, height: 2, maxSpeed: 4, maxAcceleration: 20 }));
    return node;
  });
  show(scene, 1);
  return { scene, nodes, agents: nodes.map((n) => n.getComponent(jsb.NavMeshAgent.getNavMeshAgentComponentName())) };
}
function unstage() {
  show(new cc.Scene());
}
function pos(node) { return testActions.position3D(node); }

test("registration: classes, parents, marks, statics and move", () => {
  for (const [name, parent] of [["NavMeshObstacle", cc.Component.prototype], ["NavMeshAgent", cc.Component.prototype],
                                ["NavMesh", Object.prototype]]) {
    const proto = jsb[name].prototype;
    assert.ok(Object.getPrototypeOf(proto) === parent, name);
    assert.eq([proto._className, proto.__nativeObj, proto.__is_ref, jsb[name].extend], [name, true, true, undefined]);
  }
  const move = Object.getOwnPropertyDescriptor(jsb.NavMeshAgent.prototype, "move");
  assert.eq([move.enumerable, move.configurable, move.writable, move.value.length], [true, false, true, 2]);
  assert.eq([jsb.NavMeshAgent.getNavMeshAgentComponentName(), jsb.NavMeshObstacle.getNavMeshObstacleComponentName()],
            ["___NavMeshAgentComponent___", "___NavMeshObstacleComponent___"]);
  let seen = null;
  jsb.NavMesh.prototype._ctor = function (...a) { seen = a; };
  try {
    const m = new jsb.NavMesh();
    assert.eq([seen, m.isDebugDrawEnabled()], [[], false]);
    m.update(0.1);
  } finally {
    delete jsb.NavMesh.prototype._ctor;
  }
});

test("create builds a mesh from the OBJ and the settings; bad files give null", () => {
  assert.ok(jsb.NavMesh.create("nav_plane.obj", "") instanceof jsb.NavMesh);
  assert.ok(jsb.NavMesh.create("nav_plane.obj", "nav_fine.json") instanceof jsb.NavMesh);
  for (const [geometry, settings] of [["nav_none.obj", ""], ["nav_bad.obj", ""], ["nav_empty.obj", ""],
                                      ["nav_plane.obj", "nav_bad.json"], ["nav_plane.obj", "nav_none.json"],
                                      ["nav_plane.obj", "nav_badvalue.json"], ["", ""]]) {
    let mesh;
    const logs = harness.logs(() => { mesh = jsb.NavMesh.create(geometry, settings); });
    assert.eq(mesh, null, geometry + " " + settings);
    assert.ok(logs.some((l) => l.includes("NavMesh")), logs.join("\n"));
  }
});

test("an agent joins at the nearest mesh point and walks to its destination; the callback follows the move", () => {
  const mesh = jsb.NavMesh.create("nav_plane.obj", "");
  const { nodes, agents } = stage(mesh, [{ x: -6, y: 3, z: -6 }]);
  const [node, agent] = [nodes[0], agents[0]];
  assert.near(pos(node).y, 0, 0.3, "placed on the mesh");
  const calls = [];
  agent.move({ x: 6, y: 0, z: 5 }, function (a, t) { calls.push([this === agent, a === agent, t]); });
  for (let i = 0; i < 400 && dist2(pos(node), { x: 6, z: 5 }) > 0.1; i++) harness.step(1);
  assert.ok(dist2(pos(node), { x: 6, z: 5 }) <= 0.1, "arrived at " + JSON.stringify(pos(node)));
  assert.ok(calls.length > 10 && calls.every(([t, a]) => t && a), "called on the agent with the agent");
  assert.ok(calls.every((c, i) => i === 0 || c[2] > calls[i - 1][2]), "seconds since the move began");
  assert.near(calls[0][2], 1 / 60, 1e-4);
  const count = calls.length;
  harness.step(10);
  assert.eq(calls.length, count, "no calls once the move is over");
  unstage();
});

test("a callback may stop, pause and resume, or move again from inside the call", () => {
  const mesh = jsb.NavMesh.create("nav_plane.obj", "");
  const cases = [
    ["stop", (agent) => agent.stop(), [1, 0]],
    ["pause and resume", (agent) => { agent.pause(); agent.resume(); }, [20, 0]],
    ["move again", (agent, log) => agent.move({ x: -6, y: 0, z: -6 }, () => log[1]++), [1, 19]],
  ];
  for (const [what, act, counts] of cases) {
    const { agents } = stage(mesh, [{ x: 6, y: 0, z: 6 }]);
    const agent = agents[0];
    const log = [0, 0];
    agent.move({ x: -6, y: 0, z: 6 }, (a) => { if (log[0]++ === 0) act(a, log); });
    harness.step(20);
    assert.eq(log, counts, what);
    unstage();
  }
});

test("a move lets go of its callback when it ends: stopped, moved again, arrived, left its mesh", () => {
  const mesh = jsb.NavMesh.create("nav_plane.obj", "");
  const collect = () => { for (let i = 0; i < 3; i++) { harness.step(1); harness.gc(); } };
  for (const [what, end] of [
    ["stopped", (agent) => agent.stop()],
    ["moved again", (agent) => agent.move({ x: 0, y: 0, z: 6 })],
    ["arrived", (agent, node) => { for (let i = 0; i < 300 && dist2(pos(node), { x: 6, z: 2 }) > 0.1; i++) harness.step(1); }],
    ["left its mesh", (agent, node) => node.removeFromParent()],
  ]) {
    const { nodes, agents } = stage(mesh, [{ x: 5, y: 0, z: 2 }]);
    collect();
    const before = harness.liveRefs();
    let calls = 0;
    (function () {
      const kept = new cc.Node();  // what the callback closes over
      agents[0].move({ x: 6, y: 0, z: 2 }, () => { calls += kept ? 1 : 0; });
    })();
    collect();
    assert.eq([calls > 0, harness.liveRefs()], [true, before + 1], what + ": kept while the move lasts");
    end(agents[0], nodes[0]);
    collect();
    assert.eq(harness.liveRefs(), before, what + ": the callback went");
    const count = calls;
    harness.step(5);
    assert.eq(calls, count, what + ": no calls after");
    unstage();
  }
});

test("paths are found on the mesh: around a turn and around an obstacle", () => {
  const elbow = jsb.NavMesh.create("nav_elbow.obj", "");
  let run = stage(elbow, [{ x: -8, y: 0, z: -8 }]);
  let track = [];
  run.agents[0].move({ x: 8, y: 0, z: 8 });
  for (let i = 0; i < 600 && dist2(pos(run.nodes[0]), { x: 8, z: 8 }) > 0.1; i++) {
    harness.step(1);
    track.push(pos(run.nodes[0]));
  }
  assert.ok(dist2(track[track.length - 1], { x: 8, z: 8 }) <= 0.1, "arrived");
  assert.ok(track.every((p) => p.x <= -5.5 || p.z >= 5.5), "stayed on the corridor");
  unstage();

  const plane = jsb.NavMesh.create("nav_plane.obj", "");
  const scene = new cc.Scene();
  scene.setNavMesh(plane);
  const rock = new cc.Node();
  rock.setPosition3D({ x: 0, y: 0, z: 0 });
  rock.addComponent(jsb.NavMeshObstacle.create(2, 2));
  scene.addChild(rock);
  const walker = new cc.Node();
  walker.setPosition3D({ x: -7, y: 0, z: 0.2 });
  walker.addComponent(jsb.NavMeshAgent.create({ radius: 0.5, height: 2, maxSpeed: 4, maxAcceleration: 20 }));
  scene.addChild(walker);
  show(scene, 5);  // the tile cache cuts the obstacle out
  walker.getComponent(jsb.NavMeshAgent.getNavMeshAgentComponentName()).move({ x: 7, y: 0, z: 0 });
  track = [];
  for (let i = 0; i < 600 && dist2(pos(walker), { x: 7, z: 0 }) > 0.1; i++) {
    harness.step(1);
    track.push(pos(walker));
  }
  assert.ok(dist2(track[track.length - 1], { x: 7, z: 0 }) <= 0.1, "arrived past the obstacle");
  const closest = Math.min(...track.map((p) => Math.hypot(p.x, p.z)));
  assert.ok(closest > 2, "kept out of the obstacle: " + closest);
  unstage();
});

test("agents walking towards each other pass without overlapping", () => {
  const mesh = jsb.NavMesh.create("nav_plane.obj", "");
  const { nodes, agents } = stage(mesh, [{ x: -6, y: 0, z: 0.25 }, { x: 6, y: 0, z: -0.25 }]);
  agents[0].move({ x: 6, y: 0, z: 0.25 });
  agents[1].move({ x: -6, y: 0, z: -0.25 });
  let closest = Infinity;
  for (let i = 0; i < 600; i++) {
    harness.step(1);
    closest = Math.min(closest, dist2(pos(nodes[0]), pos(nodes[1])));
    if (dist2(pos(nodes[0]), { x: 6, z: 0.25 }) < 0.2 && dist2(pos(nodes[1]), { x: -6, z: -0.25 }) < 0.2) break;
  }
  assert.ok(dist2(pos(nodes[0]), { x: 6, z: 0.25 }) < 0.2 && dist2(pos(nodes[1]), { x: -6, z: -0.25 }) < 0.2,
            "both arrived: " + JSON.stringify([pos(nodes[0]), pos(nodes[1])]));
  assert.ok(closest > 0.7, "never overlapped: " + closest);
  unstage();
});

test("off-mesh links: traversed by the crowd, or waiting for completeOffMeshLink", () => {
  for (const auto of [true, false]) {
    const mesh = jsb.NavMesh.create("nav_islands.obj", "nav_link.json");
    const { nodes, agents } = stage(mesh, [{ x: -7, y: 0, z: 0 }]);
    agents[0].setAutoTraverseOffMeshLink(auto);
    agents[0].move({ x: 7, y: 0, z: 0 });
    let link = null;
    for (let i = 0; i < 900 && dist2(pos(nodes[0]), { x: 7, z: 0 }) > 0.1; i++) {
      harness.step(1);
      if (agents[0].isOnOffMeshLink() && !link) {
        link = agents[0].getCurrentOffMeshLinkData();
        if (!auto) {
          harness.step(30);
          assert.ok(agents[0].isOnOffMeshLink(), "waits on the link");
          assert.near(pos(nodes[0]).x, link.startPosition.x, 0.05, "at its start");
          agents[0].completeOffMeshLink();
        }
      }
    }
    assert.ok(link, "went over the link");
    assert.near([link.startPosition.x, link.endPosition.x], [-3, 3], 0.7);
    assert.ok(dist2(pos(nodes[0]), { x: 7, z: 0 }) <= 0.1, "arrived on the other island " + JSON.stringify(pos(nodes[0])));
    unstage();
  }
});

test("sync flags, stop, pause and resume", () => {
  const mesh = jsb.NavMesh.create("nav_plane.obj", "");
  const { nodes, agents } = stage(mesh, [{ x: -5, y: 0, z: 0 }, { x: -5, y: 0, z: 4 }]);
  assert.eq(agents[0].getSyncFlag(), 3);
  agents[0].setSyncFlag(0);
  agents[0].move({ x: 5, y: 0, z: 0 });
  harness.step(30);
  assert.near(pos(nodes[0]).x, -5, 1e-4, "flag 0: the node stays");
  agents[0].syncToNode();
  assert.ok(pos(nodes[0]).x > -4.5, "syncToNode moves it to the agent");
  agents[0].setSyncFlag(2);
  agents[0].stop();
  const stopped = pos(nodes[0]).x;
  harness.step(60);
  assert.near(pos(nodes[0]).x, stopped, 0.6, "stop");

  agents[1].move({ x: 5, y: 0, z: 4 });
  harness.step(20);
  agents[1].pause();
  harness.step(30);
  const paused = pos(nodes[1]).x;
  harness.step(30);
  assert.near(pos(nodes[1]).x, paused, 0.05, "paused");
  agents[1].resume();
  for (let i = 0; i < 400 && dist2(pos(nodes[1]), { x: 5, z: 4 }) > 0.1; i++) harness.step(1);
  assert.ok(dist2(pos(nodes[1]), { x: 5, z: 4 }) <= 0.1, "resumed to the end");

  agents[1].setSyncFlag(1);
  nodes[1].setPosition3D({ x: 0, y: 0, z: -5 });
  harness.step(1);
  agents[1].setSyncFlag(3);
  harness.step(1);
  assert.near([pos(nodes[1]).x, pos(nodes[1]).z], [0, -5], 0.1, "flag 1: the node drives the agent");
  unstage();
});

test("agent parameters: setters, getters, NaN takes the defaults", () => {
  const a = jsb.NavMeshAgent.create({});
  assert.near([a.getRadius(), a.getHeight(), a.getMaxAcceleration(), a.getMaxSpeed(), a.getSeparationWeight()],
              [0.6, 2, 8, 3.5, 2], 1e-6);
  a.setRadius(1.5);
  a.setHeight(3);
  a.setMaxSpeed(7);
  a.setMaxAcceleration(9);
  a.setSeparationWeight(1);
  a.setObstacleAvoidanceType(258);
  assert.near([a.getRadius(), a.getHeight(), a.getMaxSpeed(), a.getMaxAcceleration(), a.getSeparationWeight()],
              [1.5, 3, 7, 9, 1], 1e-6);
  assert.eq(a.getObstacleAvoidanceType(), 2);
  assert.eq([a.getCurrentVelocity(), a.getVelocity(), a.isOnOffMeshLink()], [{ x: 0, y: 0, z: 0 }, { x: 0, y: 0, z: 0 }, false]);
  assert.eq(a.getCurrentOffMeshLinkData(), { startPosition: { x: 0, y: 0, z: 0 }, endPosition: { x: 0, y: 0, z: 0 } });
  const o = jsb.NavMeshObstacle.create(1.5, 2);
  assert.eq([o.getRadius(), o.getHeight(), o.getSyncFlag(), o.initWith(2, 3), o.getRadius()], [1.5, 2, 1, true, 2]);
  o.setSyncFlag(3);
  assert.eq(o.getSyncFlag(), 3);
});

test("nulls and messages", () => {
  const mesh = jsb.NavMesh.create("nav_plane.obj", "");
  mesh.addNavMeshAgent(null);
  mesh.removeNavMeshAgent(null);
  mesh.addNavMeshObstacle(null);
  mesh.removeNavMeshObstacle(null);
  mesh.debugDraw(null);
  mesh.setDebugDrawEnable(true);
  assert.eq(mesh.isDebugDrawEnabled(), true);
  assert.throws(() => mesh.addNavMeshAgent(5), "js_cocos2dx_navmesh_NavMesh_addNavMeshAgent : Error processing arguments");
  assert.throws(() => mesh.addNavMeshAgent({}), "Invalid Native Object");
  assert.throws(() => mesh.debugDraw({}), "Invalid Native Object");
  assert.throws(() => mesh.update(NaN), "js_cocos2dx_navmesh_NavMesh_update : Error processing arguments");
  assert.throws(() => jsb.NavMeshAgent.create(5), "js_cocos2dx_navmesh_NavMeshAgent_create : Error processing arguments");
  assert.throws(() => jsb.NavMeshAgent.create(), "js_cocos2dx_navmesh_NavMeshAgent_create : wrong number of arguments");
  assert.throws(() => jsb.NavMesh.create("a"), "js_cocos2dx_navmesh_NavMesh_create : wrong number of arguments");
  const agent = jsb.NavMeshAgent.create({ radius: 0.5 });
  for (const n of [0, 3])
    assert.throws(() => agent.move(...[{ x: 1, y: 0, z: 1 }, null, null].slice(0, n)),
                  `jsb_cocos2dx_navmesh_NavMeshAgent_move : wrong number of arguments: ${n}, was expecting 1 or 2`);
  assert.throws(() => agent.move({ x: 1, y: 2 }), "jsb_cocos2dx_navmesh_NavMeshAgent_move : Error processing arguments");
  assert.throws(() => jsb.NavMeshAgent.prototype.move.call({}, { x: 1, y: 2, z: 3 }), "Invalid Native Object");
  assert.throws(() => agent.setMaxSpeed(), "js_cocos2dx_navmesh_NavMeshAgent_setMaxSpeed : wrong number of arguments: 0, was expecting 1");
  assert.eq([agent.move({ x: 1, y: 0, z: 1 }), agent.move({ x: 1, y: 0, z: 1 }, () => 0)], [undefined, undefined]);
});

test("a move callback that is not a function is reported at each call; a mesh set on a running scene takes its agents", () => {
  const scene = new cc.Scene();
  const node = new cc.Node();
  const agent = jsb.NavMeshAgent.create({ radius: 0.5, maxSpeed: 4 });
  node.addComponent(agent);
  node.setPosition3D({ x: -4, y: 0, z: 0 });
  scene.addChild(node);
  show(scene, 1);
  scene.setNavMesh(jsb.NavMesh.create("nav_plane.obj", ""));
  agent.move({ x: 4, y: 0, z: 0 }, 5);
  harness.step(3);
  assert.ok(/not a function/.test(harness.lastFormattedLog()), harness.lastFormattedLog());
  assert.ok(pos(node).x > -4, "the agent walks: " + JSON.stringify(pos(node)));
  agent.stop();
  unstage();
});

test("debug drawing follows the debug camera through a frame", () => {
  const mesh = jsb.NavMesh.create("nav_plane.obj", "");
  const run = stage(mesh, [{ x: 0, y: 0, z: 0 }]);
  const camera = cc.Camera.createPerspective(60, 1, 0.1, 100);
  run.scene.addChild(camera);
  run.scene.setNavMeshDebugCamera(camera);
  mesh.setDebugDrawEnable(true);
  harness.step(2);
  run.nodes[0].removeFromParent();
  harness.step(1);
  unstage();
});

test("a mesh's Detour memory is in the engine's total: counted when built, given back when the mesh goes", () => {
  settledRefs();
  const before = testLibraryMemory.bytes(), engineBefore = harness.nativeMemory().engine;
  let mesh = jsb.NavMesh.create("nav_plane.obj", "nav_fine.json");
  const held = testLibraryMemory.bytes() - before;
  assert.ok(held > 100000, `${held} bytes`);
  assert.ok(harness.nativeMemory().engine - engineBefore >= held, "in the engine's total");
  mesh = null;
  settledRefs();
  assert.eq(testLibraryMemory.bytes(), before);
});
