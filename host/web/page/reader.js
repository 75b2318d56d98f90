// The reader's page: the manual, or the document of ?doc=URL, of the file
// picker or of a file dropped on the page, each in a new run of the reader
// with the document in the page's memory file system under /docs. Files
// the conversion menu writes arrive as downloads.
"use strict";
(() => {
  const DOCS = "/docs/";

  // A name the memory file system and the reader's messages can take.
  function safeName(name) {
    const cleaned = (name || "").replace(/[^A-Za-z0-9._-]/g, "_").replace(/^\.+/, "");
    return cleaned || "document.qvd";
  }

  // The reader runs in /docs, so that it names the document as the user
  // does and writes its conversions beside it.
  function runDocument(name, bytes) {
    const file = safeName(name);
    document.title = file + " - Quilview";
    return TavxPage.run({ factory: "createQuilview", args: [file], files: { [DOCS + file]: bytes },
                          folder: DOCS, downloads: true });
  }

  function runManual() {
    return TavxPage.run({ factory: "createQuilview", args: [], downloads: true });
  }

  async function openUrl(url) {
    let response;
    try {
      response = await fetch(url);
    } catch (error) {
      TavxPage.showMessage(`${url} cannot be fetched: ${error.message}`);
      return;
    }
    if (!response.ok) {
      TavxPage.showMessage(`${url} cannot be fetched: ${response.status} ${response.statusText}`);
      return;
    }
    const bytes = new Uint8Array(await response.arrayBuffer());
    const name = new URL(url, location.href).pathname.split("/").pop();
    runDocument(name, bytes);
  }

  async function openFile(file) {
    runDocument(file.name, new Uint8Array(await file.arrayBuffer()));
  }

  (async () => {
    if (!await TavxPage.start("quilview.js", "quilview.png")) return;
    document.getElementById("open-file").addEventListener("change", (event) => {
      if (event.target.files.length) openFile(event.target.files[0]);
      event.target.value = "";
    });
    document.addEventListener("dragover", (event) => event.preventDefault());
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      if (event.dataTransfer.files.length) openFile(event.dataTransfer.files[0]);
    });
    const doc = new URLSearchParams(location.search).get("doc");
    if (doc) openUrl(doc);
    else runManual();
  })();
})();
