#!/usr/bin/env python3
"""make bench: one large download, http_download beside curl -o.

A server in this script sends 50 MB of random bytes from 127.0.0.1 (1 MB
under BENCH_SMOKE); bench/net/download.bas fetches them into a file with
http_download and curl does the same with -o. Each round runs both back to
back and checks every file it got; a figure is the median of the rounds:
tovik's run (the span around http_download that the program reports) and
whole process, curl's whole process, and each side's peak memory (GNU
time, from runs of their own). BENCH_BASELINE=<bin folder of an older
build> adds its basic-run as "tovik before".

Usage: download.py <basic-run>."""
import http.server
import os
import pathlib
import re
import shutil
import sys
import tempfile
import threading

from benchlib import NAN, ROUNDS, SMOKE, finish, median, paired_ratio, problem, run_timed

here = pathlib.Path(__file__).resolve().parent
runner = pathlib.Path(sys.argv[1]).resolve()
baseline = None if SMOKE else os.environ.get("BENCH_BASELINE")
gnu_time = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None
curl = shutil.which("curl")

body = os.urandom((1 << 20) if SMOKE else (50 << 20))


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
url = f"http://127.0.0.1:{server.server_port}/body.bin"
work = pathlib.Path(tempfile.mkdtemp(prefix="tovik-bench-download-"))
target = work / "body.bin"
env = dict(os.environ, BENCH_URL=url, BENCH_FILE=str(target))


def run(cmd, peak=False):
    """(whole seconds, reported span seconds or NaN, peak MB or NaN) of one
    run whose file must hold the body; the peak only with peak set."""
    if target.exists():
        target.unlink()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile(mode="r") as kb:
        wrapped = [gnu_time, "-q", "-f", "%M", "-o", kb.name, *cmd] if peak and gnu_time else cmd
        whole, rc = run_timed(wrapped, out, err, env)
        out.seek(0)
        err.seek(0)
        text = out.read().decode(errors="replace") + err.read().decode(errors="replace")
        lines = kb.read().split()
    if rc != 0 or not target.exists() or target.read_bytes() != body:
        problem(f"download: {cmd[0]} failed ({rc}) or wrote other bytes: {text[-200:]}")
        return NAN, NAN, NAN
    span = re.search(r"^span-ms: ([\d.]+)\s*$", text, re.M)
    mb = float(lines[-1]) / 1024 if lines and lines[-1].isdigit() else NAN
    return whole, float(span.group(1)) / 1000 if span else NAN, mb


sides = {"tovik": [str(runner), str(here / "download.bas")]}
if baseline:
    sides["tovik before"] = [str(pathlib.Path(baseline) / "basic-run"), str(here / "download.bas")]
if curl:
    sides["curl"] = [curl, "-s", "-o", str(target), url]
else:
    print("curl is not installed: its column is left out")
res = {k: {"whole": [], "span": [], "peak": []} for k in sides}
for r in range(ROUNDS):
    for name, cmd in sides.items():
        whole, span, _ = run(cmd)
        res[name]["whole"].append(whole)
        res[name]["span"].append(span)
        res[name]["peak"].append(run(cmd, True)[2] if gnu_time else NAN)
for name in sides:
    if name.startswith("tovik") and any(s != s for s in res[name]["span"]):
        problem(f"download: {name} reports no span-ms")
server.shutdown()
shutil.rmtree(work)

mb = len(body) >> 20
print(f"http_download of {mb} MB from 127.0.0.1 into a file beside curl -o (medians of {ROUNDS} rounds)")
print(f"{'':<14}{'run s':>9}{'whole s':>9}{'peak MB':>9}{'run x curl':>12}{'whole x curl':>14}")
for name, v in res.items():
    run_col = f"{median(v['span']):>9.3f}" if name != "curl" else f"{'':>9}"
    line = f"{name:<14}{run_col}{median(v['whole']):>9.3f}{median(v['peak']):>9.1f}"
    if name != "curl" and "curl" in res:
        line += (f"{paired_ratio(v['span'], res['curl']['whole']):>12.2f}"
                 f"{paired_ratio(v['whole'], res['curl']['whole']):>14.2f}")
    print(line)
print(f"goal: tovik's peak under twice the body plus 40 MB ({2 * mb + 40} MB), its run within 4x curl's whole")
finish("download.py")
