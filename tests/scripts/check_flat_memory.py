#!/usr/bin/env python3
"""Checks that a conversion runs in flat memory, whatever the size of its input.

Converts, through the real binary and its piped dialogue, a 1,000-line input,
a 100,000-line input, a 10-million-line input and a 100 MB input with no line
end at all, and compares the peak resident memory of each run (as GNU time
reports it). The large inputs may use no more than the 1,000-line one plus a
few percent, the program's I/O buffers, which a small run touches only in
part, and the buffers of the worker threads that share out a large input; and
no more than the 100,000-line one, whose run has all of those in full use,
plus a little. Generated files live in a temporary folder that is
removed afterwards.

Usage: check_flat_memory.py [RIVLET_BINARY] [--entries 8,22]
(the binary defaults to build/rivlet, the entries to all 22 of the menu)
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

# Every writer has a loop of its own, so by default every menu entry is tried.
MENU_ENTRIES = 22
CUSTOM_FORMAT_ENTRY = 22
CUSTOM_FORMAT_ANSWERS = "y#Head\rBEGIN\r<START> --> <END>\r<TEXT>\rEND\rthh:mm:ss,mss\r//\r"
# Every extension the writers append: the output goes to /dev/null through a
# link of its name, so the check writes gigabytes without touching the disk.
OUTPUT_EXTENSIONS = [".Sub", ".Scr", ".Pjs", ".Psb", ".Rt", ".Smi", ".Srt", ".Ssa", ".Txt",
                     ".Tts", ".Vsf", ".Zeg", ".Jss", ".sub", ".mpl", ".Dks", ".Mpl", ".txt"]

# A small run leaves most of the output buffer and part of the input buffer
# untouched, so their pages never become resident; and it runs on one thread,
# while a large input is shared out among up to ten workers, each with an
# input buffer of a chunk and 64 KiB, and their texts wait in one 256 KiB
# block for each worker and two more (about 4.3 MiB in all). The slack holds
# all of these.
BUFFER_SLACK_KIB = 5120
PERCENT_OVER_SMALL = 5
# Once the buffers are in full use nothing may grow; the slack covers the few
# hundred KiB by which runs on the same input differ with the threads' timing.
PERCENT_OVER_MEDIUM = 5
SLACK_OVER_MEDIUM_KIB = 512


def write_cue_lines(path, count):
    # 1,000 different lines, repeated: frame numbers, a line break, some length.
    block = "".join(f"{{{i * 50}}}{{{i * 50 + 40}}}Line {i} of the block|and its second line\r\n"
                    for i in range(1000)).encode()
    full_blocks, rest = divmod(count, 1000)
    with open(path, "wb") as out:
        for _ in range(full_blocks):
            out.write(block)
        out.write(b"".join(block.splitlines(keepends=True)[:rest]))


def write_without_line_end(path, size):
    piece = b"no line end here, " * 58254  # about 1 MiB
    with open(path, "wb") as out:
        out.write(b"{1}{2}")
        left = size - 6
        while left > 0:
            out.write(piece[:left])
            left -= min(left, len(piece))


def peak_memory_kib(rivlet, folder, input_name, entry):
    keys = f"{input_name}\r25\rout\r" + "P" * (entry - 1) + "s"
    if entry == CUSTOM_FORMAT_ENTRY:
        keys += CUSTOM_FORMAT_ANSWERS
    report = os.path.join(folder, "time.txt")
    result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, rivlet],
                            input=keys.encode(), cwd=folder, capture_output=True, check=False)
    transcript = result.stdout.decode(errors="replace")
    if result.returncode != 0 or "Conversion finished" not in transcript:
        errors = result.stderr.decode(errors="replace")
        sys.exit(f"{input_name}, entry {entry}: the conversion failed with exit code "
                 f"{result.returncode}\n{transcript[-500:]}{errors}")
    with open(report) as reported:
        return int(reported.read().split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("rivlet", nargs="?", default="build/rivlet")
    all_entries = ",".join(str(entry) for entry in range(1, MENU_ENTRIES + 1))
    parser.add_argument("--entries", default=all_entries,
                        help="menu entries to try, counted from 1, comma separated")
    arguments = parser.parse_args()
    rivlet = os.path.abspath(arguments.rivlet)
    entries = [int(entry) for entry in arguments.entries.split(",")]
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("GNU time (/usr/bin/time) is needed to measure peak memory")

    folder = tempfile.mkdtemp(prefix="rivlet-memory-")
    try:
        inputs = {"1,000 lines": "small.sub", "100,000 lines": "medium.sub",
                  "10,000,000 lines": "large.sub", "100 MB, no line end": "unbroken.sub"}
        write_cue_lines(os.path.join(folder, "small.sub"), 1_000)
        write_cue_lines(os.path.join(folder, "medium.sub"), 100_000)
        write_cue_lines(os.path.join(folder, "large.sub"), 10_000_000)
        write_without_line_end(os.path.join(folder, "unbroken.sub"), 100_000_000)
        for extension in OUTPUT_EXTENSIONS:
            os.symlink("/dev/null", os.path.join(folder, "out" + extension))

        failures = []
        print(f"{'entry':>5}  " + "  ".join(f"{label:>20}" for label in inputs) + "  (peak KiB)")
        for entry in entries:
            peaks = {label: peak_memory_kib(rivlet, folder, name, entry)
                     for label, name in inputs.items()}
            print(f"{entry:>5}  " + "  ".join(f"{peaks[label]:>20}" for label in inputs))
            small, medium = peaks["1,000 lines"], peaks["100,000 lines"]
            over_small = small * (100 + PERCENT_OVER_SMALL) // 100 + BUFFER_SLACK_KIB
            over_medium = medium * (100 + PERCENT_OVER_MEDIUM) // 100 + SLACK_OVER_MEDIUM_KIB
            for label in ("10,000,000 lines", "100 MB, no line end"):
                if peaks[label] > over_small or peaks[label] > over_medium:
                    failures.append(f"entry {entry}, {label}: {peaks[label]} KiB, more than "
                                    f"{min(over_small, over_medium)} KiB")
        for failure in failures:
            print("memory grows with the input:", failure, file=sys.stderr)
        return 1 if failures else 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
