#!/usr/bin/env python3
"""Makes an uninstall log from its readable description: each line of the
UTF-8 text file becomes a line ending in CR LF, the whole encoded as UTF-16LE
after the byte order mark FF FE.

    python3 make_ulog.py expected_update.txt expected_update.ulog
"""
import sys

source, target = sys.argv[1], sys.argv[2]
with open(source, encoding="utf-8") as f:
    lines = f.read().splitlines()
with open(target, "wb") as f:
    f.write(b"\xff\xfe" + "".join(line + "\r\n" for line in lines).encode("utf-16-le"))
