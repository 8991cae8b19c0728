#!/usr/bin/env python3
"""Compares our tiffsep1 with Debian's stock Ghostscript tiffsep1, like with like.

Both interpreters get the same options (those the front-end uses, plus the
same MaxSpots, paper size and rendering threads), always before the job
file. Each job is run once on each side to warm up, then in turn A B A B;
the table shows the medians with their spread (lowest-highest) and checks
that both sides wrote the same pixels (every separation of every page
decoded and compared).

The jobs:
  brochure.ps        4 A4 pages, each a CMYK photo-like image, spot colours, text
  catalogue.pdf      4 A4 pages, a colour PDF (vector art, RGB images, text, a
                     spot colour) made from our PostScript by Debian's ps2pdf
  spots.ps           3 A4 pages of vector art in process and four spot colours
  transparency.pdf   4 A4 pages with transparency: an RGB image under shapes
                     at half opacity, blend modes, a spot colour, a soft mask
  tiger.eps, golfer.eps, escher.ps, colorcir.ps
                     Ghostscript's own examples, from the Ghostscript source
                     package that rasteriser/build-interpreter.sh unpacks
                     (Debian's binary packages do not ship them)

  rasteriser/bench/benchmark.py [--orvogs PATH] [--stock PATH] [--runs N]
        [--resolution DPI] [--threads N] [--cpus LIST] [--jobs NAME,...]
        [--examples DIR] [--keep]

Our command defaults to ORVOGS_COMMAND of the build folder's CMakeCache.txt.
--stock may name another build of ours instead of Debian's gs (for a before
and after comparison); --cpus pins both sides to those processors (taskset).
"""

import argparse
import ctypes
import ctypes.util
import hashlib
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
A4 = (595, 842)
EXAMPLES = ["tiger.eps", "golfer.eps", "escher.ps", "colorcir.ps"]


# ---------------------------------------------------------------- our jobs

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


# ------------------------------------------------- a PDF with transparency

def circle_path(x, y, r):
    """A circle as four Bezier curves (PDF path operators)."""
    k = 0.5523 * r
    return (f"{x + r:.1f} {y:.1f} m "
            f"{x + r:.1f} {y + k:.1f} {x + k:.1f} {y + r:.1f} {x:.1f} {y + r:.1f} c "
            f"{x - k:.1f} {y + r:.1f} {x - r:.1f} {y + k:.1f} {x - r:.1f} {y:.1f} c "
            f"{x - r:.1f} {y - k:.1f} {x - k:.1f} {y - r:.1f} {x:.1f} {y - r:.1f} c "
            f"{x + k:.1f} {y - r:.1f} {x + r:.1f} {y - k:.1f} {x + r:.1f} {y:.1f} c")


def rgb_image(width, height, seed):
    rnd = random.Random(seed)
    data = bytearray()
    for y in range(height):
        for x in range(width):
            grain = rnd.randint(-10, 10)
            data += bytes(((x * 255 // width + grain) % 256,
                           (y * 255 // height + grain) % 256,
                           ((x + y) * 127 // (width + height) + 64) % 256))
    return bytes(data)


def transparency_page(seed):
    """The content stream of one page: image, shapes at half opacity with a
    blend mode, spot-colour shapes, a soft-masked band, text."""
    rnd = random.Random(seed)
    ops = ["q 515 0 0 300 40 470 cm /Im0 Do Q", "q /GSHalf gs"]
    for i in range(12):
        x, y, r = rnd.uniform(60, 540), rnd.uniform(80, 760), rnd.uniform(15, 70)
        ops.append(f"{rnd.random():.2f} {rnd.random():.2f} {rnd.random():.2f} 0 k "
                   f"{circle_path(x, y, r)} f")
    ops.append("Q q /GSSpot gs /Orange cs")
    for i in range(10):
        x, y = rnd.uniform(40, 480), rnd.uniform(60, 740)
        ops.append(f"{rnd.uniform(0.3, 1):.2f} scn {x:.1f} {y:.1f} "
                   f"{rnd.uniform(20, 90):.1f} {rnd.uniform(10, 60):.1f} re f")
    ops.append("Q q /GSMasked gs 0.1 0.3 0.8 rg 40 300 515 80 re f Q")
    ops.append(f"BT /F1 18 Tf 0 0 0 1 k 60 40 Td (Transparency page {seed + 1}) Tj ET")
    return "\n".join(ops).encode()


def transparency_pdf():
    """A 4-page A4 PDF with transparency, written object by object."""
    objects = {}
    mask_shading = (b"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [40 0 555 0] "
                    b"/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>")
    mask_form = b"q 40 300 515 80 re W n /Sh0 sh Q"
    objects[3] = (b"<< /Type /XObject /Subtype /Form /BBox [40 300 555 380] "
                  b"/Group << /S /Transparency /CS /DeviceGray >> "
                  b"/Resources << /Shading << /Sh0 " + mask_shading + b" >> >> /Length " +
                  str(len(mask_form)).encode() + b" >>\nstream\n" + mask_form + b"\nendstream")
    objects[4] = (b"<< /GSHalf << /Type /ExtGState /ca 0.5 /CA 0.5 /BM /Multiply >> "
                  b"/GSSpot << /Type /ExtGState /ca 0.7 >> "
                  b"/GSMasked << /Type /ExtGState /SMask << /Type /Mask /S /Luminosity "
                  b"/G 3 0 R >> >> >>")
    objects[5] = (b"[/Separation /Orange /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                  b"/C0 [0 0 0 0] /C1 [0 0.6 1 0] /N 1 >>]")
    objects[6] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    width, height = 400, 300
    image = zlib.compress(rgb_image(width, height, 7))
    objects[7] = (f"<< /Type /XObject /Subtype /Image /Width {width} /Height {height} "
                  f"/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode "
                  f"/Length {len(image)} >>\nstream\n").encode() + image + b"\nendstream"
    resources = (b"<< /ExtGState 4 0 R /ColorSpace << /Orange 5 0 R >> "
                 b"/Font << /F1 6 0 R >> /XObject << /Im0 7 0 R >> >>")
    kids = []
    for p in range(4):
        page, content = 10 + 2 * p, 11 + 2 * p
        stream = zlib.compress(transparency_page(p))
        objects[content] = (f"<< /Length {len(stream)} /Filter /FlateDecode >>\nstream\n"
                            .encode() + stream + b"\nendstream")
        objects[page] = (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {A4[0]} {A4[1]}] "
                         f"/Contents {content} 0 R "
                         f"/Resources ".encode() + resources + b" >>")
        kids.append(f"{page} 0 R")
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count 4 >>".encode()

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += f"{number} 0 obj\n".encode() + objects[number] + b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += f"xref\n0 {size}\n0000000000 65535 f \n".encode()
    for number in range(1, size):
        if number in offsets:
            out += f"{offsets[number]:010d} 00000 n \n".encode()
        else:
            out += b"0000000000 65535 f \n"
    out += f"trailer\n<< /Size {size} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return bytes(out)


# ---------------------------------------------------------------- job files

def interpreter_cache():
    return Path(os.environ.get("VARNIX_CACHE_DIR", Path.home() / ".cache/varnixrip"))


def find_examples(folder):
    """Ghostscript's example files: the given folder, else the examples of
    the newest Ghostscript source unpacked by build-interpreter.sh."""
    candidates = [Path(folder)] if folder else sorted(
        (interpreter_cache() / "src").glob("ghostscript-*/examples"), reverse=True)
    for candidate in candidates:
        if all((candidate / name).is_file() for name in EXAMPLES):
            return candidate
    sys.exit("Ghostscript's examples (tiger.eps, ...) not found: build the interpreter "
             "(rasteriser/build-interpreter.sh) or pass --examples DIR")


def write_jobs(folder, gs, examples):
    """Every job file of the benchmark, in table order."""
    (folder / "brochure.ps").write_text(brochure_ps())
    source = folder / "catalogue-source.ps"
    source.write_text(catalogue_source_ps())
    subprocess.run([gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                    f"-sOutputFile={folder / 'catalogue.pdf'}", str(source)], check=True)
    (folder / "spots.ps").write_text(spots_ps())
    (folder / "transparency.pdf").write_bytes(transparency_pdf())
    jobs = [folder / name for name in
            ("brochure.ps", "catalogue.pdf", "spots.ps", "transparency.pdf")]
    for name in EXAMPLES:
        shutil.copy(examples / name, folder / name)
        jobs.append(folder / name)
    return jobs


# ---------------------------------------------------------------- runs

def common_args(dpi, threads):
    """The options both sides get, before their output options and the job."""
    return ["-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dMaxBitmap=50000000",
            "-sDEVICE=tiffsep1", f"-r{dpi}", "-dMaxSpots=4", "-sPAPERSIZE=a4",
            f"-dNumRenderingThreads={threads}"]


class Side:
    """One interpreter and how its separations are named."""

    def __init__(self, label, program, ours, work):
        self.label, self.program, self.ours = label, program, ours
        self.work = work / label
        self.work.mkdir(parents=True, exist_ok=True)
        self.out = self.work / "out"

    def command(self, args, job):
        if self.ours:
            output = ["-sOutputFile=lll", f"-sOutputFolder={self.out}"]
        else:
            output = [f"-sOutputFile={self.out}/p%03d.tif"]
        return [self.program] + args + output + [str(job)]

    def separations(self):
        """{(page, separation name): path} of the files of the last run."""
        found = {}
        for path in self.out.rglob("*.tif"):
            if self.ours:   # Page_0001/01-Cyan.tif
                page = int(path.parent.name.split("_")[1])
                name = path.stem.split("-", 1)[1]
            else:           # p001(Cyan).tif
                page = int(path.name[1:4])
                name = path.name[path.name.index("(") + 1:path.name.rindex(")")]
            found[(page, name)] = path
        return found


def timed(command, cwd):
    """Runs a command; returns (wall seconds, peak resident kilobytes).
    The peak comes from /usr/bin/time: a process forked from this one would
    count this interpreter's own memory as its own."""
    peak = Path(cwd) / "peak.txt"
    with open(Path(cwd) / "stderr.txt", "wb") as err:
        start = time.perf_counter()
        result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(peak)] + command,
                                cwd=cwd, stdout=subprocess.DEVNULL, stderr=err)
        wall = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({result.returncode}):\n"
                 + (Path(cwd) / "stderr.txt").read_text(errors="replace"))
    return wall, int(peak.read_text().split()[-1])


def run_side(side, args, job, pin):
    shutil.rmtree(side.out, ignore_errors=True)
    side.out.mkdir()
    return timed(pin + side.command(args, job), side.work)


# ---------------------------------------------------------------- pixels

INVERTED = bytes(255 - b for b in range(256))


class TiffReader:
    """Decodes TIFF files with the system's libtiff (through ctypes)."""

    IMAGEWIDTH, IMAGELENGTH, PHOTOMETRIC = 256, 257, 262

    def __init__(self):
        self.lib = ctypes.CDLL(ctypes.util.find_library("tiff") or "libtiff.so.6")
        self.lib.TIFFOpen.restype = ctypes.c_void_p
        self.lib.TIFFOpen.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.lib.TIFFClose.argtypes = [ctypes.c_void_p]
        self.lib.TIFFNumberOfStrips.argtypes = [ctypes.c_void_p]
        self.lib.TIFFStripSize.argtypes = [ctypes.c_void_p]
        self.lib.TIFFStripSize.restype = ctypes.c_ssize_t
        self.lib.TIFFReadEncodedStrip.argtypes = [ctypes.c_void_p, ctypes.c_uint32,
                                                  ctypes.c_void_p, ctypes.c_ssize_t]
        self.lib.TIFFReadEncodedStrip.restype = ctypes.c_ssize_t
        self.lib.TIFFSetWarningHandler.argtypes = [ctypes.c_void_p]
        self.lib.TIFFSetWarningHandler(None)

    def field(self, tif, tag, ctype):
        value = ctype()
        self.lib.TIFFGetField(ctypes.c_void_p(tif), ctypes.c_uint32(tag), ctypes.byref(value))
        return value.value

    def digest(self, path):
        """Width, height and a hash of the pixels, a set bit meaning ink."""
        pixels = hashlib.sha256()
        size = self.read(path, pixels.update)
        return size and (size, pixels.hexdigest())

    def differing_pixels(self, path_a, path_b):
        """How many pixels differ between two images of one size."""
        rows_a, rows_b = bytearray(), bytearray()
        if not self.read(path_a, rows_a.extend) or not self.read(path_b, rows_b.extend):
            return None
        a, b = int.from_bytes(rows_a, "big"), int.from_bytes(rows_b, "big")
        return (a ^ b).bit_count() if len(rows_a) == len(rows_b) else None

    def read(self, path, take):
        """Hands the pixel rows to take, strip by strip; (width, height), or
        None when the file cannot be read."""
        tif = self.lib.TIFFOpen(str(path).encode(), b"r")
        if not tif:
            return None
        try:
            width = self.field(tif, self.IMAGEWIDTH, ctypes.c_uint32)
            height = self.field(tif, self.IMAGELENGTH, ctypes.c_uint32)
            invert = self.field(tif, self.PHOTOMETRIC, ctypes.c_uint16) == 1  # min-is-black
            buffer = ctypes.create_string_buffer(self.lib.TIFFStripSize(tif))
            row_bytes = (width + 7) // 8
            # The bits after the last pixel of a row are not pixels.
            last_mask = (0xFF << (-width % 8)) & 0xFF
            for strip in range(self.lib.TIFFNumberOfStrips(tif)):
                size = self.lib.TIFFReadEncodedStrip(tif, strip, buffer, -1)
                if size < 0:
                    return None
                data = bytearray(buffer.raw[:size])
                if invert:
                    data = data.translate(INVERTED)
                for end in range(row_bytes - 1, size, row_bytes):
                    data[end] &= last_mask
                take(data)
            return width, height
        finally:
            self.lib.TIFFClose(tif)


def compare_pixels(reader, a, b):
    """'same', or what differs between the separations of the two sides."""
    files_a, files_b = a.separations(), b.separations()
    if set(files_a) != set(files_b):
        only = sorted(set(files_a) ^ set(files_b))
        return "DIFFERENT files: " + ", ".join(f"p{p} {n}" for p, n in only[:6])
    differing = [key for key in sorted(files_a)
                 if reader.digest(files_a[key]) != reader.digest(files_b[key])]
    if differing:
        counts = [reader.differing_pixels(files_a[key], files_b[key]) for key in differing]
        total = "?" if None in counts else f"{sum(counts)} pixels"
        return (f"DIFFERENT in {len(differing)} of {len(files_a)} files, {total}: "
                + ", ".join(f"p{p} {n}" for p, n in differing[:4]))
    return f"same ({len(files_a)} files)"


# ---------------------------------------------------------------- report

def our_command():
    cache = TOP / os.environ.get("VARNIX_BUILD_DIR", "build") / "CMakeCache.txt"
    if cache.exists():
        for line in cache.read_text().splitlines():
            if line.startswith("ORVOGS_COMMAND:"):
                return line.split("=", 1)[1]
    sys.exit("no ORVOGS_COMMAND in build/CMakeCache.txt: build the project first or pass --orvogs")


def is_our_build(program):
    """A build of ours names its separations itself (it has our device's
    OutputFolder parameter)."""
    probe = subprocess.run([program, "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-c",
                            "(tiffsep1) finddevice getdeviceprops .dicttomark "
                            "/OutputFolder known { (ours) } { (stock) } ifelse print"],
                           capture_output=True, text=True)
    return probe.stdout.strip() == "ours"


def spread(values, scale=1.0):
    return (f"{statistics.median(values) * scale:.2f} "
            f"({min(values) * scale:.2f}-{max(values) * scale:.2f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orvogs", default=None, help="our interpreter's command line")
    parser.add_argument("--stock", default="/usr/bin/gs",
                        help="the interpreter to compare with (Debian's gs)")
    parser.add_argument("--runs", type=int, default=3, help="timed runs on each side")
    parser.add_argument("--resolution", type=int, default=1200)
    parser.add_argument("--threads", type=int, default=None,
                        help="NumRenderingThreads for both (default: as the front-end asks, "
                             "one for each processor usable up to 4, 0 for one)")
    parser.add_argument("--cpus", default=None, help="pin both sides to these processors")
    parser.add_argument("--jobs", default=None, help="only these jobs (comma-separated names)")
    parser.add_argument("--examples", default=None, help="folder of Ghostscript's examples")
    parser.add_argument("--keep", action="store_true", help="keep the jobs and output")
    args = parser.parse_args()
    orvogs = args.orvogs or our_command()
    pin = ["taskset", "-c", args.cpus] if args.cpus else []
    cpus = len(os.sched_getaffinity(0)) if not args.cpus else \
        int(subprocess.run(["taskset", "-c", args.cpus, "nproc"], capture_output=True,
                           text=True, check=True).stdout)
    # As the front-end asks: a thread for each processor up to 4, none for one.
    threads = args.threads if args.threads is not None else (min(cpus, 4) if cpus > 1 else 0)

    work = Path(tempfile.mkdtemp(prefix="tiffsep1-bench-"))
    try:
        jobs = write_jobs(work, "/usr/bin/gs", find_examples(args.examples))
        if args.jobs:
            wanted = args.jobs.split(",")
            jobs = [job for job in jobs if job.name in wanted or job.stem in wanted]
        ours = Side("ours", orvogs, True, work)
        stock = Side("stock", args.stock, is_our_build(args.stock), work)
        shared = common_args(args.resolution, threads)
        reader = TiffReader()
        load_before = os.getloadavg()
        print(f"tiffsep1 at {args.resolution} dpi; {args.runs} runs of each side in turn "
              f"after a warm-up; median (lowest-highest)")
        print(f"options of both: {' '.join(shared)}")
        print(f"processors: {cpus}{' (pinned to ' + args.cpus + ')' if args.cpus else ''}; "
              f"load average before: {load_before[0]:.1f} {load_before[1]:.1f}")
        print(f"ours: {orvogs}\nstock: {args.stock}\n")
        print(f"{'job':<17}{'ours s':>20}{'stock s':>20}{'time':>6}"
              f"{'ours MB':>9}{'stock MB':>9}{'memory':>7}  pixels")
        for job in jobs:
            run_side(ours, shared, job, pin)
            run_side(stock, shared, job, pin)
            times = {ours: [], stock: []}
            peaks = {ours: [], stock: []}
            for _ in range(args.runs):
                for side in (ours, stock):
                    wall, peak = run_side(side, shared, job, pin)
                    times[side].append(wall)
                    peaks[side].append(peak)
            pixels = compare_pixels(reader, ours, stock)
            ratio = statistics.median(times[ours]) / statistics.median(times[stock])
            memory = statistics.median(peaks[ours]) / statistics.median(peaks[stock])
            print(f"{job.name:<17}{spread(times[ours]):>20}{spread(times[stock]):>20}"
                  f"{ratio:>6.2f}{statistics.median(peaks[ours]) / 1024:>9.0f}"
                  f"{statistics.median(peaks[stock]) / 1024:>9.0f}{memory:>7.2f}  {pixels}",
                  flush=True)
        load_after = os.getloadavg()
        print(f"\ntime and memory: ours / stock (medians); load average after: "
              f"{load_after[0]:.1f} {load_after[1]:.1f}")
    finally:
        if args.keep:
            print(f"jobs and output kept in {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
