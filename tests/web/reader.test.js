// The reader's page in Chromium: the manual, a link followed and gone back
// from, a search with '/', Tab and the mouse wheel, the HTML conversion
// downloaded equal byte for byte to the native `quilview --to html`,
// documents opened by the file picker and by a drop on the page, and full
// screen by the button and Alt+Enter.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
const web = require("./support.js");

let served, browser, page, work;

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), "tavx-web-reader-"));
  served = await web.startServer();
  browser = await web.openBrowser();
  page = await web.openPage(browser, `http://127.0.0.1:${served.port}/reader.html`);
  await page.keys.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: work });
});

after(async () => {
  if (browser) await browser.close();
  if (served) served.server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

test("the manual is shown and a link is followed and gone back from", async () => {
  await web.waitForText(page, "Main topics");
  await web.settle(page);
  await web.press(page, "Enter");
  await web.waitForText(page, "Introduction");
  assert.ok(!(await web.screenText(page)).includes("Hypertext reader, version 1.0"));
  assert.ok(!(await web.screenText(page)).includes("Main topics"));
  await web.press(page, "Backspace");
  await web.waitForText(page, "Main topics");
});

test("Tab moves to the next link and the mouse follows one", async () => {
  // The third link of the title page, by Tab, then Enter.
  await web.press(page, "Tab");
  await web.press(page, "Tab");
  await web.press(page, "Enter");
  await web.waitForText(page, "The key C opens the conversion menu.");
  await web.press(page, "Backspace");
  await web.waitForText(page, "Main topics");
  // A click on the "[Index of all topics]" link's row.
  const lines = (await web.screenText(page)).split("\n");
  const row = lines.findIndex((line) => line.includes("[Index of all topics]"));
  const column = lines[row].indexOf("[Index") + 3;
  const box = await page.$eval("#screen", (s) => [s.getBoundingClientRect().left,
    s.getBoundingClientRect().top, s.clientWidth, s.clientHeight]);
  const rows = await page.evaluate(() => document.getElementById("frame").height / 8);
  await page.mouse.click(box[0] + (column + 0.5) * box[2] / 80,
                         box[1] + (row + 0.5) * box[3] / rows);
  await web.waitForText(page, "Greetings");
  await web.press(page, "h");
  await web.waitForText(page, "Main topics");
});

test("'/' finds a word on another page", async () => {
  assert.ok(!(await web.screenText(page)).includes("Greetings"));
  await web.press(page, "/");
  await web.type(page, "Greetings");
  await web.press(page, "Enter");
  await web.waitForText(page, "Greetings");
});

test("the HTML conversion downloads the native conversion's bytes", async () => {
  const native = spawnSync(path.join(process.env.TAVX_BUILD, "reader/ui/quilview"),
                           ["--to", "html", "-o", "-"]);
  assert.strictEqual(native.status, 0, String(native.stderr));
  await web.press(page, "c");
  await web.waitForText(page, "File conversion menu");
  await web.press(page, "2");
  await web.waitForText(page, "Write file 'QUILVIEW.HTM'? (y/N)");
  await web.press(page, "y");
  await web.waitForText(page, "saved successfully");
  const file = path.join(work, "QUILVIEW.HTM");
  await web.waitFor(page, "the download", () => TavxPage.web.downloads.length === 1);
  const deadline = Date.now() + web.DEADLINE_MS;
  while (!fs.existsSync(file) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  assert.ok(fs.readFileSync(file).equals(native.stdout), "the download equals --to html");
  assert.deepStrictEqual(page.errors, []);
});

test("the file picker opens a UTF-8 text, and ?doc= of a missing file says so", async () => {
  const picker = await page.$("#open-file");
  await picker.uploadFile(path.join(__dirname, "../fixtures/utf8/finnish.txt"));
  await web.waitForText(page, "File: 'finnish.txt'");
  assert.match(await web.screenText(page), /Hyvää päivää!\n *Öljyä, äyriäisiä ja Åland\./);

  const missing = await web.openPage(browser,
                                     `http://127.0.0.1:${served.port}/reader.html?doc=nothing.qvd`);
  await web.waitFor(missing, "the message",
                    () => document.getElementById("message").textContent !== "");
  assert.strictEqual(await missing.$eval("#message", (e) => e.textContent),
                     "nothing.qvd cannot be fetched: 404 Not Found");
  await missing.close();
});

// A drop as the browser makes it: a DataTransfer with the file, the bytes
// handed over from Node.
function drop(target, name, bytes) {
  return target.evaluate((n, data) => {
    const transfer = new DataTransfer();
    if (n !== null) transfer.items.add(new File([new Uint8Array(data)], n));
    else transfer.setData("text/plain", "not a file");
    const stage = document.getElementById("stage");
    for (const type of ["dragenter", "dragover", "drop"]) {
      stage.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true,
                                                cancelable: true }));
    }
  }, name, bytes === null ? [] : Array.from(bytes));
}

test("a file dropped on the page opens; a drop of no file keeps the document", async () => {
  const dropped = await web.openPage(browser, `http://127.0.0.1:${served.port}/reader.html`);
  await web.waitForText(dropped, "Main topics");
  const qvd = fs.readFileSync(path.join(__dirname, "../fixtures/viewer/links.qvd"));
  await drop(dropped, "my links.qvd", qvd);
  await web.waitForText(dropped, "File: 'my_links.qvd'");
  assert.match(await web.screenText(dropped), /line 12\n/);
  assert.strictEqual(await dropped.title(), "my_links.qvd - Quilview");
  await web.settle(dropped);
  const shown = await web.screenText(dropped);
  await drop(dropped, null, null);
  // The same document, which takes keys: the search prompt, then back.
  await web.press(dropped, "/");
  assert.match(await web.screenText(dropped), /\nline 12\n[^]*\n\/_\n$/);
  await web.press(dropped, "Escape");
  assert.strictEqual(await web.screenText(dropped), shown);
  assert.deepStrictEqual(dropped.errors, []);
  await dropped.close();
});

// Waits until #stage is in full screen (or none is) and the screen has
// been painted at a width more than (or equal to) width: the element
// changes before the page's fullscreenchange repaints.
function waitForFullScreen(target, full, width) {
  return web.waitFor(target, full ? "full screen, the screen grown" : "the window again",
                     (f, w) => {
                       const element = document.fullscreenElement;
                       const shown = document.getElementById("screen").clientWidth;
                       return f ? element && element.id === "stage" && shown > w
                                : element === null && shown === w;
                     }, full, width);
}

test("the button and Alt+Enter toggle full screen; Alt+Enter is no key", async () => {
  const full = await web.openPage(browser, `http://127.0.0.1:${served.port}/reader.html`);
  await web.waitForText(full, "Main topics");
  await web.settle(full);
  const shown = await web.screenText(full);
  const width = await full.$eval("#screen", (screen) => screen.clientWidth);
  await full.click("#fullscreen-button");
  await waitForFullScreen(full, true, width);
  // Alt is modifier 1 of the DevTools protocol.
  await web.press(full, "Enter", 1);
  await waitForFullScreen(full, false, width);
  await web.press(full, "Enter", 1);
  await waitForFullScreen(full, true, width);
  assert.strictEqual(await web.screenText(full), shown, "the reader took no Enter");
  assert.deepStrictEqual(full.errors, []);
  await full.close();
});
