#!/usr/bin/python3
"""The browser edition in headless Chromium: the bundled samples and a disk of
random bytes go in through the page's file input, and what comes out must be
byte for byte what `wp1conv convert` writes for the same files and options.
The page must make no request outside its own origin.

usage: test_page.py WP1CONV   (exit 77: skipped, the reason on stdout)
"""
import http.server
import io
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile
from functools import partial
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WEB = ROOT / "web"
SAMPLES = ROOT / "samples"
SKIP = 77


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIP)


if not (WEB / "core" / "wp1core.wasm").exists():
    skip("no WebAssembly build (web/core/wp1core.wasm); build it with cmake --preset wasm && cmake --build --preset wasm")
try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    skip("python3-selenium is not installed (scripts/install-deps --web)")
for tool in ("chromium", "chromedriver"):
    if not shutil.which(tool):
        skip(f"{tool} is not installed (scripts/install-deps --web)")

WP1CONV = None
SETTINGS_KEY = "wp1rescue.settings"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    requests = []

    def log_message(self, *args):
        pass

    def log_request(self, code="-", size="-"):
        QuietHandler.requests.append(self.path)


class QuietServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # the browser drops connections as it quits


def serve():
    server = QuietServer(("127.0.0.1", 0), partial(QuietHandler, directory=str(WEB)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser(downloads):
    o = webdriver.ChromeOptions()
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-dev-shm-usage",
                f"--user-data-dir={downloads.parent / 'profile'}"):
        o.add_argument(arg)
    o.binary_location = shutil.which("chromium")
    o.add_experimental_option("prefs", {"download.default_directory": str(downloads),
                                        "download.prompt_for_download": False})
    o.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    service = Service(executable_path=shutil.which("chromedriver"))
    d = webdriver.Chrome(options=o, service=service)
    d.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
    return d


def tree(folder):
    """Every file under folder: relative path -> bytes."""
    return {p.relative_to(folder).as_posix(): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = Path(tempfile.mkdtemp(prefix="wp1-web-test-"))
        cls.inputs = cls.tmp / "in"
        cls.inputs.mkdir()
        for name in ("deutsch.img", "english.img", "damaged.img", "cutoff.img", "einladung.wp1"):
            shutil.copy(SAMPLES / name, cls.inputs / name)
        # A disk that never was one: bytes from a fixed seed, the size of a real image.
        (cls.inputs / "random.img").write_bytes(random.Random(19).randbytes(160 * 1024))
        # The same image once more from another folder: its documents join the
        # first one's folder under the next free number.
        cls.again = cls.tmp / "again" / "deutsch.img"
        cls.again.parent.mkdir()
        shutil.copy(SAMPLES / "deutsch.img", cls.again)
        cls.downloads = cls.tmp / "downloads"
        cls.downloads.mkdir()
        cls.server = serve()
        cls.origin = f"http://127.0.0.1:{cls.server.server_address[1]}"
        cls.driver = browser(cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    # ---------------------------------------------------------------- helpers

    def inputs_list(self, again):
        return sorted(str(p) for p in self.inputs.iterdir()) + ([str(self.again)] if again else [])

    def open_page(self, settings=None, again=False):
        d = self.driver
        d.get(self.origin + "/index.html")
        d.execute_script("localStorage.clear()")
        if settings is not None:
            d.execute_script("localStorage.setItem(arguments[0], arguments[1])", SETTINGS_KEY, json.dumps(settings))
        d.get(self.origin + "/index.html")
        WebDriverWait(d, 30).until(lambda d: d.execute_script("return document.body.dataset.ready") == "yes")
        paths = self.inputs_list(again)
        d.find_element(By.ID, "pick-files").send_keys("\n".join(paths))
        WebDriverWait(d, 30).until(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#images .image .rows, #images .image-note"))
                                   >= len(paths))

    def listed(self):
        """Image name -> the document buttons' texts."""
        out = {}
        for image in self.driver.find_elements(By.CSS_SELECTOR, "#images .image"):
            name = image.find_element(By.CSS_SELECTOR, ".image-name").text
            out[name] = [b.get_attribute("textContent") for b in image.find_elements(By.CSS_SELECTOR, ".rows button")]
        return out

    def wait_download(self, name, timeout=60):
        path = self.downloads / name
        end = time.time() + timeout
        while time.time() < end:
            if path.exists() and not list(self.downloads.glob("*.crdownload")):
                return path
            time.sleep(0.1)
        self.fail(f"{name} was not downloaded")

    def native(self, *options, again=False):
        out = self.tmp / ("native" + "".join(o.replace("-", "_").replace("=", "_") for o in options))
        shutil.rmtree(out, ignore_errors=True)
        subprocess.run([WP1CONV, "convert", "-q", "-o", str(out), *options, *self.inputs_list(again)], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return out

    def zip_run(self):
        for old in self.downloads.glob("wp1rescue*.zip"):
            old.unlink()
        self.driver.find_element(By.ID, "zip").click()
        with zipfile.ZipFile(self.wait_download("wp1rescue.zip", 120)) as z:
            self.assertIsNone(z.testzip())
            return {i.filename: z.read(i) for i in z.infolist()}

    def assertSameFiles(self, got, expected):
        self.assertEqual(sorted(got), sorted(expected), "file names")
        self.assertEqual([n for n in sorted(got) if got[n] != expected[n]], [], "files whose bytes differ")

    def open_document(self, image, name):
        d = self.driver
        for img in d.find_elements(By.CSS_SELECTOR, "#images .image"):
            if img.find_element(By.CSS_SELECTOR, ".image-name").text != image:
                continue
            for b in img.find_elements(By.CSS_SELECTOR, ".rows button"):
                if b.get_attribute("textContent").strip() == name:
                    b.click()
                    WebDriverWait(d, 30).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#text .row"))
                    return
        self.fail(f"{name} of {image} is not listed")

    # ---------------------------------------------------------------- cases

    def test_1_list_screen_and_single_downloads(self):
        self.open_page()
        listed = self.listed()
        for image in ("deutsch.img", "english.img"):
            # deutsch.img exits 1: NOTIZ holds a run of corrupt text.
            rows = subprocess.run([WP1CONV, "list", "--json", str(self.inputs / image)], capture_output=True,
                                  text=True, check=False).stdout
            expected = [r["text"] for r in json.loads(rows)["rows"] if r["kind"] == "document"]
            self.assertEqual([t.rstrip() for t in listed[image]], [n.rstrip() for n in expected], image)
        self.assertIn("einladung.wp1", listed)
        # Graded as every command grades it: the run of corrupt text is damage.
        marks = {li.find_element(By.CSS_SELECTOR, "button").get_attribute("textContent").strip():
                 " ".join(m.get_attribute("className") for m in li.find_elements(By.CSS_SELECTOR, ".mark"))
                 for li in self.driver.find_elements(By.CSS_SELECTOR, "#images .image .rows li")
                 if li.find_elements(By.CSS_SELECTOR, "button")}
        self.assertIn("damaged", marks["NOTIZ"])
        self.assertNotIn("damaged", marks["BRIEF"])

        notes = {i.find_element(By.CSS_SELECTOR, ".image-name").text:
                 " ".join(n.text for n in i.find_elements(By.CSS_SELECTOR, ".image-note"))
                 for i in self.driver.find_elements(By.CSS_SELECTOR, "#images .image")}
        self.assertIn("does not look like a WP-1 disk", notes["random.img"])
        self.assertNotIn("does not look like", notes["deutsch.img"])

        native = tree(self.native())
        self.open_document("deutsch.img", "BRIEF")
        screen = self.driver.find_element(By.ID, "text").text
        body = native["deutsch/BRIEF.txt"].decode("cp1252").splitlines()
        for line in body[1:-1]:
            if line.strip():
                self.assertIn(line.strip(), screen)
        self.assertIn("Seite", self.driver.find_element(By.ID, "header-line").text)

        select = self.driver.find_element(By.ID, "format")
        for kind, ending in (("rtf", "rtf"), ("txt", "txt")):
            select.find_element(By.CSS_SELECTOR, f"option[value='{kind}']").click()
            self.driver.find_element(By.ID, "download").click()
            got = self.wait_download(f"BRIEF.{ending}").read_bytes()
            self.assertEqual(got, native[f"deutsch/BRIEF.{ending}"], f"BRIEF.{ending}")

    def test_2_zip_is_the_folder_run(self):
        self.open_page(again=True)
        got = self.zip_run()
        self.assertIn("deutsch/BRIEF.1.rtf", sorted(got))
        self.assertSameFiles(got, tree(self.native(again=True)))

    def test_3_zip_with_other_options(self):
        settings = {"showBlanks": True, "blankMark": "_", "stopItalic": False, "encoding": "utf-8",
                    "types": ["rtf", "rtf-float", "txt", "txt-float"]}
        self.open_page(settings)
        got = self.zip_run()
        expected = tree(self.native("-t", "all", "--encoding", "utf-8", "--show-blanks=_", "--no-stop-italic"))
        self.assertSameFiles(got, expected)

    def test_3b_zip_of_images_that_do_not_look_like_a_wp1_disk(self):
        # "convert images that do not look like a WP-1 disk": the random disk
        # is converted as wp1conv convert --force converts it.
        self.open_page({"anyImage": True, "types": ["rtf", "txt"]})
        got = self.zip_run()
        expected = tree(self.native("--force"))
        self.assertTrue(any(name.startswith("random/") for name in expected), "the forced run writes the random disk")
        self.assertSameFiles(got, expected)

    def test_4_no_request_leaves_the_origin(self):
        self.driver.get("about:blank")
        self.driver.get_log("performance")  # the browser's own start-up pages are not the page's
        self.open_page()
        self.open_document("english.img", "LETTER")
        self.zip_run()
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        urls += self.driver.execute_script("return performance.getEntriesByType('resource').map(e => e.name)")
        urls += json.loads(self.driver.execute_script("return document.body.dataset.workerFetched"))
        self.assertIn(self.origin + "/core/wp1core.wasm", urls, "the worker's requests were not recorded")
        outside = [u for u in urls if not (u.startswith(self.origin + "/") or u.startswith(("blob:" + self.origin, "data:")))]
        self.assertEqual(outside, [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    WP1CONV = sys.argv.pop(1)
    unittest.main(verbosity=2)
