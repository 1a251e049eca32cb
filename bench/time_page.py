#!/usr/bin/python3
"""Times a folder of disk images converted in the page (all four types, one
zip) against `wp1conv convert -t all` of the same folder, side by side in one
run, RUNS rounds each (native, then the page freshly opened), medians: the
click on the zip button to the finished download, and the listing before it
(the files picked to every image listed). The files are picked once the page
has readied its workers' memory, as it does while a visitor picks them. The
click is timed from the driver's click and, as the page gets it, from the
page's own clock (the driver takes a while to deliver a click).

usage: bench/time_page.py WP1CONV FOLDER [RUNS]
The benchmark folder of 200 images is the one bench/bench_export.cpp makes
(wp1_bench --benchmark_filter=FolderRun leaves it in /tmp/wp1-bench-export-images).
"""
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# The page's server and browser come from its tests.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "web"))
from test_page import By, WebDriverWait, browser, serve  # noqa: E402


def native_run(wp1conv, folder, out):
    shutil.rmtree(out, ignore_errors=True)
    start = time.perf_counter()
    # 1: an input was damaged; its files are written all the same.
    done = subprocess.run([wp1conv, "convert", "-q", "-t", "all", "-o", str(out), str(folder)], check=False,
                          stderr=subprocess.DEVNULL)
    if done.returncode not in (0, 1):
        raise SystemExit(f"wp1conv convert exited with {done.returncode}")
    return time.perf_counter() - start


def page_run(d, origin, images, downloads, cores):
    """One round in the page, which sees `cores` processor cores (it makes the
    zip with as many workers, two at most): (listing as the driver sees it,
    listing as the page measures it, click to download, the workers'
    converting and zipping, the click reaching the page, the click in the page
    to the download, the zip handed to the browser to the download, the page
    opened to ready, to its memory readied)."""
    d.execute_cdp_cmd("Emulation.setHardwareConcurrencyOverride", {"hardwareConcurrency": cores})
    start = time.perf_counter()
    d.get(origin + "/index.html")
    WebDriverWait(d, 30, poll_frequency=0.01).until(lambda d: d.execute_script("return document.body.dataset.ready") == "yes")
    ready = time.perf_counter() - start
    # The page readies its workers' memory while the visitor picks files; a
    # visitor takes longer to pick 300 files than that.
    WebDriverWait(d, 30, poll_frequency=0.01).until(lambda d: d.execute_script("return document.body.dataset.prepared") == "yes")
    prepared = time.perf_counter() - start
    start = time.perf_counter()
    d.find_element(By.ID, "pick-files").send_keys("\n".join(str(p) for p in images))
    # Every image listed: its rows or its note (an image can have both).
    WebDriverWait(d, 300, poll_frequency=0.01).until(lambda d: d.execute_script(
        "return [...document.querySelectorAll('#images .image')].filter((i) => i.querySelector('.rows, .image-note')).length"
        " === arguments[0] && document.getElementById('add-progress').hidden", len(images)))
    listing = time.perf_counter() - start
    listed_in_page = float(d.execute_script("return document.body.dataset.lastListMs")) / 1000
    for z in downloads.glob("*.zip"):
        z.unlink()
    clicked = time.time()
    start = time.perf_counter()
    d.find_element(By.ID, "zip").click()
    while not (downloads / "wp1rescue.zip").exists() or list(downloads.glob("*.crdownload")):
        time.sleep(0.002)
    page = time.perf_counter() - start
    done = clicked + page
    worker = float(d.execute_script("return document.body.dataset.lastRunMs")) / 1000
    # The page's clock and this one are the same wall clock.
    arrived = float(d.execute_script("return document.body.dataset.zipClickedAt")) / 1000
    given = float(d.execute_script("return document.body.dataset.zipGivenAt")) / 1000
    return listing, listed_in_page, page, worker, arrived - clicked, done - arrived, done - given, ready, prepared


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    wp1conv, folder = sys.argv[1], Path(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    images = sorted(folder.glob("*.img"))
    tmp = Path(tempfile.mkdtemp(prefix="wp1-web-time-"))
    try:
        downloads = tmp / "downloads"
        downloads.mkdir()
        server = serve()
        origin = f"http://127.0.0.1:{server.server_address[1]}"
        d = browser(downloads)
        native, rounds = [], {2: [], 4: []}
        try:
            d.get(origin + "/index.html")
            d.execute_script("localStorage.setItem('wp1rescue.settings', JSON.stringify({types: ['rtf', 'rtf-float', 'txt', 'txt-float']}))")
            for _ in range(runs):
                native.append(native_run(wp1conv, folder, tmp / "native"))
                for cores in rounds:
                    rounds[cores].append(page_run(d, origin, images, downloads, cores))
        finally:
            d.quit()
            server.shutdown()
        files = sum(1 for p in (tmp / "native").rglob("*") if p.is_file())
        med = statistics.median
        n = med(native)
        print(f"{len(images)} images, {files} files; medians of {runs} rounds, each round native, then the page"
              " told of 2 processor cores (one zip worker), then of 4 (two zip workers)")
        print(f"native wp1conv convert -t all: {n:.2f} s")
        for cores, r in rounds.items():
            listing, listed, page, worker, lag, in_page, download, ready, prepared = (med(x[i] for x in r) for i in range(9))
            print(f"page, {cores} cores told, {1 if cores < 4 else 2} zip worker{'s' if cores >= 4 else ''}:")
            print(f"  opened to ready: {ready:.2f} s, to its workers' memory readied: {prepared:.2f} s")
            print(f"  converting and zipping in the workers: {worker:.2f} s")
            print(f"  click to finished download: {page:.2f} s ({lag:.2f} s of it the driver's click reaching the page,"
                  f" {download:.2f} s the browser writing the zip it was handed)")
            print(f"  listing the folder first: {listing:.2f} s ({listed:.2f} s of it from the files arriving"
                  " in the page to the last one listed, the rest is the driver handing them over)")
            print(f"  ratio page/native: {page / n:.2f} (from the click in the page: {in_page / n:.2f})")
            print(f"  ratio page with listing/native: {(listed + page) / n:.2f}"
                  f" (from the click in the page: {(listed + in_page) / n:.2f})")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
