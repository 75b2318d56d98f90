// The page side of host/web's presenter, for both pages: the frames on a
// canvas (the frame's own pixels on #frame, scaled to 4:3 on #screen: by
// the largest whole factor first, sharp, then smoothly the rest of the way),
// the text of each screen in #screen-text, keys and mouse events for the
// program to take (web_keys.cpp and web_host.cpp make DOS key text of
// them), full screen, PNG downloads, the files a program writes offered as
// downloads, and the end of the program. While the page is hidden the
// program's waits end only when it is shown again or a key comes.
//
// Each run of a program is a session: the object the C++ side calls as
// Module.web. A page that starts a program anew (the reader opening
// another document) closes the old session, whose waits then never end.
"use strict";

const TavxPage = (() => {
  const KEYMOD_SHIFT = 1, KEYMOD_CTRL = 2, KEYMOD_ALT = 4;
  const MOUSE_CLICK = 1, MOUSE_WHEEL_UP = 2, MOUSE_WHEEL_DOWN = 3;
  // Samples per pull of the sound: 46 ms at 44 100 a second.
  const AUDIO_BLOCK = 2048;
  const MODIFIER_KEYS = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "OS",
    "CapsLock", "NumLock", "ScrollLock", "Fn", "Dead", "Unidentified", "Process"]);
  const $ = (id) => document.getElementById(id);
  let pngName = "screen.png";
  let sharp = null;
  let session = null;
  const inputListeners = [];

  function showMessage(text) {
    const box = $("message");
    box.textContent = text;
    box.classList.toggle("shown", text !== "");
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

  function download(blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  function savePng() {
    $("frame").toBlob((blob) => download(blob, pngName), "image/png");
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if ($("stage").requestFullscreen) $("stage").requestFullscreen().catch(() => {});
  }

  function input() {
    for (const listener of inputListeners) listener();
  }

  function onKey(event) {
    if (event.key === "Enter" && event.altKey) {
      toggleFullscreen();
    } else if (event.key === "PrintScreen") {
      savePng();
    } else if (event.metaKey || MODIFIER_KEYS.has(event.key)) {
      return;
    } else if (session) {
      const altGraph = event.getModifierState && event.getModifierState("AltGraph");
      const mods = (event.shiftKey ? KEYMOD_SHIFT : 0) |
                   (event.ctrlKey && !altGraph ? KEYMOD_CTRL : 0) |
                   (event.altKey && !altGraph ? KEYMOD_ALT : 0);
      session.pushKey(mods + " " + event.key);
    }
    event.preventDefault();
    input();
  }

  // Mouse events in the shown screen's own CSS pixels.
  function mouse(kind, event) {
    const screen = $("screen");
    if (!session) return;
    session.pushKey(`M ${kind} ${Math.floor(event.offsetX)} ${Math.floor(event.offsetY)} ` +
                    `${screen.clientWidth} ${screen.clientHeight}`);
    input();
  }

  function newSession() {
    const keys = [];
    let wake = null;
    const web = {
      closed: false,
      // Frames shown and when each was (performance.now()): for the tests
      // and the benchmark.
      frames: 0,
      frameTimes: [],
      // Waits begun, and their count when the last key was taken: tests
      // and the benchmark wait on them (settled).
      waits: 0,
      takenAt: 0,
      downloads: [],
      pushKey(text) {
        keys.push(text);
        if (wake) {
          const resolve = wake;
          wake = null;
          resolve();
        }
      },
      // The program has done what the keys asked: it took them all and
      // has begun a second wait since (a dialog's drop of keys typed ahead
      // polls once before it waits).
      settled() {
        return keys.length === 0 && web.waits >= web.takenAt + 2;
      },
      showPixels(rgba, width, height) {
        if (web.closed) return;
        const frame = $("frame");
        if (frame.width !== width || frame.height !== height) {
          frame.width = width;
          frame.height = height;
        }
        frame.getContext("2d").putImageData(
          new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
        web.frames++;
        web.frameTimes.push(performance.now());
        paint();
      },
      showText(text) {
        if (!web.closed) $("screen-text").textContent = text;
      },
      nextKey() {
        if (web.closed || !keys.length) return null;
        web.takenAt = web.waits;
        return keys.shift();
      },
      waitKey(ms) {
        if (web.closed) return new Promise(() => {});
        web.waits++;
        if (keys.length) return Promise.resolve();
        // A hidden page's program waits for the page to be shown again,
        // without a timer: nothing polls while no one can see it, and it
        // goes on from where it was (its clock has run on meanwhile).
        return new Promise((resolve) => {
          let timer = null;
          const arm = () => {
            if (!document.hidden) timer = setTimeout(done, ms);
          };
          const shown = () => {
            if (!document.hidden && timer === null) done();
          };
          const done = () => {
            clearTimeout(timer);
            document.removeEventListener("visibilitychange", shown);
            wake = null;
            resolve();
          };
          document.addEventListener("visibilitychange", shown);
          arm();
          wake = done;
        });
      },
      ended(status, message) {
        document.body.dataset.ended = String(status);
        if (message) showMessage(message);
      },
      close() {
        web.closed = true;
        wake = null;
        web.closeAudio();
      },
    };
    return addAudio(web);
  }

  // The program's sound for a session: a node that pulls its samples from
  // the program, in a context that browsers start only after a key or a
  // click. web.recording: an array that gets a copy of every block played
  // (window.TAVX_RECORD_AUDIO set before the page loads asks for it).
  function addAudio(web) {
    web.audio = null;
    web.recording = window.TAVX_RECORD_AUDIO ? [] : null;
    web.openAudio = (rate, pull) => {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return false;
      const context = new Context({ sampleRate: rate });
      const node = context.createScriptProcessor(AUDIO_BLOCK, 0, 1);
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        if (web.closed) {
          out.fill(0);
          return;
        }
        out.set(pull(out.length));
        if (web.recording) web.recording.push(Float32Array.from(out));
      };
      node.connect(context.destination);
      web.audio = { context, node };
      if (context.state !== "running") inputListeners.push(() => context.resume());
      return true;
    };
    web.closeAudio = () => {
      if (!web.audio) return;
      web.audio.node.disconnect();
      web.audio.context.close();
      web.audio = null;
    };
    return web;
  }

  // Offers the files the program renames into place as downloads.
  function offerDownloads(m, web) {
    // The file output writes a temporary file and renames it into
    // place: the rename is the moment the file is whole.
    const rename = m.FS.rename;
    m.FS.rename = (from, to) => {
      rename(from, to);
      // The page reads what the program wrote, whatever its mode.
      const checked = !m.FS.ignorePermissions;
      m.FS.ignorePermissions = true;
      let bytes;
      try {
        bytes = m.FS.readFile(to);
      } finally {
        if (checked) m.FS.ignorePermissions = false;
      }
      const name = to.substring(to.lastIndexOf("/") + 1);
      web.downloads.push({ name, size: bytes.length });
      download(new Blob([bytes]), name);
    };
  }

  // Starts the program: options.factory (the emscripten module's factory
  // function, from options.script), options.args, options.files ({path:
  // bytes} put in the memory file system first), options.environment
  // (variables the program sees), options.folder (the
  // working folder), options.downloads (offer the files the program renames
  // into place).
  function run(options) {
    if (session) session.close();
    delete document.body.dataset.ended;
    showMessage("");
    const web = newSession();
    session = web;
    const module = {
      arguments: options.args || [],
      web,
      print: (text) => console.log(text),
      printErr: (text) => {
        console.error(text);
        if (!web.closed) showMessage(text);
      },
      onAbort: (what) => showMessage("The program stopped: " + what),
      onExit: (status) => web.ended(status, ""),
      preRun: [(m) => {
        for (const [file, bytes] of Object.entries(options.files || {})) {
          m.FS.mkdirTree(file.substring(0, file.lastIndexOf("/")) || "/");
          m.FS.writeFile(file, bytes);
        }
        if (options.environment) Object.assign(m.ENV, options.environment);
        if (options.folder) m.FS.chdir(options.folder);
        if (options.downloads) offerDownloads(m, web);
      }],
    };
    window[options.factory](module).catch((error) => {
      if (!error || error.name !== "ExitStatus") showMessage("The program stopped: " + error);
    });
    return web;
  }

  function loadScript(script) {
    return new Promise((resolve, reject) => {
      const tag = document.createElement("script");
      tag.src = script;
      tag.onload = resolve;
      tag.onerror = () => reject(new Error(script + " could not be loaded."));
      document.body.appendChild(tag);
    });
  }

  // Sets the page up for a program: its script, its screenshot's name.
  async function start(script, png) {
    pngName = png;
    if (typeof WebAssembly !== "object") {
      showMessage("This browser cannot run WebAssembly, which the program needs.");
      return false;
    }
    // The program's end unwinds its stack with an ExitStatus, which is no
    // error of the page.
    window.addEventListener("unhandledrejection", (event) => {
      if (event.reason && event.reason.name === "ExitStatus") event.preventDefault();
    });
    document.addEventListener("keydown", onKey);
    window.addEventListener("resize", paint);
    document.addEventListener("fullscreenchange", paint);
    const screen = $("screen");
    document.addEventListener("pointerdown", input);
    screen.addEventListener("click", (event) => mouse(MOUSE_CLICK, event));
    screen.addEventListener("wheel", (event) => {
      event.preventDefault();
      if (event.deltaY) mouse(event.deltaY < 0 ? MOUSE_WHEEL_UP : MOUSE_WHEEL_DOWN, event);
    }, { passive: false });
    $("png-button").addEventListener("click", savePng);
    $("fullscreen-button").addEventListener("click", toggleFullscreen);
    $("text-button").addEventListener("click", () => $("screen-text").classList.toggle("hidden"));
    try {
      await loadScript(script);
    } catch (error) {
      showMessage(error.message);
      return false;
    }
    screen.focus();
    return true;
  }

  return {
    start, run, showMessage, onInput: (f) => inputListeners.push(f),
    get web() { return session; },
  };
})();
