#!/usr/bin/env python3
"""Many halls, one board: class servers on one PostgreSQL behind HAProxy, a class of simulated
students through the balancer, one server killed (SIGKILL) while a burst of results is in flight
on it and started again. What the students were answered is held against what the database
keeps:

- every student's result is answered, once or after retries (a page sends its unsent result
  again with the same game), and the journal holds each answered result exactly once, with the
  winnings the game's rules give for that student's keys;
- the board is the twenty best of the journal (equal points: the earlier first), and every
  server's /api/board shows it;
- a projector's page on each server heard every placing while it was open, and nothing else,
  each once: the pages on the servers never killed heard the whole journal's placings;
- a game started on one server and sent to another is placed, and sent once more to a third is
  told so and placed no second time (the servers addressed directly).

    tests/scale/scale_test.py BUILD_DIR [--students 3000] [--over 15] [--losing-every 5]

Exit 77 (skipped) without haproxy or PostgreSQL's programs."""
import argparse
import asyncio
import json
import os
import random
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "tools", "bench"))
from class_students import (BASE_WINNINGS, PLAY_SECONDS, Balancer, ClassServer, Database, haproxy_program,  # noqa: E402
                            Listener, exchange, free_port, losing_record, percentile, record, student,
                            prepare_run, student_address)

SKIP = 77
# A result that could not be sent (the server it reached died, the balancer had no server) is
# sent again after this pause, as the page does, until this long after its game's time.
RETRY_PAUSE = 0.3
RETRY_FOR = 40.0


class Student:
    def __init__(self, n, keys, winnings):
        self.n = n
        self.name = student(n)
        self.keys = keys
        self.winnings = winnings
        self.answer = None  # the result's answer: its JSON object
        self.answered_at = None
        self.tries = 0
        self.failure = None
        self.times = []
        self.again = None  # the answer to the same result sent once more


def make_class(count, losing_every, rng):
    """Winners with stakes of their own (so most winners' points are their own), and every
    losing_every-th student a loser with a stake of their own above the golden game's winnings."""
    losers = [n for n in range(count) if losing_every and n % losing_every == losing_every - 1]
    winners = [n for n in range(count) if n not in set(losers)]
    win_stakes = [s / 2 for s in rng.sample(range(1, 19002), len(winners))]  # 0.5 … 9500.5
    # Three pairs of the best winners with equal points: the board keeps the earlier one higher.
    best = sorted(range(len(winners)), key=lambda i: -win_stakes[i])[:6]
    for a, b in zip(best[::2], best[1::2]):
        win_stakes[b] = win_stakes[a]
    lose_stakes = [s / 2 for s in rng.sample(range(19004, 20001), len(losers))]  # 9502 … 10000
    students = {}
    for n, s in zip(winners, win_stakes):
        students[n] = Student(n, record(n, lambda _, s=s: s), s + BASE_WINNINGS)
    for n, s in zip(losers, lose_stakes):
        students[n] = Student(n, losing_record(n, s), BASE_WINNINGS - s)
    return [students[n] for n in range(count)]


async def send(port, path, body, source, host="127.0.0.1"):
    try:
        return await exchange(port, "POST", path, json.dumps(body), source=source, host=host, timeout=20)
    except (OSError, ConnectionError, asyncio.IncompleteReadError, asyncio.TimeoutError) as e:
        return None, f"{type(e).__name__}: {e}"


async def play(s, port, delay, start_host="127.0.0.1", result_host="127.0.0.1", again_host=None, send_at=0.0):
    """One student: starts a game, plays it, sends its result until an answer comes."""
    await asyncio.sleep(delay)
    source = student_address(s.n)  # which the balancer forwards
    deadline = time.monotonic() + RETRY_FOR
    while True:
        t0 = time.monotonic()
        status, body = await send(port, "/api/start", {}, source, start_host)
        if status == 200:
            s.times.append(time.monotonic() - t0)
            session = json.loads(body)["session"]
            break
        if time.monotonic() > deadline:
            s.failure = f"start: {status} {body[:120]}"
            return
        await asyncio.sleep(RETRY_PAUSE)
    started = time.monotonic()
    await asyncio.sleep(max(PLAY_SECONDS, send_at - time.monotonic()))
    deadline = time.monotonic() + RETRY_FOR
    unsent = False  # an earlier try may have been placed without its answer reaching us
    while True:
        s.tries += 1
        t0 = time.monotonic()
        status, body = await send(port, "/api/result", {"session": session, "keys": s.keys}, source, result_host)
        if status == 200:
            s.times.append(time.monotonic() - t0)
            s.answer = json.loads(body)
            s.answered_at = time.monotonic()
            if again_host:
                # The same result once more, to another server, as a page whose answer was lost
                # sends it: it is told, and placed no second time.
                for _ in range(int(RETRY_FOR / RETRY_PAUSE)):
                    s.again = await send(port, "/api/result", {"session": session, "keys": s.keys}, source,
                                         again_host)
                    if s.again[0] is not None and s.again[0] < 500:
                        break
                    await asyncio.sleep(RETRY_PAUSE)
            return
        if status == 409 and unsent and "already" in body:
            # An earlier try was placed and its answer lost: when, only the server knows.
            s.answer = {"placed": None, "again": True}
            return
        if status == 425:
            # The game takes longer than this student waited: wait the rest, as its page would.
            taken = re.search(r"takes (\d+) s; its result came after (\d+) s", body)
            wait = int(taken[1]) - int(taken[2]) if taken else 1
            await asyncio.sleep(max(0.5, wait - 4))
            continue
        if status is not None and status < 500:
            s.failure = f"result: {status} {body[:160]} (started {time.monotonic() - started:.1f} s before)"
            return
        unsent = True
        if time.monotonic() > deadline:
            s.failure = f"result: {status} {body[:160]}"
            return
        await asyncio.sleep(RETRY_PAUSE)


def expected_board(journal):
    """The twenty best of twenty empty places then the journal's results in its order: equal
    points keep the earlier one higher, as the game's board does."""
    rows = [("", 0.0)] * 20 + [(name, points) for name, points, _ in journal]
    ranked = sorted(range(len(rows)), key=lambda i: (-rows[i][1], i))[:20]
    return [rows[i] for i in ranked]


def board_of(answer):
    return [(e["name"].rstrip(), float(e["points"])) for e in answer["board"]]


class Hall:
    """The run's pieces: the database (or none), the servers, the balancer."""

    def __init__(self, build, work):
        self.work = work
        self.port = free_port()
        self.servers = []
        self.balancer = None
        self.db = Database(build)
        if self.db.skipped:
            return
        key = os.path.join(work, "session-key")  # made by the first server, read by the others
        # The balancer's requests count as from the students its X-Forwarded-For names.
        extra = ["--store", self.db.conninfo, "--key-file", key, "--trusted-proxy", "127.0.0.1"]
        for i in range(3):
            folder = os.path.join(work, f"s{i + 1}")
            os.mkdir(folder, 0o700)
            self.servers.append(ClassServer(build, os.path.join(folder, "graduor"), extra, port=self.port,
                                            host=f"127.0.0.{11 + i}", log=os.path.join(work, f"s{i + 1}.log")))
        self.balancer = Balancer(work, self.port, [s.host for s in self.servers])

    def journal(self):
        """(name, winnings, place) of every journal row, in the journal's order."""
        rows = self.db.query("SELECT encode(name, 'escape'), winnings, coalesce(place::text, '-') "
                             "FROM results_journal ORDER BY id")
        return [(n.rstrip(), float(w), None if p == "-" else int(p)) for n, w, p in rows]

    def stop(self):
        for piece in ([self.balancer] if self.balancer else []) + self.servers:
            piece.stop()
        self.db.stop()


async def run_class(hall, students, over, kill_at, cross):
    """The class through the balancer, the projector pages, the kill; what each page heard."""
    pages = []  # (listener, opened, closed, server index)
    for i, server in enumerate(hall.servers):
        page = Listener(server.port, server.host)
        page.start()
        pages.append([page, time.monotonic(), None, i])
    await asyncio.sleep(0.3)
    began = time.monotonic()
    # Most of the class arrives over `over` seconds; every tenth student's result is held back and
    # sent with the others' at the moment of the kill, so that some are in flight on the server
    # killed: their answers are lost and their pages send them again.
    at_kill = began + kill_at - 0.005
    tasks = [asyncio.ensure_future(play(s, hall.port, over * k / len(students), send_at=at_kill if k % 10 == 9 else 0))
             for k, s in enumerate(students)]
    # Games started on one server and sent to another, the servers addressed directly.
    servers = hall.servers
    for k, s in enumerate(cross):
        a, b = servers[k % len(servers)], servers[(k + 1) % len(servers)]
        c = servers[(k + 2) % len(servers)]
        tasks.append(asyncio.ensure_future(play(s, hall.port, over * k / len(cross), a.host, b.host, c.host)))
    victim = len(servers) // 2
    # The kill once the held-back results are coming in: the first few answered, the rest in flight.
    held = students[9::10]
    await asyncio.sleep(max(0.0, at_kill - time.monotonic()))
    while sum(1 for s in held if s.answer) < min(5, len(held)) and time.monotonic() < at_kill + 10:
        await asyncio.sleep(0)
    servers[victim].kill()
    pages[victim][2] = time.monotonic()
    killed = time.monotonic() - began
    await asyncio.sleep(2)
    servers[victim].launch()
    await servers[victim].listening()
    restarted = time.monotonic() - began
    page = Listener(servers[victim].port, servers[victim].host)
    page.start()
    pages.append([page, time.monotonic(), None, victim])
    await asyncio.gather(*tasks)
    span = time.monotonic() - began
    await asyncio.sleep(1.5)  # the last news reaches the pages
    for p in pages:
        p[0].task.cancel()
        if p[2] is None:
            p[2] = time.monotonic()
    await asyncio.gather(*(p[0].task for p in pages), return_exceptions=True)
    return pages, span, killed, restarted


def show_logs(work, hall):
    for i in range(len(hall.servers) if hall else 0):
        with open(os.path.join(work, f"s{i + 1}.log"), errors="replace") as log:
            print(f"--- s{i + 1}'s log, its end:\n" + log.read()[-1500:])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--students", type=int, default=3000)
    parser.add_argument("--over", type=float, default=15.0, help="seconds over which the class starts its games")
    parser.add_argument("--losing-every", type=int, default=5)
    args = parser.parse_args()
    prepare_run()
    if not haproxy_program():
        print("skipped: haproxy is not installed (apt-get install haproxy)")
        return SKIP
    work = tempfile.mkdtemp(prefix="morbi-scale-")
    os.chmod(work, 0o700)
    hall = None
    try:
        hall = Hall(args.build, work)
        if hall.db.skipped:
            print(f"skipped: {hall.db.skipped}")
            return SKIP
        rng = random.Random(35)
        students = make_class(args.students, args.losing_every, rng)
        cross = [Student(args.students + k, record(args.students + k, lambda _: 9600 + k), 9600 + k + BASE_WINNINGS)
                 for k in range(len(hall.servers))]
        # The kill falls among the results: they come from PLAY_SECONDS to PLAY_SECONDS + over.
        kill_at = PLAY_SECONDS + args.over / 2
        pages, span, killed, restarted = asyncio.run(run_class(hall, students, args.over, kill_at, cross))
        everyone = students + cross
        faults = []

        failed = [s for s in everyone if s.failure]
        for s in failed[:8]:
            faults.append(f"{s.name}: {s.failure}")
        if failed:
            faults.append(f"{len(failed)} of {len(everyone)} students got no answer")

        journal = hall.journal()
        by_name = {}
        for name, points, place in journal:
            by_name.setdefault(name, []).append((points, place))
        answered = [s for s in everyone if s.answer is not None]
        doubles = sum(len(rows) - 1 for rows in by_name.values() if len(rows) > 1)
        if doubles:
            faults.append(f"{doubles} results stand twice in the journal: "
                          f"{[n for n, rows in by_name.items() if len(rows) > 1][:5]}")
        missing = [s.name for s in answered if s.name not in by_name]
        if missing:
            faults.append(f"{len(missing)} answered results are not in the journal: {missing[:5]}")
        strangers = set(by_name) - {s.name for s in answered}
        if strangers:
            faults.append(f"{len(strangers)} journal rows no student was answered for: {sorted(strangers)[:5]}")
        wrong = [(s.name, by_name[s.name][0][0], s.winnings) for s in answered
                 if s.name in by_name and by_name[s.name][0][0] != s.winnings]
        if wrong:
            faults.append(f"{len(wrong)} journal rows with other winnings than the keys give: {wrong[:3]}")
        said = [(s.name, s.answer["points"], s.winnings) for s in answered
                if "points" in s.answer and float(s.answer["points"]) != s.winnings]
        if said:
            faults.append(f"{len(said)} students were answered other winnings than their keys give: {said[:3]}")

        board = expected_board(journal)
        for i, server in enumerate(hall.servers):
            status, body = asyncio.run(exchange(server.port, "GET", "/api/board", host=server.host))
            shown = board_of(json.loads(body)) if status == 200 else f"status {status}"
            if shown != board:
                faults.append(f"server s{i + 1}'s board is not the journal's twenty best:\n  {shown}\n  {board}")
        rows = hall.db.query("SELECT encode(e.name, 'escape'), e.points FROM board_entries e JOIN board_state s "
                             "ON e.epoch = s.epoch ORDER BY e.points DESC, e.id LIMIT 20")
        if [(n.rstrip(), float(p)) for n, p in rows] != board:
            faults.append("the database's board is not the journal's twenty best")
        placed_sessions = int(hall.db.query("SELECT count(*) FROM placed_sessions")[0][0])
        if placed_sessions != len(journal):
            faults.append(f"{placed_sessions} placed sessions for {len(journal)} journal rows")

        placings = {(n, p, place) for n, p, place in journal if place is not None}
        placed_at = {(s.name, s.winnings): s.answered_at for s in answered if s.answered_at}
        for page, opened, closed, i in pages:
            heard = [(n.rstrip(), float(p), place) for n, p, place in page.placings()]
            if len(heard) != len(set(heard)):
                faults.append(f"a page on s{i + 1} heard a placing twice")
            if not set(heard) <= placings:
                faults.append(f"a page on s{i + 1} heard placings the journal does not hold: "
                              f"{sorted(set(heard) - placings)[:3]}")
            # Every placing answered while the page was open, its news given a moment either side,
            # was heard.
            due = {(n, p, place) for n, p, place in placings
                   if placed_at.get((n, p)) and opened + 1 < placed_at[(n, p)] < closed - 2}
            unheard = due - set(heard)
            if unheard:
                faults.append(f"a page on s{i + 1} did not hear {len(unheard)} placings made while it was open: "
                              f"{sorted(unheard)[:3]}")
        never_killed = [p for p in pages[:len(hall.servers)] if p[3] != len(hall.servers) // 2]
        for page, _, _, i in never_killed:
            if {(n.rstrip(), float(p), place) for n, p, place in page.placings()} != placings:
                faults.append(f"the page on s{i + 1}, never killed, did not hear exactly the journal's placings")

        crossed = [s for s in cross if s.answer is None or s.name not in by_name]
        if crossed:
            faults.append(f"{len(crossed)} games started on one server and sent to another were not placed")
        for s in cross:
            status, body = s.again or (None, "not sent")
            told = status == 409 or (status == 200 and json.loads(body).get("place") == s.answer.get("place"))
            if not told:
                faults.append(f"{s.name}'s result sent again to a third server was answered {status} {body[:120]}")

        times = [t for s in everyone for t in s.times]
        retried = sum(1 for s in answered if s.tries > 1)
        print(f"three servers on PostgreSQL behind HAProxy: {len(everyone)} students ({len(cross)} across servers), "
              f"{len(answered)} answered, {len(failed)} not; journal {len(journal)} rows, "
              f"{sum(1 for _, _, p in journal if p is not None)} placed, doubles {doubles}; "
              f"{retried} results sent again ({sum(1 for s in answered if s.answer.get('again'))} of them found "
              f"placed by their first try); the same result sent to a third server answered "
              f"{sorted({s.again[0] for s in cross if s.again})}")
        print(f"class in {span:.1f} s (server s{len(hall.servers) // 2 + 1} killed at {killed:.1f} s, "
              f"back at {restarted:.1f} s); answers p50 {percentile(times, 0.5):.0f} ms, "
              f"p99 {percentile(times, 0.99):.0f} ms")
        print("placings each projector page heard: " +
              ", ".join(f"s{i + 1} {len(page.placings())}" + (" (after its restart)" if k >= len(hall.servers) else "")
                        for k, (page, _, _, i) in enumerate(pages)))
        for f in faults:
            print("FAULT:", f)
        if faults:
            show_logs(work, hall)
        return 1 if faults else 0
    except Exception:
        show_logs(work, hall)
        raise
    finally:
        if hall:
            hall.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
