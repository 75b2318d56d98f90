// The game's page in Chromium: the intro picture pixel for pixel as the
// native platform draws it, the help in the reader and back, the keys
// through the menu into a new game with Finnish letters in its name, the
// credits, days, a hidden tab coming back to the same day, Esc ending the
// game back to the menu picture, and the farewell at the end.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
const web = require("./support.js");

let served, browser, page, work, menuPicture;

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), "tavx-web-"));
  served = await web.startServer();
  browser = await web.openBrowser();
  // A frozen clock at which the first day draws no event.
  const clock = spawnSync(process.env.TAVX_FRAME_PROBE, ["--quiet-clock"]);
  assert.strictEqual(clock.status, 0, String(clock.stderr));
  const at = String(clock.stdout).trim();
  page = await web.openPage(browser, `http://127.0.0.1:${served.port}/?audio=none&lang=fi&clock=${at}`);
});

after(async () => {
  if (browser) await browser.close();
  if (served) served.server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The frame's pixels against a PNG, in the page: the count of pixels that
// differ and both sizes.
function compareFrame(pngUrl) {
  return page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const want = context.getImageData(0, 0, image.width, image.height).data;
    const frame = document.getElementById("frame");
    const got = frame.getContext("2d").getImageData(0, 0, frame.width, frame.height).data;
    let differ = 0;
    for (let i = 0; i < Math.min(want.length, got.length); i += 4) {
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) differ++;
    }
    return { differ, want: [image.width, image.height], got: [frame.width, frame.height] };
  }, pngUrl);
}

// Waits until the frame equals the 320x200 picture at url, pixel for pixel.
async function expectFrame(url) {
  let compared;
  for (const deadline = Date.now() + web.DEADLINE_MS; Date.now() < deadline;) {
    compared = await compareFrame(url);
    if (compared.differ === 0 && compared.got[0] === 320) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.deepStrictEqual(compared, { differ: 0, want: [320, 200], got: [320, 200] });
}

test("the intro picture equals the native frame pixel for pixel", async () => {
  const png = path.join(work, "zizio.png");
  const probe = spawnSync(process.env.TAVX_FRAME_PROBE,
                          [path.join(process.env.TAVX_BUILD, "game/shell"), work, png]);
  assert.strictEqual(probe.status, 0, String(probe.stderr));
  await web.waitFor(page, "the first picture", () => TavxPage.web && TavxPage.web.frames > 0);
  await web.settle(page);
  // The picture is drawn once the game waits for Enter; until then the
  // frame may still be the text screen before it.
  await expectFrame("data:image/png;base64," + fs.readFileSync(png).toString("base64"));
});

test("the help opens the reader in the page and Esc returns to the menu", async () => {
  for (let i = 0; i < 3; i++) await web.press(page, "Enter");
  const menu = await page.evaluate(() => TavxPage.web.frames);
  await web.press(page, "5");
  await web.waitForText(page, "File: 'tavx.qvd'");
  const rows = await page.evaluate(() => document.getElementById("frame").height / 8);
  assert.strictEqual(rows, 50, "the reader's 80x50 screen");
  await web.press(page, "Escape");
  await web.waitFor(page, "the menu picture", () => {
    const frame = document.getElementById("frame");
    return frame.width === 320 && frame.height === 200;
  });
  assert.ok(await page.evaluate(() => TavxPage.web.frames) > menu);
  assert.strictEqual(await web.screenText(page), "", "the menu picture has no text");
  await web.settle(page);
  menuPicture = await page.$eval("#frame", (frame) => frame.toDataURL());
});

test("the credits play through and return to the menu", async () => {
  await page.evaluate(() => {
    const text = document.getElementById("screen-text");
    window.seenTexts = [];
    new MutationObserver(() => {
      const shown = text.textContent.trim();
      if (shown !== window.seenTexts[window.seenTexts.length - 1]) window.seenTexts.push(shown);
    }).observe(text, { childList: true, characterData: true, subtree: true });
  });
  await web.press(page, "4");
  await web.waitFor(page, "the menu after the last caption", () => {
    const seen = window.seenTexts, captions = seen.filter((t) => t !== "");
    const coding = captions.indexOf("Koodaus");
    return coding >= 0 && captions.lastIndexOf("Bril") > coding && seen[seen.length - 1] === "";
  });
  const captions = (await page.evaluate(() => window.seenTexts)).filter((t) => t !== "");
  assert.deepStrictEqual(captions,
                         ["Peli-idea", "Zizio", "Suunnittelu", "Zizio", "Bril", "Koodaus", "Bril"]);
  assert.deepStrictEqual(await page.$eval("#frame", (f) => [f.width, f.height]), [320, 200]);
  assert.deepStrictEqual(page.errors, []);
});

test("keys reach the menu and start a game named with Finnish letters", async () => {
  await web.press(page, "1");
  await web.waitForText(page, "Keksi supermarketketjullesi nimi:");
  await web.type(page, "Äijälä Öy");
  assert.match(await web.screenText(page), /║Äijälä Öy█ *║/);
  await web.press(page, "Enter");
  await web.waitForText(page, "Pääjohtajan nimi:");
  await web.type(page, "Pomo");
  await web.press(page, "Enter");
  await web.press(page, "1");
  await web.waitForText(page, "Päivä:");
  assert.match(await web.screenText(page), /Nimi: +Äijälä Öy\n/);
  assert.match(await web.screenText(page), /Enter +siirry seuraavaan päivään +Esc +Lopetus/);
});

function dayOf(text) {
  const found = /Päivä: *(\d+)/.exec(text);
  return found ? Number(found[1]) : null;
}

// Enter on the day screen, then the next day's screen.
async function nextDay() {
  const day = dayOf(await web.screenText(page));
  assert.notStrictEqual(day, null, "the day screen");
  await web.press(page, "Enter");
  await web.waitFor(page, "the next day", (n) => {
    const found = /Päivä: *(\d+)/.exec(document.getElementById("screen-text").textContent);
    return found && Number(found[1]) === n;
  }, day + 1);
}

test("Enter advances the day", async () => {
  await nextDay();
});

// The page as a hidden tab's: document.hidden and its event, as the
// browser sets them.
function setHidden(hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true,
                                                         get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

test("a hidden tab waits without polling and goes on from the same day", async () => {
  const before = await web.screenText(page);
  await setHidden(true);
  const waits = await page.evaluate(() => TavxPage.web.waits);
  await new Promise((resolve) => setTimeout(resolve, 500));
  // The day screen polls for keys every few milliseconds while shown.
  assert.ok(await page.evaluate(() => TavxPage.web.waits) <= waits + 1, "no waits while hidden");
  // Frozen and woken, as the browser does with a tab in the background.
  await page.keys.send("Page.setWebLifecycleState", { state: "frozen" });
  await page.keys.send("Page.setWebLifecycleState", { state: "active" });
  await setHidden(false);
  await web.waitFor(page, "the polls again", (n) => TavxPage.web.waits > n + 2, waits);
  assert.strictEqual(await web.screenText(page), before);
  await nextDay();
});

test("days go on until Esc ends the game and the menu comes back", async () => {
  for (let i = 0; i < 3; i++) await nextDay();
  await web.press(page, "Escape");
  await expectFrame(menuPicture);
  assert.strictEqual(await web.screenText(page), "");
});

test("quitting shows the farewell and ends the program", async () => {
  const frames = await page.evaluate(() => TavxPage.web.frames);
  await web.press(page, "Escape");
  await web.press(page, "k");
  assert.ok(await page.evaluate(() => TavxPage.web.frames) > frames, "the farewell is drawn");
  await page.keys.send("Input.dispatchKeyEvent",
                       { type: "keyDown", key: "Enter", text: "\r", windowsVirtualKeyCode: 13 });
  await web.waitFor(page, "the end", () => document.body.dataset.ended === "0");
  assert.deepStrictEqual(page.errors, []);
});

test("a browser without DecompressionStream gets a clear message", async () => {
  const bare = await browser.newPage();
  await bare.evaluateOnNewDocument(() => { delete window.DecompressionStream; });
  bare.errors = [];
  await bare.goto(`http://127.0.0.1:${served.port}/?audio=none`);
  await web.waitFor(bare, "the end", () => document.body.dataset.ended === "1");
  const message = await bare.$eval("#message", (e) => e.textContent);
  assert.match(message, /Archive cannot be unpacked, this browser has no DecompressionStream/);
  assert.match(message, /PICDATA\.BIN/);
  await bare.close();
});

// The language as on Linux: the browser's list (LANGUAGE), ?lang= first;
// the name prompt tells which.
test("the page's language follows the browser's list, ?lang= first", async () => {
  const english = "Name your supermarket chain:", finnish = "Keksi supermarketketjullesi nimi:";
  const cases = [
    { languages: ["en-GB", "fi"], query: "", text: english },
    { languages: ["de-DE", "en"], query: "", text: english },
    { languages: ["fi-FI"], query: "", text: finnish },
    { languages: ["en-US"], query: "&lang=fi", text: finnish },
    { languages: ["fi-FI"], query: "&lang=en", text: english },
  ];
  for (const { languages, query, text } of cases) {
    const tab = await browser.newPage();
    tab.errors = [];
    tab.keys = await tab.createCDPSession();
    await tab.evaluateOnNewDocument((list) => {
      Object.defineProperty(navigator, "languages", { get: () => list });
    }, languages);
    await tab.goto(`http://127.0.0.1:${served.port}/?audio=none${query}`);
    await web.waitFor(tab, "the first picture", () => TavxPage.web && TavxPage.web.frames > 0);
    await web.settle(tab);
    for (let i = 0; i < 3; i++) await web.press(tab, "Enter");
    await web.press(tab, "1");
    await web.waitForText(tab, text);
    assert.deepStrictEqual(tab.errors, [], JSON.stringify(languages) + query);
    await tab.close();
  }
});
