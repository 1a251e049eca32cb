#!/usr/bin/python3
"""Serves the browser edition (the folder web/) on 127.0.0.1 with its
Content-Security-Policy as an HTTP header. The header binds the page and its
worker alike (a <meta> policy binds the page only), so the worker that reads
the disks cannot reach another origin either.

The policy is the one in web/index.html's <meta> tag: one text, sent by
every server (see docs/web-server.md for nginx and Apache).

usage: web_server.py [PORT]   (default 8080; Ctrl-C ends it)
"""
import html.parser
import http.server
import sys
from functools import partial
from pathlib import Path

WEB = Path(__file__).resolve().parents[1] / "web"


class _MetaPolicy(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.policy = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "meta" and (a.get("http-equiv") or "").lower() == "content-security-policy":
            self.policy = a.get("content")


def page_policy(index=WEB / "index.html"):
    """The policy of the page's <meta> tag."""
    p = _MetaPolicy()
    p.feed(index.read_text(encoding="utf-8"))
    if not p.policy:
        raise SystemExit(f"{index}: no Content-Security-Policy <meta> tag")
    return p.policy


def headers():
    """The headers every response of the page carries. frame-ancestors works
    only in a header, so it is added here."""
    return {
        "Content-Security-Policy": page_policy() + "; frame-ancestors 'none'",
        "X-Content-Type-Options": "nosniff",
        "Referrer-Policy": "no-referrer",
    }


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".mjs": "text/javascript", ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json"}
    sent_headers = None  # headers(), read once per server

    def end_headers(self):
        for name, value in (self.sent_headers or {}).items():
            self.send_header(name, value)
        super().end_headers()


def handler(directory=WEB, base=Handler):
    """A request handler class for directory that sends the page's headers."""
    cls = type("PageHandler", (base,), {"sent_headers": headers()})
    return partial(cls, directory=str(directory))


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 8080
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler())
    print(f"wp1rescue in the browser: http://127.0.0.1:{port}/  (Ctrl-C ends it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
