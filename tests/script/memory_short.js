// While memory is short, the script engine's helper threads do nothing: work
// that meets no memory there cannot fail softly (the engine ends the process).
// Compiles stay on the main thread and the other helper work (compression of
// sources, a collection's own tasks) is held back until the room the game was
// short of can be had again; collections run whole meanwhile.

const MB = 1 << 20;

// A source long enough to be compressed by a helper thread after the next
// collection, compiled now.
let sources = 0;
function compileLongSource() {
  sources++;
  const body = Array.from({ length: 40 }, (_, i) => `total += ${i} * x + ${sources};`).join("\n");
  return new Function("x", `let total = 0;\n${body}\nreturn total;`);
}

test("the engine's helper work runs on the host's threads, and none waits while memory is plenty", () => {
  const f = compileLongSource();
  harness.gc();
  const tasks = harness.helperTasks();
  assert.ok(tasks.threads >= 2, `helper threads: ${tasks.threads}`);
  assert.eq(tasks.held, false);
  assert.eq(tasks.waiting, 0, "all the work handed out has run");
  assert.eq(harness.helperCompiles(), true);
  assert.eq(f(1), 780 + 40 * sources);
});

test("a warning keeps compiles on the main thread until a frame finds the room, and the work handed out meanwhile runs then", () => {
  harness.memoryWarning(64 * MB);
  assert.eq(harness.helperCompiles(), false, "no helper-thread work while memory is short");
  // Collections still end (they run their own tasks at once); what they hand
  // out to helper threads (the source's compression) waits.
  const f = compileLongSource();
  harness.gc();
  harness.gc(true);
  assert.eq(f(2), 1560 + 40 * sources, "compiled and run on the main thread");
  assert.eq(harness.helperCompiles(), false, "short until a frame finds the room");
  // Nothing limits the room here: the first frame finds it.
  harness.step(1);
  assert.eq(harness.helperCompiles(), true, "helper-thread work again once memory is back");
  const tasks = harness.helperTasks();
  assert.eq([tasks.held, tasks.waiting], [false, 0], "the held work has run");
});

test("short of memory, helper work stays held until the room it was short of is back, not just a few MB", () => {
  if (harness.sanitized) return;  // the address space cannot be limited there
  let kept = null;
  const r = harness.call(() =>
    harness.shortOfMemory(64 * MB, () => {
      // Half the room is taken: 32 MB can be had, 64 cannot.
      kept = new Uint8Array(32 * MB);
      kept.fill(1);
      const f = compileLongSource();
      harness.gc();
      harness.gc(true);
      harness.step(3);
      const held = harness.helperTasks();
      const short = [harness.helperCompiles(), held.held, held.waiting > 0, f(3) === 2340 + 40 * sources];
      // A later warning asking less room does not end the shortage sooner.
      harness.memoryWarning(8 * MB);
      harness.step(3);
      return [short, harness.helperCompiles()];
    }));
  assert.eq(r.status, "ok", r.message);
  assert.eq(r.value, [[false, true, true, true], false], "still short with less than the room back");
  kept = null;
  // The limit is lifted: the room is there at the next frame.
  harness.step(1);
  assert.eq(harness.helperCompiles(), true);
  const tasks = harness.helperTasks();
  assert.eq([tasks.held, tasks.waiting], [false, 0], "the held work has run");
});

// A module of many small functions: its compile is parted out to helper tasks.
function wasmModuleBytes(functions) {
  const leb = (x) => {
    const out = [];
    do {
      let b = x & 0x7f;
      x >>>= 7;
      if (x) b |= 0x80;
      out.push(b);
    } while (x);
    return out;
  };
  const body = [0x00, 0x41, 0x2a, 0x0b];  // no locals; i32.const 42; end
  const types = [0x01, 0x60, 0x00, 0x01, 0x7f];  // one type: () -> i32
  const funcs = [...leb(functions), ...new Array(functions).fill(0)];
  const code = [...leb(functions)];
  for (let i = 0; i < functions; i++) code.push(...leb(body.length), ...body);
  const exports = [0x01, 0x01, 0x66, 0x00, 0x00];  // "f": function 0
  return new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
                         0x01, ...leb(types.length), ...types,
                         0x03, ...leb(funcs.length), ...funcs,
                         0x07, ...leb(exports.length), ...exports,
                         0x0a, ...leb(code.length), ...code]);
}

test("a synchronous WebAssembly compile while memory is short waits for the room, not for ever", () => {
  harness.memoryWarning(8 * MB);
  // The room is there (nothing limits it): the helper threads find it.
  const module = new WebAssembly.Module(wasmModuleBytes(2000));
  assert.eq(new WebAssembly.Instance(module).exports.f(), 42);
  harness.step(1);
  assert.eq(harness.helperCompiles(), true);
});
