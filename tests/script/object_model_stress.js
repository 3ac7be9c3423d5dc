// The collector against the object model: tens of thousands of wrappers of
// every kind, a third of them kept, with full and compacting collections
// between the steps; then every kept wrapper still finds its native and the
// other way round, every dropped wrapper gave back its reference exactly
// once, and nothing is left behind.
const api = omtest.api;
const PER_KIND = 5000;

function collect() {
  harness.gc(false);
  harness.gc(true);
  api.drain();
  api.drain();
}

const kinds = {
  // new omtest.Ref(): owning wrapper of the constructor's native
  owning: () => {
    const w = new omtest.Ref();
    return { w, id: w.getId() };
  },
  // a factory's autoreleased native: retaining wrapper
  retainingNew: () => {
    const w = omtest.Ref.create();
    return { w, id: w.getId() };
  },
  // an engine-held native (the test's own reference): retaining wrapper
  retainingHeld: () => {
    const id = api.newNative();
    return { w: api.newRetaining(id), id };
  },
  // an engine-held native: unowned wrapper
  unowned: () => {
    const id = api.newNative();
    return { w: api.newUnowned(id), id };
  },
  // a cc.Class.extend subclass: a plain object linked by the ctor native
  subclass: () => {
    const w = new Sub(7);
    return { w, id: w.getId() };
  },
  // wrapped through the base class, of the registered subclass's class
  wrappedChild: () => {
    const w = omtest.Ref.createChild();
    return { w, id: w.getId() };
  },
};
// What each kept native's count must be once the pool has drained.
const keptCount = { owning: 1, retainingNew: 1, retainingHeld: 2, unowned: 1, subclass: 1, wrappedChild: 1 };
// And each dropped native's (-1: gone).
const droppedCount = { owning: -1, retainingNew: -1, retainingHeld: 1, unowned: 1, subclass: -1, wrappedChild: -1 };
const heldByTest = { retainingHeld: true, unowned: true };

var Sub = omtest.Ref.extend({
  ctor: function (v) {
    this._super();
    this.v = v;
  },
});

// Shared by the two cases.
const state = {};

test("stress: wrappers of every kind under full and compacting collections", () => {
  // Warm every call site first: the JIT may keep the first object a site
  // makes (as a template) for as long as the site lives.
  for (const kind of Object.keys(kinds)) {
    const e = kinds[kind]();
    if (heldByTest[kind]) api.release(e.id);
  }
  new omtest.CStruct(0);
  collect();
  const base = api.counts();
  const baseStructs = omtest.CStruct.counts();
  const kept = [];
  const dropped = [];
  const keptStructs = [];
  let droppedStructs = 0;

  const logs = harness.logs(() => {
    for (let round = 0; round < 5; round++) {
      (function () {
        for (const kind of Object.keys(kinds)) {
          for (let i = 0; i < PER_KIND / 5; i++) {
            const entry = kinds[kind]();
            entry.kind = kind;
            if (i % 3 === 0) kept.push(entry);
            else dropped.push({ kind, id: entry.id });
          }
        }
        for (let i = 0; i < PER_KIND / 5; i++) {
          const s = new omtest.CStruct(i);
          if (i % 3 === 0) keptStructs.push({ s, v: i });
          else droppedStructs++;
        }
      })();
      // Alternate the collections between the steps.
      if (round % 2) harness.gc(true);
      else harness.gc(false);
      api.drain();
    }
    for (let i = 0; i < 3; i++) collect();
  });
  assert.eq(logs.filter((l) => /reference count/.test(l)), [], "no native was released twice");

  // Every kept wrapper finds its native and its native finds it.
  let bad = 0;
  for (const e of kept) {
    if (api.nativeOf(e.w) !== e.id || api.objectOf(e.id) !== e.w || api.refCount(e.id) !== keptCount[e.kind]) {
      if (bad++ < 5) assert.eq([e.kind, api.nativeOf(e.w), api.refCount(e.id)], [e.kind, e.id, keptCount[e.kind]]);
    }
    if (e.kind === "subclass" && e.w.v !== 7) bad++;
  }
  assert.eq(bad, 0, "kept wrappers");
  for (const e of kept) if (e.kind === "wrappedChild" && !(e.w instanceof omtest.RefChild)) bad++;
  assert.eq(bad, 0, "classes");

  // Every dropped one gave back exactly its reference; none is handed out.
  for (const d of dropped) {
    if (api.refCount(d.id) !== droppedCount[d.kind] || api.objectOf(d.id) !== null) {
      if (bad++ < 5) assert.eq([d.kind, api.refCount(d.id), api.objectOf(d.id)], [d.kind, droppedCount[d.kind], null]);
    }
  }
  assert.eq(bad, 0, "dropped wrappers");

  // C structures: kept ones are found by handle; dropped ones were freed.
  for (const k of keptStructs) {
    if (k.s.value() !== k.v || omtest.CStruct.objectFor(k.s) !== k.s) bad++;
  }
  assert.eq(bad, 0, "kept structures");
  const structs = omtest.CStruct.counts();
  assert.eq(structs.structs - baseStructs.structs, keptStructs.length);
  assert.eq(structs.entries - baseStructs.entries, keptStructs.length);
  assert.eq(structs.records - baseStructs.records, keptStructs.length);

  // The registry holds exactly the kept records, and the collections did
  // move wrappers (bound ones and plain subclass objects).
  const now = api.counts();
  assert.ok(now.moves - base.moves > 1000, "moves: " + (now.moves - base.moves));
  assert.eq(now.proxies - base.proxies, kept.length);
  const held = dropped.filter((d) => heldByTest[d.kind]).length;
  assert.eq(now.refs - base.refs, kept.length + held);

  // Let everything go: the test's own references, then the wrappers (the
  // next case looks, once this function's frame is gone).
  for (const d of dropped) if (heldByTest[d.kind]) api.release(d.id);
  for (const e of kept) if (heldByTest[e.kind]) api.release(e.id);
  kept.length = 0;
  keptStructs.length = 0;
  state.base = base;
  state.baseStructs = baseStructs;
});

test("stress: once nothing refers to them, every wrapper, native and structure is gone", () => {
  const { base, baseStructs } = state;
  for (let i = 0; i < 3; i++) collect();
  const end = api.counts();
  assert.eq(end.proxies, base.proxies, "records");
  assert.eq(end.refs, base.refs, "natives");
  const endStructs = omtest.CStruct.counts();
  assert.eq(endStructs, baseStructs, "structures");
});
