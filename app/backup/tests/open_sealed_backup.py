#!/usr/bin/python3
"""Opens a sealed backup with nothing but docs/backup-format.md and two Debian packages.

usage: open_sealed_backup.py SEALED TARGET PASSWORD; exits 1 and writes nothing on any failure.
"""
import hashlib
import hmac
import os
import struct
import sys

from argon2.low_level import Type, hash_secret_raw
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

HEADER = 86
TAG = 16


def fail(why):
    sys.stderr.write(why + "\n")
    sys.exit(1)


def main(sealed, target, password):
    with open(sealed, "rb") as f:
        data = f.read()
    header = data[:HEADER]
    if len(header) < HEADER or header[:7] != b"BRIVANE" or header[7] != 1 or header[8] != 1:
        fail("header")
    m, t, p = struct.unpack(">IIB", header[9:18])
    salt, check, file_salt = header[18:34], header[34:50], header[50:82]
    (chunk_size,) = struct.unpack(">I", header[82:86])
    master = hash_secret_raw(password.encode("utf-8"), salt, time_cost=t, memory_cost=m,
                             parallelism=p, hash_len=32, type=Type.ID, version=0x13)
    mac = hmac.new(master, b"Brivane backup check v1", hashlib.sha256).digest()[:16]
    if not hmac.compare_digest(mac, check):
        fail("wrong password")
    prk = hmac.new(file_salt, master, hashlib.sha256).digest()
    file_key = hmac.new(prk, b"Brivane backup file v1" + b"\x01", hashlib.sha256).digest()
    aead = AESGCM(file_key)
    out = bytearray()
    pos, index = HEADER, 0
    while True:
        remaining = len(data) - pos
        if remaining < TAG:
            fail("truncated")
        take = min(chunk_size + TAG, remaining)
        last = take == remaining
        nonce = b"\x00\x00\x00" + struct.pack(">Q", index) + (b"\x01" if last else b"\x00")
        try:
            out += aead.decrypt(nonce, data[pos:pos + take], header)
        except Exception:
            fail("chunk %d" % index)
        pos += take
        index += 1
        if last:
            break
    with open(target, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        fail(__doc__)
    main(*sys.argv[1:])
