#!/usr/bin/python3
"""Times showing a document in the page: the same document of a small disk
image and of a large one (the small one with zeros after it), each shown
RUNS times in turn, side by side in one run; medians. The click to the
document on the screen, as the page measures it (document.body.dataset.lastShowMs).

usage: bench/time_page_show.py [RUNS] [MEGABYTES]   (defaults 15 and 100)
"""
import shutil
import statistics
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# The page's server and browser come from its tests.
sys.path.insert(0, str(ROOT / "tests" / "web"))
from test_page import By, WebDriverWait, browser, document_button, serve  # noqa: E402


def show(d, image, name):
    """Clicks name of image and waits for it on the screen; the page's time."""
    before = d.execute_script("return document.body.dataset.shows || '0'")
    button = document_button(d, image, name)
    if not button:
        raise SystemExit(f"{name} of {image} is not listed")
    button.click()
    WebDriverWait(d, 120, poll_frequency=0.005).until(
        lambda d: d.execute_script("return document.body.dataset.shows || '0'") != before)
    return float(d.execute_script("return document.body.dataset.lastShowMs"))


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 15
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    tmp = Path(tempfile.mkdtemp(prefix="wp1-web-show-"))
    try:
        small, large = tmp / "small.img", tmp / "large.img"
        shutil.copy(ROOT / "samples" / "english.img", small)
        shutil.copy(small, large)
        with open(large, "r+b") as f:
            f.truncate(megabytes * 1024 * 1024)
        downloads = tmp / "downloads"
        downloads.mkdir()
        server = serve()
        d = browser(downloads)
        try:
            d.get(f"http://127.0.0.1:{server.server_address[1]}/index.html")
            WebDriverWait(d, 30).until(lambda d: d.execute_script("return document.body.dataset.ready") == "yes")
            start = time.perf_counter()
            d.find_element(By.ID, "pick-files").send_keys(f"{small}\n{large}")
            WebDriverWait(d, 120, poll_frequency=0.01).until(lambda d: d.execute_script(
                "return document.querySelectorAll('#images .rows').length") == 2)
            listed = time.perf_counter() - start
            times = {small.name: [], large.name: []}
            for _ in range(runs):
                for image in times:
                    # Another document between, so each click asks the worker anew.
                    show(d, image, "FORMULAE")
                    times[image].append(show(d, image, "LETTER"))
        finally:
            d.quit()
            server.shutdown()
        a, b = statistics.median(times[small.name]), statistics.median(times[large.name])
        print(f"listing both images: {listed:.2f} s")
        print(f"LETTER of the {small.stat().st_size // 1024} KB image: {a:.1f} ms (median of {runs})")
        print(f"LETTER of the {megabytes} MB image: {b:.1f} ms (median of {runs})")
        print(f"ratio large/small: {b / a:.1f}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
