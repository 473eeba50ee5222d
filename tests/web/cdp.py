"""A headless Chromium driven over the DevTools protocol on a pipe (--remote-debugging-pipe):
messages are JSON texts ended by a NUL byte, the browser reading on its fd 3 and writing on its
fd 4. Nothing beyond Python's own library is needed, and nothing is downloaded."""

import json
import os
import queue
import subprocess
import threading
import time


class BrowserError(RuntimeError):
    pass


class Browser:
    def __init__(self, chromium, profile_dir, extra_args=()):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def hand_over_pipes():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        args = [chromium, "--headless=new", "--remote-debugging-pipe", "--no-first-run",
                "--no-default-browser-check", "--disable-gpu", "--disable-extensions",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--mute-audio", "--disable-dev-shm-usage", f"--user-data-dir={profile_dir}", "--window-size=1024,800"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to start its sandbox as root
        args += list(extra_args) + ["about:blank"]
        self.proc = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=hand_over_pipes,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._lock = threading.Lock()
        self._write_lock = threading.Lock()
        self._answers = {}
        self._answered = threading.Condition(self._lock)
        self.events = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._lock:
                    self._answers["closed"] = True
                    self._answered.notify_all()
                return
            buffer += chunk
            while b"\0" in buffer:
                message, buffer = buffer.split(b"\0", 1)
                data = json.loads(message)
                if "id" in data:
                    with self._lock:
                        self._answers[data["id"]] = data
                        self._answered.notify_all()
                else:
                    self.events.put(data)

    def send(self, method, params=None, session=None, timeout=60):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = memoryview(json.dumps(message).encode() + b"\0")
        # One message at a time on the pipe: a write longer than the pipe's atomic size (a page's
        # script injected) would otherwise interleave with another thread's and garble both.
        with self._write_lock:
            while data:
                data = data[os.write(self._to_browser, data):]
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._answers:
                if self._answers.get("closed"):
                    raise BrowserError(f"the browser closed during {method}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError(f"no answer to {method} in {timeout} s")
                self._answered.wait(left)
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise BrowserError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def new_page(self, window=False):
        """A new tab; with `window`, in a window of its own, so it stays visible beside the others."""
        target = self.send("Target.createTarget", {"url": "about:blank", "newWindow": window})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, target, session)

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except BrowserError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Page:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        self.send("Page.enable")
        self.send("Runtime.enable")
        self.send("Performance.enable")

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def evaluate(self, expression, timeout=60):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise BrowserError(f"in the page: {text}")
        return result["result"].get("value")

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def add_script_on_load(self, source):
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def metrics(self):
        return {m["name"]: m["value"] for m in self.send("Performance.getMetrics")["metrics"]}

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                   "clickCount": 1})

    def key(self, key, code=None, text=None, vk=0):
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code or "",
                "windowsVirtualKeyCode": vk}
        if text:
            down["text"] = text
            down["unmodifiedText"] = text
        self.send("Input.dispatchKeyEvent", down)
        self.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code or "",
                                             "windowsVirtualKeyCode": vk})
