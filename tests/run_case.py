#!/usr/bin/env python3
"""Runs one end-to-end case: `zel -gui < NAME.zel` in a scratch directory.

Beside NAME.zel:
  NAME.out      expected standard output after the banner (required unless NAME.fullout)
  NAME.fullout  expected whole standard output, start-up block and banner included
  NAME.err      expected standard error (default: empty)
  NAME.status   expected exit status (default: 0)
  NAME.args     command-line words, one per line (default: -gui)
  NAME.dir/     files copied into the scratch directory before the run
"""
import os
import shutil
import subprocess
import sys
import tempfile

BANNER_END = "-*)\n\n"


def read(path, default=None):
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def main():
    zel, case = sys.argv[1], sys.argv[2]
    base = case[:-4]
    args = read(base + ".args")
    words = args.splitlines() if args is not None else ["-gui"]
    with tempfile.TemporaryDirectory(prefix="zelcase") as scratch:
        if os.path.isdir(base + ".dir"):
            shutil.copytree(base + ".dir", scratch, dirs_exist_ok=True)
        with open(case, "rb") as stdin:
            proc = subprocess.run(["zel"] + words, executable=os.path.abspath(zel), stdin=stdin,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=scratch,
                                  timeout=120)
    out = proc.stdout.decode("latin-1")
    err = proc.stderr.decode("latin-1")
    failures = []
    full = read(base + ".fullout")
    if full is not None:
        if out != full:
            failures.append(("stdout", full, out))
    else:
        cut = out.find(BANNER_END)
        body = out[cut + len(BANNER_END):] if cut >= 0 else out
        expected = read(base + ".out", "")
        if body != expected:
            failures.append(("stdout after the banner", expected, body))
    expected_err = read(base + ".err", "")
    if err != expected_err:
        failures.append(("stderr", expected_err, err))
    expected_status = int((read(base + ".status", "0") or "0").strip())
    if proc.returncode != expected_status:
        failures.append(("exit status", str(expected_status), str(proc.returncode)))
    for what, exp, got in failures:
        print(f"--- {what} differs\n--- expected:\n{exp!r}\n--- got:\n{got!r}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
