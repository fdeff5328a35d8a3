#!/usr/bin/env python3
"""Says what each encrypted file decrypts to, by a library other than the program's own.

Reads lines of tab-separated fields from standard input: the page ("AES" in OFB with PKCS #7,
or "AES GCM"), the key, the encrypted file, its tag file (or nothing), and the files that it may
decrypt to. Prints, for each line, the number of the first of these that it decrypts to, or -1
when it does not decrypt, or to none of them.
"""

import sys

from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM


def read(path):
    with open(path, "rb") as file:
        return file.read()


def decrypt(page, key, data, tag_path):
    if page == "AES GCM":
        return AESGCM(key).decrypt(data[:12], data[12:] + read(tag_path), None)
    decryptor = Cipher(algorithms.AES(key), modes.OFB(data[:16])).decryptor()
    unpadder = padding.PKCS7(128).unpadder()
    padded = decryptor.update(data[16:]) + decryptor.finalize()
    return unpadder.update(padded) + unpadder.finalize()


for line in sys.stdin:
    page, key, encrypted, tag, *plains = line.rstrip("\n").split("\t")
    try:
        plain = decrypt(page, key.encode("cp1252"), read(encrypted), tag)
        found = [read(candidate) for candidate in plains].index(plain)
    except (InvalidTag, OSError, ValueError):
        found = -1
    print(found)
