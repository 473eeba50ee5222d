#!/usr/bin/env python3
"""A lecture hall against the class server: simulated browsers that keep their connection open
and each hold an event stream, as phones do, arriving over a span or all at once, with and
without one address that tries to hold the server; and the server's peak memory under each
hostile client. A benchmark, not a test: it prints the figures for docs/performance.md.

    tools/bench/class_hall.py [BUILD_DIR] [--students 1000] [--over 60] [--burst 300]
                              [--play 40] [--only arrive,burst,drip,follow,attacks]

Every student comes from an address of its own on loopback (127.0.x.y), keeps one connection
for its start and its result, and listens to /api/events on a second one for the whole run.
Its time is from sending its start to its result's answer (the game itself, --play seconds
between them, left out). Each plays the golden winning game with a name and a stake of its own
(class_load.py's records). The server's peak memory is VmHWM from /proc, a fresh server for each
scenario; the machine's cores are read from /proc/stat over each scenario."""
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
from class_students import (ROOT, ClassServer, cpu_seconds, exchange, peak_memory_kib, percentile,  # noqa: E402
                            prepare_run, record)
from class_students import student_address as address  # noqa: E402

HOSTILE = "127.1.0.9"


def machine_busy():
    """(busy, total) jiffies of all cores, from /proc/stat."""
    fields = [int(x) for x in open("/proc/stat").readline().split()[1:]]
    idle = fields[3] + fields[4]
    return sum(fields) - idle, sum(fields)


def site(build):
    """The browser game, when the build has it: the server keeps its files in memory."""
    path = os.path.join(build, "web", "out", "site")
    return ["--site", path] if os.path.exists(os.path.join(path, "morbilantesca.wasm")) else []


async def connect(port, source):
    return await asyncio.open_connection("127.0.0.1", port, local_addr=(source, 0))


async def listen(port, source, heard, stop):
    """An event stream held for the whole run; counts the news it hears."""
    try:
        reader, writer = await connect(port, source)
        writer.write(f"GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
        while not stop.is_set():
            chunk = await reader.read(65536)
            if not chunk:
                break
            heard[0] += chunk.count(b"data: ")
        writer.close()
    except OSError:
        pass


def listeners(port, delays, ready, done, heard_out):
    """The students' event streams, in a process of their own, so that reading every page's news
    does not delay the students' own clocks: each opens at its student's arrival and is held
    until `done`."""
    async def go():
        stop = asyncio.Event()
        heard = [0]
        began = time.monotonic()

        async def one(n):
            await asyncio.sleep(max(0.0, delays[n] - (time.monotonic() - began)))
            await listen(port, address(n), heard, stop)

        tasks = [asyncio.ensure_future(one(n)) for n in range(len(delays))]
        ready.set()
        while not done.is_set():
            await asyncio.sleep(0.1)
        stop.set()
        for t in tasks:
            t.cancel()
        await asyncio.gather(*tasks, return_exceptions=True)
        heard_out.value = heard[0]
    asyncio.run(go())


async def student(n, port, delay, play, times, failures, stop):
    await asyncio.sleep(delay)
    try:
        reader, writer = await connect(port, address(n))
        t0 = time.monotonic()
        status, body = await exchange(port, "POST", "/api/start", "{}", reader_writer=(reader, writer))
        started = time.monotonic() - t0
        if status != 200:
            failures.append(f"start {status} {body[:80]}")
            return
        session = json.loads(body)["session"]
        await asyncio.sleep(play)
        t1 = time.monotonic()
        result = json.dumps({"session": session, "keys": record(n)})
        try:
            status, body = await exchange(port, "POST", "/api/result", result, reader_writer=(reader, writer))
        except (ConnectionError, asyncio.IncompleteReadError):
            # The server closed the connection while the game was played (it keeps an idle one
            # 30 s): the browser opens another, as browsers do.
            reader, writer = await connect(port, address(n))
            status, body = await exchange(port, "POST", "/api/result", result, reader_writer=(reader, writer))
        if status not in (200, 422):  # 422: twenty better already on the board
            failures.append(f"result {status} {body[:80]}")
            return
        times.append(started + time.monotonic() - t1)
        # The browser keeps its connection, as browsers do, until the run ends.
        await stop.wait()
        writer.close()
    except (OSError, asyncio.IncompleteReadError) as e:
        failures.append(f"{type(e).__name__}: {e}")


async def dripper(port, connections, stop, counts):
    """One address on `connections` connections, each sending a header line every 3 s; a
    connection closed or refused comes back at once."""
    async def one():
        while not stop.is_set():
            try:
                reader, writer = await connect(port, HOSTILE)
                writer.write(b"POST /api/start HTTP/1.1\r\n")
                counts["opened"] += 1
                while not stop.is_set():
                    await asyncio.sleep(3)
                    if reader.at_eof():
                        break
                    writer.write(b"X-Drip: 1\r\n")
                    await writer.drain()
                writer.close()
            except OSError:
                await asyncio.sleep(0.05)
            await asyncio.sleep(0.05)
    await asyncio.gather(*(one() for _ in range(connections)))


async def hall(port, students, over, play, drip=0):
    stop = asyncio.Event()
    times, failures, heard, counts = [], [], [0], {"opened": 0}
    drip_task = asyncio.ensure_future(dripper(port, drip, stop, counts)) if drip else None
    if drip:
        await asyncio.sleep(2)  # the dripper holds its share before the class arrives
    rng = random.Random(7)
    delays = sorted(rng.uniform(0, over) for _ in range(students)) if over > 0 else [0] * students
    ready, done, heard_value = multiprocessing.Event(), multiprocessing.Event(), multiprocessing.Value("l", 0)
    pages = multiprocessing.Process(target=listeners, args=(port, delays, ready, done, heard_value))
    pages.start()
    ready.wait()
    await asyncio.sleep(0.2)  # the first pages listen as their students start
    tasks = [asyncio.ensure_future(student(n, port, delays[n], play, times, failures, stop))
             for n in range(students)]
    while len(times) + len(failures) < students:
        await asyncio.sleep(0.1)
    await asyncio.sleep(1)  # the last news reaches the pages
    stop.set()
    await asyncio.gather(*tasks)
    done.set()
    pages.join()
    heard[0] = heard_value.value
    if drip_task:
        await drip_task
    return times, failures, heard[0], counts["opened"]


def scenario(build, work, label, run):
    server = ClassServer(build, os.path.join(work, f"graduor-{time.monotonic_ns()}"), site(build))
    try:
        busy0, total0 = machine_busy()
        cpu0 = cpu_seconds(server.process.pid)
        began = time.monotonic()
        outcome = run(server.port)
        span = time.monotonic() - began
        busy1, total1 = machine_busy()
        cpu = cpu_seconds(server.process.pid) - cpu0
        peak = peak_memory_kib(server.process.pid) / 1024
    finally:
        server.stop()
    cores = os.cpu_count()
    print(f"{label}: {outcome}")
    print(f"    server peak memory {peak:.1f} MiB; server CPU {cpu:.2f} s over {span:.1f} s "
          f"({cpu / span:.2f} cores); the machine's {cores} cores {100 * (busy1 - busy0) / (total1 - total0):.0f} % busy")
    return peak


def class_run(students, over, play, drip=0):
    def run(port):
        times, failures, heard, opened = asyncio.run(hall(port, students, over, play, drip))
        text = (f"{len(times)} of {students} answered, {len(failures)} failed; start+result p50 "
                f"{percentile(times, 0.5):.0f} ms, p99 {percentile(times, 0.99):.0f} ms, max "
                f"{percentile(times, 1):.0f} ms; news heard on the streams {heard}")
        if drip:
            text += f"; the dripping address opened {opened} connections"
        for f in failures[:3]:
            text += f"\n    {f}"
        return text
    return run


def attack(kind):
    """A hostile client for 12 s: what it sent, and what the server answered."""
    def run(port):
        async def go():
            deadline = time.monotonic() + 12
            answered = []
            async def endless_chunks():
                reader, writer = await connect(port, HOSTILE)
                writer.write(f"POST /api/result HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: application/json\r\n"
                             "Transfer-Encoding: chunked\r\n\r\n".encode())
                chunk = b"4000\r\n" + b" " * 0x4000 + b"\r\n"
                sent = 0
                try:
                    while time.monotonic() < deadline and not reader.at_eof():
                        writer.write(chunk)
                        await writer.drain()
                        sent += len(chunk)
                        if len(reader._buffer):  # noqa: SLF001 - the answer has come
                            break
                except OSError:
                    pass
                answered.append((sent, (await reader.read(200)).split(b"\r\n")[0].decode()))
            async def headers():
                reader, writer = await connect(port, HOSTILE)
                writer.write(f"GET /api/board HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n".encode())
                try:
                    for _ in range(100):
                        writer.write(b"X-Header: a value\r\n" * 1000)
                        await writer.drain()
                except OSError:
                    pass
                answered.append((100_000, (await reader.read(200)).split(b"\r\n")[0].decode()))
            async def drips(head, piece, n):
                async def one():
                    try:
                        reader, writer = await connect(port, HOSTILE)
                        writer.write(head)
                        while time.monotonic() < deadline and not reader.at_eof():
                            writer.write(piece)
                            await writer.drain()
                            await asyncio.sleep(1)
                        answered.append((0, "closed" if reader.at_eof() else "open"))
                    except OSError:
                        answered.append((0, "closed"))
                await asyncio.gather(*(one() for _ in range(n)))
            host = f"Host: 127.0.0.1:{port}\r\n".encode()
            post = b"POST /api/start HTTP/1.1\r\n" + host + b"Content-Type: application/json\r\n"
            if kind == "endless chunked body (x8)":
                await asyncio.gather(*(endless_chunks() for _ in range(8)))
            elif kind == "100,000 header lines (x8)":
                await asyncio.gather(*(headers() for _ in range(8)))
            elif kind == "drip headers (x200)":
                await drips(b"POST /api/start HTTP/1.1\r\n", b"X-Drip: 1\r\n", 200)
            elif kind == "drip body (x200)":
                await drips(post + b"Content-Length: 60000\r\n\r\n", b" ", 200)
            elif kind == "drip chunks (x200)":
                await drips(post + b"Transfer-Encoding: chunked\r\n\r\n", b"1\r\n \r\n", 200)
            elif kind == "idle kept-alive (x40 from each of 64 addresses)":
                kept = []
                for a in range(64):
                    for _ in range(40):
                        try:
                            reader, writer = await connect(port, f"127.2.0.{a + 1}")
                            status, _ = await exchange(port, "GET", "/api/board", reader_writer=(reader, writer))
                            kept.append(writer)
                            answered.append((0, str(status)))
                        except (OSError, ConnectionError, asyncio.IncompleteReadError):
                            answered.append((0, "refused"))
                await asyncio.sleep(max(0, deadline - time.monotonic()))
            elif kind == "event streams (x64 from each of 64 addresses, coming back)":
                async def stream(a):
                    while time.monotonic() < deadline:
                        try:
                            reader, writer = await connect(port, f"127.3.0.{a + 1}")
                            writer.write(f"GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
                            first = await asyncio.wait_for(reader.read(100), max(0.01, deadline - time.monotonic()))
                            answered.append((0, first.split(b"\r\n")[0].decode()))
                            await asyncio.wait_for(reader.read(1), max(0.01, deadline - time.monotonic()))
                        except (OSError, asyncio.TimeoutError):
                            pass
                        await asyncio.sleep(0.05)
                await asyncio.gather(*(stream(a) for a in range(64) for _ in range(64)))
            seen = {}
            for _, what in answered:
                seen[what] = seen.get(what, 0) + 1
            most = max((s for s, _ in answered), default=0)
            return f"answers {seen}" + (f"; at most {most / 1024:.0f} KiB sent before the answer" if most else "")
        return asyncio.run(go())
    return run


def follow_up(port):
    """One kept connection, 200 requests one after another: what a request that follows another
    waits (a server without TCP_NODELAY makes it wait for the client's delayed ACK)."""
    async def go():
        reader, writer = await connect(port, address(0))
        times = []
        for n in range(200):
            t0 = time.monotonic()
            path, body = ("/api/board", None) if n % 2 else ("/api/start", "{}")
            status, _ = await exchange(port, "GET" if body is None else "POST", path, body, reader_writer=(reader, writer))
            times.append(time.monotonic() - t0)
        writer.close()
        later = times[1:]
        return (f"200 requests on one connection (starts and boards in turn): after the first, p50 "
                f"{percentile(later, 0.5):.2f} ms, p99 {percentile(later, 0.99):.2f} ms")
    return asyncio.run(go())


ATTACKS = ["endless chunked body (x8)", "100,000 header lines (x8)", "drip headers (x200)", "drip body (x200)",
           "drip chunks (x200)", "idle kept-alive (x40 from each of 64 addresses)",
           "event streams (x64 from each of 64 addresses, coming back)"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--students", type=int, default=1000)
    parser.add_argument("--over", type=float, default=60.0)
    parser.add_argument("--burst", type=int, default=300)
    parser.add_argument("--play", type=float, default=40.0,
                        help="seconds each student plays between start and result (the golden game takes 40)")
    parser.add_argument("--only", default="arrive,burst,drip,follow,attacks")
    args = parser.parse_args()
    prepare_run()
    only = args.only.split(",")
    work = tempfile.mkdtemp()
    peaks = []
    try:
        if "arrive" in only:
            peaks.append(scenario(args.build, work, f"{args.students} students over {args.over:.0f} s",
                                  class_run(args.students, args.over, args.play)))
        if "burst" in only:
            peaks.append(scenario(args.build, work, f"{args.burst} students at once", class_run(args.burst, 0, args.play)))
        if "drip" in only:
            peaks.append(scenario(args.build, work, f"{args.burst} students at once, one address dripping on 200 connections",
                                  class_run(args.burst, 0, args.play, drip=200)))
        if "follow" in only:
            peaks.append(scenario(args.build, work, "one connection", follow_up))
        if "attacks" in only:
            for kind in ATTACKS:
                peaks.append(scenario(args.build, work, kind, attack(kind)))
        print(f"highest server peak memory of all: {max(peaks):.1f} MiB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
