#!/usr/bin/env python3
"""Local page server for the tests and the headless demo.

Every host name is mapped to this server, so it answers any Host with a small page that names
the host and the path. Each request is appended to a JSON-lines log (host, path, query, Accept,
Accept-Language, Cookie, User-Agent). Each page sets a persistent and a session cookie and a local-storage value, and sends a
beacon to /__loaded once its onload has fired, saying whether the storage value was already there,
and one to /__painted once a frame of it has been drawn (a page out of sight draws none).

With --tls-dir DIR the same port also speaks HTTPS, with a self-signed certificate made in DIR at
start (openssl): a browser must refuse it. Each TLS handshake is logged (path /__tls, "accepted"
or "refused"). With --front NAME every page that is not one of the fixtures below is the fixture
NAME (a test's own start pages).

Fixtures for the browser tests:
  /fixture/NAME          tests/harness/fixtures/NAME
  /download/N/NAME       an attachment of N bytes
  /slow/N/NAME           the same, sent slowly (16 KiB every 100 ms)
  /broken/N/NAME         announces N bytes, sends half, then drops the connection
  /status/CODE           an error page with that status
  /hang                  never answers (gives up after 60 s)
  /reset                 starts a page, then resets the connection
  /loop                  redirects to itself
  /__result?...          a fixture's report; only logged
  /ws/ping?every=S       a WebSocket that sends "ping N" every S seconds (default 5) for 10 minutes
                         at most, as a game server pings its players; each message sent and
                         received is logged (path /ws/ping, "sent" or "received", with its time)
"""
import argparse
import html
import json
import os
import re
import socket
import ssl
import struct
import subprocess
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

import pingsocket

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")

PAGE = """<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>{title}</title>
<style>body{{font-family:sans-serif;margin:24px;background:#fff;color:#123}}
h1{{font-size:20px;color:#1d4f91}}</style></head>
<body><h1>{title}</h1><p>本地测试页面 · {path}</p>
<p><a href="/next.html">下一页</a></p>
<script>
// The viewport the page is given, as its first script sees it, then at each stage and resize.
function reportSize(when) {{
  new Image().src = '/__result?name=size&page=' + encodeURIComponent(location.href) + '&when=' + when
    + '&w=' + innerWidth + '&h=' + innerHeight + '&hidden=' + document.hidden;
}}
reportSize('script');
addEventListener('DOMContentLoaded', function () {{ reportSize('ready'); }});
addEventListener('resize', function () {{ reportSize('resize'); }});
addEventListener('load', function () {{
  reportSize('load');
  console.warn('test page loaded: ' + location.href);
  var kept = localStorage.getItem('kept');
  localStorage.setItem('kept', 'yes');
  new Image().src = '/__loaded?page=' + encodeURIComponent(location.href) + '&kept=' + kept
    + '&agent=' + encodeURIComponent(navigator.userAgent);
}});
// Once a frame of the page has been drawn: only a page in sight, in a window that is shown.
requestAnimationFrame(function () {{ requestAnimationFrame(function () {{
  new Image().src = '/__painted?page=' + encodeURIComponent(location.href);
}}); }});</script>
</body></html>
"""


def payload(size):
    """Deterministic bytes, so a test can check a download byte for byte."""
    return bytes((i * 7 + 3) % 251 for i in range(size))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    log_lock = threading.Lock()
    log_file = None
    front = None

    @classmethod
    def log_entry(cls, entry):
        with cls.log_lock:
            cls.log_file.write(json.dumps(entry, ensure_ascii=False) + "\n")
            cls.log_file.flush()

    def record(self):
        parts = urlsplit(self.path)
        entry = {
            "time": time.time(),
            "method": self.command,
            "host": self.headers.get("Host", ""),
            "path": parts.path,
            "query": parts.query,
            "accept": self.headers.get("Accept", ""),
            "language": self.headers.get("Accept-Language", ""),
            "cookie": self.headers.get("Cookie", ""),
            "agent": self.headers.get("User-Agent", ""),
        }
        self.log_entry(entry)
        return entry


    def note(self, path, **fields):
        """A log entry of the server's own, beside the requests'."""
        self.log_entry(dict(time=time.time(), host=self.headers.get("Host", ""), path=path, **fields))

    def send(self, status, ctype, body, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def attachment(self, size, name):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Disposition", 'attachment; filename="%s"' % name)
        self.send_header("Content-Length", str(size))
        self.end_headers()

    def do_GET(self):
        entry = self.record()
        path = entry["path"]
        if path in ("/__loaded", "/__painted", "/__result"):
            self.send(204, "text/plain", b"")
            return
        if path == "/favicon.ico":
            self.send(404, "text/plain", b"")
            return
        m = re.fullmatch(r"/fixture/([\w.-]+)", path)
        if m:
            fixture = os.path.join(FIXTURES, m.group(1))
            if os.path.isfile(fixture):
                ctype = "text/javascript" if fixture.endswith(".js") else "text/html; charset=utf-8"
                with open(fixture, "rb") as f:
                    self.send(200, ctype, f.read())
            else:
                self.send(404, "text/plain", b"no such fixture")
            return
        m = re.fullmatch(r"/(download|slow|broken)/(\d+)/([\w.-]+)", path)
        if m:
            kind, size, name = m.group(1), int(m.group(2)), m.group(3)
            data = payload(size)
            self.attachment(size, name)
            if kind == "download":
                self.wfile.write(data)
            elif kind == "broken":
                self.wfile.write(data[: size // 2])
                self.wfile.flush()
                self.reset_connection()
            else:
                for start in range(0, size, 16384):
                    self.wfile.write(data[start:start + 16384])
                    self.wfile.flush()
                    time.sleep(0.1)
            return
        m = re.fullmatch(r"/status/(\d{3})", path)
        if m:
            code = int(m.group(1))
            self.send(code, "text/html; charset=utf-8",
                      ("<html><body><h1>%d</h1></body></html>" % code).encode())
            return
        if path == "/hang":
            time.sleep(60)
            self.close_connection = True
            return
        if path == "/reset":
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"<html><body><p>" + b"x" * 1000)
            self.wfile.flush()
            self.reset_connection()
            return
        if path == "/loop":
            self.send(302, "text/plain", b"", [("Location", "/loop")])
            return
        if path == "/ws/ping" and self.headers.get("Upgrade", "").lower() == "websocket":
            every = float(parse_qs(entry["query"]).get("every", ["5"])[0])
            pingsocket.serve(self, every, lambda **fields: self.note(path, **fields))
            return
        if self.front:
            with open(os.path.join(FIXTURES, self.front), "rb") as f:
                self.send(200, "text/html; charset=utf-8", f.read())
            return
        host = entry["host"].split(":")[0]
        title = html.escape(host + path)
        body = PAGE.format(title=title, path=html.escape(self.path)).encode("utf-8")
        self.send(200, "text/html; charset=utf-8", body, [
            ("Set-Cookie", "persistent=1; Max-Age=31536000; Path=/"),
            ("Set-Cookie", "session=1; Path=/"),
        ])

    def reset_connection(self):
        """Drops the connection as a failing network does: a reset, with no orderly end first."""
        time.sleep(0.3)
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.close_connection = True
        # Closing the descriptor itself: the server would otherwise shut the socket down cleanly.
        os.close(self.connection.detach())

    do_HEAD = do_GET

    def log_message(self, fmt, *args):
        pass


class Server(ThreadingHTTPServer):
    """Plain HTTP, or TLS when a connection opens with a TLS handshake and a certificate is set."""
    tls = None

    def finish_request(self, request, client_address):
        # In the connection's own thread: an idle connection (a browser's preconnect) holds up
        # nothing else.
        if self.tls is not None:
            request.settimeout(30)
            try:
                first = request.recv(1, socket.MSG_PEEK)
            except OSError:
                return
            if first == b"\x16":
                try:
                    request = self.tls.wrap_socket(request, server_side=True)
                except (ssl.SSLError, OSError) as e:
                    Handler.log_entry(dict(time=time.time(), host="", path="/__tls", query="", result="refused",
                                       reason=str(e)))
                    return
                Handler.log_entry(dict(time=time.time(), host="", path="/__tls", query="", result="accepted"))
            request.settimeout(None)
        super().finish_request(request, client_address)


def self_signed(folder):
    """A TLS context with a certificate that no browser trusts, made in folder."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=secure.test",
                    "-addext", "subjectAltName=DNS:secure.test"],
                   check=True, capture_output=True, timeout=30)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port", type=int, default=0, help="a given port rather than a free one")
    parser.add_argument("--front", help="a fixture served for every other page")
    parser.add_argument("--tls-dir", help="also speak HTTPS, with a self-signed certificate made here")
    args = parser.parse_args()
    Handler.front = args.front
    Handler.log_file = open(args.log, "a", encoding="utf-8")
    Server.allow_reuse_address = True
    if args.tls_dir:
        Server.tls = self_signed(args.tls_dir)
    server = Server(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
