// Pings the host, then reports one front tab (its title carries the ping answer) and the open tabs.
const port = chrome.runtime.connectNative("ai.morvik.tovarin_time");
const steps = [
  (answer) => ({ type: "tab", url: "https://peer.test/page?q=1", title: JSON.stringify(answer), browser: "firefox" }),
  () => ({ type: "tabs", tabs: [{ origin: "https://peer.test", title: "Peer" }, { origin: "https://b.test", title: "B" }] }),
];
port.onMessage.addListener((answer) => {
  const next = steps.shift();
  if (next) port.postMessage(next(answer));
});
port.postMessage({ type: "ping" });
