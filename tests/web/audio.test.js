// The intro's sound from the page's WebAudio graph against the native
// game's --audio wav: capture of it: the same length within 1% and a
// correlation above 0.99.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn } = require("child_process");
const web = require("./support.js");

const RATE = 44100;
const SILENT = 0.02;
const MAX_LAG = 32;
// The intro's sound lasts 2.2 s; both captures run well past it.
const CAPTURED_SECONDS = 3.5;

let served, browser, work;

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), "tavx-web-audio-"));
  served = await web.startServer();
  browser = await web.openBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (served) served.server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The native game in SDL's offscreen window, ended by SIGTERM once the
// intro's sound has had its time: the capture then holds it whole.
async function nativeCapture() {
  const wav = path.join(work, "native.wav");
  const build = process.env.TAVX_BUILD;
  const game = spawn(path.join(build, "game/shell/tavarix"),
                     ["--display", "window", "--audio", "wav:" + wav], {
    env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy",
           TAVARIX_DATA: path.join(build, "game/shell") },
    stdio: "ignore",
  });
  const ended = new Promise((resolve) => game.on("exit", resolve));
  await new Promise((resolve) => setTimeout(resolve, CAPTURED_SECONDS * 1000));
  game.kill("SIGTERM");
  await ended;
  const bytes = fs.readFileSync(wav);
  assert.strictEqual(bytes.readUInt32LE(24), RATE);
  assert.strictEqual(bytes.readUInt16LE(34), 8, "8-bit samples");
  return Float32Array.from(bytes.subarray(44), (b) => (b - 128) / 128);
}

async function pageCapture() {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { window.TAVX_RECORD_AUDIO = true; });
  await page.goto(`http://127.0.0.1:${served.port}/`);
  await web.waitFor(page, "the first picture", () => TavxPage.web && TavxPage.web.frames > 0);
  await page.click("#screen");
  await page.waitForFunction(
    (n) => TavxPage.web.recording.reduce((sum, block) => sum + block.length, 0) >= n,
    { timeout: web.DEADLINE_MS }, CAPTURED_SECONDS * RATE);
  const samples = await page.evaluate(() => {
    const all = [];
    for (const block of TavxPage.web.recording) all.push(...block);
    return all;
  });
  await page.close();
  return Float32Array.from(samples);
}

// The first sound: from its first sample off silence to its last one
// before a tenth of a second of silence.
function firstSound(samples) {
  const start = samples.findIndex((s) => Math.abs(s) > SILENT);
  assert.ok(start >= 0, "a sound was played");
  let end = start, quiet = 0;
  for (let i = start; i < samples.length && quiet < RATE / 10; i++) {
    if (Math.abs(samples[i]) > SILENT) {
      end = i;
      quiet = 0;
    } else {
      quiet++;
    }
  }
  return samples.subarray(start, end + 1);
}

function correlation(a, b) {
  const n = Math.min(a.length, b.length);
  let ma = 0, mb = 0;
  for (let i = 0; i < n; i++) { ma += a[i]; mb += b[i]; }
  ma /= n; mb /= n;
  let ab = 0, aa = 0, bb = 0;
  for (let i = 0; i < n; i++) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) ** 2;
    bb += (b[i] - mb) ** 2;
  }
  return ab / Math.sqrt(aa * bb);
}

test("the intro's sound in the page matches the native capture", async () => {
  const [native, page] = await Promise.all([nativeCapture(), pageCapture()]);
  const want = firstSound(native), got = firstSound(page);
  assert.ok(Math.abs(got.length - want.length) <= want.length / 100,
            `lengths ${got.length} and ${want.length}`);
  // The two starts are found by a threshold; the best of a few samples
  // either way lines them up.
  let r = -1;
  for (let lag = -MAX_LAG; lag <= MAX_LAG; lag++) {
    const a = lag < 0 ? want.subarray(-lag) : want, b = lag > 0 ? got.subarray(lag) : got;
    r = Math.max(r, correlation(a, b));
  }
  assert.ok(r > 0.99, `correlation ${r}`);
});
