#!/usr/bin/env python3
"""The progress line against the time really left: runs COMMAND with its
standard error on a pseudo-terminal, ORDER on its standard input and its
standard output to /dev/null, and prints each line that the program showed,
with the seconds that were really left until it erased the line (the solve's
end), and their ratio. A root under a launcher can be handed the terminal as
$PROBE_TTY:

  python3 bench/progress_probe.py 16000 build/serial/singlegauss
  python3 bench/progress_probe.py 16000 mpiexec.mpich -n 1 sh -c 'exec "$0" 2>"$PROBE_TTY"' \\
      build/parallel/stripegauss : -n 3 build/parallel/stripegauss
"""
import os
import re
import subprocess
import sys
import time

order, command = sys.argv[1], sys.argv[2:]
master, slave = os.openpty()
start = time.monotonic()
run = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=slave,
                       env=dict(os.environ, PROBE_TTY=os.ttyname(slave)))
os.close(slave)
run.stdin.write((order + "\n").encode())
run.stdin.close()
line = re.compile(rb"\r Solving: (\d+)% of the elimination done, (\d+) s so far, about (\d+) s left\x1b\[K")
pending, shown, end = b"", [], None
while True:
    try:
        chunk = os.read(master, 65536)
    except OSError:  # every end of the terminal closed
        break
    if not chunk:
        break
    now = time.monotonic()
    pending += chunk
    last = 0
    for match in line.finditer(pending):
        shown.append((now - start, int(match.group(1)), int(match.group(2)), int(match.group(3))))
        last = match.end()
    pending = pending[last:]
    if end is None and shown and b"\r\x1b[K" in pending:
        end = now - start
run.wait()
if end is None:  # no line erased: the run's end
    end = time.monotonic() - start
print(f"status {run.returncode}, the solve's end at {end:.1f} s, {len(shown)} lines with an estimate")
for at, percent, so_far, left in shown:
    real = end - at
    print(f"  at {at:6.1f} s: {percent:3d}%, {so_far:4d} s so far, about {left:4d} s left;"
          f" really {real:6.1f} s, ratio {left / real:5.2f}")
