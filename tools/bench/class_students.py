"""Simulated students of a class, and the processes they play against: class servers, a
PostgreSQL of the run's own and an HAProxy in front of several servers. The benchmarks
(class_load.py, class_hall.py, class_many_halls.py) and the scale test share it.

Every student plays the golden winning game (tests/golden/win) at the server's clock with a name
of their own; what they win is worked out from the game's rules, not from the server:

- a winning student stakes S on the first staked test and answers every test right, so wins
  S + 9501.5 (the golden game's 19501.5 with its stake of 10000);
- a losing student answers the first staked test wrong with a stake S above 9501.5, so loses it
  and ends the game at 9501.5 - S, below 0: the loss screen, never the board."""
import asyncio
import ctypes
import json
import os
import resource
import shutil
import signal
import socket
import subprocess
import sys
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
KEYS = open(os.path.join(ROOT, "tests", "golden", "win", "keys"), encoding="utf-8").read()
TYPED = "Giò <Backspace> <Backspace> Ada"
CLOCK = "09:41:27"
BASE_WINNINGS = 9501.5  # the golden game's winnings less its first stake of 10000
FIRST_STAKED = "<Enter> S <Enter> D <Enter> 10000"  # the first staked test, both answers right
FIRST_STAKED_WRONG = "<Enter> D <Enter> S <Enter> "  # the same test, both answers wrong
# The server takes no result sooner than its game takes on the game's clock (the golden winning
# game: about 41 s), so each student plays that long between start and result.
PLAY_SECONDS = 42.0


def student(n):
    name = "S"
    while True:
        name += chr(ord("a") + n % 26)
        n //= 26
        if n == 0:
            return name


def student_address(n):
    """Each student's own address on loopback (the server's limits are per address)."""
    return f"127.0.{1 + n // 250}.{2 + n % 250}"


def stake(n):
    """Each later student stakes more, so each result places (the board keeps the twenty best)."""
    return 5000 + 25 * n


def record(n, stake_of=stake):
    """Student n's winning game: their name, their stake; wins stake_of(n) + BASE_WINNINGS."""
    return KEYS.replace(TYPED, student(n)).replace("10000", format_stake(stake_of(n)), 1)


def losing_record(n, lost):
    """Student n's losing game: the first staked test answered wrong with a stake of `lost`
    (more than BASE_WINNINGS, at most 10000), so the game ends at BASE_WINNINGS - lost."""
    assert BASE_WINNINGS < lost <= 10000
    keys = KEYS.replace(TYPED, student(n))
    assert FIRST_STAKED in keys
    return keys.replace(FIRST_STAKED, FIRST_STAKED_WRONG + format_stake(lost), 1)


def format_stake(value):
    return f"{value:g}" if value != int(value) else str(int(value))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_memory_kib(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def percentile(values, q):
    """The q-quantile of seconds, in milliseconds."""
    values = sorted(values)
    return values[min(len(values) - 1, int(q * len(values)))] * 1000 if values else float("nan")


def prepare_run():
    """A run with many connections: as many open files as the account may have, and, stopped
    from outside (a timeout), the servers it started stopped too."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def _end_with_parent():
    """In a child before exec: SIGKILL when the process that started it ends, so a run stopped
    from outside leaves no server behind."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def spawn(argv, **kwargs):
    return subprocess.Popen(argv, preexec_fn=_end_with_parent, **kwargs)


def wait_for_port(port, process, seconds=20, host="127.0.0.1"):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"{process.args[0]} ended with {process.returncode} before it listened")
        try:
            with socket.create_connection((host, port), timeout=1):
                return
        except OSError:
            time.sleep(0.025)
    raise RuntimeError(f"{process.args[0]} did not listen on {port} within {seconds} s")


class ClassServer:
    """A morbilantesca-class on an address of loopback, its board in `board` (or its store named
    by `extra`). A server bound to loopback answers at 127.0.0.1 and its own port whatever
    address of loopback it is bound to, so servers behind a balancer share the balancer's port,
    each on an address of its own, and answer the Host the students' requests name."""

    def __init__(self, build, board, extra=(), port=None, log=None, host="127.0.0.1"):
        self.host = host
        self.port = port or free_port()
        self.argv = [os.path.join(build, "bin", "morbilantesca-class"), "--bind", host, "--port", str(self.port),
                     "--board", board, "--clock", CLOCK] + list(extra)
        self.log = log
        self.process = None
        self.start()

    def start(self):
        self.launch()
        wait_for_port(self.port, self.process, host=self.host)

    def launch(self):
        """Starts the process without waiting for it to listen. From the thread that will
        outlive it: a child ends with the thread that started it."""
        out = open(self.log, "ab") if self.log else subprocess.DEVNULL
        self.process = spawn(self.argv, stdout=out, stderr=out if self.log else None)
        if self.log:
            out.close()

    async def listening(self, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.process.poll() is None:
            try:
                _, writer = await asyncio.open_connection(self.host, self.port)
                writer.close()
                return
            except OSError:
                await asyncio.sleep(0.025)
        raise RuntimeError(f"the class server on {self.host}:{self.port} did not start again")

    def kill(self):
        """SIGKILL, as a crash would: nothing of the server's own shutdown runs."""
        self.process.kill()
        self.process.wait(timeout=10)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.kill()


def haproxy_program():
    """Debian's haproxy, in /usr/sbin, which an ordinary account's PATH may leave out; None
    when it is not installed."""
    return shutil.which("haproxy", path=os.environ.get("PATH", "") + os.pathsep + "/usr/sbin:/sbin")


class Balancer:
    """Debian's HAProxy at 127.0.0.1:port in front of `hosts` (the servers' addresses, on the
    same port): round robin, no stickiness, the students' addresses in X-Forwarded-For, a server
    that stops answering taken out within a second and a request that could not reach one sent
    to another."""

    def __init__(self, work, port, hosts):
        self.port = port
        self.config = os.path.join(work, "haproxy.cfg")
        servers = "".join(f"  server s{i + 1} {h}:{port} check\n" for i, h in enumerate(hosts))
        with open(self.config, "w") as f:
            f.write(f"""global
  maxconn 8000
defaults
  mode http
  timeout connect 2s
  timeout client 90s
  timeout server 30s
  timeout queue 30s
  timeout tunnel 1h
  retries 3
  option redispatch
frontend class
  bind 127.0.0.1:{port}
  option forwardfor
  default_backend servers
backend servers
  balance roundrobin
  option httpchk
  http-check send meth GET uri /api/board ver HTTP/1.1 hdr Host 127.0.0.1:{port}
  default-server inter 500ms fall 2 rise 1 maxconn 256
{servers}""")
        program = haproxy_program() or "haproxy"
        check = subprocess.run([program, "-c", "-q", "-f", self.config], capture_output=True, text=True, timeout=20)
        if check.returncode != 0:
            raise RuntimeError("haproxy refused its configuration: " + check.stderr)
        self.process = spawn([program, "-db", "-f", self.config], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        wait_for_port(self.port, self.process)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


class Database:
    """A PostgreSQL of the run's own (morbilantesca-pg-hold: the store tests' cluster), held
    until stop(). skipped says why there is none."""

    def __init__(self, build, name="morbi", durable=False):
        self.skipped = ""
        self.process = spawn([os.path.join(build, "bin", "morbilantesca-pg-hold"), name] +
                             (["--durable"] if durable else []),
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("conninfo "):
            self.process.wait(timeout=60)
            why = self.process.stderr.read()
            if self.process.returncode == 77:
                self.skipped = why.strip()
                return
            raise RuntimeError("the run's PostgreSQL did not start: " + why)
        self.conninfo = line[len("conninfo "):].strip()

    def query(self, sql):
        """Rows of a query, each a list of texts, through psql."""
        out = subprocess.run(["psql", "-X", "-q", "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1", "-d", self.conninfo,
                              "-c", sql], capture_output=True, text=True, timeout=60)
        if out.returncode != 0:
            raise RuntimeError(f"psql: {out.stderr}")
        return [line.split("\t") for line in out.stdout.splitlines() if line]

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=60)


async def exchange(port, method, path, body=None, source=None, timeout=30.0, reader_writer=None, host="127.0.0.1"):
    """One HTTP/1.1 request to host:port (for 127.0.0.1:port) from `source` (an address of
    loopback), on a connection of its own unless one is given: (status, body). The whole
    exchange is bounded."""
    async def go():
        reader, writer = reader_writer or await asyncio.open_connection(
            host, port, local_addr=(source, 0) if source else None)
        try:
            data = b"" if body is None else body.encode()
            head = f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
            if body is not None:
                head += f"Content-Type: application/json\r\nContent-Length: {len(data)}\r\n"
            if reader_writer is None:
                head += "Connection: close\r\n"
            writer.write(head.encode() + b"\r\n" + data)
            status_line = await reader.readline()
            if not status_line:
                raise ConnectionError("closed")
            length = 0
            while True:
                line = await reader.readline()
                if line in (b"\r\n", b""):
                    break
                name, _, value = line.decode().partition(":")
                if name.lower() == "content-length":
                    length = int(value)
            return int(status_line.split()[1]), (await reader.readexactly(length)).decode()
        finally:
            if reader_writer is None:
                writer.close()
    return await asyncio.wait_for(go(), timeout)


def post(port, path, body):
    """A request from a plain thread: the answer's object; urllib's HTTPError when refused."""
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as answer:
        return json.loads(answer.read())


class Listener:
    """A projector's page: /api/events on one server, every news it hears kept in order."""

    def __init__(self, port, host="127.0.0.1"):
        self.port = port
        self.host = host
        self.news = []
        self.task = None

    async def run(self):
        reader, writer = await asyncio.open_connection(self.host, self.port)
        writer.write(f"GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n\r\n".encode())
        try:
            while True:
                line = await reader.readline()
                if not line:
                    return
                if line.startswith(b"data: "):
                    try:
                        self.news.append(json.loads(line[6:]))
                    except ValueError:
                        pass
        finally:
            writer.close()

    def start(self):
        self.task = asyncio.ensure_future(self.run())

    def placings(self):
        """(name, points, place) of every result this page heard enter the board."""
        return [(n["name"], n["points"], n["place"]) for n in self.news if n.get("place") is not None]
