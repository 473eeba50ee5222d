#!/usr/bin/env python3
"""Measures the browser game's single-file page, two builds side by side in one run:
  - its weight: the page's bytes;
  - its first picture: from the start of the page's load to the first picture drawn on the canvas
    (the page's own measuring log, ?log: MorbiPage.log.frames[0]), in headless Chromium as a
    desktop (1024x800) and as a phone (390x844, touch, CPU slowed 4x by DevTools'
    Emulation.setCPUThrottlingRate), each page opened RUNS times in turn, each time in a new tab
    from file:// (or, with --http, from a local web server), the median and the range printed.

  tools/measure_page.py [--runs N] [--http] [--chromium PATH] OLD_PAGE NEW_PAGE

OLD_PAGE is a page built before a change (say, a copy of build/web/out/morbilantesca.html), NEW_PAGE
the one after. The figures go to docs/performance.md by hand; the targets (a page of at most
900 kB, a first picture on the slowed phone within 400 ms) are checked here and said, never
in a test. Each opening waits at most 30 s for its first picture. Exit status 0 when every
page was measured, whatever the figures; 1 when one could not be."""

import argparse
import functools
import http.server
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from cdp import Browser, BrowserError  # noqa: E402

PAGE_TARGET_BYTES = 900_000
PHONE_TARGET_MS = 400
WAIT_S = 30
DEVICES = {
    "desktop": None,
    "phone, CPU 4x slowed": {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True, "rate": 4},
}


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def first_picture_ms(browser, url, device):
    page = browser.new_page()
    try:
        if device:
            page.send("Emulation.setDeviceMetricsOverride", {k: device[k] for k in ("width", "height",
                                                                                     "deviceScaleFactor", "mobile")})
            page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
            page.send("Emulation.setCPUThrottlingRate", {"rate": device["rate"]})
        page.navigate(url)
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            ms = page.evaluate("typeof MorbiPage !== 'undefined' && MorbiPage.log && MorbiPage.log.frames.length"
                               " ? MorbiPage.log.frames[0] : null")
            if ms is not None:
                return ms
            time.sleep(0.05)
        raise BrowserError(f"no picture within {WAIT_S} s from {url}")
    finally:
        browser.send("Target.closeTarget", {"targetId": page.target})


def main():
    parser = argparse.ArgumentParser(description="The single page's weight and first picture, two builds side by side")
    parser.add_argument("--runs", type=int, default=7, help="openings of each page on each device (default 7)")
    parser.add_argument("--http", action="store_true", help="open the pages from a local web server, not file://")
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("old")
    parser.add_argument("new")
    args = parser.parse_args()
    if not 1 <= args.runs <= 50:
        parser.error("--runs takes 1 to 50")
    for path in (args.old, args.new):
        if not os.path.isfile(path):
            parser.error(f"{path} is not a file")
    if not shutil.which(args.chromium):
        parser.error(f"no Chromium ({args.chromium}): apt-get install chromium")

    work = tempfile.mkdtemp(prefix="measure-page-")
    pages = {"old": os.path.abspath(args.old), "new": os.path.abspath(args.new)}
    server = None
    urls = {}
    if args.http:
        serve = os.path.join(work, "serve")
        os.makedirs(serve)
        for name, path in pages.items():
            shutil.copy(path, os.path.join(serve, name + ".html"))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=serve))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        urls = {name: f"http://127.0.0.1:{server.server_address[1]}/{name}.html?log" for name in pages}
    else:
        urls = {name: "file://" + path + "?log" for name, path in pages.items()}

    times = {(name, device): [] for name in pages for device in DEVICES}
    browser = Browser(args.chromium, os.path.join(work, "profile"))
    status = 0
    try:
        for _ in range(args.runs):
            for device, metrics in DEVICES.items():
                for name in pages:  # in turn, so a busy moment of the machine falls on both alike
                    times[(name, device)].append(first_picture_ms(browser, urls[name], metrics))
    except BrowserError as e:
        print(f"measure_page.py: {e}", file=sys.stderr)
        status = 1
    finally:
        browser.close()
        if server:
            server.shutdown()
        shutil.rmtree(work, ignore_errors=True)

    print(f"{'':34}{'old':>22}{'new':>22}")
    sizes = {name: os.path.getsize(path) for name, path in pages.items()}
    print(f"{'page (bytes)':34}{sizes['old']:>22,}{sizes['new']:>22,}")
    for device in DEVICES:
        cells = []
        for name in pages:
            got = times[(name, device)]
            cells.append(f"{statistics.median(got):.0f} ms ({min(got):.0f}-{max(got):.0f})" if got else "-")
        print(f"{'first picture, ' + device:34}{cells[0]:>22}{cells[1]:>22}")
    phone = times[("new", "phone, CPU 4x slowed")]
    print(f"targets: the new page {sizes['new']:,} bytes (at most {PAGE_TARGET_BYTES:,}: "
          f"{'met' if sizes['new'] <= PAGE_TARGET_BYTES else 'NOT met'}); its first picture on the slowed phone "
          + (f"{statistics.median(phone):.0f} ms (at most {PHONE_TARGET_MS}: "
             f"{'met' if statistics.median(phone) <= PHONE_TARGET_MS else 'NOT met'})" if phone else "not measured"))
    return status


if __name__ == "__main__":
    sys.exit(main())
