#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Feeds damaged Jet files to `velmarin --import` and sorts what comes back.

Each mutant is one of the Jet fixtures with bit flips, a cut, a page zeroed,
two pages swapped or one page copied over another. An import must end with
0 (imported) or 1 (refused with a reason); anything else (a signal, another
status, a hang, a book left behind on refusal, a temporary file left over)
is a fault, and the mutant is kept in the output folder to become a fixture.

    tools/fuzzjet/fuzzjet.py build/bin/velmarin OUT [--count 6000] [--seed 1]

A tool for the developer, not a test of the suite: it takes minutes.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

FIXTURES = ["morvak-jet3.mdb", "morvak-jet4.mdb", "morvak-jet4-edited.mdb",
            "morvak-jet4-astral.mdb", "morvak-jet4-300.mdb"]


def page_size(data):
    return 2048 if data[0x14] == 0 else 4096


def mutate(data, rng):
    data = bytearray(data)
    size = page_size(data)
    pages = len(data) // size
    kind = rng.choice(["flip", "cut", "zero", "swap", "copy"])
    if kind == "flip":
        for _ in range(rng.randint(1, 16)):
            at = rng.randrange(len(data))
            data[at] ^= 1 << rng.randrange(8)
    elif kind == "cut":
        del data[rng.randrange(size, len(data)):]
    elif kind == "zero":
        page = rng.randrange(1, pages)
        data[page * size:(page + 1) * size] = bytes(size)
    else:
        a, b = rng.randrange(1, pages), rng.randrange(1, pages)
        first, second = data[a * size:(a + 1) * size], data[b * size:(b + 1) * size]
        data[b * size:(b + 1) * size] = first
        if kind == "swap":
            data[a * size:(a + 1) * size] = second
    return kind, bytes(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("out")
    parser.add_argument("--count", type=int, default=6000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--fixtures", default=os.path.join(
        os.path.dirname(__file__), "..", "..", "tests", "platform", "jet"))
    args = parser.parse_args()
    rng = random.Random(args.seed)
    sources = {name: open(os.path.join(args.fixtures, name), "rb").read() for name in FIXTURES}
    os.makedirs(args.out, exist_ok=True)
    figures = {"run": 0, "imported": 0, "refused": 0, "faults": 0}
    reasons = {}
    with tempfile.TemporaryDirectory() as work:
        for number in range(args.count):
            name = rng.choice(FIXTURES)
            kind, data = mutate(sources[name], rng)
            jet = os.path.join(work, "morvak.mdb")
            folder = os.path.join(work, "book")
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            with open(jet, "wb") as f:
                f.write(data)
            book = os.path.join(folder, "morvak.mdb")
            figures["run"] += 1
            try:
                done = subprocess.run([args.program, "--import", jet, "--to", book],
                                      capture_output=True, timeout=60)
                status = done.returncode
                said = done.stderr.decode("utf-8", "replace").strip().splitlines()
            except subprocess.TimeoutExpired:
                status, said = "hang", []
            left = sorted(os.listdir(folder))
            fault = None
            if status == 0 and left == ["morvak.mdb"]:
                figures["imported"] += 1
            elif status == 1 and left == []:
                figures["refused"] += 1
                reason = said[-1].split(": ", 2)[-1] if said else "(no reason)"
                reasons[reason] = reasons.get(reason, 0) + 1
            else:
                fault = f"status {status}, left {left}"
            if fault:
                figures["faults"] += 1
                kept = os.path.join(args.out, f"fault-{number}-{kind}-{name}")
                shutil.copyfile(jet, kept)
                print(f"{kept}: {fault}", flush=True)
    print(figures)
    for reason, times in sorted(reasons.items(), key=lambda item: -item[1]):
        print(f"{times:6d}  {reason}")
    return 1 if figures["faults"] else 0


if __name__ == "__main__":
    sys.exit(main())
