// A loopback HTTP peer for the tests, on raw sockets so that the exact bytes
// on the wire are the test's to choose and to see. Started and stopped by the
// tests (tests/support/http_peer.cpp): it listens on 127.0.0.1 (a free port),
// prints "ready <port> <refused port>" (the second a port that was free and
// is closed again), and ends when its standard input closes or on SIGTERM.
//
// Routes (the path before "?"):
//   /echo              200, the body is the request exactly as received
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
"use strict";
const net = require("net");

let seen = 0;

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
  if (path === "/echo") return ok(raw, [["Content-Type", "application/octet-stream"]]);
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
  if ((m = /^\/size\/(\d+)$/.exec(path))) return ok(Buffer.alloc(Number(m[1]), "x"));
  if ((m = /^\/header\/(\d+)$/.exec(path))) return ok("ok", [["X-Big", "h".repeat(Number(m[1]))]]);
  if ((m = /^\/late\/(\d+)$/.exec(path))) {
    const timer = setTimeout(() => ok("late"), Number(m[1]));
    socket.on("close", () => clearTimeout(timer));
    return;
  }
  if (path === "/close") return socket.destroy();
  if (path === "/count") return ok(String(seen - 1));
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
