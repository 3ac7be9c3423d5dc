// The Socket.IO peer of the tests: a `socket.io` server on 127.0.0.1 (a
// free port, websocket transport only, a ping every 150 ms), and beside it a
// bare Engine.IO imitation on a second port for what a real server never
// does. Prints one JSON line per thing it saw; the first is
// {"event":"listening","port":N,"rawPort":M}. Ends on SIGTERM or when its
// standard output goes away.
//
// Each connection is printed with its namespace, its handshake's query as
// the server parsed it and its request target exactly as received ("url").
// Namespaces "/" and "/chat": on connection the server emits "welcome" with
// "hello <namespace>"; then, by the event a client emits:
//   echo      emits "echo" back with the same arguments
//   message   sends them back with send (the event "message")
//   kinds     emits events whose arguments are of every kind (see below)
//   pongs     emits "pongs" with the pongs its connection has sent so far
//   count     emits "count" with the connections the server has open
//   bye       disconnects the client (a DISCONNECT packet)
//   drop      closes the client's connection without a packet
// "/locked" refuses every client ("not allowed here").
//
// The imitation picks its behaviour by the handshake's query "mode":
//   mute      accepts the connection, then never pings
//   garbage   answers the handshake with an open packet that is not JSON
//   closing   closes the connection right after the handshake
//   quiet     says nothing at all
//   deep      once joined, emits "deep" whose argument nests 1,000,000 arrays,
//             two "deep" packets that are not JSON or not an array, then
//             "within" whose argument nests 511 (the packet, 512), then
//             "after" with "still here"
//   fill      once joined, emits the binary event "many" whose 70 placeholders
//             all name its one attachment of 1 MiB (93 MiB once filled),
//             "single" with one attachment of 49 MiB (65.3 MiB as base64),
//             "pair" with two attachments of 33 MiB (66 MiB together), then
//             "few" naming its attachment [1, 2] twice, then "after" with
//             "still here"
//   trickle   a heartbeat of 200 + 200 ms; once joined, emits the binary event
//             "slow" whose attachment of 64 KiB arrives in 16 pieces 100 ms
//             apart (longer than the heartbeat in all), then "after" with
//             "still here"
//   lots      once joined, emits the binary event "lots" with 1,025
//             attachments of one byte, "more" announcing 10,000, then "after"
//             with "still here"
//   deepopen  answers the handshake with an open packet nesting 1,000,000 arrays
//   deeprefusal  refuses the namespace with a CONNECT_ERROR nesting 1,000,000
const http = require("http");
const { Server } = require("socket.io");
const { WebSocketServer } = require("ws");

const say = (o) => process.stdout.write(JSON.stringify(o) + "\n");
// Buffers are shown as their bytes.
const shown = (args) => args.map((a) => (Buffer.isBuffer(a) ? { bytes: [...a] } : a));

const server = http.createServer();
const io = new Server(server, { transports: ["websocket"], pingInterval: 150, pingTimeout: 5000, serveClient: false });

function serve(socket) {
  const nsp = socket.nsp.name;
  let pongs = 0;
  socket.conn.on("packet", (p) => { if (p.type === "pong") pongs++; });
  say({
    event: "connection", nsp, transport: socket.conn.transport.name, protocol: socket.conn.protocol,
    query: socket.handshake.query, url: socket.request.url, clients: io.engine.clientsCount,
  });
  socket.emit("welcome", "hello " + nsp);
  socket.onAny((name, ...args) => say({ event: "event", nsp, name, args: shown(args) }));
  socket.on("echo", (...args) => socket.emit("echo", ...args));
  socket.on("message", (...args) => socket.send(...args));
  socket.on("kinds", () => {
    socket.emit("none");
    socket.emit("object", { a: 1, b: [true, null] });
    socket.emit("number", 42);
    socket.emit("several", "a", 2, { c: 3 });
    socket.emit("binary", Buffer.from([1, 2, 3, 255]));
    socket.emit("nested", { name: "x", data: Buffer.from("hi") });
    socket.emit("empty", "");
    socket.emit("unicode", "h\u00e9llo \u2713\u0000x");
    socket.emit("default", "nobody listens");
    socket.emit("ask", "q", (...reply) => say({ event: "acked", nsp, args: reply }));
    socket.emit("last", "end");
  });
  socket.on("pongs", () => socket.emit("pongs", pongs));
  socket.on("count", () => socket.emit("count", io.engine.clientsCount));
  socket.on("bye", () => socket.disconnect());
  socket.on("drop", () => socket.conn.close());
  socket.on("disconnect", (reason) => say({ event: "disconnect", nsp, reason }));
}

io.on("connection", serve);
io.of("/chat").on("connection", serve);
io.of("/locked").use((socket, next) => next(new Error("not allowed here")));

// The imitation.
const nested = (levels) => "[".repeat(levels) + "]".repeat(levels);
const raw = http.createServer((req, res) => { res.writeHead(404); res.end(); });
const rawWss = new WebSocketServer({ server: raw });
rawWss.on("connection", (ws, req) => {
  const mode = new URL(req.url, "http://x").searchParams.get("mode");
  say({ event: "raw", mode });
  if (mode === "garbage") {
    ws.send("0not json");
  } else if (mode === "closing") {
    ws.close();
  } else if (mode === "deepopen") {
    ws.send("0" + nested(1000000));
  } else if (mode !== "quiet") {
    // A short heartbeat, but long enough for the deep packets to arrive.
    const ms = mode.startsWith("deep") || mode === "fill" || mode === "lots" ? 5000 : mode === "trickle" ? 200 : 100;
    ws.send(`0{"sid":"raw","upgrades":[],"pingInterval":${ms},"pingTimeout":${ms},"maxPayload":1000}`);
    ws.on("message", (data) => {
      if (data.toString() !== "40") return;
      if (mode === "deeprefusal") {
        ws.send("44" + nested(1000000));
        return;
      }
      ws.send('40{"sid":"raw-socket"}');
      if (mode === "fill") {
        const holder = '{"_placeholder":true,"num":0}';
        ws.send('451-["many",' + new Array(70).fill(holder).join(",") + "]");
        ws.send(Buffer.alloc(1 << 20, 7));
        ws.send('451-["single",' + holder + "]");
        ws.send(Buffer.alloc(49 << 20, 7));
        ws.send('452-["pair",' + holder + ',{"_placeholder":true,"num":1}]');
        ws.send(Buffer.alloc(33 << 20, 7));
        ws.send(Buffer.alloc(33 << 20, 7));
        ws.send('451-["few",' + holder + "," + holder + "]");
        ws.send(Buffer.from([1, 2]));
        ws.send('42["after","still here"]');
      }
      if (mode === "trickle") {
        // One binary frame (unmasked, 64-bit length) written piece by piece.
        ws.send('451-["slow",{"_placeholder":true,"num":0}]', () => {
          const size = 64 << 10;
          const header = Buffer.from([0x82, 127, 0, 0, 0, 0, 0, 0, 0, 0]);
          header.writeUInt32BE(size, 6);
          ws._socket.write(header);
          let sent = 0;
          const timer = setInterval(() => {
            ws._socket.write(Buffer.alloc(size / 16, 9));
            if (++sent < 16) return;
            clearInterval(timer);
            ws.send('42["after","still here"]');
          }, 100);
        });
      }
      if (mode === "lots") {
        ws.send('451025-["lots",{"_placeholder":true,"num":0}]');
        for (let n = 0; n < 1025; n++) ws.send(Buffer.from([n & 255]));
        ws.send('4510000-["more",{"_placeholder":true,"num":0}]');
        ws.send('42["after","still here"]');
      }
      if (mode === "deep") {
        ws.send('42["deep",' + nested(1000000) + "]");
        ws.send('42["deep",{]');
        ws.send('42{"deep":1}');
        ws.send('42["within",' + nested(511) + "]");
        ws.send('42["after","still here"]');
      }
    });
  }
  ws.on("close", () => say({ event: "raw-close", mode }));
});

server.listen(0, "127.0.0.1", () => {
  raw.listen(0, "127.0.0.1", () =>
    say({ event: "listening", port: server.address().port, rawPort: raw.address().port }));
});
process.on("SIGTERM", () => process.exit(0));
process.stdout.on("error", () => process.exit(0));
