"""An anonymous FTP server on 127.0.0.1 for the end-to-end tests: serves TREE
read-only and appends every command it receives to RECEIVED, one a line
(the password too: for anonymous it is the e-mail address the tests check).

usage: ftpserver.py PORT TREE RECEIVED
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

port, tree, received = int(sys.argv[1]), sys.argv[2], sys.argv[3]


class RecordingHandler(FTPHandler):
    banner = "test server ready"

    def pre_process_command(self, line, cmd, arg):
        with open(received, "a") as out:
            out.write(line + "\n")
        super().pre_process_command(line, cmd, arg)


authorizer = DummyAuthorizer()
authorizer.add_anonymous(tree)
RecordingHandler.authorizer = authorizer
FTPServer(("127.0.0.1", port), RecordingHandler).serve_forever()
