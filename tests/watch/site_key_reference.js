// Reads a JSON array of addresses on stdin, writes their site keys by Node's WHATWG URL.
const lower = (s) => s.replace(/[A-Z]/g, (c) => c.toLowerCase());
function key(address) {
  let url;
  try { url = new URL(address); } catch { return ""; }
  let host = url.hostname;
  if (!host) return "";
  if (host.startsWith("www.")) host = host.slice(4);
  host = lower(host);
  const piece = url.pathname.startsWith("/") ? url.pathname.slice(1).split("/").find((p) => p !== "") : undefined;
  return piece ? host + "/" + lower(piece) : host;
}
let input = "";
process.stdin.setEncoding("utf8");
process.stdin.on("data", (d) => (input += d));
process.stdin.on("end", () => process.stdout.write(JSON.stringify(JSON.parse(input).map(key))));
