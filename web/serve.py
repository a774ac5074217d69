#!/usr/bin/env python3
"""Serves the web build's page: a static server that sends .wasm as application/wasm.

    python3 web/serve.py FOLDER [PORT]     (scripts/web runs it on build-web/src/app, port 8080)
"""
import functools
import http.server
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        # A rebuilt game is what the next reload gets.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def lan_address():
    """This machine's own address for its host name, which a phone on the same network may reach."""
    try:
        for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
            if not info[4][0].startswith("127."):
                return info[4][0]
    except OSError:
        pass
    return None


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    server = http.server.ThreadingHTTPServer(("", port), functools.partial(Handler, directory=folder))
    print(f"serving {folder}")
    print(f"  on this machine: http://localhost:{port}/")
    address = lan_address()
    if address:
        print(f"  from a phone on the same network: http://{address}:{port}/")
    server.serve_forever()


if __name__ == "__main__":
    main()
