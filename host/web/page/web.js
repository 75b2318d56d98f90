// The page side of host/web's presenter, for both pages: the frames on a
// canvas (the frame's own pixels on #frame, scaled to 4:3 on #screen: by
// the largest whole factor first, sharp, then smoothly the rest of the way),
// the text of each screen in #screen-text, keys as "MODS KEY" for the
// program to take (web_keys.cpp makes DOS key text of them), full screen,
// PNG downloads and the end of the program. Module.web is what the C++ side
// calls.
"use strict";

const TavxPage = (() => {
  const KEYMOD_SHIFT = 1, KEYMOD_CTRL = 2, KEYMOD_ALT = 4;
  const MODIFIER_KEYS = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "OS",
    "CapsLock", "NumLock", "ScrollLock", "Fn", "Dead", "Unidentified", "Process"]);
  const $ = (id) => document.getElementById(id);
  const keys = [];
  let wake = null;
  let pngName = "screen.png";
  let sharp = null;

  function showMessage(text) {
    const box = $("message");
    box.textContent = text;
    box.classList.add("shown");
  }

  function pushKey(text) {
    keys.push(text);
    if (wake) {
      const resolve = wake;
      wake = null;
      resolve();
    }
  }

  // The frame scaled into the largest 4:3 box that fits the stage.
  function paint() {
    const frame = $("frame"), screen = $("screen"), stage = $("stage");
    if (!frame.width) return;
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.min(stage.clientWidth, stage.clientHeight * 4 / 3));
    const height = width * 3 / 4;
    screen.style.width = width + "px";
    screen.style.height = height + "px";
    screen.width = Math.round(width * ratio);
    screen.height = Math.round(height * ratio);
    const factor = Math.max(1, Math.floor(Math.min(screen.width / frame.width,
                                                   screen.height / frame.height)));
    if (!sharp) sharp = document.createElement("canvas");
    sharp.width = frame.width * factor;
    sharp.height = frame.height * factor;
    const s = sharp.getContext("2d");
    s.imageSmoothingEnabled = false;
    s.drawImage(frame, 0, 0, sharp.width, sharp.height);
    const c = screen.getContext("2d");
    c.imageSmoothingEnabled = true;
    c.imageSmoothingQuality = "high";
    c.drawImage(sharp, 0, 0, screen.width, screen.height);
  }

  function savePng() {
    $("frame").toBlob((blob) => {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = pngName;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, "image/png");
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if ($("stage").requestFullscreen) $("stage").requestFullscreen().catch(() => {});
  }

  function onKey(event) {
    if (event.key === "Enter" && event.altKey) {
      toggleFullscreen();
    } else if (event.key === "PrintScreen") {
      savePng();
    } else if (event.metaKey || MODIFIER_KEYS.has(event.key)) {
      return;
    } else {
      const altGraph = event.getModifierState && event.getModifierState("AltGraph");
      const mods = (event.shiftKey ? KEYMOD_SHIFT : 0) |
                   (event.ctrlKey && !altGraph ? KEYMOD_CTRL : 0) |
                   (event.altKey && !altGraph ? KEYMOD_ALT : 0);
      pushKey(mods + " " + event.key);
    }
    event.preventDefault();
    if (web.onInput) web.onInput();
  }

  const web = {
    onInput: null,
    showPixels(rgba, width, height) {
      const frame = $("frame");
      if (frame.width !== width || frame.height !== height) {
        frame.width = width;
        frame.height = height;
      }
      frame.getContext("2d").putImageData(
        new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
      web.frames++;
      paint();
    },
    frames: 0,
    showText(text) {
      $("screen-text").textContent = text;
    },
    nextKey() {
      if (!keys.length) return null;
      web.takenAt = web.waits;
      return keys.shift();
    },
    // Waits of any kind begun, and their count when the last key was
    // taken: once the queue is empty and a wait has begun since, the
    // program has done what the keys asked.
    waits: 0,
    takenAt: 0,
    settled() {
      return keys.length === 0 && web.waits > web.takenAt;
    },
    // Whether the program waits for a key with no end, and how many such
    // waits have begun: tests and the benchmark wait on these.
    waitingForKey: false,
    keyWaits: 0,
    waitKey(ms, forKey) {
      web.waits++;
      if (keys.length) return Promise.resolve();
      if (forKey && !web.waitingForKey) web.keyWaits++;
      web.waitingForKey = forKey;
      return new Promise((resolve) => {
        let timer = null;
        wake = () => {
          if (timer !== null) clearTimeout(timer);
          web.waitingForKey = false;
          resolve();
        };
        if (ms >= 0) {
          timer = setTimeout(() => {
            wake = null;
            if (!forKey) web.waitingForKey = false;
            resolve();
          }, ms);
        }
      });
    },
    ended(status, message) {
      document.body.dataset.ended = String(status);
      if (message) showMessage(message);
    },
    pushKey,
  };

  function start(script, png) {
    pngName = png;
    if (typeof WebAssembly !== "object") {
      showMessage("This browser cannot run WebAssembly, which the program needs.");
      return;
    }
    const params = new URLSearchParams(location.search);
    const args = [];
    if (params.get("audio")) args.push("--audio", params.get("audio"));
    window.Module = {
      arguments: args,
      web,
      print: (text) => console.log(text),
      printErr: (text) => {
        console.error(text);
        showMessage(text);
      },
      onAbort: (what) => showMessage("The program stopped: " + what),
    };
    // The program's end unwinds its stack with an ExitStatus, which is no
    // error of the page.
    window.addEventListener("unhandledrejection", (event) => {
      if (event.reason && event.reason.name === "ExitStatus") event.preventDefault();
    });
    document.addEventListener("keydown", onKey);
    window.addEventListener("resize", paint);
    document.addEventListener("fullscreenchange", paint);
    $("png-button").addEventListener("click", savePng);
    $("fullscreen-button").addEventListener("click", toggleFullscreen);
    $("text-button").addEventListener("click", () => $("screen-text").classList.toggle("hidden"));
    const tag = document.createElement("script");
    tag.src = script;
    tag.onerror = () => showMessage(script + " could not be loaded.");
    document.body.appendChild(tag);
    $("screen").focus();
  }

  return { start, web };
})();
