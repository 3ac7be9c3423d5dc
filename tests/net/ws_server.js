// The WebSocket peer of the tests: a `ws` server on 127.0.0.1 (a free port)
// whose behaviour the request path picks. Prints one JSON line per thing it
// saw; the first is {"event":"listening","port":N}. Lines name the request
// target exactly as received ("path"); node's HTTP parser refuses one with a
// byte that is not printable ASCII (the client gets 400). Ends on SIGTERM or
// when its standard output goes away.
//   /echo        sends every message back as it came (text or binary)
//   /frames      sends an empty binary and an empty text message, texts with
//                NUL characters, a message in fragments, then a text frame
//                that is not UTF-8
//   /close       closes (code 4000) right after the upgrade
//   /reject      answers the upgrade with 403
const http = require("http");
const { WebSocketServer } = require("ws");

const say = (o) => process.stdout.write(JSON.stringify(o) + "\n");
const server = http.createServer((req, res) => { res.writeHead(404); res.end(); });
const wss = new WebSocketServer({ noServer: true, handleProtocols: (protocols) => [...protocols][0] || false });

server.on("upgrade", (req, socket, head) => {
  const path = req.url;
  if (path.startsWith("/reject")) {
    say({ event: "rejected", path });
    socket.end("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }
  wss.handleUpgrade(req, socket, head, (ws) => {
    say({ event: "connection", path, protocol: req.headers["sec-websocket-protocol"] || "" });
    ws.on("message", (data, isBinary) => {
      say({ event: "message", path, binary: isBinary, length: data.length, text: isBinary ? "" : data.toString() });
      if (path.startsWith("/echo")) ws.send(data, { binary: isBinary });
    });
    ws.on("close", (code) => say({ event: "close", path, code }));
    if (path.startsWith("/frames")) {
      ws.send(Buffer.alloc(0), { binary: true });
      ws.send("", { binary: false });
      ws.send("a\u0000b");
      ws.send("\u0000lead");
      ws.send("h\u00e9 ", { fin: false });
      ws.send("there", { fin: true });
      ws.send(Buffer.from([0xff, 0xfe, 0x41]), { binary: false });
    } else if (path.startsWith("/close")) {
      ws.close(4000, "bye");
    }
  });
});

server.listen(0, "127.0.0.1", () => say({ event: "listening", port: server.address().port }));
process.on("SIGTERM", () => process.exit(0));
process.stdout.on("error", () => process.exit(0));
