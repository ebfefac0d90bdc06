#!/usr/bin/env python3
"""Whole-program benchmark: every output format through the real binary.

Makes a deterministic MicroDVD file of 1,000,000 cues at 25 frames a second
and converts it in batch mode into every format of `rivlet --list-formats`,
and reads the same cues as SubRip (the file converted with `-f srt`) and
writes them as SubRip (the row "srt<-srt"). Every time is of a whole process
and every comparison is made of pairs, one command and then the other, in
the same run, with the median, least and largest ratio of the pairs:

  baseline     with --baseline BINARY (a build of the commit to compare
               with), each row against the same conversion by that binary,
               pinned to one core (taskset) and on all cores;
  plain loop   bench/plain_loop.cpp, a plain single-pass converter of the
               same bytes (MicroDVD into SubRip and into MPL2, SubRip into
               SubRip), checked to write rivlet's bytes, pinned and on all
               cores;
  cat          SubRip into SubRip on all cores against `cat` of its output;
  start-up     a 1,500-cue file into SubRip against a static hello-world
               process compiled into the work folder, both pinned (41 pairs);
               for scale, the same hello world on the shared C library (linked
               as rivlet is, the floor of any such program) and the plain loop
               converting the same file, each against the static one;
  stages       SubRip into SubRip with every stage on against the same
               conversion without them, pinned, in batch mode's default
               output (which the target judges) and under --legacy;
  noise        the plain loop against itself, pinned: how far two runs of one
               program differ on the machine at hand.

rivlet runs under --legacy throughout, the stages' default row aside: it then
writes the dialogue's bytes, as the baseline and the plain loop do, so that
each pair does the same work.

Peak resident memory is taken at 1,000,000 and 10,000,000 cues (the output
written to standard output, into /dev/null), three runs each. The targets it
judges:

  pinned, MicroDVD into SubRip, at most 1.1 times the plain loop;
  pinned, every other row, at most 1.1 times the baseline;
  all cores, MicroDVD into SubRip, at most 1.1 times the plain loop;
  all cores, SubRip into SubRip, at most 1.5 times cat of its output;
  1,500 cues at most 1.5 times a static hello world;
  pinned, every stage on, at most 1.5 times the same conversion without them
    (in batch mode's default output);
  peak memory under 8 MB at both sizes, and the least at the larger no more
  than 10% over the most at the smaller.

Needs only the built program, Python 3, taskset (util-linux) and a C++
compiler for the helpers: the launcher that reports each child's time and
memory and the plain loop come from a build with -DRIVLET_BENCHMARKS=ON when
there is one, else they are compiled from bench/ into the work folder.
"""

import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

RATE = "25"  # the plain loop counts frames at 25 a second
PINNED_TO_PLAIN_TARGET = 1.1
PINNED_TO_BASELINE_TARGET = 1.1
ALL_CORES_TO_PLAIN_TARGET = 1.1
SUBRIP_TO_CAT_TARGET = 1.5
STARTUP_TARGET = 1.5
STAGES_TARGET = 1.5
# Every stage on at once (--join aside, which takes more than one input): the
# same SubRip conversion with them against it without them.
STAGE_OPTIONS = ["--sync", "1=1.5,3600=3602", "--remove-hi", "--merge-same",
                 "--max-line-length", "42", "--fix-overlaps", "--min-gap", "0.08",
                 "--min-duration", "1", "--max-cps", "17", "--max-duration", "6"]
STARTUP_CUES = 1500
PEAK_MEMORY_TARGET_BYTES = 8_000_000
PEAK_GROWTH_TARGET = 1.1
MEMORY_CUES_FACTOR = 10

# The custom format's answers as batch options: one header line, a three-line
# template, the SubRip clock, "//" for a line break.
CUSTOM_TEMPLATE = "#Custom\nBEGIN\n<START> --> <END>\n<TEXT>\n\nEND\n"
CUSTOM_OPTIONS = ["--time-structure", "hh:mm:ss,mss", "--newline", "//"]

HELLO_WORLD = '#include <cstdio>\nint main() { std::puts("hello, world"); }\n'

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


def write_copies(path, source, count):
    """count copies of source, one after the other: a file that count times as many cues."""
    with open(path, "wb") as out:
        for _ in range(count):
            with open(source, "rb") as piece:
                shutil.copyfileobj(piece, out, 1 << 20)


class RunFailed(Exception):
    pass


class Job:
    """A command, the file it writes (removed before each run, required after) or the file
    its standard output goes to."""

    def __init__(self, command, output=None, stdout=None):
        self.command = command
        self.output = output
        self.stdout = stdout


class Measured:
    def __init__(self, seconds, peak_kib):
        self.seconds = seconds
        self.peak_kib = peak_kib


class Bench:
    def __init__(self, launcher, work_dir, core):
        self.launcher = launcher
        self.work_dir = work_dir
        self.core = core

    def run(self, job, pinned):
        """One run of job through the launcher, on the benchmark's core if pinned."""
        if job.output:
            remove(job.output)
        report_path = os.path.join(self.work_dir, "measured.report")
        pinning = ["taskset", "-c", str(self.core)] if pinned else []
        stdout = open(job.stdout, "wb") if job.stdout else subprocess.DEVNULL
        try:
            if subprocess.call(pinning + [self.launcher, report_path] + job.command,
                               cwd=self.work_dir, stdin=subprocess.DEVNULL, stdout=stdout) != 0:
                sys.exit("the launcher failed for: " + " ".join(job.command))
        finally:
            if job.stdout:
                stdout.close()
        with open(report_path) as report:
            seconds, peak_kib, exit_status = report.read().split()
        if int(exit_status) != 0 or (job.output and not os.path.exists(job.output)):
            raise RunFailed("%s failed with exit status %s" % (" ".join(job.command), exit_status))
        return Measured(float(seconds), int(peak_kib))

    def pairs(self, first, second, runs, pinned):
        """runs pairs of first, then second, after one run of each that is not counted."""
        self.run(first, pinned)
        self.run(second, pinned)
        pairs = Pairs()
        for _ in range(runs):
            a = self.run(first, pinned)
            b = self.run(second, pinned)
            pairs.add(a, b)
        return pairs


class Pairs:
    def __init__(self):
        self.first, self.second, self.ratios, self.peaks_kib = [], [], [], []

    def add(self, first, second):
        self.first.append(first.seconds)
        self.second.append(second.seconds)
        self.ratios.append(first.seconds / second.seconds)
        self.peaks_kib.append(first.peak_kib)

    def ratio(self):
        return statistics.median(self.ratios)

    def columns(self, digits=3):
        return "%9.*f %9.*f %6.3f %6.3f-%.3f" % (
            digits, statistics.median(self.first), digits, statistics.median(self.second),
            self.ratio(), min(self.ratios), max(self.ratios))


PAIR_HEADER = "%9s %9s %6s %11s" % ("A s", "B s", "A/B", "min-max")
NO_PAIR = "%9s %9s %6s %11s" % ("-", "-", "-", "")


def remove(path):
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def list_formats(binary):
    """The format table as the program gives it: (number, name, label, extension)."""
    formats = []
    listing = subprocess.run([binary, "--list-formats"], check=True, capture_output=True, text=True)
    for line in listing.stdout.splitlines():
        # Formats that batch mode alone offers have no menu number.
        if not line.split(None, 1)[0].isdigit():
            continue
        number, rest = line.split(None, 1)
        name, rest = rest.split(None, 1)
        # Newer builds end the line with what the format does: read, write or both.
        if rest.rsplit(None, 1)[-1] in ("read", "write", "read,write"):
            rest = rest.rsplit(None, 1)[0]
        label, extension = rest.rsplit(None, 1)
        formats.append((int(number), name, label.strip(), extension))
    return formats


def compiler():
    found = os.environ.get("CXX") or shutil.which("c++") or shutil.which("g++")
    if not found:
        sys.exit("no C++ compiler is at hand to build the benchmark's helpers")
    return found


def find_bench_program(build_dir, work_dir, name, source_name, optimisation):
    """bench/NAME from a build with -DRIVLET_BENCHMARKS=ON, else compiled into the work folder."""
    built = os.path.abspath(os.path.join(build_dir, "bench", name))
    if os.access(built, os.X_OK):
        return built
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), source_name)
    compiled = os.path.join(work_dir, name)
    subprocess.run([compiler(), "-std=c++20", optimisation, "-o", compiled, source], check=True)
    return compiled


def static_hello_world(work_dir):
    source = os.path.join(work_dir, "hello_world.cpp")
    program = os.path.join(work_dir, "hello_world")
    with open(source, "w") as out:
        out.write(HELLO_WORLD)
    if subprocess.call([compiler(), "-O2", "-static", "-o", program, source]) != 0:
        sys.exit("a static hello world does not link (is the C library's static part, "
                 "libc6-dev, installed?)")
    return program


def shared_hello_world(work_dir):
    """The hello world linked as rivlet is: the C++ runtime in, the C library shared."""
    source = os.path.join(work_dir, "hello_world_shared.cpp")
    program = os.path.join(work_dir, "hello_world_shared")
    with open(source, "w") as out:
        out.write(HELLO_WORLD)
    if subprocess.call([compiler(), "-O2", "-static-libstdc++", "-static-libgcc", "-o", program,
                        source]) != 0:
        sys.exit("a hello world on the shared C library does not link")
    return program


def conversion_command(program, name, input_path, output_base, template_path):
    command = [*program, "-f", name, "-r", RATE, "-o", output_base]
    if name == "custom":
        command += ["--template", template_path] + CUSTOM_OPTIONS
    return command + [input_path]


class Row:
    """One conversion: its name in the table, its command for a binary, the file it writes."""

    def __init__(self, shown_number, name, make_command, output):
        self.shown_number = shown_number
        self.name = name
        self.make_command = make_command
        self.output = output

    def job(self, binary):
        return Job(self.make_command(binary, self.output_base()), self.output)

    def output_base(self):
        return os.path.splitext(self.output)[0]

    def to_standard_output(self, binary, input_path):
        """The same conversion of input_path written to standard output, into /dev/null."""
        command = self.make_command(binary, "-")
        return Job(command[:-1] + [input_path], stdout=os.devnull)


def same_bytes(bench, first, second):
    """Whether two jobs write the same bytes."""
    bench.run(first, pinned=False)
    kept = first.output + ".first"
    os.replace(first.output, kept)
    bench.run(second, pinned=False)
    same = filecmp.cmp(kept, second.output, shallow=False)
    remove(kept)
    remove(second.output)
    return same


def verdict(value, target, what="at most", unit=""):
    held = value < target if what == "under" else value <= target
    return "%.3f%s, target %s %.2f%s: %s" % (value, unit, what, target, unit,
                                             "held" if held else "MISSED")


def benchmark(args, binary, baseline, launcher, plain_loop, hello_world, work_dir, formats):
    bench = Bench(launcher, work_dir, args.core)
    input_path = os.path.join(work_dir, "INPUT.sub")
    template_path = os.path.join(work_dir, "TEMPLATE")
    output_base = os.path.join(work_dir, "OUTPUT")
    plain_output = os.path.join(work_dir, "PLAIN")
    copy_path = os.path.join(work_dir, "COPY")
    write_sample_file(input_path, args.cues)
    with open(template_path, "w") as template:
        template.write(CUSTOM_TEMPLATE)
    subrip_path = os.path.join(work_dir, "SUBRIP_INPUT.Srt")
    bench.run(Job([*binary, "-f", "srt", "-r", RATE, "-o", subrip_path[:-4], input_path],
                  subrip_path), pinned=False)

    def microdvd_row(number, name, extension):
        return Row("%3d" % number, name,
                   lambda program, base: conversion_command(program, name, input_path, base,
                                                            template_path),
                   output_base + extension)

    rows = [microdvd_row(number, name, extension) for number, name, _, extension in formats]
    # The same cues read as SubRip (times, not frames: no -r) and written as SubRip.
    subrip_row = Row("  -", "srt<-srt",
                     lambda program, base: [*program, "-f", "srt", "-o", base, subrip_path],
                     output_base + ".Srt")
    rows.append(subrip_row)
    rows_by_name = {row.name: row for row in rows}

    load = os.getloadavg()
    print()
    print("%s cues, input %.1f MB, %s fps, %d pairs a row; pinned to CPU %d of %d; "
          "load average %.2f %.2f %.2f" %
          (format(args.cues, ","), os.path.getsize(input_path) / 1e6, RATE, args.runs, args.core,
           len(os.sched_getaffinity(0)), *load))
    print("baseline: " + (" ".join(baseline) if baseline else "none (--baseline BINARY names one)"))
    print()
    print("A = rivlet, B = the baseline; times are medians of the pairs, the ratio's median, "
          "least and largest")
    print("%29s | %-38s | %-38s | %s" % ("", "pinned", "all cores", "same"))
    header = "%3s  %-14s %9s | %s | %s | %s" % ("#", "format", "output MB", PAIR_HEADER,
                                                  PAIR_HEADER, "bytes")
    print(header)
    print("-" * len(header))
    pinned_to_baseline = {}
    for row in rows:
        job = row.job(binary)
        baseline_job = row.job(baseline) if baseline else None
        try:
            if baseline_job:
                bench.run(baseline_job, pinned=False)
        except RunFailed:
            # A format or an option that the baseline does not have.
            baseline_job = None
        if baseline_job:
            same = "yes" if same_bytes(bench, job, baseline_job) else "NO"
            pinned = bench.pairs(job, baseline_job, args.runs, pinned=True)
            all_cores = bench.pairs(job, baseline_job, args.runs, pinned=False)
            pinned_to_baseline[row.name] = pinned
            columns = "%s | %s | %s" % (pinned.columns(), all_cores.columns(), same)
        else:
            bench.run(job, pinned=True)
            pinned = [bench.run(job, pinned=True).seconds for _ in range(args.runs)]
            all_cores = [bench.run(job, pinned=False).seconds for _ in range(args.runs)]
            columns = "%9.3f %29s | %9.3f %29s | %s" % (
                statistics.median(pinned), "", statistics.median(all_cores), "",
                "no baseline" if baseline else "")
        output_size = os.path.getsize(row.output)
        remove(row.output)
        print("%s  %-14s %9.1f | %s" % (row.shown_number, row.name, output_size / 1e6, columns))
        sys.stdout.flush()

    print()
    print("A = rivlet, B = the plain loop (bench/plain_loop.cpp), which writes its bytes")
    print("%-26s | %-38s | %-38s" % ("", "pinned", "all cores (the plain loop on one thread)"))
    header = "%-26s | %s | %s" % ("conversion", PAIR_HEADER, PAIR_HEADER)
    print(header)
    print("-" * len(header))
    plain_conversions = [("srt", "microdvd-srt", input_path), ("mpl2", "microdvd-mpl2", input_path),
                         ("srt<-srt", "srt-srt", subrip_path)]
    against_plain = {}
    for name, mode, source in plain_conversions:
        if name not in rows_by_name:
            continue
        job = rows_by_name[name].job(binary)
        plain = Job([plain_loop, mode, source, plain_output], plain_output)
        if not same_bytes(bench, job, plain):
            sys.exit("the plain loop's %s does not write rivlet's bytes: no yardstick" % mode)
        against_plain[name] = (bench.pairs(job, plain, args.runs, pinned=True),
                               bench.pairs(job, plain, args.runs, pinned=False))
        print("%-26s | %s | %s" % ("%s (plain %s)" % (name, mode), against_plain[name][0].columns(),
                                   against_plain[name][1].columns()))
        remove(job.output)
        sys.stdout.flush()
    noise = None
    if "srt" in against_plain:
        plain = Job([plain_loop, "microdvd-srt", input_path, plain_output], plain_output)
        noise = bench.pairs(plain, plain, args.runs, pinned=True)
        print("%-26s | %s |" % ("noise: plain against plain", noise.columns()))

    print()
    subrip_to_cat = None
    if "srt<-srt" in rows_by_name:
        print("A = rivlet, B = cat of its output into a copy, on all cores")
        header = "%-26s | %s" % ("conversion", PAIR_HEADER)
        print(header)
        print("-" * len(header))
        subrip_job = subrip_row.job(binary)
        bench.run(subrip_job, pinned=False)
        kept = subrip_row.output + ".kept"
        os.replace(subrip_row.output, kept)
        cat = Job(["cat", kept], stdout=copy_path)
        subrip_to_cat = bench.pairs(subrip_job, cat, args.runs, pinned=False)
        print("%-26s | %s" % ("srt<-srt", subrip_to_cat.columns()))
        remove(subrip_row.output)
        remove(kept)
        remove(copy_path)
        print()

    stages = {}
    if "srt<-srt" in rows_by_name:
        print("A = SubRip into SubRip with every stage on, B = without them, pinned")
        print("  " + " ".join(STAGE_OPTIONS))
        header = "%-26s | %s" % ("conversion", PAIR_HEADER)
        print(header)
        print("-" * len(header))
        # The stages serve today's output, batch mode's default, which the target
        # judges; under --legacy the conversion without them is cheaper still.
        for mode, program in (("default", binary[:1]), ("--legacy", binary)):
            # The films of the input start anew every 1,200 cues: --fix-overlaps warns of
            # each such pair, which the table has no use for (sh execs into rivlet, on
            # both sides alike).
            def quiet(options):
                return Job(["sh", "-c", 'exec "$0" "$@" 2>/dev/null', *program, "-f", "srt",
                            *options, "-o", subrip_row.output, subrip_path],
                           subrip_row.output)
            stages[mode] = bench.pairs(quiet(STAGE_OPTIONS), quiet([]), args.runs, pinned=True)
            print("%-26s | %s" % ("srt<-srt, %s" % mode, stages[mode].columns()))
            remove(subrip_row.output)
        print()

    small_path = os.path.join(work_dir, "SMALL.sub")
    write_sample_file(small_path, STARTUP_CUES)
    small_base = os.path.join(work_dir, "SMALL_OUTPUT")
    hello = Job([hello_world], stdout=os.devnull)
    print("A = %s cues into SubRip, B = a static hello world, pinned, %d pairs" %
          (format(STARTUP_CUES, ","), args.startup_runs))
    header = "%-26s | %s" % ("program", PAIR_HEADER)
    print(header)
    print("-" * len(header))
    startup = {}
    for name, program in [("rivlet", binary), ("baseline", baseline)]:
        if program:
            small = Job([*program, "-f", "srt", "-r", RATE, "-o", small_base, small_path],
                        small_base + ".Srt")
            try:
                startup[name] = bench.pairs(small, hello, args.startup_runs, pinned=True)
                print("%-26s | %s" % (name, startup[name].columns(digits=5)))
            except RunFailed:
                print("%-26s | %s" % (name, "cannot convert the file"))
    small_plain_output = os.path.join(work_dir, "SMALL_PLAIN")
    for name, job in [("hello world, shared libc", Job([shared_hello_world(work_dir)],
                                                       stdout=os.devnull)),
                      ("plain loop", Job([plain_loop, "microdvd-srt", small_path,
                                          small_plain_output], small_plain_output))]:
        startup[name] = bench.pairs(job, hello, args.startup_runs, pinned=True)
        print("%-26s | %s" % (name, startup[name].columns(digits=5)))
    remove(small_path)
    remove(small_base + ".Srt")
    remove(small_plain_output)

    print()
    large_path = os.path.join(work_dir, "LARGE.sub")
    write_copies(large_path, input_path, MEMORY_CUES_FACTOR)
    large_cues = format(args.cues * MEMORY_CUES_FACTOR, ",")
    print("peak resident memory (MB), the output written to /dev/null, the least and the most "
          "of %d runs" % args.memory_runs)
    header = "%3s  %-14s %13s %13s" % ("#", "format", format(args.cues, ","), large_cues)
    print(header)
    print("-" * len(header))
    peaks = []
    for row in rows:
        small_input, large_input = input_path, large_path
        if row is subrip_row:
            small_input = subrip_path
            large_input = os.path.join(work_dir, "LARGE_SUBRIP.Srt")
            write_copies(large_input, subrip_path, MEMORY_CUES_FACTOR)
        small, large = [sorted(bench.run(row.to_standard_output(binary, source), pinned=False)
                               .peak_kib * 1024 for _ in range(args.memory_runs))
                        for source in (small_input, large_input)]
        peaks.append((row.name, small, large))
        print("%s  %-14s %6.2f-%-6.2f %6.2f-%-6.2f" % (row.shown_number, row.name, small[0] / 1e6,
                                                     small[-1] / 1e6, large[0] / 1e6,
                                                     large[-1] / 1e6))
        sys.stdout.flush()
        if row is subrip_row:
            remove(large_input)
    remove(large_path)

    print()
    print("targets")
    if "srt" in against_plain:
        print("pinned, MicroDVD into SubRip / plain loop: " +
              verdict(against_plain["srt"][0].ratio(), PINNED_TO_PLAIN_TARGET))
    others = {name: pairs for name, pairs in pinned_to_baseline.items() if name != "srt"}
    if others:
        worst = max(others, key=lambda name: others[name].ratio())
        unjudged = [row.name for row in rows if row.name not in pinned_to_baseline]
        print("pinned, every other row / baseline, worst (%s): " % worst +
              verdict(others[worst].ratio(), PINNED_TO_BASELINE_TARGET) +
              ("; not judged, as the baseline cannot convert them: " + ", ".join(unjudged)
               if unjudged else ""))
    else:
        print("pinned, every other row / baseline: not judged, no --baseline or one that "
              "converts none of them")
    if "srt" in against_plain:
        print("all cores, MicroDVD into SubRip / plain loop: " +
              verdict(against_plain["srt"][1].ratio(), ALL_CORES_TO_PLAIN_TARGET))
    if subrip_to_cat:
        print("all cores, SubRip into SubRip / cat: " +
              verdict(subrip_to_cat.ratio(), SUBRIP_TO_CAT_TARGET))
    print("%s cues / static hello world: " % format(STARTUP_CUES, ",") +
          verdict(startup["rivlet"].ratio(), STARTUP_TARGET) +
          " (a hello world on the shared C library %.3f, the plain loop %.3f)" %
          (startup["hello world, shared libc"].ratio(), startup["plain loop"].ratio()))
    if stages:
        print("pinned, every stage on / without them, batch mode's default: " +
              verdict(stages["default"].ratio(), STAGES_TARGET) +
              " (under --legacy %.3f)" % stages["--legacy"].ratio())
    worst_peak = max(peaks, key=lambda entry: max(entry[1] + entry[2]))
    print("peak memory, worst (%s): " % worst_peak[0] +
          verdict(max(worst_peak[1] + worst_peak[2]) / 1e6, PEAK_MEMORY_TARGET_BYTES / 1e6,
                  "under", " MB"))
    # The threads' timing moves a peak by some hundred KiB from run to run; a growth with
    # the input shows in every run, the least of them too.
    growth = max(peaks, key=lambda entry: entry[2][0] / entry[1][-1])
    print("peak memory, the least at %s cues / the most at %s, worst (%s): " %
          (large_cues, format(args.cues, ","), growth[0]) +
          verdict(growth[2][0] / growth[1][-1], PEAK_GROWTH_TARGET))
    if noise:
        print("the machine's noise: two runs of the plain loop differ by %.3f to %.3f, "
              "median %.3f; load average now %.2f" %
              (min(noise.ratios), max(noise.ratios), noise.ratio(), os.getloadavg()[0]))
    remove(input_path)
    remove(template_path)
    remove(subrip_path)
    remove(plain_output)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(root, "build"),
                        help="build folder that holds rivlet (default: build)")
    parser.add_argument("--baseline", help="another rivlet binary, each row compared with it")
    parser.add_argument("--runs", type=int, default=15,
                        help="pairs per comparison (default 15)")
    parser.add_argument("--startup-runs", type=int, default=41,
                        help="pairs of the start-up comparison (default 41)")
    parser.add_argument("--memory-runs", type=int, default=3,
                        help="runs per format and size for the peak memory (default 3)")
    parser.add_argument("--cues", type=int, default=1_000_000,
                        help="cues of the input (default 1000000; memory also at ten times it)")
    parser.add_argument("--formats", default="",
                        help="format numbers, e.g. 8 or 1-5,22 (default: all)")
    parser.add_argument("--core", type=int,
                        help="CPU for the pinned runs (default: the first this run may use)")
    parser.add_argument("--work-dir", help="folder for the files (default: a new temporary folder)")
    args = parser.parse_args()

    binary = os.path.abspath(os.path.join(args.build_dir, "rivlet"))
    if not os.access(binary, os.X_OK):
        sys.exit("%s is missing: build the program first" % binary)
    baseline = os.path.abspath(args.baseline) if args.baseline else None
    if baseline and not os.access(baseline, os.X_OK):
        sys.exit("the baseline %s is not a program" % baseline)
    formats = list_formats(binary)
    if args.formats:
        wanted = set()
        for part in args.formats.split(","):
            first, _, last = part.partition("-")
            wanted.update(range(int(first), int(last or first) + 1))
        if not wanted <= {number for number, _, _, _ in formats}:
            sys.exit("format numbers run from 1 to %d" % len(formats))
        formats = [entry for entry in formats if entry[0] in wanted]
    if not shutil.which("taskset"):
        sys.exit("taskset (util-linux) is missing")
    if args.core is None:
        args.core = min(os.sched_getaffinity(0))

    work_dir = args.work_dir or tempfile.mkdtemp(prefix="rivlet-bench-")
    os.makedirs(work_dir, exist_ok=True)
    try:
        launcher = find_bench_program(args.build_dir, work_dir, "rivlet_run_measured",
                                      "run_measured.cpp", "-O2")
        # As fast as the compiler makes it, for the yardstick.
        plain_loop = find_bench_program(args.build_dir, work_dir, "rivlet_plain_loop",
                                        "plain_loop.cpp", "-O3")
        hello_world = static_hello_world(work_dir)
        # rivlet writes the dialogue's bytes under --legacy, as the baseline (a77ae9c)
        # and the plain loop do: the rows compare the same work.
        benchmark(args, [binary, "--legacy"], [baseline] if baseline else None, launcher, plain_loop, hello_world, work_dir, formats)
    except RunFailed as failure:
        sys.exit(str(failure))
    finally:
        if not args.work_dir:
            shutil.rmtree(work_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
