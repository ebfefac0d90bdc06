#!/usr/bin/env python3
"""Whole-program benchmark: every output format through the real binary.

Generates a deterministic MicroDVD file of 1,000,000 cues and converts it in
batch mode into every format that `rivlet --list-formats` names, then reads
the same cues as SubRip (the sample converted with `-f srt`) and writes them
as SubRip (the row "srt<-srt"), twice over:

  pinned     rivlet and the job's own I/O on one core (taskset): `cat INPUT >
             /dev/null` then `cat OUTPUT > COPY`, the least any conversion
             reads and writes;
  all cores  rivlet and `cat OUTPUT > COPY` on every core the run may use:
             the limit that the disk and the page cache set.

Each run of rivlet is paired with its I/O runs right after it, and the ratio
of each pair is taken; the table shows per format the medians of the times
and of the ratios and the largest peak resident memory, then whether the
targets hold (pinned at most 2.0 times, all cores at most 1.2 times, peak
under 8 MB). The ratios move by about 10% from run to run: use 15 pairs or
more.

Pinned, two more rows time bench/plain_loop.cpp against the same I/O: the
least work a conversion of these files can do (one read and one write
buffer, memchr for the line ends, no check of anything), as MicroDVD into
MPL2 ("plain mpl2") and SubRip into SubRip ("plain srt<-srt"). Their output
is checked to be rivlet's, byte for byte. They are a floor that shows how
far from the pinned target the machine at hand puts any conversion; they are
not judged.

Needs only the plain rivlet binary (no Google Benchmark): the launcher that
reports each child's time and memory comes from a build with
-DRIVLET_BENCHMARKS=ON when there is one, else it is compiled from
bench/run_measured.cpp into the work folder.
"""

import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

PINNED_RATIO_TARGET = 2.0
ALL_CORES_RATIO_TARGET = 1.2
PEAK_MEMORY_TARGET_BYTES = 8_000_000

# The custom format's answers as batch options: one header line, a three-line
# template, the SubRip clock, "//" for a line break.
CUSTOM_TEMPLATE = "#Custom\nBEGIN\n<START> --> <END>\n<TEXT>\n\nEND\n"
CUSTOM_OPTIONS = ["--time-structure", "hh:mm:ss,mss", "--newline", "//"]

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


class Measured:
    def __init__(self, seconds, peak_kib, exit_status):
        self.seconds = seconds
        self.peak_kib = peak_kib
        self.exit_status = exit_status


def run_measured(launcher, work_dir, command, stdout_path=None, core=None):
    """Runs command through the launcher, on the one core given, if any."""
    report_path = os.path.join(work_dir, "measured.report")
    pinning = ["taskset", "-c", str(core)] if core is not None else []
    stdout = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    try:
        if subprocess.call(pinning + [launcher, report_path] + command, cwd=work_dir,
                           stdin=subprocess.DEVNULL, stdout=stdout) != 0:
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
        label, extension = rest.rsplit(None, 1)
        formats.append((int(number), name, label.strip(), extension))
    return formats


def find_bench_program(build_dir, work_dir, name, source_name, optimisation):
    """bench/NAME from a build with -DRIVLET_BENCHMARKS=ON, else compiled into the work folder."""
    built = os.path.abspath(os.path.join(build_dir, "bench", name))
    if os.access(built, os.X_OK):
        return built
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), source_name)
    compiled = os.path.join(work_dir, name)
    compiler = os.environ.get("CXX") or shutil.which("c++") or shutil.which("g++")
    if not compiler:
        sys.exit("%s is missing and no C++ compiler is at hand to build it" % built)
    subprocess.run([compiler, optimisation, "-o", compiled, source], check=True)
    return compiled


def find_launcher(build_dir, work_dir):
    return find_bench_program(build_dir, work_dir, "rivlet_run_measured", "run_measured.cpp",
                              "-O2")


def find_plain_loop(build_dir, work_dir):
    # Built as the release build builds rivlet.
    return find_bench_program(build_dir, work_dir, "rivlet_plain_loop", "plain_loop.cpp", "-O3")


def conversion_command(binary, name, rate, input_path, output_base, template_path):
    command = [binary, "-f", name, "-r", rate, "-o", output_base]
    if name == "custom":
        command += ["--template", template_path] + CUSTOM_OPTIONS
    return command + [input_path]


def converted(launcher, work_dir, command, output_path, core=None):
    remove(output_path)
    run = run_measured(launcher, work_dir, command, core=core)
    if run.exit_status != 0 or not os.path.exists(output_path):
        sys.exit("%s failed with exit status %d" % (" ".join(command), run.exit_status))
    return run


def copied(launcher, work_dir, source, copy_path, core=None):
    if copy_path != os.devnull:
        remove(copy_path)
    run = run_measured(launcher, work_dir, ["cat", source], stdout_path=copy_path, core=core)
    if run.exit_status != 0:
        sys.exit("cat failed on " + source)
    return run


def pinned_pair(launcher, work_dir, command, row_input, output_path, copy_path, core,
                times, io_times, ratios):
    """One pinned run of command and, right after it, the job's own I/O on the same core."""
    run = converted(launcher, work_dir, command, output_path, core)
    io = (copied(launcher, work_dir, row_input, os.devnull, core).seconds +
          copied(launcher, work_dir, output_path, copy_path, core).seconds)
    times.append(run.seconds)
    io_times.append(io)
    ratios.append(run.seconds / io)
    return run


def subrip_sample(launcher, work_dir, binary, rate, microdvd_path):
    """The MicroDVD sample converted into SubRip, for the row that reads SubRip."""
    base = os.path.join(work_dir, "SUBRIP_INPUT")
    subrip_path = base + ".Srt"
    converted(launcher, work_dir, [binary, "-f", "srt", "-r", rate, "-o", base, microdvd_path],
              subrip_path)
    return subrip_path


def benchmark_size(binary, launcher, plain_loop, work_dir, cue_count, runs, rate, formats, core,
                   subrip_input):
    input_path = os.path.join(work_dir, "INPUT")
    template_path = os.path.join(work_dir, "TEMPLATE")
    copy_path = os.path.join(work_dir, "COPY")
    output_base = os.path.join(work_dir, "OUTPUT")
    write_sample_file(input_path, cue_count)
    with open(template_path, "w") as template:
        template.write(CUSTOM_TEMPLATE)
    input_size = os.path.getsize(input_path)
    print()
    print("%s cues, input %.1f MB, %s fps, median of %d pairs; pinned to CPU %s" %
          (format(cue_count, ","), input_size / 1e6, rate, runs,
           core if core is not None else "- (no taskset)"))
    header = "%3s  %-14s %9s | %9s %9s %6s | %9s %9s %6s | %8s" % (
        "#", "format", "output MB", "rivlet s", "I/O s", "ratio",
        "rivlet s", "cat s", "ratio", "peak MB")
    print("%29s | %-27s | %-27s |" % ("", "pinned: job's own I/O", "all cores: cat OUTPUT"))
    print(header)
    print("-" * len(header))
    results = []
    rows = [("%3d" % number, name, input_path, output_base + extension,
             conversion_command(binary, name, rate, input_path, output_base, template_path))
            for number, name, _, extension in formats]
    if subrip_input:
        # The same cues read as SubRip (times, not frames: no -r) and written as SubRip.
        subrip_path = subrip_sample(launcher, work_dir, binary, rate, input_path)
        rows.append(("  -", "srt<-srt", subrip_path, output_base + ".Srt",
                     [binary, "-f", "srt", "-o", output_base, subrip_path]))
    floors = []
    # The plain loop counts frames at 25 a second.
    if core is not None and plain_loop is not None and rate == "25":
        plain_output = os.path.join(work_dir, "PLAIN")
        if "mpl2" in [name for _, name, _, _ in formats]:
            floors.append(("plain mpl2", input_path, plain_output,
                           [plain_loop, "mpl2", input_path, plain_output],
                           conversion_command(binary, "mpl2", rate, input_path, output_base,
                                              template_path)))
        if subrip_input:
            floors.append(("plain srt<-srt", subrip_path, plain_output,
                           [plain_loop, "srt", subrip_path, plain_output],
                           [binary, "-f", "srt", "-o", output_base, subrip_path]))
    for shown_number, name, row_input, output_path, command in rows:
        pinned_times, io_times, pinned_ratios = [], [], []
        times, cat_times, ratios = [], [], []
        peaks = []
        # A first conversion warms the page cache and the binary; it is not counted.
        converted(launcher, work_dir, command, output_path)
        for _ in range(runs):
            if core is not None:
                run = pinned_pair(launcher, work_dir, command, row_input, output_path, copy_path,
                                  core, pinned_times, io_times, pinned_ratios)
                peaks.append(run.peak_kib * 1024)
            run = converted(launcher, work_dir, command, output_path)
            cat = copied(launcher, work_dir, output_path, copy_path).seconds
            times.append(run.seconds)
            cat_times.append(cat)
            ratios.append(run.seconds / cat)
            peaks.append(run.peak_kib * 1024)
        output_size = os.path.getsize(output_path)
        remove(output_path)
        remove(copy_path)
        pinned_ratio = statistics.median(pinned_ratios) if pinned_ratios else None
        ratio = statistics.median(ratios)
        peak = max(peaks)
        results.append((pinned_ratio, ratio, peak))
        pinned_columns = ("%9.3f %9.3f %6.2f" % (statistics.median(pinned_times),
                                                 statistics.median(io_times), pinned_ratio)
                          if pinned_ratios else "%9s %9s %6s" % ("-", "-", "-"))
        print("%s  %-14s %9.1f | %s | %9.3f %9.3f %6.2f | %8.2f" %
              (shown_number, name, output_size / 1e6, pinned_columns, statistics.median(times),
               statistics.median(cat_times), ratio, peak / 1e6))
        sys.stdout.flush()
    for name, row_input, output_path, command, rivlet_command in floors:
        pinned_times, io_times, pinned_ratios = [], [], []
        converted(launcher, work_dir, command, output_path)
        same = same_output(launcher, work_dir, rivlet_command, output_base, output_path)
        for _ in range(runs):
            pinned_pair(launcher, work_dir, command, row_input, output_path, copy_path, core,
                        pinned_times, io_times, pinned_ratios)
        output_size = os.path.getsize(output_path)
        remove(output_path)
        remove(copy_path)
        print("%3s  %-14s %9.1f | %9.3f %9.3f %6.2f | %s" %
              ("", name, output_size / 1e6, statistics.median(pinned_times),
               statistics.median(io_times), statistics.median(pinned_ratios),
               "the least work; the same bytes as rivlet's" if same
               else "NOT rivlet's bytes: no floor"))
        sys.stdout.flush()
    remove(input_path)
    remove(template_path)
    remove(os.path.join(work_dir, "SUBRIP_INPUT.Srt"))
    return results


def same_output(launcher, work_dir, rivlet_command, output_base, plain_output):
    """Whether rivlet's output for its command is byte for byte the plain loop's."""
    before = set(os.listdir(work_dir))
    run_measured(launcher, work_dir, rivlet_command)
    written = [name for name in set(os.listdir(work_dir)) - before
               if os.path.join(work_dir, name).startswith(output_base)]
    if len(written) != 1:
        sys.exit("no single output from " + " ".join(rivlet_command))
    rivlet_output = os.path.join(work_dir, written[0])
    same = filecmp.cmp(rivlet_output, plain_output, shallow=False)
    remove(rivlet_output)
    return same


def verdict(worst, target, unit=""):
    return "%.2f%s (target %s%.1f%s): %s" % (
        worst, unit, "under " if unit else "at most ", target, unit,
        "held" if (worst < target if unit else worst <= target) else "MISSED")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(root, "build"),
                        help="build folder that holds rivlet (default: build)")
    parser.add_argument("--runs", type=int, default=15,
                        help="measured pairs per format and mode (default 15)")
    parser.add_argument("--cues", default="1000000",
                        help="comma-separated input sizes in cues (default 1000000)")
    parser.add_argument("--formats", default="",
                        help="format numbers, e.g. 8 or 1-5,22 (default: all)")
    parser.add_argument("--rate", default="25", help="frame rate given with -r (default 25)")
    parser.add_argument("--core", type=int,
                        help="CPU for the pinned runs (default: the first this run may use)")
    parser.add_argument("--no-pinned", action="store_true", help="only the runs on all cores")
    parser.add_argument("--no-subrip-input", action="store_true",
                        help="leave out the row that reads SubRip and writes SubRip")
    parser.add_argument("--work-dir", help="folder for the files (default: a new temporary folder)")
    args = parser.parse_args()

    binary = os.path.abspath(os.path.join(args.build_dir, "rivlet"))
    if not os.access(binary, os.X_OK):
        sys.exit("%s is missing: build the program first" % binary)
    formats = list_formats(binary)
    if args.formats:
        wanted = set()
        for part in args.formats.split(","):
            first, _, last = part.partition("-")
            wanted.update(range(int(first), int(last or first) + 1))
        if not wanted <= {number for number, _, _, _ in formats}:
            sys.exit("format numbers run from 1 to %d" % len(formats))
        formats = [entry for entry in formats if entry[0] in wanted]
    core = None
    if not args.no_pinned:
        if not shutil.which("taskset"):
            sys.exit("taskset (util-linux) is missing: install it or pass --no-pinned")
        core = args.core if args.core is not None else min(os.sched_getaffinity(0))

    work_dir = args.work_dir or tempfile.mkdtemp(prefix="rivlet-bench-")
    os.makedirs(work_dir, exist_ok=True)
    all_results = []
    try:
        launcher = find_launcher(args.build_dir, work_dir)
        plain_loop = find_plain_loop(args.build_dir, work_dir) if core is not None else None
        for cue_count in (int(count) for count in args.cues.split(",")):
            all_results += benchmark_size(binary, launcher, plain_loop, work_dir, cue_count,
                                          args.runs, args.rate, formats, core,
                                          not args.no_subrip_input)
    finally:
        if not args.work_dir:
            shutil.rmtree(work_dir, ignore_errors=True)

    print()
    if core is not None:
        print("worst pinned ratio to the job's own I/O " +
              verdict(max(pinned for pinned, _, _ in all_results), PINNED_RATIO_TARGET))
    print("worst all-cores ratio to cat " +
          verdict(max(ratio for _, ratio, _ in all_results), ALL_CORES_RATIO_TARGET))
    print("worst peak memory " + verdict(max(peak for _, _, peak in all_results) / 1e6,
                                         PEAK_MEMORY_TARGET_BYTES / 1e6, " MB"))


if __name__ == "__main__":
    main()
