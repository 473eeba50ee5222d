#!/usr/bin/env python3
"""A class at once: 200 simulated students on loopback each start a game on a class server and
send its whole key record, all within 10 s. A benchmark, not a test: it prints the figures for
docs/performance.md.

    tools/bench/class_load.py [BUILD_DIR] [--students 200] [--within 10]

Each student plays the golden winning game (tests/golden/win) at the server's clock with a name of
their own and a first stake of their own (larger for each later one, so that every result places), so every
result has its own winnings and the board the
server ends with can be checked against the twenty best of all the answered results. The server's
CPU time and peak memory are read from /proc; the replays a second per core from a second run in
which one student after another sends a result."""
import argparse
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
KEYS = open(os.path.join(ROOT, "tests", "golden", "win", "keys"), encoding="utf-8").read()
TYPED = "Giò <Backspace> <Backspace> Ada"
CLOCK = "09:41:27"
BASE_WINNINGS = 9501.5  # the golden game's winnings less its first stake of 10000


def student(n):
    name = "S"
    while True:
        name += chr(ord("a") + n % 26)
        n //= 26
        if n == 0:
            return name


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_memory_kib(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def post(port, path, body):
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as answer:
        return json.loads(answer.read())


def start_server(build, board):
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    server = subprocess.Popen([os.path.join(build, "bin", "morbilantesca-class"), "--bind", "127.0.0.1", "--port",
                               str(port), "--board", board, "--clock", CLOCK, "--per-address", "0"],
                              stdout=subprocess.DEVNULL)
    for _ in range(200):
        try:
            urllib.request.urlopen(f"http://127.0.0.1:{port}/api/board").read()
            return server, port
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("the class server did not start")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--students", type=int, default=200)
    parser.add_argument("--within", type=float, default=10.0)
    # The server takes no result sooner than its game takes on the game's clock (the golden
    # winning game: about 41 s), so each student plays that long between start and result.
    parser.add_argument("--play", type=float, default=42.0)
    args = parser.parse_args()
    work = tempfile.mkdtemp()
    board = os.path.join(work, "graduor")
    try:
        # ---- The class at once ----
        server, port = start_server(args.build, board)
        cpu_before = cpu_seconds(server.pid)
        times, results, errors, unplaced = [], {}, [], []
        lock = threading.Lock()
        began = time.monotonic()

        def play(n):
            time.sleep(args.within * n / args.students)  # the class arrives over the span
            keys = record(n)
            try:
                t0 = time.monotonic()
                session = post(port, "/api/start", {})["session"]
                started = time.monotonic() - t0
                time.sleep(args.play)
                t0 = time.monotonic() - started  # the start's answer time, then the result's
                t1 = time.monotonic()
                answer = post(port, "/api/result", {"session": session, "keys": keys})
                t2 = time.monotonic()
                with lock:
                    times.extend([t1 - t0, t2 - t1])
                    results[student(n)] = (answer["points"], BASE_WINNINGS + stake(n))
            except urllib.error.HTTPError as e:
                with lock:
                    times.extend([t1 - t0, time.monotonic() - t1])
                    (unplaced if e.code == 422 else errors).append(f"{student(n)}: {e}")
            except Exception as e:  # noqa: BLE001 - every failure is counted and shown
                with lock:
                    errors.append(f"{student(n)}: {e}")

        threads = [threading.Thread(target=play, args=(n,)) for n in range(args.students)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        span = time.monotonic() - began
        cpu = cpu_seconds(server.pid) - cpu_before
        peak = peak_memory_kib(server.pid)
        final = json.loads(urllib.request.urlopen(f"http://127.0.0.1:{port}/api/board").read())["board"]
        server.send_signal(signal.SIGINT)
        server.wait(timeout=10)

        wrong = [n for n, (got, replayed) in results.items() if got != replayed]
        best = sorted(((n, got) for n, (got, _) in results.items()), key=lambda r: -r[1])[:20]
        on_board = [(e["name"], e["points"]) for e in final]
        times.sort()
        p = lambda q: times[min(len(times) - 1, int(q * len(times)))] * 1000  # noqa: E731
        print(f"students: {args.students} within {args.within:.0f} s; placed {len(results)}, not placed {len(unplaced)} (twenty better already on the board), failed {len(errors)}")
        for e in errors[:5]:
            print("  ", e)
        print(f"results the replay did not give: {len(wrong)}")
        print(f"board = the 20 best answered results: {on_board == best}")
        print(f"wall time {span:.2f} s ({args.play:.0f} s of it each game's play); answers: median {p(0.5):.1f} ms, p99 {p(0.99):.1f} ms, max {times[-1] * 1000:.1f} ms")
        print(f"server CPU {cpu:.2f} s ({cpu / span * 100:.0f} % of one core over the run), peak memory {peak / 1024:.1f} MiB")

        # ---- One result after another: the replays a second of one core ----
        os.remove(board)
        server, port = start_server(args.build, board)
        count = 100
        sessions = [post(port, "/api/start", {})["session"] for _ in range(count)]
        time.sleep(args.play)
        cpu_before = cpu_seconds(server.pid)
        t0 = time.monotonic()
        for n, session in enumerate(sessions):
            post(port, "/api/result", {"session": session, "keys": record(n)})
        wall = time.monotonic() - t0
        cpu = cpu_seconds(server.pid) - cpu_before
        server.send_signal(signal.SIGINT)
        server.wait(timeout=10)
        print(f"one after another: {count} results in {wall:.2f} s, server CPU {cpu:.2f} s: "
              f"{count / cpu:.0f} replays a second of one core ({cpu / count * 1000:.1f} ms of CPU each, "
              f"merge included)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def stake(n):
    """Each later student stakes more, so each result places (the board keeps the twenty best)."""
    return 5000 + 25 * n


def record(n):
    return KEYS.replace(TYPED, student(n)).replace("10000", str(stake(n)), 1)


if __name__ == "__main__":
    main()
