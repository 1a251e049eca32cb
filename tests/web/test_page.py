#!/usr/bin/python3
"""The browser edition in headless Chromium: the bundled samples and a disk of
random bytes go in through the page's file input, and what comes out must be
byte for byte what `wp1conv convert` writes for the same files and options.
The page must make no request outside its own origin. Every case runs under
the page's Content-Security-Policy sent as a header, as scripts/web_server.py
sends it.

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
import urllib.request
import zipfile
from functools import partial
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WEB = ROOT / "web"
SAMPLES = ROOT / "samples"
SKIP = 77
sys.path.insert(0, str(ROOT / "scripts"))
import web_server  # noqa: E402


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


# A worker script of the page's origin that tries to reach the URL in its
# query and says whether it could.
PROBE = b"""
const target = new URL(location.href).searchParams.get('target');
fetch(target, {mode: 'no-cors'}).then(() => postMessage('fetched'), () => postMessage('refused'));
"""


class QuietHandler(web_server.Handler):
    requests = []

    def log_message(self, *args):
        pass

    def log_request(self, code="-", size="-"):
        QuietHandler.requests.append(self.path)

    def do_GET(self):
        if self.path.startswith("/probe-worker.js"):
            self.send_response(200)
            self.send_header("Content-Type", "text/javascript")
            self.send_header("Content-Length", str(len(PROBE)))
            self.end_headers()
            self.wfile.write(PROBE)
            return
        super().do_GET()


class QuietServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # the browser drops connections as it quits


def serve(policy_header=True):
    """The page on a free port; with policy_header, as web_server.py serves it."""
    handler = web_server.handler(WEB, QuietHandler) if policy_header else partial(QuietHandler, directory=str(WEB))
    server = QuietServer(("127.0.0.1", 0), handler)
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


def document_button(driver, image, name):
    """The list's button of the document name of image, or None."""
    for img in driver.find_elements(By.CSS_SELECTOR, "#images .image"):
        if img.find_element(By.CSS_SELECTOR, ".image-name > span").text != image:
            continue
        for b in img.find_elements(By.CSS_SELECTOR, ".rows button"):
            if b.get_attribute("textContent").strip() == name:
                return b
    return None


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
        # A document file of random bytes: its text is mostly corrupt runs.
        (cls.inputs / "noise.wp1").write_bytes(random.Random(23).randbytes(4096))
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

    def open_page(self, settings=None, again=False, origin=None):
        d = self.driver
        origin = origin or self.origin
        d.get(origin + "/index.html")
        d.execute_script("localStorage.clear()")
        if settings is not None:
            d.execute_script("localStorage.setItem(arguments[0], arguments[1])", SETTINGS_KEY, json.dumps(settings))
        d.get(origin + "/index.html")
        WebDriverWait(d, 30).until(lambda d: d.execute_script("return document.body.dataset.ready") == "yes")
        paths = self.inputs_list(again)
        d.find_element(By.ID, "pick-files").send_keys("\n".join(paths))
        WebDriverWait(d, 30).until(lambda d: len(d.find_elements(By.CSS_SELECTOR, "#images .image .rows, #images .image-note"))
                                   >= len(paths))

    def listed(self):
        """Image name -> the document buttons' texts."""
        out = {}
        for image in self.driver.find_elements(By.CSS_SELECTOR, "#images .image"):
            name = image.find_element(By.CSS_SELECTOR, ".image-name > span").text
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
        button = document_button(self.driver, image, name)
        if not button:
            self.fail(f"{name} of {image} is not listed")
        button.click()
        WebDriverWait(self.driver, 30).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#text .row"))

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

        notes = {i.find_element(By.CSS_SELECTOR, ".image-name > span").text:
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
        # Told of four processor cores the page makes the zip in two parts,
        # one worker each, and joins them: the same files.
        expected = tree(self.native(again=True))
        for cores in (2, 4):
            self.driver.execute_cdp_cmd("Emulation.setHardwareConcurrencyOverride", {"hardwareConcurrency": cores})
            try:
                self.open_page(again=True)
                got = self.zip_run()
                parts = json.loads(self.driver.execute_script("return document.body.dataset.partMs"))
            finally:
                self.driver.execute_cdp_cmd("Emulation.setHardwareConcurrencyOverride", {"hardwareConcurrency": os.cpu_count() or 1})
            self.assertEqual(len(parts), 1 if cores < 4 else 2, cores)
            self.assertIn("deutsch/BRIEF.1.rtf", sorted(got))
            self.assertSameFiles(got, expected)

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

    def test_5_policy_header_binds_the_worker(self):
        # Every file of the page carries the <meta> tag's policy as a header;
        # the samples for other servers send the same.
        policy = web_server.page_policy()
        for path in ("/index.html", "/worker.js", "/sw.js", "/manifest.webmanifest", "/core/wp1core.js", "/core/wp1core.wasm"):
            with urllib.request.urlopen(self.origin + path) as r:
                self.assertTrue(r.headers["Content-Security-Policy"].startswith(policy), path)
        self.assertNotIn("unsafe-eval'", policy.replace("wasm-unsafe-eval", ""))
        samples = (ROOT / "docs" / "web-server.md").read_text(encoding="utf-8")
        self.assertEqual(samples.count(web_server.headers()["Content-Security-Policy"]), 3)
        # A worker of the page's origin tries another origin: refused under
        # the header, let through with the <meta> tag alone (which binds the
        # page only). The conversions of the other cases run under the header.
        other = serve(policy_header=False)
        plain = serve(policy_header=False)
        try:
            for n, (server, expected) in enumerate(((self.server, "refused"), (plain, "fetched"))):
                target = f"http://127.0.0.1:{other.server_address[1]}/probe-target-{n}"
                origin = f"http://127.0.0.1:{server.server_address[1]}"
                self.driver.get(origin + "/index.html")
                got = self.driver.execute_async_script("""
                    const done = arguments[arguments.length - 1];
                    const w = new Worker('/probe-worker.js?target=' + encodeURIComponent(arguments[0]));
                    w.onmessage = (e) => done(e.data);
                    w.onerror = (e) => done('worker failed: ' + e.message);""", target)
                self.assertEqual(got, expected, origin)
                reached = any(r.startswith(f"/probe-target-{n}") for r in QuietHandler.requests)
                self.assertEqual(reached, expected == "fetched", target)
        finally:
            for server in (other, plain):
                server.shutdown()
                server.server_close()

    def test_6_opens_without_a_document(self):
        self.open_page()
        for element in ("document", "download", "damage"):
            self.assertFalse(self.driver.find_element(By.ID, element).is_displayed(), element)

    def test_7_layout_fits_every_width(self):
        self.open_page()
        self.open_document("english.img", "FORMULAE")
        d = self.driver
        try:
            for width in (320, 360, 768, 1280, 1400, 1920, 2560):
                d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                  {"width": width, "height": 900, "deviceScaleFactor": 1, "mobile": False})
                got = d.execute_script("""
                    const w = window.innerWidth;
                    const out = {page: document.documentElement.scrollWidth, view: w, off: []};
                    for (const id of ['zip', 'format', 'download', 'pick-files', 'settings', 'images', 'screen']) {
                      const e = document.getElementById(id);
                      const r = (id === 'pick-files' ? e.parentElement : e).getBoundingClientRect();
                      if (r.left < 0 || r.right > w + 0.5) out.off.push(id);
                    }
                    return out;""")
                self.assertLessEqual(got["page"], got["view"], f"{width} px: the page is wider than the screen")
                self.assertEqual(got["off"], [], f"{width} px: controls outside the screen")
        finally:
            d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_8_messages_are_cleared_and_no_type_is_refused(self):
        for old in self.downloads.glob("wp1rescue*.zip"):
            old.unlink()
        self.open_page({"types": []})
        note = self.driver.find_element(By.ID, "run-note")
        self.driver.find_element(By.ID, "zip").click()
        WebDriverWait(self.driver, 10).until(lambda d: note.text)
        self.assertEqual(note.text, "Nothing written: a run needs at least one output type. "
                                    "Tick one under Settings, Files.")
        self.assertIn("error", note.get_attribute("class"))
        self.assertEqual(list(self.downloads.glob("wp1rescue*.zip")), [])
        self.open_document("deutsch.img", "BRIEF")
        WebDriverWait(self.driver, 10).until(lambda d: note.text == "")

    def accessibility_tree(self):
        self.driver.execute_cdp_cmd("Accessibility.enable", {})
        return self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]

    def test_9_screen_reader_names_and_regions(self):
        self.open_page()
        self.open_document("damaged.img", self.listed()["damaged.img"][0].strip())
        self.driver.find_element(By.ID, "settings").click()
        nodes = [n for n in self.accessibility_tree() if not n.get("ignored")]
        role = lambda n: n.get("role", {}).get("value")  # noqa: E731
        name = lambda n: n.get("name", {}).get("value", "")  # noqa: E731
        controls = [n for n in nodes if role(n) in ("button", "checkbox", "textbox", "combobox", "spinbutton",
                                                      "slider", "progressbar")]
        self.assertGreater(len(controls), 10)
        self.assertEqual([n for n in controls if not name(n).strip()], [], "controls without a name")
        self.assertEqual([name(n) for n in controls if name(n) != name(n).strip()], [], "names with blanks around")
        regions = {name(n): role(n) for n in nodes if role(n) in ("region", "navigation", "main", "banner", "status")}
        self.assertEqual(regions.get("The document as on the WP-1"), "region")
        self.assertEqual(regions.get("Images and documents"), "navigation")
        self.assertIn("main", regions.values())
        self.assertEqual(self.driver.find_element(By.ID, "run-note").get_attribute("role"), "status")
        # The damaged documents' details are their buttons' descriptions, as text.
        described = [n for n in controls if role(n) == "button" and n.get("description", {}).get("value")]
        self.assertTrue(described, "no damaged document is described")
        # The drop area is no Tab stop of its own.
        self.assertLess(self.driver.execute_script("return document.getElementById('drop').tabIndex"), 0)

    def test_10_damage_in_words(self):
        self.open_page()
        self.open_document("noise.wp1", "noise.wp1")
        items = [li.text for li in self.driver.find_elements(By.CSS_SELECTOR, "#damage li")]
        runs = [t for t in items if t.startswith("Corrupt text #")]
        self.assertTrue(runs, items)
        for t in runs:
            self.assertRegex(t, r"^Corrupt text #\d+( on line (p\d+:)?\d+)?: [\d,]+ bytes? skipped(, to the end of the text)?\.$")
        for t in items:
            self.assertTrue(t.endswith("."), t)

    def test_11_accessibility_check(self):
        axe = ROOT / "build" / "web-tools" / "node_modules" / "axe-core" / "axe.min.js"
        if not axe.exists():
            self.skipTest("axe-core is not installed (scripts/install-deps --web)")
        self.open_page()
        self.open_document("damaged.img", self.listed()["damaged.img"][0].strip())
        self.driver.find_element(By.ID, "settings").click()
        d = self.driver
        d.execute_script(axe.read_text(encoding="utf-8"))
        for width in (360, 1920):
            d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                              {"width": width, "height": 900, "deviceScaleFactor": 1, "mobile": False})
            try:
                found = d.execute_async_script("""
                    const done = arguments[arguments.length - 1];
                    axe.run(document, {runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice']})
                      .then((r) => done(r.violations.map((v) => ({id: v.id, impact: v.impact,
                        nodes: v.nodes.map((n) => n.target.join(' '))}))), (e) => done(String(e)));""")
            finally:
                d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
            self.assertIsInstance(found, list, found)
            self.assertEqual([v for v in found if v["impact"] in ("serious", "critical")], [], f"{width} px")

    # ------------------------------------------------------------ the files stay in the workers

    def copies(self, count):
        """count copies of english.img under distinct names."""
        folder = self.tmp / "copies"
        folder.mkdir(exist_ok=True)
        paths = [folder / f"english-{i:03}.img" for i in range(count)]
        for p in paths:
            if not p.exists():
                shutil.copy(SAMPLES / "english.img", p)
        return [str(p) for p in paths]

    def open_copies(self, count):
        """The page with count copies of a disk, every file type ticked: a long run."""
        d = self.driver
        d.get(self.origin + "/index.html")
        WebDriverWait(d, 30).until(lambda d: d.execute_script("return document.body.dataset.ready") == "yes")
        d.execute_script("""localStorage.setItem(arguments[0], JSON.stringify(
            {types: [...document.querySelectorAll('#types input')].map((i) => i.value)}))""", SETTINGS_KEY)
        d.get(self.origin + "/index.html")
        WebDriverWait(d, 30).until(lambda d: d.execute_script("return document.body.dataset.ready") == "yes")
        d.find_element(By.ID, "pick-files").send_keys("\n".join(self.copies(count)))

    def drop_worker_answers(self, setup, drop):
        """In every page opened from now on: runs setup, then keeps from the page
        each worker answer r (the message's result) for which drop is true.
        Returns the script's id for Page.removeScriptToEvaluateOnNewDocument."""
        return self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": setup + """
            const slot = Object.getOwnPropertyDescriptor(Worker.prototype, 'onmessage');
            Object.defineProperty(Worker.prototype, 'onmessage', {
              get() { return slot.get.call(this); },
              set(handler) {
                slot.set.call(this, (event) => {
                  const r = event.data.result;
                  if (""" + drop + """) return;
                  handler(event);
                });
              },
            });"""})

    def filled(self):
        return len(self.driver.find_elements(By.CSS_SELECTOR, "#images .image .rows, #images .image-note"))

    def test_12_no_bytes_cross_to_the_worker(self):
        # Every message the page posts to a worker is recorded: files go as
        # File objects, never as their bytes, however often a document is
        # shown or a zip is made.
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.sentBytes = [];
            const hasBytes = (v, depth = 0) => v instanceof ArrayBuffer || ArrayBuffer.isView(v) ||
              (depth < 6 && v !== null && typeof v === 'object' && !(v instanceof Blob) &&
               Object.values(v).some((x) => hasBytes(x, depth + 1)));
            const post = Worker.prototype.postMessage;
            Worker.prototype.postMessage = function (message, ...rest) {
              if (hasBytes(message)) window.sentBytes.push(message.type);
              return post.call(this, message, ...rest);
            };"""})
        try:
            self.open_page()
            self.open_document("deutsch.img", "BRIEF")
            self.open_document("english.img", "LETTER")
            self.zip_run()
            self.assertEqual(self.driver.execute_script("return window.sentBytes"), [])
        finally:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})

    def test_13_document_shown_during_a_run_and_the_run_cancelled(self):
        # The zip's answer is held back while window.holdZip is set, so the
        # run is still going when the document is asked for, however fast
        # the machine is.
        d = self.driver
        script = self.drop_worker_answers("window.holdZip = true;", "window.holdZip && r && 'zip' in r")
        try:
            count = 300
            self.open_copies(count)
            WebDriverWait(d, 120).until(lambda d: self.filled() == count)
            for old in self.downloads.glob("wp1rescue*.zip"):
                old.unlink()
            d.find_element(By.ID, "zip").click()
            WebDriverWait(d, 30).until(lambda d: d.find_element(By.ID, "progress-text").text)
            # The document comes from the other worker while the run goes on.
            d.find_element(By.CSS_SELECTOR, "#images .rows button").click()
            WebDriverWait(d, 30).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#text .row"))
            self.assertTrue(d.find_element(By.ID, "cancel").is_displayed(), "the run ended before the document showed")
            d.find_element(By.ID, "cancel").click()
            WebDriverWait(d, 30).until(lambda d: d.find_element(By.ID, "run-note").text == "Cancelled: nothing was written.")
            self.assertEqual(list(self.downloads.glob("wp1rescue*.zip")), [])
            # The fresh worker has every file again.
            d.execute_script("window.holdZip = false;")
            got = self.zip_run()
            self.assertEqual(len({name.split("/")[0] for name in got}), count)
        finally:
            d.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})

    def test_14_adding_files_is_stopped(self):
        # The worker's answers for the list are let through for the first
        # five files only: the other files stay in reading until stopped.
        d = self.driver
        script = self.drop_worker_answers("window.listedAnswers = 0;", "r && 'kind' in r && ++window.listedAnswers > 5")
        try:
            count = 20
            self.open_copies(count)
            WebDriverWait(d, 60).until(lambda d: self.filled() == 5)
            self.assertTrue(d.find_element(By.ID, "add-progress").is_displayed())
            d.find_element(By.ID, "add-cancel").click()
            note = d.find_element(By.ID, "run-note")
            WebDriverWait(d, 30).until(lambda d: note.text.startswith("Cancelled: "))
            self.assertEqual(note.text, f"Cancelled: {count - 5} files not added.")
            self.assertEqual(len(d.find_elements(By.CSS_SELECTOR, "#images .image")), 5)
            self.assertFalse(d.find_element(By.ID, "add-progress").is_displayed())
            # The fresh worker still has the files that stayed.
            d.find_element(By.CSS_SELECTOR, "#images .rows button").click()
            WebDriverWait(d, 30).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#text .row"))
        finally:
            d.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})

    def test_15_files_are_removed(self):
        self.open_page()
        self.open_document("deutsch.img", "BRIEF")
        d = self.driver
        d.find_element(By.CSS_SELECTOR, "button.remove[aria-label='Remove deutsch.img']").click()
        self.assertNotIn("deutsch.img", self.listed())
        self.assertFalse(d.find_element(By.ID, "document").is_displayed())
        self.assertEqual(d.find_element(By.ID, "run-note").text, "deutsch.img removed from the list.")
        got = self.zip_run()
        self.assertFalse([n for n in got if n.startswith("deutsch/")])
        self.assertTrue([n for n in got if n.startswith("english/")])

    # ------------------------------------------------------------ installed and offline

    def wait_offline_ready(self):
        """Until the page's service worker serves it, its files kept."""
        WebDriverWait(self.driver, 60).until(lambda d: d.execute_script(
            "return !!navigator.serviceWorker.controller && document.body.dataset.ready === 'yes'"))

    def kept_caches(self):
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            (async () => {
              const out = {};
              for (const name of await caches.keys())
                out[name] = (await (await caches.open(name)).keys()).map((r) => r.url);
              return out;
            })().then(done, (e) => done(String(e)));""")

    def test_16_installed_and_offline(self):
        # The page on a server of its own, which is stopped once the page has
        # been opened: reloaded with no server at all, it opens, lists and
        # converts as wp1conv does.
        server = serve()
        origin = f"http://127.0.0.1:{server.server_address[1]}"
        stopped = False
        try:
            self.open_page(origin=origin)
            self.wait_offline_ready()
            d = self.driver
            # Installable: Chromium finds nothing missing in the manifest, the
            # icon or the service worker.
            self.assertEqual(d.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"], [])
            manifest = d.execute_cdp_cmd("Page.getAppManifest", {})
            self.assertEqual(manifest["errors"], [])
            self.assertEqual(json.loads(manifest["data"])["display"], "standalone")
            kept = self.kept_caches()
            self.assertEqual(len(kept), 1, kept)
            urls = next(iter(kept.values()))
            self.assertIn(origin + "/core/wp1core.wasm", urls)
            self.assertEqual([u for u in urls if not u.startswith(origin + "/")], [], "kept from another origin")
            server.shutdown()
            server.server_close()
            stopped = True
            with self.assertRaises(OSError):
                urllib.request.urlopen(origin + "/index.html", timeout=5)
            for old in self.downloads.glob("wp1rescue*.zip"):
                old.unlink()
            self.open_page(origin=origin)
            self.open_document("deutsch.img", "BRIEF")
            self.assertIn("Seite", d.find_element(By.ID, "header-line").text)
            self.assertSameFiles(self.zip_run(), tree(self.native()))
        finally:
            if not stopped:
                server.shutdown()
                server.server_close()

    def test_17_new_build_replaces_the_kept_files(self):
        # A copy of the page whose files change as a new build changes them:
        # the open page offers the new version, "Reload" brings it, and the
        # old version's cache is gone.
        web = self.tmp / "web-next"
        shutil.copytree(WEB, web, dirs_exist_ok=True)
        server = QuietServer(("127.0.0.1", 0), web_server.handler(web, QuietHandler))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        origin = f"http://127.0.0.1:{server.server_address[1]}"
        try:
            self.open_page(origin=origin)
            self.wait_offline_ready()
            d = self.driver
            first = list(self.kept_caches())
            self.assertEqual(len(first), 1, first)
            self.assertFalse(d.find_element(By.ID, "update").is_displayed())
            page = (web / "index.html").read_text(encoding="utf-8")
            (web / "index.html").write_text(page.replace("<body>", "<body data-build=\"next\">"), encoding="utf-8")
            version = (web / "core" / "version.js").read_text(encoding="utf-8")
            (web / "core" / "version.js").write_text(
                version.replace("self.wp1Version = '", "self.wp1Version = 'next-"), encoding="utf-8")
            # What the browser does on its next visit: it looks for a new version.
            d.execute_async_script("""
                const done = arguments[arguments.length - 1];
                navigator.serviceWorker.getRegistration().then((r) => r.update()).then(() => done(), (e) => done(String(e)));""")
            WebDriverWait(d, 60).until(lambda d: d.find_element(By.ID, "update").is_displayed())
            # Until then the open page keeps the old files.
            self.assertEqual(list(self.kept_caches())[0:1], first)
            d.find_element(By.ID, "update-reload").click()
            WebDriverWait(d, 60).until(lambda d: d.execute_script("return document.body.dataset.build") == "next")
            self.wait_offline_ready()
            self.assertEqual(list(self.kept_caches()), ["wp1rescue-next-" + first[0].removeprefix("wp1rescue-")])
            self.assertFalse(d.find_element(By.ID, "update").is_displayed())
        finally:
            server.shutdown()
            server.server_close()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    WP1CONV = sys.argv.pop(1)
    unittest.main(verbosity=2)
