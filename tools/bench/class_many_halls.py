#!/usr/bin/env python3
"""A contest in compressed time: 20,000 simulated students through HAProxy to three class
servers on one PostgreSQL (fsync on, as a real database's). A benchmark, not a test: it prints
the figures for docs/performance.md.

    tools/bench/class_many_halls.py [BUILD_DIR] [--students 20000] [--servers 3] [--clients 4]
                                    [--in-flight 96] [--rate R] [--direct] [--no-fsync]

The whole class starts its games as fast as the servers answer; then, once every game is as old
as the game takes (the server takes no result sooner), every result is sent at once, at most
--in-flight at a time, and the servers replay and place them as fast as they can: placed a
second, from the first result's sending to the last one's answer (or, with --rate, sent at that
pace: a contest's hour compressed). The students' requests are
sent from --clients processes of their own (one client alone is slower than the servers), each
student from an address of its own, which the balancer forwards. Every fifth student loses.
--direct sends each student to one of the servers itself instead of through the balancer, to
see what the balancer costs."""
import argparse
import asyncio
import json
import multiprocessing
import os
import random
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from class_students import (PLAY_SECONDS, ROOT, Balancer, ClassServer, Database,  # noqa: E402
                            cpu_seconds, exchange, free_port, losing_record, peak_memory_kib, percentile, record,
                            prepare_run, student_address)


def keys_of(n):
    rng = random.Random(n)
    if n % 5 == 4:
        return losing_record(n, rng.randrange(19004, 20001) / 2)
    return record(n, lambda _: rng.randrange(1, 19002) / 2)


async def requests(port, hosts, jobs, in_flight, every=0.0):
    """Sends each (n, path, body) with at most `in_flight` at once, the k-th no sooner than k ×
    `every` seconds from now; per job: (status, seconds, body)."""
    gate = asyncio.Semaphore(in_flight)
    out = {}
    began = time.monotonic()

    async def one(k, n, path, body):
        await asyncio.sleep(max(0.0, began + k * every - time.monotonic()))
        async with gate:
            host = hosts[n % len(hosts)]
            for _ in range(50):
                t0 = time.monotonic()
                try:
                    status, text = await exchange(port, "POST", path, json.dumps(body), source=student_address(n),
                                                  host=host, timeout=60)
                except (OSError, ConnectionError, asyncio.IncompleteReadError, asyncio.TimeoutError) as e:
                    status, text = None, str(e)
                if status is not None and status < 500:
                    break
                await asyncio.sleep(0.2)
            out[n] = (status, time.monotonic() - t0, text)

    await asyncio.gather(*(one(k, n, path, body) for k, (n, path, body) in enumerate(jobs)))
    return out


def client(share, port, hosts, in_flight, every, barrier, results):
    """One client process: its share of the class's starts, the wait, its share of the results."""
    async def go():
        started = await requests(port, hosts, [(n, "/api/start", {}) for n in share], in_flight)
        sessions = {n: json.loads(text)["session"] for n, (status, _, text) in started.items() if status == 200}
        barrier.wait()
        await asyncio.sleep(PLAY_SECONDS)
        barrier.wait()
        began = time.time()
        answered = await requests(port, hosts, [(n, "/api/result", {"session": s, "keys": keys_of(n)})
                                                for n, s in sessions.items()], in_flight, every)
        ended = time.time()
        results.put({
            "start_times": [t for status, t, _ in started.values() if status == 200],
            "start_failed": [f"{status} {text[:80]}" for status, _, text in started.values() if status != 200],
            "result_times": [t for status, t, _ in answered.values() if status == 200],
            "placed": sum(1 for status, _, text in answered.values() if status == 200 and '"placed":true' in text),
            "result_failed": [f"{status} {text[:80]}" for status, _, text in answered.values() if status != 200],
            "began": began, "ended": ended})
    asyncio.run(go())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--students", type=int, default=20000)
    parser.add_argument("--servers", type=int, default=3)
    parser.add_argument("--clients", type=int, default=4)
    parser.add_argument("--in-flight", type=int, default=96, help="results (and starts) sent at once, in all")
    parser.add_argument("--rate", type=float, default=0, help="results sent a second (0: as fast as answered)")
    parser.add_argument("--direct", action="store_true", help="to the servers themselves, not through the balancer")
    parser.add_argument("--no-fsync", action="store_true")
    args = parser.parse_args()
    prepare_run()
    work = tempfile.mkdtemp(prefix="morbi-halls-")
    os.chmod(work, 0o700)
    db, servers, balancer = None, [], None
    try:
        db = Database(args.build, durable=not args.no_fsync)
        if db.skipped:
            print(f"no PostgreSQL: {db.skipped}")
            return 1
        key = os.path.join(work, "session-key")  # made by the first server, read by the others
        extra = ["--trusted-proxy", "127.0.0.1", "--store", db.conninfo, "--key-file", key]
        port = free_port()
        for i in range(args.servers):
            folder = os.path.join(work, f"s{i + 1}")
            os.mkdir(folder, 0o700)
            servers.append(ClassServer(args.build, os.path.join(folder, "graduor"), extra, port=port,
                                       host=f"127.0.0.{11 + i}"))
        balancer = Balancer(work, port, [s.host for s in servers])
        hosts = [s.host for s in servers] if args.direct else ["127.0.0.1"]

        cpu0 = [cpu_seconds(s.process.pid) for s in servers]
        barrier = multiprocessing.Barrier(args.clients + 1)
        results = multiprocessing.Queue()
        shares = [list(range(k, args.students, args.clients)) for k in range(args.clients)]
        each = max(1, args.in_flight // args.clients)
        every = args.clients / args.rate if args.rate else 0.0
        clients = [multiprocessing.Process(target=client, args=(share, port, hosts, each, every, barrier, results))
                   for share in shares]
        t0 = time.monotonic()
        for c in clients:
            c.start()
        barrier.wait()
        starts_span = time.monotonic() - t0
        barrier.wait()
        got = [results.get(timeout=1800) for _ in clients]
        for c in clients:
            c.join()
        span = max(g["ended"] for g in got) - min(g["began"] for g in got)
        cpu = sum(cpu_seconds(s.process.pid) - c for s, c in zip(servers, cpu0))
        peak = max(peak_memory_kib(s.process.pid) for s in servers) / 1024
        start_times = [t for g in got for t in g["start_times"]]
        result_times = [t for g in got for t in g["result_times"]]
        failed = [f for g in got for f in g["start_failed"] + g["result_failed"]]
        route = "straight to the servers" if args.direct else "through HAProxy"
        store = f"PostgreSQL (fsync {'off' if args.no_fsync else 'on'})"
        pace = f"{args.rate:.0f} results a second" if args.rate else f"{args.in_flight} requests in flight"
        print(f"{args.students} students, {len(servers)} servers on {store}, {route}, {args.clients} client "
              f"processes, {pace}")
        print(f"starts: {len(start_times)} in {starts_span:.1f} s ({len(start_times) / starts_span:.0f} a second); "
              f"p50 {percentile(start_times, 0.5):.1f} ms, p99 {percentile(start_times, 0.99):.1f} ms")
        print(f"results: {len(result_times)} answered in {span:.1f} s: {len(result_times) / span:.0f} a second "
              f"({sum(g['placed'] for g in got)} entered the board); p50 {percentile(result_times, 0.5):.1f} ms, "
              f"p99 {percentile(result_times, 0.99):.1f} ms, max {percentile(result_times, 1):.1f} ms")
        print(f"failed: {len(failed)} {failed[:3]}")
        print(f"servers' CPU {cpu:.1f} s in all ({cpu / span:.1f} cores over the results), highest peak memory "
              f"{peak:.1f} MiB; the machine has {os.cpu_count()} cores")
        rows = int(db.query("SELECT count(*) FROM results_journal")[0][0])
        size = int(db.query("SELECT pg_database_size(current_database())")[0][0])
        journal = int(db.query("SELECT pg_total_relation_size('results_journal')")[0][0])
        print(f"database: {rows} journal rows; {size / 2**20:.1f} MiB in all, the journal "
              f"{journal / 2**20:.1f} MiB ({journal / max(rows, 1):.0f} bytes a row, indexes included)")
    finally:
        for piece in ([balancer] if balancer else []) + servers:
            piece.stop()
        if db:
            db.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
