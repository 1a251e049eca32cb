#!/usr/bin/python3
"""Times a folder of disk images converted in the page (all four types, one
zip) against `wp1conv convert -t all` of the same folder, best of RUNS each.

usage: bench/time_page.py WP1CONV FOLDER [RUNS]
The benchmark folder of 200 images is the one bench/bench_export.cpp makes
(wp1_bench --benchmark_filter=FolderRun leaves it in /tmp/wp1-bench-export-images).
"""
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# The page's server and browser come from its tests.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "web"))
from test_page import By, WebDriverWait, browser, serve  # noqa: E402


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    wp1conv, folder = sys.argv[1], Path(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    images = sorted(folder.glob("*.img"))
    tmp = Path(tempfile.mkdtemp(prefix="wp1-web-time-"))
    try:
        native = []
        for _ in range(runs):
            out = tmp / "native"
            shutil.rmtree(out, ignore_errors=True)
            start = time.perf_counter()
            subprocess.run([wp1conv, "convert", "-q", "-t", "all", "-o", str(out), str(folder)], check=True)
            native.append(time.perf_counter() - start)
        files = sum(1 for p in out.rglob("*") if p.is_file())

        downloads = tmp / "downloads"
        downloads.mkdir()
        server = serve()
        origin = f"http://127.0.0.1:{server.server_address[1]}"
        d = browser(downloads)
        try:
            d.get(origin + "/index.html")
            d.execute_script("localStorage.setItem('wp1rescue.settings', JSON.stringify({types: ['rtf', 'rtf-float', 'txt', 'txt-float']}))")
            d.get(origin + "/index.html")
            WebDriverWait(d, 30).until(lambda d: d.execute_script("return document.body.dataset.ready") == "yes")
            d.find_element(By.ID, "pick-files").send_keys("\n".join(str(p) for p in images))
            WebDriverWait(d, 300).until(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#images .rows")) == len(images))
            page, worker = [], []
            for _ in range(runs):
                for z in downloads.glob("*.zip"):
                    z.unlink()
                start = time.perf_counter()
                d.find_element(By.ID, "zip").click()
                while not (downloads / "wp1rescue.zip").exists() or list(downloads.glob("*.crdownload")):
                    time.sleep(0.01)
                page.append(time.perf_counter() - start)
                worker.append(float(d.execute_script("return document.body.dataset.lastRunMs")) / 1000)
        finally:
            d.quit()
            server.shutdown()
        print(f"{len(images)} images, {files} files")
        print(f"native wp1conv convert -t all: {min(native):.2f} s (best of {runs})")
        print(f"page, converting and zipping in the worker: {min(worker):.2f} s (best of {runs})")
        print(f"page, click to finished download: {min(page):.2f} s (best of {runs})")
        print(f"ratio page/native: {min(page) / min(native):.2f}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
