// The browser pages' size and speed in headless Chromium on localhost,
// cache off: node bench.js SITE NATIVE_BUILD (puppeteer-core on NODE_PATH).
// Prints one line per figure with its target:
// - the game page's transfer, gzip'd as serve.js sends it (<= 1 MB);
// - navigation to the first intro picture drawn (<= 1.0 s), seen at the
//   next animation frame;
// - the first fade's wall time against its emulated 62 refreshes between
//   its first and last frame (within 5%);
// - an idle page's processor time while the game waits for a key (< 1%);
// - navigation to the reader showing the manual (<= 0.5 s), and the same
//   less the reader's one-second wait after its banner;
// - a 10 MB document opened (fetched, loaded, wrapped, shown) against the
//   native `quilview --to txt` of it (<= 3x).
// Each timing is the median of RUNS runs.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");
const { serve } = require("../../host/web/serve.js");

const [site, nativeBuild] = process.argv.slice(2);
const RUNS = Number(process.env.TAVX_BENCH_RUNS || 5);
const DOCUMENT_MB = 10;
const REFRESH_SECONDS = 1 / 70;
const FADE_STEPS = 63;
const IDLE_SECONDS = 5;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function freshPage(browser) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  page.transferred = 0;
  cdp.on("Network.loadingFinished", (e) => { page.transferred += e.encodedDataLength; });
  page.cdp = cdp;
  return page;
}

async function gamePage(browser, base) {
  const page = await freshPage(browser);
  const t0 = Date.now();
  await page.goto(base + "/?audio=none");
  // The first 320x200 frame with anything but black in it, looked for at
  // every animation frame.
  const handle = await page.waitForFunction(() => {
    const frame = document.getElementById("frame");
    if (frame.width !== 320 || frame.height !== 200) return false;
    const pixels = frame.getContext("2d").getImageData(0, 0, 320, 200).data;
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i] || pixels[i + 1] || pixels[i + 2]) return performance.now();
    }
    return false;
  }, { polling: "raf", timeout: 20000 });
  const first = await handle.jsonValue();
  return { page, first, wall: Date.now() - t0 };
}

async function fadeSeconds(page) {
  await page.waitForFunction(() => TavxPage.web.settled(), { timeout: 20000 });
  const before = await page.evaluate(() => TavxPage.web.frames);
  await page.keyboard.press("Enter");
  await page.waitForFunction((n, steps) => TavxPage.web.frames >= n + steps,
                             { timeout: 20000 }, before, FADE_STEPS);
  const times = await page.evaluate((n, steps) => TavxPage.web.frameTimes.slice(n, n + steps),
                                    before, FADE_STEPS);
  return (times[times.length - 1] - times[0]) / 1000;
}

async function idleShare(page) {
  await page.cdp.send("Performance.enable");
  const task = async () => (await page.cdp.send("Performance.getMetrics")).metrics
    .find((m) => m.name === "TaskDuration").value;
  const start = await task();
  await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
  return (await task() - start) / IDLE_SECONDS;
}

async function readerPage(browser, url, shown) {
  const page = await freshPage(browser);
  let loadingAt = null;
  page.on("console", (m) => { if (m.text().startsWith("Loading")) loadingAt = Date.now(); });
  const t0 = Date.now();
  await page.goto(url);
  await page.waitForFunction((t) => document.getElementById("screen-text").textContent.includes(t),
                             { polling: 5, timeout: 120000 }, shown);
  const end = Date.now();
  await page.close();
  return { total: (end - t0) / 1000, afterBanner: (end - (loadingAt || t0)) / 1000 };
}

function makeDocument(folder) {
  const line = "A line of a long plain text document, with words to wrap and to find. ";
  const lines = [];
  let size = 0;
  for (let n = 0; size < DOCUMENT_MB * 1e6; n++) {
    const text = `${n} ${line.repeat(1 + (n % 3))}\n`;
    lines.push(text);
    size += text.length;
  }
  const file = path.join(folder, "big.txt");
  fs.writeFileSync(file, lines.join(""));
  return file;
}

function nativeSeconds(file) {
  const t0 = process.hrtime.bigint();
  execFileSync(path.join(nativeBuild, "reader/ui/quilview"), ["--to", "txt", "-o", "/dev/null", file]);
  return Number(process.hrtime.bigint() - t0) / 1e9;
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "tavx-web-bench-"));
  const documentFile = makeDocument(work);
  fs.copyFileSync(documentFile, path.join(site, "bench-big.txt"));
  const { server, port } = await new Promise((resolve) =>
    serve(site, 0, (s, p) => resolve({ server: s, port: p })));
  const base = `http://127.0.0.1:${port}`;
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
  try {
    const firsts = [], fades = [], sizes = [];
    let idle = 0;
    for (let i = 0; i < RUNS; i++) {
      const { page, first } = await gamePage(browser, base);
      firsts.push(first / 1000);
      sizes.push(page.transferred);
      fades.push(await fadeSeconds(page));
      if (i === 0) idle = await idleShare(page);
      await page.close();
    }
    const fadeEmulated = (FADE_STEPS - 1) * REFRESH_SECONDS;
    console.log(`game page transfer: ${(median(sizes) / 1e6).toFixed(3)} MB (target <= 1 MB)`);
    console.log(`first intro picture: ${median(firsts).toFixed(3)} s (target <= 1.0 s)`);
    console.log(`fade: ${median(fades).toFixed(3)} s against ${fadeEmulated.toFixed(3)} s emulated, ` +
                `${((median(fades) / fadeEmulated - 1) * 100).toFixed(1)}% (target within 5%)`);
    console.log(`idle game page: ${(idle * 100).toFixed(2)}% of a core (target < 1%)`);
    const manual = [];
    for (let i = 0; i < RUNS; i++) manual.push(await readerPage(browser, base + "/reader.html", "Main topics"));
    console.log(`reader shows the manual: ${median(manual.map((m) => m.total)).toFixed(3)} s, ` +
                `${median(manual.map((m) => m.afterBanner)).toFixed(3)} s after the banner's wait ` +
                `(target <= 0.5 s)`);
    // Page and native runs alternate, so that the machine's load hits both.
    const big = [], natives = [];
    for (let i = 0; i < RUNS; i++) {
      big.push(await readerPage(browser, base + "/reader.html?doc=bench-big.txt", "File: 'bench-big.txt'"));
      natives.push(nativeSeconds(documentFile));
    }
    const native = median(natives);
    const page = median(big.map((m) => m.afterBanner));
    console.log(`${DOCUMENT_MB} MB document: page ${page.toFixed(3)} s after the banner's wait ` +
                `(${median(big.map((m) => m.total)).toFixed(3)} s in all), native --to txt ` +
                `${native.toFixed(3)} s: ${(page / native).toFixed(2)}x (target <= 3x)`);
    const files = fs.readdirSync(site).filter((f) => f !== "bench-big.txt");
    console.log("page files: " + files.map((f) => `${f} ${fs.statSync(path.join(site, f)).size}`).join(", "));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(path.join(site, "bench-big.txt"), { force: true });
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
