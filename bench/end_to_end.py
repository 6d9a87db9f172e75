"""End-to-end figures of the real `kelvo` program against the floor of each job.

Run through bench/end_to_end.sh. Makes drawings of SIZE paths (about 170 bytes a path: a curve
and two lines with two-decimal coordinates, fill and stroke), then runs each job and its floor in
turn, ROUNDS times each, and prints the median cpu time (user + system of the process, from
wait4, as /usr/bin/time reports it), the ratio to the floor, and the peak memory (maximum
resident set, from one more run under GNU time) against the input's size.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile


def make_drawing(count, path):
    rng = random.Random(count)
    n = lambda v: f"{v:.2f}"
    with open(path, "w") as out:
        out.write('<svg xmlns="http://www.w3.org/2000/svg" width="612pt" height="792pt" viewBox="0 0 612 792">\n')
        for i in range(count):
            x, y = rng.uniform(10, 580), rng.uniform(10, 760)
            out.write(f'<path id="p{i}" d="M{n(x)} {n(y)}C{n(x + 2.5)} {n(y - 4.25)} {n(x + 8.75)} {n(y - 3.5)} '
                      f'{n(x + 12.01)} {n(y + 1.33)}L{n(x + 6.1)} {n(y + 9.07)}L{n(x - 1.9)} {n(y + 6.6)}Z" '
                      f'fill="#{rng.randrange(1 << 24):06x}" stroke="#{rng.randrange(1 << 24):06x}" '
                      f'stroke-width="{rng.choice(["0.5", "1", "1.25", "2"])}"/>\n')
        out.write('</svg>\n')


def measure(command, stdout=None):
    """cpu seconds of one run."""
    with open(stdout or os.devnull, "wb") as sink:
        process = subprocess.Popen(command, stdout=sink, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(process.pid, 0)
        error = process.stderr.read()
        process.stderr.close()
    if status != 0:
        sys.exit(f"failed ({status}): {' '.join(command)}\n{error.decode(errors='replace')}")
    return usage.ru_utime + usage.ru_stime


def peak_memory(command, stdout=None):
    """Peak resident KiB of one run, taken by GNU time: a child of this Python would count the
    Python's own memory (the kernel keeps the largest resident set across exec)."""
    with tempfile.NamedTemporaryFile("r") as report, open(stdout or os.devnull, "wb") as sink:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command], stdout=sink,
                       stderr=subprocess.DEVNULL, check=True)
        return int(report.read().split()[-1])


LXML = """
import sys
from lxml import etree
tree = etree.parse(sys.argv[1])
for element in tree.iter("{http://www.w3.org/2000/svg}path"):
    element.set("fill", "#3a7bd5")
tree.write(sys.argv[2], xml_declaration=True, encoding="UTF-8")
"""


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    sizes = [int(s) for s in sys.argv[2:]] or [1000, 10000, 50000, 200000]
    rounds = int(os.environ.get("ROUNDS", "5"))
    kelvo = os.path.join(build, "kelvo")
    if not os.access(kelvo, os.X_OK):
        sys.exit(f"no kelvo program in {build} (run make build first)")
    # The Python that has lxml: this one, or Debian's (python3-lxml) when this one is another.
    lxml_python = next((python for python in (sys.executable, "/usr/bin/python3")
                        if os.access(python, os.X_OK) and
                        subprocess.run([python, "-c", "import lxml"], stderr=subprocess.DEVNULL).returncode == 0), None)
    have_lxml = lxml_python is not None
    work = tempfile.mkdtemp()
    try:
        print(f"{'job':<22} {'paths':>7} {'kelvo s':>8} {'floor s':>8} {'ratio':>6} {'peak MiB':>9} {'×input':>7}")
        for size in sizes:
            source = os.path.join(work, f"in-{size}.svg")
            make_drawing(size, source)
            input_mib = os.path.getsize(source) / 2**20
            out = lambda name: os.path.join(work, name)
            jobs = {
                "recolour": [kelvo, "run", "chromble", "--in", source, "--select", "all", "--seed", "1", "-o", out("out.svg")],
                "sed": ["sed", 's/fill="#[0-9a-f]*"/fill="#3a7bd5"/', source],
                "pdf": [kelvo, "run", "chromble", "--in", source, "--select", "none", "-o", out("out.pdf")],
                "png": [kelvo, "run", "chromble", "--in", source, "--select", "none", "--dpi", "150", "-o", out("out.png")],
            }
            if have_lxml:
                jobs["lxml"] = [lxml_python, "-c", LXML, source, out("lxml.svg")]
            times = {name: [] for name in jobs}
            for _ in range(rounds):
                for name, command in jobs.items():  # in turn, so every job sees the same load
                    times[name].append(measure(command, out("sed.svg") if name == "sed" else None))
            peaks = {name: peak_memory(command, out("sed.svg") if name == "sed" else None)
                     for name, command in jobs.items()}
            med = {name: statistics.median(values) for name, values in times.items()}

            def row(job, name, floor=None):
                ratio = f"{med[name] / med[floor]:.2f}" if floor and med[floor] > 0 else "-"
                floor_text = f"{med[floor]:.3f}" if floor else "-"
                peak = peaks[name] / 1024
                print(f"{job:<22} {size:>7} {med[name]:>8.3f} {floor_text:>8} {ratio:>6} {peak:>9.1f} {peak / input_mib:>7.2f}")

            row("recolour / sed", "recolour", "sed")
            if have_lxml:
                row("recolour / lxml", "recolour", "lxml")
            row("SVG to PDF", "pdf")
            row("SVG to PNG 150 dpi", "png")
            print(f"  input {input_mib:.1f} MiB, PDF {os.path.getsize(out('out.pdf')) / 2**20:.1f} MiB")
        if not have_lxml:
            print("(python3 has no lxml: no lxml floor; Debian package python3-lxml)")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
