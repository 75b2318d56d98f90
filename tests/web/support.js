// What the browser tests share: the pages served on localhost, Chromium
// headless, keys sent as the DevTools protocol's key events (so that "ä"
// arrives as a keydown with key "ä", as on a Finnish keyboard), and waits
// on what the page says, each with a deadline.
"use strict";
const path = require("path");
const puppeteer = require("puppeteer-core");
const { serve } = require(path.join(__dirname, "../../host/web/serve.js"));

const SITE = process.env.TAVX_WEB_SITE;
const DEADLINE_MS = 20000;

function startServer() {
  return new Promise((resolve) => serve(SITE, 0, (server, port) => resolve({ server, port })));
}

async function openBrowser() {
  return puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--autoplay-policy=no-user-gesture-required"],
  });
}

// Opens url and collects the page's errors, which fail the tests that ask.
async function openPage(browser, url) {
  const page = await browser.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  page.keys = await page.createCDPSession();
  await page.goto(url);
  return page;
}

async function waitFor(page, what, fn, ...args) {
  try {
    return await page.waitForFunction(fn, { timeout: DEADLINE_MS, polling: 20 }, ...args);
  } catch (error) {
    const text = await page.$eval("#screen-text", (e) => e.textContent).catch(() => "");
    throw new Error(`waited in vain for ${what}; the screen's text:\n${text}\n` +
                    `errors: ${page.errors.join("; ")}`);
  }
}

const NAMED = { Enter: 13, Escape: 27, Tab: 9, Backspace: 8, ArrowUp: 38, ArrowDown: 40,
                ArrowLeft: 37, ArrowRight: 39, PageUp: 33, PageDown: 34, Home: 36, End: 35 };

async function settle(page) {
  await waitFor(page, "the program to take the keys", () => TavxPage.web.settled());
}

// One key: a name ("Enter") or a character ("ä"), then waits until the
// program has taken it and waits again.
async function press(page, key, modifiers = 0) {
  const code = NAMED[key];
  const event = { key, modifiers, windowsVirtualKeyCode: code || 0 };
  if (code === undefined) event.text = key;
  if (code === 13) event.text = "\r";
  await page.keys.send("Input.dispatchKeyEvent", { type: "keyDown", ...event });
  await page.keys.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
  await settle(page);
}

async function type(page, text) {
  for (const ch of text) await press(page, ch);
}

function screenText(page) {
  return page.$eval("#screen-text", (e) => e.textContent);
}

async function waitForText(page, text) {
  await waitFor(page, JSON.stringify(text),
                (t) => document.getElementById("screen-text").textContent.includes(t), text);
}

module.exports = { startServer, openBrowser, openPage, waitFor, settle, press, type, screenText,
                   waitForText, DEADLINE_MS };
