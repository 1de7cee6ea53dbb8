#!/usr/bin/env python3
"""A service desk written from the packet layout alone, to drive
`pellator-cli site`: it listens, checks the login, chooses the Device Info
page, starts the site's run, collects the fourteen value texts, stops the
run and closes. Usage: service_desk.py PORTFILE CODE TEXTSFILE [--wrong | --flash IMAGE]

It listens on a free local port and writes its number to PORTFILE. With
--wrong it never echoes the login, as a desk with another code would not.
With --flash it pushes IMAGE (a whole number of 128-byte blocks) on the FW
Update page instead, then starts the run again and waits for "Update OK".
Exit status 0 when every step was answered."""

import os
import random
import select
import socket
import sys
import time

LABELS = [1007, 1009, 1011, 1013, 1015, 1017, 1019, 1021,
          1202, 1204, 1206, 1208, 1210, 1212]


def main():
    port_file, code, texts_file = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    wrong = "--wrong" in sys.argv[4:]
    login = ("CODE=%4d" % code).encode()

    # The tool takes link ports 1..9998 only: a free one in the upper part.
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    ports = list(range(7000, 9999))
    random.shuffle(ports)
    for port in ports:
        try:
            server.bind(("127.0.0.1", port))
            break
        except OSError:
            continue
    server.listen(5)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.getsockname()[1]))
    os.replace(port_file + ".tmp", port_file)
    server.settimeout(20)
    conn, _ = server.accept()

    def read(timeout):
        ready, _, _ = select.select([conn], [], [], timeout)
        if not ready:
            return None
        data = conn.recv(150)
        if not data:
            raise SystemExit("the site closed the link")
        return data

    # The login: the site sends it, and repeats it every second until echoed.
    deadline = time.time() + 10
    while True:
        data = read(deadline - time.time())
        if data is None:
            raise SystemExit("no login")
        # Repetitions can arrive together in one read on a busy machine.
        if login in data and not wrong:
            conn.sendall(login)
            break
        if wrong and login in data:
            continue  # a desk with another code stays silent; the site gives up

    texts = {}

    def command(packet, what):
        """Sends a packet until its answer comes; keeps the texts that arrive."""
        sent_at = 0
        deadline = time.time() + 15
        while time.time() < deadline:
            if time.time() - sent_at >= 1.0:
                conn.sendall(packet)
                sent_at = time.time()
            data = read(0.1)
            if data is None:
                continue
            if len(data) != data[0]:
                continue  # no single packet: ignored, as the tool does
            if data[1] == 5 and len(data) >= 5:
                texts[data[3] * 256 + data[4]] = data[5:].decode("utf-8", "replace")
            elif data[1] == 0 and len(data) == 5:
                if data[3] == packet[3] and data[4] == packet[4]:
                    if data[2] != 1:
                        raise SystemExit("%s refused" % what)
                    return
        raise SystemExit("%s not answered" % what)

    if "--flash" in sys.argv:
        return flash(command, read, texts, open(sys.argv[sys.argv.index("--flash") + 1], "rb").read(),
                     texts_file, conn)

    command(bytes([5, 1, 0, 0, 0]), "page")
    command(bytes([5, 2, 0, 1, 0]), "start")
    # Every value label once, after the site has read its blocks: two rounds.
    deadline = time.time() + 30
    rounds = {}
    while time.time() < deadline and len([k for k in rounds if rounds[k] >= 2]) < 14:
        data = read(0.5)
        if data and len(data) == data[0] and data[1] == 5 and len(data) >= 5:
            label = data[3] * 256 + data[4]
            texts[label] = data[5:].decode("utf-8", "replace")
            rounds[label] = rounds.get(label, 0) + 1
    missing = [l for l in LABELS if rounds.get(l, 0) < 2]
    if missing:
        raise SystemExit("texts missing for %s" % missing)
    command(bytes([5, 2, 0, 0, 0]), "stop")
    with open(texts_file, "w") as f:
        for label in LABELS:
            f.write("%d %s\n" % (label, texts[label]))
    conn.close()
    return 0


def checksum(image):
    total = sum(b for i, b in enumerate(image) if not 0x400 <= i < 0x8000)
    return (0xFF - total) & 0xFF


def flash(command, read, texts, image, texts_file, conn):
    S = 0x5A
    ck = checksum(image)
    size = len(image)
    command(bytes([5, 1, 5, 0, 0]), "page")
    command(bytes([5, 2, 5, 1, 0]), "start")
    command(bytes([11, 3, 4, 4, 1]) + size.to_bytes(4, "big") + bytes([ck, 0xFF - ck]), "header")
    for n in range(size // 128):
        block = bytes((image[128 * n + k] + k + S) & 0xFF for k in range(128))
        command(bytes([133, 4, 4, n >> 8, n & 0xFF]) + block, "block %d" % n)
    command(bytes([5, 3, 4, 5, 0]), "end")
    command(bytes([5, 2, 5, 0, 0]), "cancel")
    command(bytes([5, 2, 5, 1, 0]), "update")
    deadline = time.time() + 120
    while time.time() < deadline and texts.get(1011) != "Update OK":
        data = read(0.5)
        if data and len(data) == data[0] and data[1] == 5 and len(data) >= 5:
            texts[data[3] * 256 + data[4]] = data[5:].decode("utf-8", "replace")
    with open(texts_file, "w") as f:
        f.write("%s\n" % texts.get(1011))
    conn.close()
    return 0 if texts.get(1011) == "Update OK" else 1


if __name__ == "__main__":
    sys.exit(main())
