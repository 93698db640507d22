#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the download tests, living exactly as
long as the command it runs:

    http_server.py -- COMMAND [ARGS...]

It serves a fresh temporary folder on a free port and runs COMMAND with
DOWNLOAD_ROOT (the folder) and DOWNLOAD_SERVER ("127.0.0.1:<port>") in its
environment, then stops and removes everything and exits with COMMAND's exit
code. The first path component picks the behaviour:

    /ok/<path>       the file, whole
    /drop/<path>     the full length announced, half the bytes sent, then
                     the connection closed
    /missing/<path>  404 with a small error page
    /stall-once/<path>  the first request: the full length announced, half
                     the bytes sent, then nothing more for a minute (for a
                     client killed mid-download); later requests: whole
    /endless/<path>  no length announced: the file, then bytes without end
                     until the client hangs up (at most a minute)
    /status-NNN/<path>  the file, whole and with its length, under status NNN
                     (an error page exactly as long as the data file)
"""
import http.server
import os
import re
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    root = ""
    stalled = set()
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.split("/", 2)
        mode, rest = (parts[1], parts[2]) if len(parts) == 3 else ("", "")
        path = os.path.realpath(os.path.join(self.root, rest))
        status = re.fullmatch(r"status-(\d{3})", mode)
        if mode == "missing" or not path.startswith(self.root + os.sep) or not os.path.isfile(path):
            body = b"<html><body>404 Not Found</body></html>"
            self.send_response(404)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(int(status.group(1)) if status else 200)
        self.send_header("Content-Type", "application/octet-stream")
        if mode == "endless":
            # HTTP/1.0 without a length: the answer ends when the connection does.
            self.end_headers()
            self.close_connection = True
            block, deadline = bytes(range(256)) * 256, time.time() + 60
            try:
                self.wfile.write(data)
                while time.time() < deadline:
                    self.wfile.write(block)
            except OSError:
                pass
            return
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if mode == "stall-once":
            with Handler.lock:
                first = path not in Handler.stalled
                Handler.stalled.add(path)
            if first:
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
                time.sleep(60)
                self.close_connection = True
                return
        if mode == "drop":
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(2)
            return
        self.wfile.write(data)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    args = sys.argv[1:]
    if args[:1] == ["--"]:
        args = args[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    root = os.path.realpath(tempfile.mkdtemp(prefix="download-root-"))
    Handler.root = root
    server = Server(("127.0.0.1", 0), Handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    env = dict(os.environ)
    for name in ("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
        env.pop(name, None)
    env["DOWNLOAD_ROOT"] = root
    env["DOWNLOAD_SERVER"] = "127.0.0.1:%d" % server.server_address[1]
    try:
        return subprocess.call(args, env=env)
    finally:
        server.shutdown()
        server.server_close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
