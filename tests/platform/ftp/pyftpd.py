#!/usr/bin/env python3
"""One pyftpdlib server for the tests: one user, one home folder, on 127.0.0.1.

Prints "ready <port>" once it listens; --port 0 takes any free port. --read-limit throttles uploads (bytes a second),
so a test can cancel in the middle of a file.
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--home", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--perm", default="elradfmw")
    parser.add_argument("--read-limit", type=int, default=0)
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm=args.perm)
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.banner = "pyftpdlib test server ready."
    if args.read_limit > 0:
        class Throttled(ThrottledDTPHandler):
            # pyftpdlib 1.5.7 closes a data connection that the client has
            # already dropped from inside the base class's __init__, before
            # _throttler is set, and its close() then takes the whole server
            # down; the class attribute lets that close() run.
            _throttler = None

        Throttled.read_limit = args.read_limit
        handler.dtp_handler = Throttled
    server = FTPServer(("127.0.0.1", args.port), handler)
    print("ready", server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
