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
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from class_students import (BASE_WINNINGS, PLAY_SECONDS, ROOT, ClassServer, cpu_seconds,  # noqa: E402
                            peak_memory_kib, post, record, stake, student)


def start_server(build, board):
    server = ClassServer(build, board, ["--per-address", "0"])
    return server, server.port


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--students", type=int, default=200)
    parser.add_argument("--within", type=float, default=10.0)
    # Each student plays as long as the game takes between start and result.
    parser.add_argument("--play", type=float, default=PLAY_SECONDS)
    args = parser.parse_args()
    work = tempfile.mkdtemp()
    board = os.path.join(work, "graduor")
    try:
        # ---- The class at once ----
        server, port = start_server(args.build, board)
        cpu_before = cpu_seconds(server.process.pid)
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
        cpu = cpu_seconds(server.process.pid) - cpu_before
        peak = peak_memory_kib(server.process.pid)
        final = json.loads(urllib.request.urlopen(f"http://127.0.0.1:{port}/api/board").read())["board"]
        server.stop()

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
        cpu_before = cpu_seconds(server.process.pid)
        t0 = time.monotonic()
        for n, session in enumerate(sessions):
            post(port, "/api/result", {"session": session, "keys": record(n)})
        wall = time.monotonic() - t0
        cpu = cpu_seconds(server.process.pid) - cpu_before
        server.stop()
        print(f"one after another: {count} results in {wall:.2f} s, server CPU {cpu:.2f} s: "
              f"{count / cpu:.0f} replays a second of one core ({cpu / count * 1000:.1f} ms of CPU each, "
              f"merge included)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
