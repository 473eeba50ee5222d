#!/usr/bin/env python3
"""Regenerates docs/images/class-standings.png and docs/images/class-teacher.png: the class
server's standings page at 1920×1080, as a projector shows it, and the teacher's page, after a
few students' games.

    tools/make_standings_screenshot.py [BUILD_DIR]

A class server on 127.0.0.1 keeps a fresh board; the golden winning game's keys are sent for
several students, each with a name of their own, their own stakes and some answers of their own
(so some lose), after the time a game takes; then headless Chromium photographs the pages."""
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
# Name, first stake, and whether the first test's answers are the golden ones (else both wrong).
STUDENTS = [("Ada", "10000", True), ("Bruno", "9000", False), ("Carla", "8000", True), ("Dario", "6500", False),
            ("Elena", "5000", True), ("Franco", "3000", True), ("Giulia", "9500", False), ("Ugo", "2000", True),
            ("Marta", "10000", False), ("Nino", "4000", True)]
GAME_SECONDS = 60  # longer than the golden game takes on its clock: no result comes sooner


def post(port, path, body):
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request) as answer:
        return json.loads(answer.read())


def photograph(page, name):
    shot = page.send("Page.captureScreenshot", {"format": "png"})
    out = os.path.join(ROOT, "docs", "images", name)
    with open(out, "wb") as f:
        f.write(base64.b64decode(shot["data"]))
    print("wrote", out)


def main():
    work = tempfile.mkdtemp()
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    server = subprocess.Popen([os.path.join(BUILD, "bin", "morbilantesca-class"), "--bind", "127.0.0.1",
                               "--port", str(port), "--board", os.path.join(work, "graduor"), "--clock", "09:41:27",
                               "--site", os.path.join(work, "no-site"),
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
        games = []
        for name, stake, right in STUDENTS:
            keys = KEYS.replace("Giò <Backspace> <Backspace> Ada", name).replace("10000", stake)
            if not right:
                keys = keys.replace("<Enter> S <Enter> D <Enter>", "<Enter> D <Enter> S <Enter>", 1)
            games.append((post(port, "/api/start", {})["session"], keys))
        time.sleep(GAME_SECONDS)
        for session, keys in games:
            post(port, "/api/result", {"session": session, "keys": keys})
            time.sleep(0.2)
        time.sleep(1)
        photograph(page, "class-standings.png")
        # The teacher's page, opened with the secret as its form keeps it.
        secret = open(os.path.join(work, "graduor.class-secret"), encoding="utf-8").read().strip()
        teacher = browser.new_page()
        teacher.send("Emulation.setDeviceMetricsOverride", {"width": 1280, "height": 900, "deviceScaleFactor": 1,
                                                            "mobile": False})
        teacher.navigate(f"http://127.0.0.1:{port}/teacher?lang=en")
        time.sleep(1)
        teacher.evaluate(f"sessionStorage.setItem('morbilantesca-teacher', {json.dumps(secret)})")
        teacher.navigate(f"http://127.0.0.1:{port}/teacher?lang=en")
        time.sleep(1.5)
        photograph(teacher, "class-teacher.png")
    finally:
        if browser:
            browser.close()
        server.send_signal(signal.SIGINT)
        server.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
