// Shared by the scripts that tests/program/gl_draw.sh runs: one result line
// per check, written to gl_result.txt by finish(), which closes the program.
var results = [];
function check(name, ok, seen) {
  results.push((ok ? "ok - " : "FAIL - ") + name + (ok ? "" : " (saw " + JSON.stringify(seen) + ")"));
}
function finish() {
  cc.FileUtils.getInstance().writeStringToFile(results.join("\n") + "\n", "gl_result.txt");
  close();
}
