#!/usr/bin/env python3
"""Local page server for the tests and the headless demo.

Every host name is mapped to this server, so it answers any Host with a small page that names
the host and the path. Each request is appended to a JSON-lines log (host, path, query, Accept),
and each page sends a beacon to /__loaded once its onload has fired.
"""
import argparse
import os
import html
import json
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

PAGE = """<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>{title}</title>
<style>body{{font-family:sans-serif;margin:24px;background:#fff;color:#123}}
h1{{font-size:20px;color:#1d4f91}}</style></head>
<body><h1>{title}</h1><p>本地测试页面 · {path}</p>
<p><a href="/next.html">下一页</a></p>
<script>addEventListener('load', function () {{
  new Image().src = '/__loaded?page=' + encodeURIComponent(location.href);
}});</script>
</body></html>
"""


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    log_lock = threading.Lock()
    log_file = None

    def record(self):
        parts = urlsplit(self.path)
        entry = {
            "time": time.time(),
            "method": self.command,
            "host": self.headers.get("Host", ""),
            "path": parts.path,
            "query": parts.query,
            "accept": self.headers.get("Accept", ""),
        }
        with self.log_lock:
            self.log_file.write(json.dumps(entry, ensure_ascii=False) + "\n")
            self.log_file.flush()
        return entry

    def send(self, status, ctype, body):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_GET(self):
        entry = self.record()
        if entry["path"] in ("/__loaded", "/favicon.ico"):
            self.send(204 if entry["path"] == "/__loaded" else 404, "text/plain", b"")
            return
        host = entry["host"].split(":")[0]
        title = html.escape(host + entry["path"])
        body = PAGE.format(title=title, path=html.escape(self.path)).encode("utf-8")
        self.send(200, "text/html; charset=utf-8", body)

    do_HEAD = do_GET

    def log_message(self, fmt, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    Handler.log_file = open(args.log, "a", encoding="utf-8")
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
