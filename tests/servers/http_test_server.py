#!/usr/bin/python3
"""HTTP and HTTPS test server for the tool's web tests (Python 3, stdlib only).

Start:
    http_test_server.py [--tls CERT.pem KEY.pem]... [--port-file FILE]
                        [--lifetime SECONDS] [--stdin-lifeline]

It listens on 127.0.0.1 only, on ports it picks itself: one plain HTTP port and
one HTTPS port per --tls pair (each with its own certificate). When all are
listening it prints one line and, with --port-file, writes the same line to
FILE (atomically, so a reader never sees half of it):
    ports http=41234 https=41235,41236

All ports share one route table and one request log. It ends, whichever comes
first: on a request for /__quit; when a client that asked for /__lifeline
closes that connection (or dies: its sockets close with it); with
--stdin-lifeline, when its standard input reaches end of file (give it a pipe
and keep the writing end); after --lifetime seconds (default 300). Under Wine
a Linux program started by CreateProcess gets neither pipes nor a parent it
could watch, so a Windows test holds a /__lifeline connection.

A request in a proxy's form ("GET http://host:port/echo HTTP/1.1") is served by
the route of its path, so the server also stands in for a proxy.

Every reply carries "Connection: close" unless the route names a Connection
header itself, and the connection is closed after it. A route whose headers
say "Connection: keep-alive" keeps it open for the client's next request
(unless the request said "Connection: close"), as a real service does; a kept
connection idle for 30 seconds (or keep-alive-ms) is closed. Connections are numbered as they
are accepted, and each request logged names the connection it came on.

Built-in routes (any method):
    /echo            200, text/plain: the request exactly as received: request
                     line, header lines, empty line, body (a chunked request
                     body is given de-chunked)
    /chunked         200, chunked transfer encoding, "chunk-1 chunk-2 chunk-3"
    /big             200, 5 MB: byte i is i % 251
    /missing         404 with the body "no such page"
    /cookies         200; "set-cookie: a=1; path=/", "Set-Cookie: b=2",
                     "SET-COOKIE: c=3; HttpOnly" and "Vary: Set-Cookie"
    /redirect        302 to /echo?from=redirect
    /gzip            200, "Content-Encoding: gzip", the gzip bytes of
                     "gzip body text\\n" (fixed mtime, so always the same bytes)
    /short           200, Content-Length 100 and 40 bytes of "s", then closes
    /close           closes the connection without replying
    /silent          reads the request and never answers
    /page/utf-8      HTML page with <meta charset>, text "中文页面" in that
    /page/gb2312     encoding ("中文頁面" in Big5 for /page/big5); also
    /page/big5       /page/gbk, and /page/plain without any charset
    /page/gbk
    /page/plain

Control requests (never logged):
    POST /__route    sets a route at run time (it replaces a built-in of the
                     same path). The body is header-like lines, an empty line,
                     then the reply body as raw bytes:
                         path: /ocr
                         status: 200 OK
                         header: Content-Type: application/json
                         header: Set-Cookie: x=1        (repeat as needed)
                         content-length: auto | none | <number>
                         chunked: yes
                         delay-ms: 1500           (wait before replying)
                         throttle: 1024 100       (bytes per piece, ms between)
                         cut-after: 10            (close after 10 body bytes)
                         close-without-reply: yes
                         never-answer: yes
                         <empty line>
                         <body bytes>
                     Only "path" is required. "content-length: auto" (the
                     default) sends the body's length; "none" sends none and
                     ends the body by closing. A route's path matches the
                     request's path without its query.
    POST /__settings sets how the server behaves, by header-like lines:
                         connection-delay-ms: 80   (a wait before each new
                                                    connection's TLS handshake,
                                                    on the HTTPS ports)
                         keep-alive-ms: 500        (how long a kept connection
                                                    may idle before the server
                                                    closes it)
    POST /__reset    drops the run-time routes, the settings and the request
                     log
    GET /__requests  the request log, oldest first, each record as
                         <head length> <body length> <connection> LF <head> <body>
                     where head is the request line and header lines exactly
                     as received, each ended by CR LF, without the empty line.
                     GET /__requests?format=json gives a JSON list of
                     {"method", "target", "headers": [[name, value]],
                     "body_hex", "connection"} instead.
    GET /__lifeline  holds the connection open and ends the server when the
                     client closes it; no reply is sent.
    GET /__quit      ends the server.
"""

import argparse
import gzip
import json
import os
import socket
import socketserver
import ssl
import sys
import threading
import time

GZIP_BODY = gzip.compress(b"gzip body text\n", mtime=0)
BIG_BODY = (bytes(range(251)) * (5 * 1024 * 1024 // 251 + 1))[:5 * 1024 * 1024]


def page(charset, declared=True):
    text = "中文頁面" if charset == "big5" else "中文页面"
    meta = '<meta http-equiv="Content-Type" content="text/html; charset=%s">' % charset if declared else ""
    html = "<html><head>%s<title>t</title></head><body><p>%s</p></body></html>" % (meta, text)
    return html.encode(charset if declared else "gbk")


class Route:
    def __init__(self, status="200 OK", headers=None, body=b""):
        self.status = status
        self.headers = list(headers or [])
        self.body = body
        self.content_length = "auto"
        self.chunked = False
        self.delay_ms = 0
        self.throttle = None  # (bytes, interval ms)
        self.cut_after = None
        self.close_without_reply = False
        self.never_answer = False


def builtin_routes():
    routes = {
        "/missing": Route("404 Not Found", [("Content-Type", "text/plain")], b"no such page"),
        "/cookies": Route("200 OK", [("set-cookie", "a=1; path=/"), ("Set-Cookie", "b=2"),
                                     ("SET-COOKIE", "c=3; HttpOnly"), ("Vary", "Set-Cookie"),
                                     ("Content-Type", "text/plain")], b"cookies"),
        "/redirect": Route("302 Found", [("Location", "/echo?from=redirect")], b"moved"),
        "/gzip": Route("200 OK", [("Content-Type", "text/plain"), ("Content-Encoding", "gzip")], GZIP_BODY),
        "/big": Route("200 OK", [("Content-Type", "application/octet-stream")], BIG_BODY),
    }
    chunked = Route("200 OK", [("Content-Type", "text/plain")], b"chunk-1 chunk-2 chunk-3")
    chunked.chunked = True
    chunked.throttle = (8, 0)
    routes["/chunked"] = chunked
    short = Route("200 OK", [("Content-Type", "text/plain")], b"s" * 40)
    short.content_length = "100"
    routes["/short"] = short
    closing = Route()
    closing.close_without_reply = True
    routes["/close"] = closing
    silent = Route()
    silent.never_answer = True
    routes["/silent"] = silent
    for charset in ("utf-8", "gb2312", "big5", "gbk"):
        routes["/page/" + charset] = Route("200 OK", [("Content-Type", "text/html")], page(charset))
    routes["/page/plain"] = Route("200 OK", [("Content-Type", "text/html")], page("gbk", declared=False))
    return routes


def parse_route(data):
    ends = [(data.find(sep), sep) for sep in (b"\r\n\r\n", b"\n\n") if sep in data]
    end, sep = min(ends) if ends else (len(data), b"")
    head, body = data[:end], data[end + len(sep):]
    route = Route(body=body)
    path = None
    for raw in head.decode("utf-8").splitlines():
        if not raw.strip():
            continue
        key, _, value = raw.partition(":")
        key, value = key.strip().lower(), value.strip()
        if key == "path":
            path = value
        elif key == "status":
            route.status = value if " " in value else value + " Status"
        elif key == "header":
            name, _, header_value = value.partition(":")
            route.headers.append((name.strip(), header_value.strip()))
        elif key == "content-length":
            route.content_length = value.lower()
        elif key == "chunked":
            route.chunked = value.lower() in ("yes", "true", "1")
        elif key == "delay-ms":
            route.delay_ms = int(value)
        elif key == "throttle":
            size, interval = value.split()
            route.throttle = (max(1, int(size)), int(interval))
        elif key == "cut-after":
            route.cut_after = int(value)
        elif key == "close-without-reply":
            route.close_without_reply = value.lower() in ("yes", "true", "1")
        elif key == "never-answer":
            route.never_answer = value.lower() in ("yes", "true", "1")
        else:
            raise ValueError("unknown route field: " + key)
    if not path:
        raise ValueError("route without path")
    return path, route


class State:
    def __init__(self, lifetime):
        self.lock = threading.Lock()
        self.routes = {}
        self.requests = []
        self.connections = 0
        self.connection_delay_ms = 0
        self.keep_alive_ms = 30000
        self.stopping = threading.Event()
        self.deadline = time.monotonic() + lifetime

    def route(self, path):
        with self.lock:
            return self.routes.get(path) or BUILTIN.get(path)

    def new_connection(self):
        with self.lock:
            self.connections += 1
            return self.connections


BUILTIN = builtin_routes()


class Handler(socketserver.StreamRequestHandler):
    timeout = 30  # a client that stops sending mid-request is dropped

    def handle(self):
        self.number = self.server.state.new_connection()
        while self.serve_one():
            with self.server.state.lock:
                idle = self.server.state.keep_alive_ms
            self.connection.settimeout(idle / 1000)

    def serve_one(self):
        """Serves one request; True when the connection stays open for another."""
        state = self.server.state
        try:
            head, method, target, headers = self.read_head()
        except (OSError, ValueError, ssl.SSLError):
            return False
        if head is None:
            return False
        body = self.read_body(headers)
        path = target.split("?", 1)[0]
        if "://" in path:  # a proxy's request names the whole address
            path = "/" + path.split("://", 1)[1].partition("/")[2]
        if path.startswith("/__"):
            self.control(path, target, body)
            return False
        with state.lock:
            state.requests.append((head, body, method, target, headers, self.number))
        if path == "/echo":
            self.reply(Route("200 OK", [("Content-Type", "text/plain")], head + b"\r\n" + body))
            return False
        route = state.route(path)
        if route is None:
            self.reply(Route("404 Not Found", [("Content-Type", "text/plain")], b"no route " + path.encode()))
            return False
        sent = self.reply(route)
        kept = any(n.lower() == "connection" and v.lower() == "keep-alive" for n, v in route.headers)
        closing = any(n.lower() == "connection" and v.lower() == "close" for n, v in headers)
        return sent and kept and not closing

    def read_head(self):
        lines = []
        while True:
            line = self.rfile.readline(65537)
            if not line:
                return None, None, None, None
            if line in (b"\r\n", b"\n"):
                if lines:
                    break
                continue
            lines.append(line)
        request_line = lines[0].decode("latin-1").split()
        method, target = request_line[0], request_line[1]
        headers = []
        for line in lines[1:]:
            name, _, value = line.decode("latin-1").partition(":")
            headers.append((name.strip(), value.strip()))
        return b"".join(lines), method, target, headers

    def read_body(self, headers):
        lowered = {name.lower(): value for name, value in headers}
        if lowered.get("transfer-encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(lowered.get("content-length", "0") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def control(self, path, target, body):
        state = self.server.state
        if path == "/__lifeline":
            self.connection.settimeout(None)
            try:
                while self.connection.recv(4096):
                    pass
            except OSError:
                pass
            state.stopping.set()
        elif path == "/__quit":
            self.reply(Route(body=b"bye"))
            state.stopping.set()
        elif path == "/__settings":
            try:
                for raw in body.decode("utf-8").splitlines():
                    key, _, value = raw.partition(":")
                    if not key.strip():
                        continue
                    name = key.strip().lower()
                    if name not in ("connection-delay-ms", "keep-alive-ms"):
                        raise ValueError("unknown setting: " + key.strip())
                    with state.lock:
                        setattr(state, name.replace("-", "_"), int(value))
            except (ValueError, UnicodeDecodeError) as error:
                self.reply(Route("400 Bad Request", body=str(error).encode()))
                return
            self.reply(Route(body=b"settings set"))
        elif path == "/__reset":
            with state.lock:
                state.routes.clear()
                state.requests.clear()
                state.connection_delay_ms = 0
                state.keep_alive_ms = 30000
            self.reply(Route(body=b"reset"))
        elif path == "/__route":
            try:
                route_path, route = parse_route(body)
            except (ValueError, UnicodeDecodeError) as error:
                self.reply(Route("400 Bad Request", body=str(error).encode()))
                return
            with state.lock:
                state.routes[route_path] = route
            self.reply(Route(body=b"route set"))
        elif path == "/__requests":
            with state.lock:
                records = list(state.requests)
            if target.endswith("format=json"):
                listing = [{"method": m, "target": t, "headers": h, "body_hex": b.hex(), "connection": c}
                           for _, b, m, t, h, c in records]
                self.reply(Route(headers=[("Content-Type", "application/json")],
                                 body=json.dumps(listing, ensure_ascii=False).encode()))
            else:
                out = b"".join(b"%d %d %d\n" % (len(h), len(b), c) + h + b for h, b, _, _, _, c in records)
                self.reply(Route(headers=[("Content-Type", "application/octet-stream")], body=out))
        else:
            self.reply(Route("404 Not Found", body=b"no such control"))

    def wait(self, seconds):
        """Sleeps, but no longer than the server lives; False when it ends meanwhile."""
        return not self.server.state.stopping.wait(seconds)

    def reply(self, route):
        """Sends the route's reply; True when all of it went out."""
        if route.close_without_reply:
            return False
        if route.never_answer:
            # Hold the connection until the client gives up or the server ends.
            self.connection.settimeout(0.2)
            while not self.server.state.stopping.is_set():
                try:
                    if not self.connection.recv(4096):
                        return False
                except socket.timeout:
                    continue
                except OSError:
                    return False
            return False
        if route.delay_ms and not self.wait(route.delay_ms / 1000):
            return False
        body = route.body
        sent_body = body if route.cut_after is None else body[:route.cut_after]
        names = {name.lower() for name, _ in route.headers}
        head = ["HTTP/1.1 " + route.status]
        head += ["%s: %s" % header for header in route.headers]
        if route.chunked:
            head.append("Transfer-Encoding: chunked")
        elif route.content_length == "auto":
            head.append("Content-Length: %d" % len(body))
        elif route.content_length != "none":
            head.append("Content-Length: " + route.content_length)
        if "connection" not in names:
            head.append("Connection: close")
        out = "\r\n".join(head).encode("latin-1") + b"\r\n\r\n"
        try:
            self.wfile.write(out)
            self.wfile.flush()
            size, interval = route.throttle or (len(sent_body) or 1, 0)
            for start in range(0, len(sent_body), size):
                piece = sent_body[start:start + size]
                if route.chunked:
                    piece = b"%x\r\n" % len(piece) + piece + b"\r\n"
                self.wfile.write(piece)
                self.wfile.flush()
                if interval and not self.wait(interval / 1000):
                    return False
            if route.chunked and route.cut_after is None:
                self.wfile.write(b"0\r\n\r\n")
                self.wfile.flush()
        except OSError:
            return False
        return route.cut_after is None


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, state, tls=None):
        super().__init__(("127.0.0.1", 0), Handler)
        self.state = state
        self.tls = tls

    def get_request(self):
        connection, address = super().get_request()
        # Each write goes out at once, as a real server's reply does: with
        # Nagle's wait the body would sit until the client acknowledged the
        # head, which a client may delay by 40 ms.
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if self.tls:
            # The handshake runs in the handler's thread, so one client that
            # never completes it blocks nobody else.
            connection = self.tls.wrap_socket(connection, server_side=True, do_handshake_on_connect=False)
        return connection, address

    def finish_request(self, request, client_address):
        if self.tls:
            # A new connection's cost (TCP and TLS handshakes on a real
            # network), paid once however many requests it carries.
            with self.state.lock:
                delay = self.state.connection_delay_ms
            if delay and self.state.stopping.wait(delay / 1000):
                return
            try:
                request.settimeout(10)
                request.do_handshake()
                request.settimeout(None)
            except (OSError, ssl.SSLError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass  # a client that went away is no news


def watch_stdin(state):
    def stdin_closed():
        while sys.stdin.buffer.read(4096):
            pass
        state.stopping.set()

    threading.Thread(target=stdin_closed, daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls", nargs=2, action="append", default=[], metavar=("CERT", "KEY"))
    parser.add_argument("--port-file")
    parser.add_argument("--lifetime", type=float, default=300)
    parser.add_argument("--stdin-lifeline", action="store_true")
    args = parser.parse_args()

    state = State(args.lifetime)
    servers = [Server(state)]
    for cert, key in args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        servers.append(Server(state, context))
    for server in servers:
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()

    line = "ports http=%d https=%s\n" % (
        servers[0].server_address[1], ",".join(str(s.server_address[1]) for s in servers[1:]))
    if args.port_file:
        temporary = args.port_file + ".tmp"
        with open(temporary, "w") as f:
            f.write(line)
        os.replace(temporary, args.port_file)
    sys.stdout.write(line)
    sys.stdout.flush()

    if args.stdin_lifeline:
        watch_stdin(state)
    state.stopping.wait(max(0.0, state.deadline - time.monotonic()))
    state.stopping.set()
    for server in servers:
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    main()
