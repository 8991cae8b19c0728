#!/usr/bin/env python3
"""Compares our tiffsep1 with Debian's stock Ghostscript tiffsep1.

Renders a few multi-page jobs of our own at 1200 dpi through both devices
with the same interpreter options (those the front-end uses) and prints the
wall time and peak memory of each run and our/stock ratios. The jobs are
written into a temporary folder first:
  brochure.ps   4 A4 pages, each a CMYK photo-like image, spot colours, text
  catalogue.pdf 4 A4 pages, a colour PDF (vector art, RGB images, text, a
                spot colour) made from our PostScript by Debian's ps2pdf
  spots.ps      3 A4 pages of vector art in process and four spot colours

  rasteriser/bench/benchmark.py [--orvogs PATH] [--gs PATH] [--runs N]
                                [--resolution DPI] [--keep]

Our command defaults to ORVOGS_COMMAND of build/CMakeCache.txt.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
A4 = (595, 842)
COMMON_ARGS = ["-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dMaxBitmap=50000000",
               "-sDEVICE=tiffsep1"]


# ---------------------------------------------------------------- jobs

SPOTS = {
    "Orange": "{dup 0.6 mul exch 0 exch 0}",
    "Green": "{dup 0 exch 0.8 mul 0}",
    "Pantone 286 C": "{dup 0.7 mul exch 0 0}",
    "Varnish": "{pop 0 0 0 0}",
}


def spot_space(name):
    return f"[/Separation ({name}) /DeviceCMYK {SPOTS[name]}]"


def photo_hex(width, height, seed):
    """A CMYK image with smooth gradients and grain, as PostScript hex."""
    rnd = random.Random(seed)
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            grain = rnd.randint(-12, 12)
            c = (x * 255 // width + grain) % 256
            m = (y * 255 // height + grain) % 256
            yy = ((x + y) * 255 // (width + height)) % 256
            k = max(0, min(255, 40 + grain * 2))
            row += bytes((c, m, yy, k))
        rows.append(row.hex())
    return "\n".join(rows)


def text_block(x, y, lines, size=9):
    ps = [f"/Helvetica findfont {size} scalefont setfont 0 0 0 1 setcmykcolor"]
    for i in range(lines):
        ps.append(f"{x} {y - i * (size + 2)} moveto (Line {i + 1}: plates for the Varnix "
                  f"family, screened at 1200 dpi with separations per ink.) show")
    return "\n".join(ps)


def vector_art(seed, spots):
    rnd = random.Random(seed)
    ps = []
    for i in range(120):
        x, y = rnd.uniform(30, 520), rnd.uniform(60, 760)
        r = rnd.uniform(5, 40)
        if i % 3 == 0:
            ps.append(f"{rnd.random():.2f} {rnd.random():.2f} {rnd.random():.2f} 0 setcmykcolor")
        else:
            name = spots[i % len(spots)]
            ps.append(f"{spot_space(name)} setcolorspace {rnd.uniform(0.2, 1):.2f} setcolor")
        if i % 2:
            ps.append(f"newpath {x:.1f} {y:.1f} {r:.1f} 0 360 arc fill")
        else:
            ps.append(f"{x:.1f} {y:.1f} {r * 2:.1f} {r:.1f} rectfill")
    return "\n".join(ps)


def brochure_ps():
    pages = []
    for p in range(4):
        w, h = 480, 360
        pages.append(f"""%%Page: {p + 1} {p + 1}
gsave 40 420 translate 515 386 scale
{w} {h} 8 [{w} 0 0 -{h} 0 {h}] currentfile /ASCIIHexDecode filter false 4 colorimage
{photo_hex(w, h, p)}
>
grestore
{spot_space("Orange")} setcolorspace 1 setcolor newpath 120 300 70 0 360 arc fill
{spot_space("Green")} setcolorspace 0.6 setcolor 250 240 300 120 rectfill
{text_block(40, 200, 14)}
showpage""")
    return ("%!PS-Adobe-3.0\n%%Pages: 4\n%%EndComments\n"
            f"<< /PageSize [{A4[0]} {A4[1]}] >> setpagedevice\n" + "\n".join(pages) + "\n%%EOF\n")


def catalogue_source_ps():
    pages = []
    for p in range(4):
        w, h = 300, 200
        rnd = random.Random(100 + p)
        rgb = "\n".join(bytes(rnd.randint(0, 255) if (x + y) % 7 == 0 else (x * 3 + y) % 256
                              for y in range(1) for x in range(w * 3)).hex()
                        for _ in range(h))
        pages.append(f"""%%Page: {p + 1} {p + 1}
{vector_art(p, ["Pantone 286 C"])}
gsave 60 80 translate 470 313 scale
{w} {h} 8 [{w} 0 0 -{h} 0 {h}] currentfile /ASCIIHexDecode filter false 3 colorimage
{rgb}
>
grestore
{text_block(60, 60, 4, 8)}
showpage""")
    return ("%!PS-Adobe-3.0\n%%Pages: 4\n%%EndComments\n"
            f"<< /PageSize [{A4[0]} {A4[1]}] >> setpagedevice\n" + "\n".join(pages) + "\n%%EOF\n")


def spots_ps():
    pages = []
    for p in range(3):
        pages.append(f"%%Page: {p + 1} {p + 1}\n{vector_art(50 + p, list(SPOTS))}\n"
                     f"{text_block(40, 40, 2)}\nshowpage")
    return ("%!PS-Adobe-3.0\n%%Pages: 3\n%%EndComments\n"
            f"<< /PageSize [{A4[0]} {A4[1]}] >> setpagedevice\n" + "\n".join(pages) + "\n%%EOF\n")


def write_jobs(folder, gs):
    (folder / "brochure.ps").write_text(brochure_ps())
    (folder / "spots.ps").write_text(spots_ps())
    source = folder / "catalogue-source.ps"
    source.write_text(catalogue_source_ps())
    subprocess.run([gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={folder / 'catalogue.pdf'}", str(source)], check=True)
    return [folder / "brochure.ps", folder / "catalogue.pdf", folder / "spots.ps"]


# ---------------------------------------------------------------- runs

def timed(command, cwd):
    """Runs a command; returns (wall seconds, peak resident kilobytes)."""
    stats = Path(cwd) / "time.txt"
    subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", str(stats)] + command,
                   cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall, peak = stats.read_text().split()
    return float(wall), int(peak)


def run_ours(orvogs, job, work, dpi):
    out = work / "ours"
    shutil.rmtree(out, ignore_errors=True)
    return timed([orvogs] + COMMON_ARGS + [f"-r{dpi}", "-sOutputFile=lll",
                                           f"-sOutputFolder={out}", str(job)], work)


def run_stock(gs, job, work, dpi):
    out = work / "stock"
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir()
    return timed([gs] + COMMON_ARGS + [f"-r{dpi}", f"-sOutputFile={out}/page%03d.tif",
                                       str(job)], work)


def measure(runner, program, job, work, dpi, runs):
    results = [runner(program, job, work, dpi) for _ in range(runs)]
    return statistics.median(r[0] for r in results), statistics.median(r[1] for r in results)


def our_command():
    cache = TOP / os.environ.get("VARNIX_BUILD_DIR", "build") / "CMakeCache.txt"
    if cache.exists():
        for line in cache.read_text().splitlines():
            if line.startswith("ORVOGS_COMMAND:"):
                return line.split("=", 1)[1]
    sys.exit("no ORVOGS_COMMAND in build/CMakeCache.txt: build the project first or pass --orvogs")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orvogs", default=None)
    parser.add_argument("--gs", default="/usr/bin/gs")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--resolution", type=int, default=1200)
    parser.add_argument("--keep", action="store_true", help="keep the jobs and output")
    args = parser.parse_args()
    orvogs = args.orvogs or our_command()

    work = Path(tempfile.mkdtemp(prefix="tiffsep1-bench-"))
    try:
        jobs = write_jobs(work, args.gs)
        print(f"tiffsep1 at {args.resolution} dpi, median of {args.runs} runs\n")
        print(f"{'job':<15}{'ours s':>9}{'stock s':>9}{'time':>7}"
              f"{'ours MB':>10}{'stock MB':>10}{'memory':>8}")
        for job in jobs:
            ours = measure(run_ours, orvogs, job, work, args.resolution, args.runs)
            stock = measure(run_stock, args.gs, job, work, args.resolution, args.runs)
            print(f"{job.name:<15}{ours[0]:>9.2f}{stock[0]:>9.2f}{ours[0] / stock[0]:>7.2f}"
                  f"{ours[1] / 1024:>10.1f}{stock[1] / 1024:>10.1f}{ours[1] / stock[1]:>8.2f}")
        print("\ntime and memory columns: ours / stock (at most 1.00 is the target)")
    finally:
        if args.keep:
            print(f"jobs and output kept in {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
