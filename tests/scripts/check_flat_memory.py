#!/usr/bin/env python3
"""Checks that a conversion runs in flat memory, whatever the size of its input.

Converts, through the real binary and its piped dialogue, a 1,000-line input,
a 100,000-line input, a 10-million-line input and a 100 MB input with no line
end at all (and, in batch mode, the inputs of the readers only it offers and
a SubRip input with every stage on, and a SubRip input piped into standard
input as it stands and in UTF-16, at 1,000 and 1,000,000 cues), and compares
the peak resident memory of each run (as GNU time reports it). The large inputs may use no more than the 1,000-line one plus a
few percent and the program's I/O buffers, which a small run touches only in
part; and no more than the 100,000-line one, whose run has its buffers in
full use, plus a little.

A peak also moves with what is not work: where the address space puts the
heap, the stack and the libraries (so how many pages each straddles), and
which pages of the binary the page cache holds and maps around each one
touched. The runs are made without address randomisation, where the system
allows it, and each input's peak is the least of a few runs; a growth with
the input shows in every run, its least too. Generated files live in a
temporary folder that is removed afterwards.

The readers of the formats that batch mode alone reads are checked the same
way in batch mode, each on an input of 1,000 cues and one of 1 million cues,
converted into SubRip: the large one may use no more than the small one plus
a few percent and the buffers' slack.

Usage: check_flat_memory.py [RIVLET_BINARY] [--entries 8,22]
(the binary defaults to build/rivlet, the entries to all 22 of the menu)
"""

import argparse
import ctypes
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

# A small run leaves most of the output buffer (1 MiB) and part of the input
# buffer (64 KiB) untouched, so their pages never become resident. The slack
# holds them many times over.
BUFFER_SLACK_KIB = 5120
PERCENT_OVER_SMALL = 5
# Once the buffers are in full use nothing may grow; the slack covers the few
# hundred KiB by which the least of a few runs on the same input still differ.
PERCENT_OVER_MEDIUM = 5
SLACK_OVER_MEDIUM_KIB = 512
# The runs whose least peak is taken; a large input's stop at the first within its bound.
RUNS = 3
# personality(2): the address space laid out as in the run before.
ADDR_NO_RANDOMIZE = 0x0040000


def without_address_randomisation():
    """In the child before exec: the same layout in every run, where the system allows it."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        current = libc.personality(0xFFFFFFFF)
        if current != -1:
            libc.personality(current | ADDR_NO_RANDOMIZE)
    except (OSError, AttributeError):
        pass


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
                            input=keys.encode(), cwd=folder, capture_output=True, check=False,
                            preexec_fn=without_address_randomisation)
    transcript = result.stdout.decode(errors="replace")
    if result.returncode != 0 or "Conversion finished" not in transcript:
        errors = result.stderr.decode(errors="replace")
        sys.exit(f"{input_name}, entry {entry}: the conversion failed with exit code "
                 f"{result.returncode}\n{transcript[-500:]}{errors}")
    with open(report) as reported:
        return int(reported.read().split()[-1])


def sbv_cue(i):
    def clock(ms):
        return f"{ms // 3_600_000}:{ms // 60_000 % 60:02}:{ms // 1000 % 60:02}.{ms % 1000:03}"
    return f"{clock(i * 2000)},{clock(i * 2000 + 1500)}\nLine {i} of the cues\nand its second\n\n"


def lrc_cue(i):
    def time(ms):
        return f"[{ms // 60_000:02}:{ms // 1000 % 60:02}.{ms // 10 % 100:02}]"
    return f"{time(i * 2000)}Line {i} of the lyrics\n{time(i * 2000 + 1500)}\n"


TTML_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n<tt xmlns="http://www.w3.org/ns/ttml" '
             'xmlns:tts="http://www.w3.org/ns/ttml#styling" xml:lang="en"><body><div>\n')
TTML_TAIL = "</div></body></tt>\n"


def ttml_cue(i):
    return (f'<p begin="{i * 2}s" end="{i * 2 + 1.5}s">Line {i} of the '
            f'<span tts:fontStyle="italic">cues</span><br/>and its second</p>\n')


def scc_cue(i):
    # A pop-on caption ten frames after the one before, loaded and shown on
    # one line at a non-drop timecode; the next one's end of caption ends it.
    def pair(first, second):
        return "".join(f"{byte | (0x80 if bin(byte).count('1') % 2 == 0 else 0):02x}"
                       for byte in (first, second))
    frame = i * 10
    text = f"C{i % 1000:03}"
    words = " ".join(pair(ord(text[at]), ord(text[at + 1])) for at in (0, 2))
    timecode = f"{frame // 108000:02}:{frame // 1800 % 60:02}:{frame // 30 % 60:02}:{frame % 30:02}"
    return f"{timecode}\t9420 9420 94ae 94ae 94e0 94e0 {words} 942f 942f\n\n"


# A GSI block of blanks but its code page, disk format, teletext level 1
# and the Latin table; then cue i as one TTI block, the time codes within a day.
EBU_STL_HEAD = b"850STL25.011" + b"00" + b" " * (1024 - 14)


def ebu_stl_cue(i):
    seconds = i % 43_000 * 2
    timing = bytes([seconds // 3600, seconds // 60 % 60, seconds % 60, 0,
                    seconds // 3600, seconds // 60 % 60, seconds % 60 + 1, 12])
    text = (b"\x0d\x0b\x0b" + f"Line {i} of the cues".encode() + b"\x0a\x0a\x8a\x8a"
            b"\x0d\x0b\x0b\x80and its second\x81\x0a\x0a")
    block = bytes([0, i & 0xFF, i >> 8 & 0xFF, 0xFF, 0]) + timing + bytes([20, 2, 0]) + text
    return block + b"\x8f" * (128 - len(block))


def spruce_cue(i):
    def time(ms):
        return (f"{ms // 3_600_000:02}:{ms // 60_000 % 60:02}:{ms // 1000 % 60:02}:"
                f"{ms % 1000 // 40:02}")
    return f"{time(i * 2000)} , {time(i * 2000 + 1520)} , Line {i} of the cues|and its second\n"


# The readers only batch mode offers: the format's name, the options its
# input needs, the input's head, cue i of it and its tail (text, or bytes).
READERS = [
    ("sbv", [], "", sbv_cue, ""),
    ("lrc", [], "[ar:Someone]\n[ti:A song]\n", lrc_cue, ""),
    ("spruce", ["-r", "25"], "$FontName = Arial\n$FontSize = 30\n", spruce_cue, ""),
    ("ttml", ["--clean"], TTML_HEAD, ttml_cue, TTML_TAIL),
    ("scc", [], "Scenarist_SCC V1.0\n\n", scc_cue, ""),
    ("ebustl", [], EBU_STL_HEAD, ebu_stl_cue, b""),
]
READER_CUES = {"1,000 cues": 1_000, "1,000,000 cues": 1_000_000}


def as_bytes(text):
    return text if isinstance(text, bytes) else text.encode()


def write_reader_input(path, head, cue, count, tail=""):
    with open(path, "wb") as out:
        out.write(as_bytes(head))
        for start in range(0, count, 1000):
            out.write(b"".join(as_bytes(cue(i)) for i in range(start, min(count, start + 1000))))
        out.write(as_bytes(tail))


def batch_peak_kib(rivlet, folder, arguments, piped_from=None):
    """The peak of one run; standard input a pipe from the file piped_from, where given."""
    report = os.path.join(folder, "time.txt")
    feeder = (subprocess.Popen(["cat", piped_from], cwd=folder, stdout=subprocess.PIPE)
              if piped_from else None)
    result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, rivlet, *arguments],
                            cwd=folder, stdin=feeder.stdout if feeder else None,
                            capture_output=True, check=False,
                            preexec_fn=without_address_randomisation)
    if feeder:
        feeder.stdout.close()
        feeder.wait()
    if result.returncode != 0:
        sys.exit(f"{' '.join(arguments)}: the conversion failed with exit code "
                 f"{result.returncode}\n{result.stderr.decode(errors='replace')}")
    with open(report) as reported:
        return int(reported.read().split()[-1])


def check_readers(rivlet, folder):
    """The failures of the readers only batch mode offers, their peaks printed."""
    failures = []
    print(f"{'reader':>8}  " + "  ".join(f"{label:>20}" for label in READER_CUES) +
          "  (least peak KiB)")
    for name, options, head, cue, tail in READERS:
        peaks = {}
        for label, count in READER_CUES.items():
            write_reader_input(os.path.join(folder, "cues.in"), head, cue, count, tail)
            arguments = ["-f", "srt", "--from", name, *options, "-o", "out", "cues.in"]
            peaks[label] = min(batch_peak_kib(rivlet, folder, arguments) for _ in range(RUNS))
        small, large = peaks["1,000 cues"], peaks["1,000,000 cues"]
        bound = small * (100 + PERCENT_OVER_SMALL) // 100 + BUFFER_SLACK_KIB
        if large > bound:
            failures.append(f"reader {name}, 1,000,000 cues: {large} KiB, more than {bound} KiB")
        print(f"{name:>8}  " + "  ".join(f"{peaks[label]:>20}" for label in READER_CUES))
    os.remove(os.path.join(folder, "cues.in"))
    return failures


def stages_cue(i):
    """A SubRip cue for every stage to work on: overlapping the next, text for
    the hearing impaired, a long line, and the same text as its pair."""
    def clock(ms):
        return f"{ms // 3_600_000:02}:{ms // 60_000 % 60:02}:{ms // 1000 % 60:02},{ms % 1000:03}"
    return (f"{i + 1}\n{clock(i * 1000)} --> {clock(i * 1000 + 1100)}\n"
            f"[door] JOHN: Line {i // 2} of the cues, long enough to break anew\n(sighs) and more\n\n")


# Every stage at once, and --join of the input with itself.
STAGE_OPTIONS = ["--join", "--sync", "1=2,1000=2001", "--shift", "0.5", "--remove-hi",
                 "--merge-same", "--max-line-length", "20", "--fix-overlaps", "--min-gap", "0.05",
                 "--min-duration", "1", "--max-cps", "15", "--max-duration", "5"]


def check_stages(rivlet, folder):
    """The failure of every stage on at once, its peaks printed."""
    peaks = {}
    for label, count in READER_CUES.items():
        write_reader_input(os.path.join(folder, "cues.in"), "", stages_cue, count, "")
        arguments = ["-f", "srt", *STAGE_OPTIONS, "-o", "out", "cues.in", "cues.in"]
        peaks[label] = min(batch_peak_kib(rivlet, folder, arguments) for _ in range(RUNS))
    os.remove(os.path.join(folder, "cues.in"))
    small, large = peaks["1,000 cues"], peaks["1,000,000 cues"]
    print(f"{'stages':>8}  " + "  ".join(f"{peaks[label]:>20}" for label in READER_CUES))
    bound = small * (100 + PERCENT_OVER_SMALL) // 100 + BUFFER_SLACK_KIB
    if large > bound:
        return [f"every stage, 1,000,000 cues joined twice: {large} KiB, more than {bound} KiB"]
    return []


def subrip_cue(i):
    def clock(ms):
        return f"{ms // 3_600_000:02}:{ms // 60_000 % 60:02}:{ms // 1000 % 60:02},{ms % 1000:03}"
    return f"{i + 1}\n{clock(i * 2000)} --> {clock(i * 2000 + 1500)}\nLine {i} of the cues\n\n"


def check_piped(rivlet, folder):
    """The failures of standard input read as it streams through a pipe, as it
    stands and decoded from UTF-16 as it is read, their peaks printed."""
    failures = []
    for name, encoding, mark in (("piped", "utf-8", b""), ("utf-16", "utf-16-le", b"\xff\xfe")):
        peaks = {}
        for label, count in READER_CUES.items():
            with open(os.path.join(folder, "cues.in"), "wb") as out:
                out.write(mark)
                for start in range(0, count, 1000):
                    out.write("".join(subrip_cue(i) for i in range(start, min(count, start + 1000)))
                              .encode(encoding))
            arguments = ["-f", "vtt", "-o", "/dev/null", "-"]
            peaks[label] = min(batch_peak_kib(rivlet, folder, arguments, "cues.in")
                               for _ in range(RUNS))
        small, large = peaks["1,000 cues"], peaks["1,000,000 cues"]
        bound = small * (100 + PERCENT_OVER_SMALL) // 100 + BUFFER_SLACK_KIB
        if large > bound:
            failures.append(f"standard input {name}, 1,000,000 cues: {large} KiB, more than "
                            f"{bound} KiB")
        print(f"{name:>8}  " + "  ".join(f"{peaks[label]:>20}" for label in READER_CUES))
    os.remove(os.path.join(folder, "cues.in"))
    return failures


def least_peak_kib(rivlet, folder, input_name, entry, enough_kib=None):
    """The least peak of RUNS runs, or of those up to the first at most enough_kib."""
    least = None
    for _ in range(RUNS):
        peak = peak_memory_kib(rivlet, folder, input_name, entry)
        least = peak if least is None else min(least, peak)
        if enough_kib is not None and least <= enough_kib:
            break
    return least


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
        print(f"{'entry':>5}  " + "  ".join(f"{label:>20}" for label in inputs) +
              "  (least peak KiB)")
        small_label, medium_label = "1,000 lines", "100,000 lines"
        for entry in entries:
            peaks = {label: least_peak_kib(rivlet, folder, inputs[label], entry)
                     for label in (small_label, medium_label)}
            small, medium = peaks[small_label], peaks[medium_label]
            over_small = small * (100 + PERCENT_OVER_SMALL) // 100 + BUFFER_SLACK_KIB
            over_medium = medium * (100 + PERCENT_OVER_MEDIUM) // 100 + SLACK_OVER_MEDIUM_KIB
            bound = min(over_small, over_medium)
            for label in ("10,000,000 lines", "100 MB, no line end"):
                peaks[label] = least_peak_kib(rivlet, folder, inputs[label], entry, bound)
                if peaks[label] > bound:
                    failures.append(f"entry {entry}, {label}: {peaks[label]} KiB, more than "
                                    f"{bound} KiB")
            print(f"{entry:>5}  " + "  ".join(f"{peaks[label]:>20}" for label in inputs))
        failures += check_readers(rivlet, folder)
        failures += check_stages(rivlet, folder)
        failures += check_piped(rivlet, folder)
        for failure in failures:
            print("memory grows with the input:", failure, file=sys.stderr)
        return 1 if failures else 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
