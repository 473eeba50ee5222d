#!/usr/bin/env python3
"""Regenerates docs/images/class-standings.png: the class server's standings page at 1920×1080,
as a projector shows it, after a few students' games.

    tools/make_standings_screenshot.py [BUILD_DIR]

A class server on 127.0.0.1 keeps a fresh board; the golden winning game is sent for several
students, each with a name of their own and their own stakes, so the board and the newest results
fill; then headless Chromium photographs the page."""
import base64
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from cdp import Browser  # noqa: E402

KEYS = open(os.path.join(ROOT, "tests", "golden", "win", "keys"), encoding="utf-8").read()
STUDENTS = [("Ada", "10000"), ("Bruno", "9000"), ("Carla", "8000"), ("Dario", "6500"), ("Elena", "5000"),
            ("Franco", "3000"), ("Giulia", "9500"), ("Ugo", "2000")]


def post(port, path, body):
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request) as answer:
        return json.loads(answer.read())


def main():
    work = tempfile.mkdtemp()
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    server = subprocess.Popen([os.path.join(BUILD, "bin", "morbilantesca-class"), "--bind", "127.0.0.1",
                               "--port", str(port), "--board", os.path.join(work, "graduor"), "--clock", "09:41:27",
                               "--name", "Teoria dei sistemi, 2a", "--per-address", "0"], stdout=subprocess.DEVNULL)
    browser = None
    try:
        for _ in range(100):
            try:
                urllib.request.urlopen(f"http://127.0.0.1:{port}/api/board").read()
                break
            except OSError:
                time.sleep(0.1)
        browser = Browser("chromium", os.path.join(work, "profile"))
        page = browser.new_page()
        page.send("Emulation.setDeviceMetricsOverride", {"width": 1920, "height": 1080, "deviceScaleFactor": 1,
                                                         "mobile": False})
        page.navigate(f"http://127.0.0.1:{port}/standings")
        time.sleep(1.5)
        for name, stake in STUDENTS:
            keys = KEYS.replace("Giò <Backspace> <Backspace> Ada", name).replace("10000", stake)
            session = post(port, "/api/start", {})["session"]
            post(port, "/api/result", {"session": session, "keys": keys})
            time.sleep(0.2)
        time.sleep(1)
        shot = page.send("Page.captureScreenshot", {"format": "png"})
        out = os.path.join(ROOT, "docs", "images", "class-standings.png")
        with open(out, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        print("wrote", out)
    finally:
        if browser:
            browser.close()
        server.send_signal(signal.SIGINT)
        server.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
