#!/usr/bin/env python3
"""A time-stamp authority for the installer leg: RFC 3161 over HTTP, on the
loopback interface only, answering with `openssl ts -reply` from the
configuration the leg made (its own throwaway key and certificate).

    tsa.py CONFIG PORT_FILE LIFETIME_SECONDS

Listens on 127.0.0.1 at a port the system picks, writes that port into
PORT_FILE once it listens, answers every POST with a time-stamp reply
(application/timestamp-reply) or 500 when openssl refuses the query, and
stops by itself after LIFETIME_SECONDS, whether or not anyone asked. It is no
time-stamp authority for anything but a test: no policy of its own, no
accuracy but the machine's clock.
"""
import http.server
import os
import subprocess
import sys
import tempfile
import threading


def main():
    config, port_file, lifetime = sys.argv[1], sys.argv[2], float(sys.argv[3])
    work = os.path.dirname(os.path.abspath(config))

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            query = self.rfile.read(length)
            with tempfile.TemporaryDirectory(dir=work) as scratch:
                query_file = os.path.join(scratch, "query.tsq")
                reply_file = os.path.join(scratch, "reply.tsr")
                with open(query_file, "wb") as f:
                    f.write(query)
                made = subprocess.run(
                    ["openssl", "ts", "-reply", "-config", config,
                     "-queryfile", query_file, "-out", reply_file],
                    capture_output=True)
                if made.returncode != 0:
                    sys.stderr.write(made.stderr.decode(errors="replace"))
                    self.send_error(500, "openssl ts refused the query")
                    return
                with open(reply_file, "rb") as f:
                    reply = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, form, *args):
            sys.stderr.write("tsa: " + (form % args) + "\n")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    # The port appears whole or not at all.
    with open(port_file + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + ".part", port_file)
    stopper = threading.Timer(lifetime, server.shutdown)
    stopper.daemon = True
    stopper.start()
    server.serve_forever()


if __name__ == "__main__":
    main()
