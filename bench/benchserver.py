#!/usr/bin/env python3
"""Serves realistic versions of Tavimora's five start pages for the benchmarks.

Every host name is mapped here. Each start page is tens of KB of UTF-8 Chinese HTML with a
stylesheet and a render-blocking script from a second host of its site (both kept in the cache
for an hour, as the images are, while the pages themselves are not kept), a dozen images, some
JavaScript work on load, an onload beacon and a beacon once the first frame after the load is
painted (which only a page on screen sends). With --animate, the second tab's page keeps a
canvas animation running (to measure what a page in a tab out of view costs). With --online-game
it is an online game's instead: it holds a WebSocket to this server (tests/harness/pingsocket.py),
sends a heartbeat every second and answers each of the server's pings, sent every 5 s; each
message either way is logged (path /ws/ping, "sent" or "received"). With --game the first tab's
page is a canvas game (600 moving circles, requestAnimationFrame) that reports its frames per
second and frame gaps (/__game, from 3 s after its load for 10 s; /__game_start when it begins).

Each request is logged as a JSON line with its arrival time (time.time()).
"""
import argparse
import json
import os
import random
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "harness"))
import pingsocket  # noqa: E402

START_PAGES = {
    ("tavimora.zorvane.com", "/"): ("static.zorvane.com", "Tavimora 游戏盒"),
    ("www.zorvane.com", "/ogame_list/0_1.html"): ("static.zorvane.com", "小游戏大全"),
    ("zorvane.com", "/url/g.htm"): ("static.zorvane.com", "稳定版下载"),
    ("www.baidu.com", "/s"): ("static.baidu.com", "zorvane.com_百度搜索"),
    ("www.so.com", "/s"): ("static.so.com", "zorvane.com - 360搜索"),
}
WORDS = "游戏 小游戏 在线 免费 下载 官网 最新 版本 热门 推荐 排行 攻略 角色 冒险 益智 休闲 动作 射击 赛车 体育 棋牌 策略 经营 模拟 网页 搜索 结果 相关 资讯 新闻 视频 图片 地图 百科 问答 文库 贴吧 知道 经验 音乐 翻译 学术".split()
ANIMATION = """<canvas id="spin" width="300" height="150"></canvas>
<script>(function () {
  var c = document.getElementById('spin').getContext('2d'), a = 0;
  (function frame() {
    a += 0.05; c.clearRect(0, 0, 300, 150);
    c.fillStyle = '#1c4f9c'; c.fillRect(150 + Math.cos(a) * 100 - 10, 75 + Math.sin(a) * 50 - 10, 20, 20);
    requestAnimationFrame(frame);
  })();
  setInterval(function () { document.title = document.title; }, 50);
})();</script>"""
GAME = """<canvas id="game" width="860" height="400" style="display:block"></canvas>
<script>(function () {
  // A canvas game: 600 circles moving every frame. From 3 s after the load it notes each frame's
  // time for 10 s, then reports frames per second and the gaps between frames.
  var canvas = document.getElementById('game'), c = canvas.getContext('2d'), balls = [];
  for (var i = 0; i < 600; i++)
    balls.push({x: Math.random() * 860, y: Math.random() * 400, dx: Math.random() * 4 - 2,
                dy: Math.random() * 4 - 2, r: 4 + Math.random() * 8, hue: (i * 37) % 360});
  var times = [], from = null, reported = false;
  function beacon(path) { navigator.sendBeacon ? navigator.sendBeacon(path) : (new Image().src = path); }
  function frame(now) {
    c.fillStyle = '#0b1d3a'; c.fillRect(0, 0, 860, 400);
    for (var i = 0; i < balls.length; i++) {
      var b = balls[i];
      b.x += b.dx; b.y += b.dy;
      if (b.x < b.r || b.x > 860 - b.r) b.dx = -b.dx;
      if (b.y < b.r || b.y > 400 - b.r) b.dy = -b.dy;
      c.fillStyle = 'hsl(' + b.hue + ',80%,60%)';
      c.beginPath(); c.arc(b.x, b.y, b.r, 0, 6.2832); c.fill();
    }
    if (from !== null && !reported) {
      times.push(now);
      if (now - from >= 10000) {
        reported = true;
        var gaps = [];
        for (var j = 1; j < times.length; j++) gaps.push(times[j] - times[j - 1]);
        gaps.sort(function (a, b) { return a - b; });
        beacon('/__game?frames=' + times.length + '&seconds=' + ((now - from) / 1000).toFixed(3)
               + '&p95=' + gaps[Math.floor(gaps.length * 0.95)].toFixed(1) + '&max=' + gaps[gaps.length - 1].toFixed(1)
               + '&w=' + innerWidth + '&h=' + innerHeight + '&dpr=' + devicePixelRatio);
      }
    }
    requestAnimationFrame(frame);
  }
  addEventListener('load', function () {
    setTimeout(function () { from = performance.now(); times = [from]; beacon('/__game_start'); }, 3000);
  });
  requestAnimationFrame(frame);
})();</script>"""
ONLINE_GAME = """<script>(function () {
  var socket = new WebSocket('ws://' + location.host + '/ws/ping'), beats = 0;
  socket.onopen = function () { setInterval(function () { socket.send('beat ' + (++beats)); }, 1000); };
  socket.onmessage = function (event) { socket.send(event.data.replace('ping', 'pong')); };
})();</script>"""


def png(width, height, rgb):
    """A plain PNG of one colour with a little noise, so images are not all alike."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            n = (x * 7 + y * 13) % 16
            rows += bytes((min(255, rgb[0] + n), min(255, rgb[1] + n), min(255, rgb[2] + n)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def page(host, path, static, title, extra):
    rnd = random.Random(host + path)
    items = []
    for i in range(90):
        text = "".join(rnd.choice(WORDS) for _ in range(rnd.randint(20, 40)))
        items.append('<li class="item"><img src="http://%s/img/%d.png" width="48" height="48">'
                     '<h3><a href="/item/%d.html">%s</a></h3><p>%s</p></li>'
                     % (static, i % 12, i, "".join(rnd.choice(WORDS) for _ in range(4)), text))
    return ("""<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>%(title)s</title>
<link rel="stylesheet" href="http://%(static)s/css/site.css">
<script src="http://%(static)s/js/site.js"></script>
</head><body>
<div id="top"><b>%(title)s</b> <input value="zorvane.com"> <button>搜索</button></div>
%(extra)s
<ul id="list">%(items)s</ul>
<script>
addEventListener('load', function () {
  var t = performance.now(), sum = 0;
  while (performance.now() - t < 40) { sum += Math.sqrt(sum + 1); }
  document.getElementById('top').setAttribute('data-sum', sum);
  var beacon = function (path) {
    var url = path + '?page=' + encodeURIComponent(location.href);
    navigator.sendBeacon ? navigator.sendBeacon(url) : (new Image().src = url);
  };
  beacon('/__loaded');
  // A frame callback runs just before a frame is made, and only in a page that is on screen:
  // the second one runs once the frame after the load has been painted.
  requestAnimationFrame(function () { requestAnimationFrame(function () { beacon('/__painted'); }); });
});
</script></body></html>""" % {
        "title": title, "static": static, "items": "\n".join(items),
        "extra": extra,
    }).encode("utf-8")


CSS = ("body{font:14px/1.6 sans-serif;margin:0;color:#222}#top{background:#2f6fc9;color:#fff;padding:8px}"
       + "".join(".item:nth-child(%d){border-left:3px solid #%06x}" % (i, (i * 2654435761) % 0xFFFFFF)
                 for i in range(1, 400))
       + ".item{list-style:none;padding:6px;border-bottom:1px solid #eee}.item img{float:left;margin-right:8px}").encode()
JS = ("""(function(){var d=[];for(var i=0;i<20000;i++){d.push({k:'k'+i,v:i*3%7});}
d.sort(function(a,b){return a.v-b.v||a.k.localeCompare(b.k);});window.siteData=d.length;})();\n"""
      + "".join("function helper%d(x){return x*%d+%d;}\n" % (i, i, i) for i in range(600))).encode()
IMAGES = [png(48, 48, ((i * 40) % 200, (i * 90) % 200, (i * 150) % 200)) for i in range(12)]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    log_file = None
    log_lock = threading.Lock()
    second_tab = ""  # what the second tab's page has besides its list
    first_tab = ""  # and the first tab's

    def note(self, **fields):
        with self.log_lock:
            self.log_file.write(json.dumps(dict(time=time.time(), **fields)) + "\n")
            self.log_file.flush()

    def do_GET(self):
        parts = urlsplit(self.path)
        host = self.headers.get("Host", "").split(":")[0]
        self.note(host=host, path=parts.path, query=parts.query)
        if (host, parts.path) in START_PAGES:
            static, title = START_PAGES[(host, parts.path)]
            extra = self.second_tab if parts.path.startswith("/ogame_list") else \
                self.first_tab if host == "tavimora.zorvane.com" else ""
            self.reply(200, "text/html; charset=utf-8", page(host, parts.path, static, title, extra))
        elif parts.path == "/ws/ping" and self.headers.get("Upgrade", "").lower() == "websocket":
            pingsocket.serve(self, 5, lambda **fields: self.note(host=host, path=parts.path, **fields))
        elif parts.path == "/css/site.css":
            self.reply(200, "text/css", CSS, cache=True)
        elif parts.path == "/js/site.js":
            time.sleep(0.05)  # a script from another host takes its time
            self.reply(200, "application/javascript", JS, cache=True)
        elif parts.path.startswith("/img/"):
            index = int(parts.path[5:].split(".")[0]) % len(IMAGES)
            self.reply(200, "image/png", IMAGES[index], cache=True)
        elif parts.path in ("/__loaded", "/__painted", "/__game_start", "/__game"):
            self.reply(204, "text/plain", b"")
        else:
            self.reply(404, "text/plain", b"")

    do_POST = do_GET

    def reply(self, status, ctype, body, cache=False):
        if self.command == "POST":
            length = int(self.headers.get("Content-Length", "0") or 0)
            if length:
                self.rfile.read(length)
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "max-age=3600" if cache else "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--animate", action="store_true")
    parser.add_argument("--online-game", action="store_true")
    parser.add_argument("--game", action="store_true")
    args = parser.parse_args()
    Handler.log_file = open(args.log, "a", encoding="utf-8")
    Handler.second_tab = ANIMATION if args.animate else ONLINE_GAME if args.online_game else ""
    Handler.first_tab = GAME if args.game else ""
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
