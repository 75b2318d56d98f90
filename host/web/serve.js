// A static server for the pages on localhost, for `make web-run`, the tests
// and the benchmark: node serve.js FOLDER [PORT] (0 or none: any free port).
// Prints the address once listening. Files go out gzip'd when the browser
// takes it, as a real server would send them; only files below FOLDER are
// served.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".qvd": "application/octet-stream",
  ".txt": "text/plain; charset=utf-8", ".png": "image/png",
};

function serve(root, port, onListening) {
  root = path.resolve(root);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://localhost");
    let file = path.resolve(root, "." + decodeURIComponent(url.pathname));
    if (file !== root && !file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    if (file === root) file = path.join(root, "index.html");
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      const headers = {
        "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
      };
      if (/\bgzip\b/.test(request.headers["accept-encoding"] || "")) {
        body = zlib.gzipSync(body, { level: 9 });
        headers["Content-Encoding"] = "gzip";
      }
      headers["Content-Length"] = body.length;
      response.writeHead(200, headers).end(body);
    });
  });
  server.listen(port, "127.0.0.1", () => onListening(server, server.address().port));
  return server;
}

if (require.main === module) {
  const root = process.argv[2];
  if (!root) {
    console.error("Usage: node serve.js FOLDER [PORT]");
    process.exit(2);
  }
  serve(root, Number(process.argv[3] || 0), (server, port) => {
    console.log(`Serving ${root} at http://127.0.0.1:${port}/ (game) and ` +
                `http://127.0.0.1:${port}/reader.html (reader); Ctrl+C stops.`);
  });
}

module.exports = { serve };
