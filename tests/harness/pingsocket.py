"""A game server's WebSocket, for the page servers of the tests and the benchmarks: it pings its
player every few seconds and hears what the player says."""
import base64
import hashlib
import socket
import struct
import threading
import time

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
LIMIT = 600  # seconds a socket lives at most


def serve(handler, every, note):
    """Speaks WebSocket (RFC 6455, text frames) on an HTTP handler's upgrade request until the
    page closes it or LIMIT: sends "ping N" every `every` seconds (0.1 at least) and calls
    note(opened=True), then note(sent=...) and note(received=...), at the end note(closed=True)."""
    every = max(every, 0.1)
    key = handler.headers.get("Sec-WebSocket-Key", "")
    accept = base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()
    handler.send_response(101)
    handler.send_header("Upgrade", "websocket")
    handler.send_header("Connection", "Upgrade")
    handler.send_header("Sec-WebSocket-Accept", accept)
    handler.end_headers()
    handler.wfile.flush()
    handler.close_connection = True
    note(opened=True)
    done = threading.Event()
    writing = threading.Lock()

    def frame(opcode, data):
        header = bytes([0x80 | opcode])
        if len(data) < 126:
            header += bytes([len(data)])
        else:
            header += bytes([126]) + struct.pack(">H", len(data))
        with writing:
            handler.wfile.write(header + data)
            handler.wfile.flush()

    def pinger():
        n = 0
        deadline = time.monotonic() + LIMIT
        while not done.wait(every) and time.monotonic() < deadline:
            n += 1
            try:
                frame(0x1, ("ping %d" % n).encode())
            except OSError:
                break
            note(sent="ping %d" % n)
        if not done.is_set():
            done.set()
            try:  # ends the read below, which waits for the page
                handler.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    threading.Thread(target=pinger, daemon=True).start()
    try:
        while not done.is_set():
            head = handler.rfile.read(2)
            if len(head) < 2:
                break
            opcode, length = head[0] & 0x0F, head[1] & 0x7F
            if length == 126:
                length = struct.unpack(">H", handler.rfile.read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", handler.rfile.read(8))[0]
            mask = handler.rfile.read(4) if head[1] & 0x80 else b"\0\0\0\0"
            data = bytes(b ^ mask[i % 4] for i, b in enumerate(handler.rfile.read(length)))
            if opcode == 0x8:
                frame(0x8, data[:2])
                break
            if opcode == 0x9:
                frame(0xA, data)
            elif opcode == 0x1:
                note(received=data.decode(errors="replace"))
    except (OSError, struct.error):
        pass
    finally:
        done.set()
        note(closed=True)
