// The TLS peer of the tests: a certificate authority made at start (openssl,
// in a temporary folder removed on exit; nothing is kept) and two HTTPS
// servers on 127.0.0.1 with certificates it signed:
//   port       named for 127.0.0.1 and localhost: a `ws` echo at /echo and a
//              `socket.io` server (websocket transport) echoing "echo"
//   otherPort  named for other.invalid only (a name check must refuse it)
// Prints one JSON line per thing it saw; the first is
// {"event":"listening","port":N,"otherPort":M,"ca":"<the authority's PEM file>"}.
// Ends on SIGTERM or when its standard output goes away.
const fs = require("fs");
const os = require("os");
const path = require("path");
const https = require("https");
const { execFileSync } = require("child_process");
const { WebSocketServer } = require("ws");
const { Server } = require("socket.io");

const say = (o) => process.stdout.write(JSON.stringify(o) + "\n");
const dir = fs.mkdtempSync(path.join(os.tmpdir(), "lorvenhall-tls-"));
process.on("exit", () => fs.rmSync(dir, { recursive: true, force: true }));
process.on("SIGTERM", () => process.exit(0));
process.stdout.on("error", () => process.exit(0));

const file = (name) => path.join(dir, name);
const openssl = (...args) => execFileSync("openssl", args, { stdio: ["ignore", "ignore", "pipe"] });
const key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"];
openssl("req", "-x509", ...key, "-keyout", file("ca.key"), "-out", file("ca.pem"), "-days", "1",
  "-subj", "/CN=lorvenhall test authority");
function certificate(name, altNames) {
  fs.writeFileSync(file(name + ".ext"), "subjectAltName=" + altNames + "\n");
  openssl("req", ...key, "-keyout", file(name + ".key"), "-out", file(name + ".csr"), "-subj", "/CN=" + name);
  openssl("x509", "-req", "-in", file(name + ".csr"), "-CA", file("ca.pem"), "-CAkey", file("ca.key"),
    "-CAcreateserial", "-out", file(name + ".pem"), "-days", "1", "-extfile", file(name + ".ext"));
  return { key: fs.readFileSync(file(name + ".key")), cert: fs.readFileSync(file(name + ".pem")) };
}

function serve(credentials) {
  const server = https.createServer(credentials, (req, res) => { res.writeHead(404); res.end(); });
  server.on("tlsClientError", (err) => say({ event: "tls-error", message: err.message }));
  const wss = new WebSocketServer({ noServer: true });
  const io = new Server(server, { transports: ["websocket"], serveClient: false, destroyUpgrade: false });
  io.on("connection", (socket) => {
    say({ event: "sio-connection", secure: socket.handshake.secure });
    socket.on("echo", (...args) => socket.emit("echo", ...args));
  });
  server.on("upgrade", (req, socket, head) => {
    if (!req.url.startsWith("/echo")) return;  // socket.io's own
    wss.handleUpgrade(req, socket, head, (ws) => {
      say({ event: "connection", path: req.url });
      ws.on("message", (data, isBinary) => ws.send(data, { binary: isBinary }));
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server.address().port)));
}

Promise.all([
  serve(certificate("good", "IP:127.0.0.1,DNS:localhost")),
  serve(certificate("other", "DNS:other.invalid")),
]).then(([port, otherPort]) => say({ event: "listening", port, otherPort, ca: file("ca.pem") }));
