#!/usr/bin/env python3
"""Whole-program benchmark: every output format through the real binary.

Generates deterministic MicroDVD files of 1,000,000 and 100,000 cues, converts
each into every one of the 22 formats by feeding the dialogue keys through a
pipe, and in the same run times `cat` writing a file of the same size as each
output: the limit that the disk and the page cache set. Prints per format the
output size, the median wall time, the ratio to cat and the peak resident
memory, then whether the targets hold (at most 4 times cat, under 8 MB).

Needs a build with -DRIVLET_BENCHMARKS=ON, which also builds the
rivlet_run_measured launcher that reports each child's time and memory.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

TIME_RATIO_TARGET = 4.0
PEAK_MEMORY_TARGET_BYTES = 8_000_000

# Menu entries in order: label and the extension the writer appends.
FORMATS = [
    ("DVDSubtitle", ".Sub"),
    ("MacSub", ".Scr"),
    ("PJS", ".Pjs"),
    ("PowerDivx", ".Psb"),
    ("RealTime", ".Rt"),
    ("SAMI", ".Smi"),
    ("SonicDVD", ".Sub"),
    ("SubRip", ".Srt"),
    ("SubStation Alpha", ".Ssa"),
    ("SubViewer 1.0", ".Sub"),
    ("SubViewer 2.0", ".Sub"),
    ("TMPlayer", ".Txt"),
    ("TurboTitler", ".Tts"),
    ("Viplay", ".Vsf"),
    ("ZeRog", ".Zeg"),
    ("Jaco Sub", ".Jss"),
    ("SubSonic", ".sub"),
    ("MPlayer2", ".mpl"),
    ("DKS", ".Dks"),
    ("MPlayer", ".Mpl"),
    ("IAuthor Script", ".txt"),
    ("Custom (3-line template)", ".txt"),
]
CUSTOM_ENTRY = 22

# The custom format's own dialogue: the ReadMe question, one header line, a
# three-line template, time based, the SubRip clock, "//" for a line break.
CUSTOM_ANSWERS = (b"y" + b"#Custom\r" + b"BEGIN\r" + b"<START> --> <END>\r" + b"<TEXT>\r" + b"\r"
                  + b"END\r" + b"t" + b"hh:mm:ss,mss\r" + b"//\r")

WORDS = [
    "the", "you", "what", "we", "have", "to", "know", "this",
    "there", "never", "going", "right", "back", "think", "time", "night",
    "where", "tell", "something", "always", "train", "station", "maybe", "listen",
    "nobody", "morning", "money", "again", "little", "father", "house", "yesterday",
    "please", "enough", "doctor", "believe", "together", "tomorrow", "window", "letter",
    "river", "promise", "forget", "wrong", "brother", "kitchen", "minutes", "captain",
]
ENDINGS = ".?!."
CUES_PER_FILM = 1200


class SampleRandom:
    """The fixed-seed generator of bench/sample_cues.cpp, so both make the same cues."""

    def __init__(self):
        self.state = 20240601

    def next(self, bound):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & (2**64 - 1)
        return (self.state >> 33) % bound


def sentence(random):
    words = [WORDS[random.next(len(WORDS))] for _ in range(2 + random.next(4))]
    words[0] = words[0].capitalize()
    return " ".join(words) + ENDINGS[random.next(len(ENDINGS))]


def write_sample_file(path, cue_count):
    """Films of 1,200 cues at 25 frames per second, every other cue on two lines."""
    random = SampleRandom()
    lines = []
    start = 0
    for cue in range(cue_count):
        if cue % CUES_PER_FILM == 0:
            start = 250 + random.next(500)
        end = start + 25 + random.next(125)
        text = sentence(random)
        if cue % 2 == 1:
            text += "|" + sentence(random)
        lines.append("{%d}{%d}%s\r\n" % (start, end, text))
        start = end + 5 + random.next(100)
    with open(path, "wb") as file:
        file.write("".join(lines).encode("ascii"))


def dialogue_keys(entry, rate):
    keys = b"INPUT\r" + rate.encode("ascii") + b"\r" + b"OUTPUT\r" + b"P" * (entry - 1) + b"s"
    if entry == CUSTOM_ENTRY:
        keys += CUSTOM_ANSWERS
    return keys


class Measured:
    def __init__(self, seconds, peak_kib, exit_status):
        self.seconds = seconds
        self.peak_kib = peak_kib
        self.exit_status = exit_status


def run_measured(launcher, work_dir, command, stdin_bytes=None, stdout_path=None):
    report_path = os.path.join(work_dir, "measured.report")
    stdout = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    try:
        process = subprocess.Popen([launcher, report_path] + command, cwd=work_dir,
                                   stdin=subprocess.PIPE, stdout=stdout)
        process.stdin.write(stdin_bytes or b"")
        process.stdin.close()
        if process.wait() != 0:
            sys.exit("the launcher failed for: " + " ".join(command))
    finally:
        if stdout_path:
            stdout.close()
    with open(report_path) as report:
        seconds, peak_kib, exit_status = report.read().split()
    return Measured(float(seconds), int(peak_kib), int(exit_status))


def remove(path):
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def benchmark_size(binary, launcher, work_dir, cue_count, runs, rate, entries):
    input_path = os.path.join(work_dir, "INPUT")
    write_sample_file(input_path, cue_count)
    input_size = os.path.getsize(input_path)
    print()
    print("%s cues, input %.1f MB, %s fps, median of %d runs" %
          (format(cue_count, ","), input_size / 1e6, rate, runs))
    header = "%3s  %-24s %10s %10s %10s %7s %11s" % (
        "#", "format", "output MB", "rivlet s", "cat s", "ratio", "peak RSS MB")
    print(header)
    print("-" * len(header))
    results = []
    copy_path = os.path.join(work_dir, "cat.copy")
    for entry in entries:
        label, extension = FORMATS[entry - 1]
        output_path = os.path.join(work_dir, "OUTPUT" + extension)
        keys = dialogue_keys(entry, rate)
        times, cat_times, peaks = [], [], []
        # A first conversion warms the page cache and the binary; it is not counted.
        for attempt in range(runs + 1):
            remove(output_path)
            converted = run_measured(launcher, work_dir, [binary], stdin_bytes=keys)
            if converted.exit_status != 0 or not os.path.exists(output_path):
                sys.exit("entry %d (%s) failed with exit status %d" %
                         (entry, label, converted.exit_status))
            remove(copy_path)
            copied = run_measured(launcher, work_dir, ["cat", output_path], stdout_path=copy_path)
            if copied.exit_status != 0:
                sys.exit("cat failed")
            if attempt > 0:
                times.append(converted.seconds)
                cat_times.append(copied.seconds)
                peaks.append(converted.peak_kib * 1024)
        output_size = os.path.getsize(output_path)
        remove(output_path)
        remove(copy_path)
        time = statistics.median(times)
        cat_time = statistics.median(cat_times)
        ratio = time / cat_time
        peak = max(peaks)
        results.append((ratio, peak))
        print("%3d  %-24s %10.1f %10.3f %10.3f %7.2f %11.2f" %
              (entry, label, output_size / 1e6, time, cat_time, ratio, peak / 1e6))
        sys.stdout.flush()
    remove(input_path)
    return results


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(root, "build"),
                        help="build folder configured with -DRIVLET_BENCHMARKS=ON (default: build)")
    parser.add_argument("--runs", type=int, default=5, help="measured runs per format (default 5)")
    parser.add_argument("--cues", default="1000000,100000",
                        help="comma-separated input sizes in cues (default 1000000,100000)")
    parser.add_argument("--formats", default="1-22",
                        help="menu entries, e.g. 8 or 1-5,22 (default 1-22)")
    parser.add_argument("--rate", default="25", help="frame rate typed in the dialogue (default 25)")
    parser.add_argument("--work-dir", help="folder for the files (default: a new temporary folder)")
    args = parser.parse_args()

    binary = os.path.abspath(os.path.join(args.build_dir, "rivlet"))
    launcher = os.path.abspath(os.path.join(args.build_dir, "bench", "rivlet_run_measured"))
    for program in (binary, launcher):
        if not os.access(program, os.X_OK):
            sys.exit("%s is missing: build with -DRIVLET_BENCHMARKS=ON first" % program)
    entries = []
    for part in args.formats.split(","):
        first, _, last = part.partition("-")
        entries.extend(range(int(first), int(last or first) + 1))
    if not entries or min(entries) < 1 or max(entries) > len(FORMATS):
        sys.exit("menu entries run from 1 to %d" % len(FORMATS))

    work_dir = args.work_dir or tempfile.mkdtemp(prefix="rivlet-bench-")
    os.makedirs(work_dir, exist_ok=True)
    all_results = []
    try:
        for cue_count in (int(count) for count in args.cues.split(",")):
            all_results += benchmark_size(binary, launcher, work_dir, cue_count, args.runs,
                                          args.rate, entries)
    finally:
        if not args.work_dir:
            shutil.rmtree(work_dir, ignore_errors=True)

    worst_ratio = max(ratio for ratio, _ in all_results)
    worst_peak = max(peak for _, peak in all_results)
    print()
    print("worst ratio to cat %.2f (target at most %.0f): %s" %
          (worst_ratio, TIME_RATIO_TARGET, "held" if worst_ratio <= TIME_RATIO_TARGET else "MISSED"))
    print("worst peak memory %.2f MB (target under %.0f MB): %s" %
          (worst_peak / 1e6, PEAK_MEMORY_TARGET_BYTES / 1e6,
           "held" if worst_peak < PEAK_MEMORY_TARGET_BYTES else "MISSED"))


if __name__ == "__main__":
    main()
