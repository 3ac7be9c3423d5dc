// A loopback HTTP peer for the tests, on raw sockets so that the exact bytes
// on the wire are the test's to choose and to see. Started and stopped by the
// tests (tests/support/http_peer.cpp): it listens on 127.0.0.1 (a free port),
// prints "ready <port> <refused port>" (the second a port that was free and
// is closed again), and ends when its standard input closes or on SIGTERM.
//
// Routes (the path before "?"):
//   /echo, /echo/<any>  200, the body is the request exactly as received
//   /status/<code>     that code with its usual reason phrase, body "status"
//   /reason            "HTTP/1.1 200 All Good Here", body "reason"
//   /headers           a header block with repeated names, blanks and case
//   /json, /x.json     a JSON body; /bad.json a body that is not JSON
//   /bytes             a body with zero bytes in it
//   /text              a UTF-8 body
//   /size/<n>          n bytes of "x"
//   /header/<n>        one header line of n bytes, then body "ok"
//   /late/<ms>         body "late" after that many milliseconds
//   /close             the connection closes without a response
//   /count             how many requests came before this one
//   /files/<path>      the file at <path> under $HTTP_PEER_FILES (the test's
//                      scratch directory), 404 when there is none
//   /slowfiles/<ms>/<path>  /files/<path> after that many milliseconds
//   /hits/<path>       how many times /files/<path> was asked for
//   /held/<path>       how many /slowfiles/<ms>/<path> requests wait for
//                      their answer with the connection still open
//   /png/<w>/<h>/<rrggbb>[/<anything>]  a w x h PNG of that colour
//   /redirect/<n>/<path>  302 to /redirect/<n-1>/<path>; n = 0 is /files/<path>
//   /zip/<path>        (POST) writes a zip archive to /files/<path> and
//                      answers its md5: the body is JSON {entries: [{name,
//                      text or zeros (that many zero bytes), store (no
//                      compression), badCrc, declared (the unpacked size
//                      its headers give)}], cut (keep only that many bytes)}
//   /list/<path>       the files and folders (with "/") under /files/<path>,
//                      one per line, sorted; 404 when it is not there
//   /junk              bytes that are not HTTP, then the connection closes
//   /endless           200 and a body that never ends
"use strict";
const fs = require("fs");
const net = require("net");
const pathModule = require("path");
const crypto = require("crypto");
const zlib = require("zlib");

let seen = 0;
const hits = new Map();
const held = new Map();  // /slowfiles requests not answered yet whose connection is open, by path
const FILES = process.env.HTTP_PEER_FILES || "";

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  if (zlib.crc32) return zlib.crc32(bytes) >>> 0;  // Node 20.15 on: fast for large bodies
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function pngChunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const out = Buffer.alloc(body.length + 8);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc32(body), body.length + 4);
  return out;
}
function solidPng(w, h, rgb) {
  const row = Buffer.alloc(1 + w * 4);
  for (let x = 0; x < w; x++) row.writeUInt32BE(((rgb << 8) | 0xff) >>> 0, 1 + x * 4);
  const raw = Buffer.concat(Array.from({ length: h }, () => row));
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), pngChunk("IHDR", header),
    pngChunk("IDAT", zlib.deflateSync(raw)), pngChunk("IEND", Buffer.alloc(0))]);
}

// A zip archive (no zip64, no extra fields).
function zipArchive(entries) {
  const locals = [], centrals = [];
  let offset = 0;
  for (const e of entries) {
    const name = Buffer.from(e.name, "utf8");
    const raw = e.zeros ? Buffer.alloc(e.zeros) : Buffer.from(e.text || "", "utf8");
    const folder = e.name.endsWith("/");
    const method = e.store || folder ? 0 : 8;
    const data = method ? zlib.deflateRawSync(raw) : raw;
    const crc = (crc32(raw) ^ (e.badCrc ? 1 : 0)) >>> 0;
    // The fields the local and the central header share, from the method on.
    const shared = (out, at) => {
      out.writeUInt16LE(method, at);
      out.writeUInt16LE(0x21, at + 4);  // 1980-01-01
      out.writeUInt32LE(crc, at + 6);
      out.writeUInt32LE(data.length, at + 10);
      out.writeUInt32LE(e.declared === undefined ? raw.length : e.declared, at + 14);
      out.writeUInt16LE(name.length, at + 18);
      return out;
    };
    const head = shared(Buffer.alloc(30), 8);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    const central = shared(Buffer.alloc(46), 10);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt32LE(folder ? 0x10 : 0, 38);
    central.writeUInt32LE(offset, 42);
    locals.push(head, name, data);
    centrals.push(central, name);
    offset += head.length + name.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// A path under $HTTP_PEER_FILES, or null when it would leave it.
function underFiles(rel) {
  const full = pathModule.resolve(FILES, decodeURIComponent(rel));
  return FILES && full.startsWith(pathModule.resolve(FILES) + pathModule.sep) ? full : null;
}

function listTree(root, prefix, out) {
  for (const entry of fs.readdirSync(root, { withFileTypes: true })) {
    if (entry.isDirectory()) {
      out.push(prefix + entry.name + "/");
      listTree(pathModule.join(root, entry.name), prefix + entry.name + "/", out);
    } else {
      out.push(prefix + entry.name);
    }
  }
  return out;
}

// n bytes of "x" (the last few sizes asked for are kept: benchmarks ask for
// the same large body again and again).
const sizedCache = new Map();
function sized(n) {
  if (!sizedCache.has(n)) {
    if (sizedCache.size >= 4) sizedCache.clear();
    sizedCache.set(n, Buffer.alloc(n, "x"));
  }
  return sizedCache.get(n);
}

function serveFile(socket, rel) {
  hits.set(rel, (hits.get(rel) || 0) + 1);
  const full = underFiles(rel);
  if (!full) return reply(socket, "HTTP/1.1 404 Not Found", [], "no file");
  fs.readFile(full, (error, data) => {
    if (error) return reply(socket, "HTTP/1.1 404 Not Found", [], "no file");
    reply(socket, "HTTP/1.1 200 OK", [], data);
  });
}

function reply(socket, statusLine, headers, body) {
  const data = Buffer.isBuffer(body) ? body : Buffer.from(body, "utf8");
  let head = statusLine + "\r\n";
  for (const [name, value] of headers) head += name + ": " + value + "\r\n";
  head += "Content-Length: " + data.length + "\r\n\r\n";
  socket.write(Buffer.concat([Buffer.from(head, "latin1"), data]));
}

const REASONS = { 200: "OK", 201: "Created", 204: "No Content", 400: "Bad Request", 404: "Not Found", 500: "Internal Server Error" };

function respond(socket, raw, path) {
  const ok = (body, headers = []) => reply(socket, "HTTP/1.1 200 OK", headers, body);
  let m;
  if (path === "/echo" || path.startsWith("/echo/")) return ok(raw, [["Content-Type", "application/octet-stream"]]);
  if ((m = /^\/status\/(\d+)$/.exec(path))) {
    const code = Number(m[1]);
    return reply(socket, `HTTP/1.1 ${code} ${REASONS[code] || "Whatever"}`, [], "status");
  }
  if (path === "/reason") return reply(socket, "HTTP/1.1 200 All Good Here", [], "reason");
  if (path === "/headers")
    return reply(socket, "HTTP/1.1 200 OK", [["Content-Type", "text/plain"], ["X-Twice", "first"], ["x-twice", "second"],
      ["X-Spaced", "  two blanks"], ["X-Colon", "a: b"]], "headers");
  if (path === "/json" || path === "/x.json") return ok('{"a":[1,2,{"b":null}],"s":"\u00e9"}', [["Content-Type", "application/json"]]);
  if (path === "/bad.json") return ok("not json {");
  if (path === "/bytes") return ok(Buffer.from([0x41, 0x00, 0x42, 0x00, 0x00, 0xff, 0x43]));
  if (path === "/text") return ok("héllo wörld ✓");
  if ((m = /^\/size\/(\d+)$/.exec(path))) return ok(sized(Number(m[1])));
  if ((m = /^\/header\/(\d+)$/.exec(path))) return ok("ok", [["X-Big", "h".repeat(Number(m[1]))]]);
  if ((m = /^\/late\/(\d+)$/.exec(path))) {
    const timer = setTimeout(() => ok("late"), Number(m[1]));
    socket.on("close", () => clearTimeout(timer));
    return;
  }
  if (path === "/close") return socket.destroy();
  if (path === "/count") return ok(String(seen - 1));
  if ((m = /^\/files\/(.+)$/.exec(path))) return serveFile(socket, m[1]);
  if ((m = /^\/slowfiles\/(\d+)\/(.+)$/.exec(path))) {
    const rel = m[2];
    held.set(rel, (held.get(rel) || 0) + 1);
    let waiting = true;
    const done = () => {
      if (waiting) held.set(rel, held.get(rel) - 1);
      waiting = false;
    };
    const timer = setTimeout(() => {
      done();
      serveFile(socket, rel);
    }, Number(m[1]));
    socket.on("close", () => {
      clearTimeout(timer);
      done();
    });
    return;
  }
  if ((m = /^\/held\/(.+)$/.exec(path))) return ok(String(held.get(m[1]) || 0));
  if ((m = /^\/hits\/(.+)$/.exec(path))) return ok(String(hits.get(m[1]) || 0));
  if ((m = /^\/zip\/(.+)$/.exec(path))) {
    const full = underFiles(m[1]);
    const body = raw.subarray(raw.indexOf("\r\n\r\n") + 4);
    let spec;
    try {
      spec = JSON.parse(body.toString("utf8"));
    } catch (e) {
      return reply(socket, "HTTP/1.1 400 Bad Request", [], "not JSON");
    }
    if (!full) return reply(socket, "HTTP/1.1 404 Not Found", [], "no file");
    let bytes = zipArchive(spec.entries || []);
    if (spec.cut !== undefined) bytes = bytes.subarray(0, spec.cut);
    fs.mkdirSync(pathModule.dirname(full), { recursive: true });
    fs.writeFileSync(full, bytes);
    return ok(crypto.createHash("md5").update(bytes).digest("hex"));
  }
  if ((m = /^\/list\/(.+)$/.exec(path))) {
    const full = underFiles(m[1]);
    if (!full || !fs.existsSync(full)) return reply(socket, "HTTP/1.1 404 Not Found", [], "no folder");
    return ok(listTree(full, "", []).sort().join("\n"));
  }
  if ((m = /^\/png\/(\d+)\/(\d+)\/([0-9a-f]{6})(\/.*)?$/.exec(path)))
    return ok(solidPng(Number(m[1]), Number(m[2]), parseInt(m[3], 16)), [["Content-Type", "image/png"]]);
  if ((m = /^\/redirect\/(\d+)\/(.+)$/.exec(path))) {
    const n = Number(m[1]);
    if (n === 0) return serveFile(socket, m[2]);
    return reply(socket, "HTTP/1.1 302 Found", [["Location", `/redirect/${n - 1}/${m[2]}`]], "");
  }
  if (path === "/junk") {
    socket.write("\x00\x01garbage that is not a status line\r\n\r\n\xff\xfe");
    return socket.end();
  }
  if (path === "/endless") {
    socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n");
    const chunk = Buffer.alloc(64 * 1024, "e");
    const pump = () => {
      while (!socket.destroyed && socket.write(chunk)) {}
      if (!socket.destroyed) socket.once("drain", pump);
    };
    socket.on("error", () => {});
    return pump();
  }
  return reply(socket, "HTTP/1.1 404 Not Found", [], "no route");
}

// Requests on one connection, one after another (Content-Length bodies).
function serve(socket) {
  let buffer = Buffer.alloc(0);
  socket.on("error", () => {});
  socket.on("data", (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    for (;;) {
      const end = buffer.indexOf("\r\n\r\n");
      if (end < 0) return;
      const head = buffer.subarray(0, end).toString("latin1");
      const length = Number((/\r\ncontent-length:\s*(\d+)/i.exec(head) || [0, 0])[1]);
      const total = end + 4 + length;
      if (buffer.length < total) return;
      const raw = buffer.subarray(0, total);
      buffer = buffer.subarray(total);
      seen++;
      const target = head.split("\r\n")[0].split(" ")[1] || "/";
      respond(socket, raw, target.split("?")[0]);
    }
  });
}

const server = net.createServer(serve);
server.listen(0, "127.0.0.1", () => {
  const probe = net.createServer();
  probe.listen(0, "127.0.0.1", () => {
    const refused = probe.address().port;
    probe.close(() => process.stdout.write(`ready ${server.address().port} ${refused}\n`));
  });
});
const stop = () => process.exit(0);
process.stdin.on("end", stop);
process.stdin.on("close", stop);
process.stdin.resume();
process.on("SIGTERM", stop);
