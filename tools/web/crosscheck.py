#!/usr/bin/env python3
"""The browser build (under node) against the native program: the same report and state hash.

Usage: crosscheck.py NATIVE NODE_SCRIPT [--frames N] [--seeds 1,2,3] [--replay] [--speed]
For each seed: both play --autoplay from a fresh data dir and must give the same report (but for
the time measurements). With --replay, a run recorded natively (--record-input) replays in the
browser build to the native state hash, and a run recorded in the browser build replays natively.
With --speed, prints the frames per second of each. Always: a wrong option and a bad data file
get the same clear error and exit status from both.
"""
import argparse, json, os, subprocess, sys, tempfile, time

TIMING = {"wall_seconds", "peak_rss_kb", "us_per_frame_by_minute", "slowest_frame_us",
          "slowest_frame", "slowest_play_frame_us", "slowest_play_frame"}


def play(cmd, cwd, args):
    t = time.monotonic()
    r = subprocess.run(cmd + args, cwd=cwd, capture_output=True, text=True)
    took = time.monotonic() - t
    if r.returncode != 0:
        sys.exit(f"crosscheck: {' '.join(cmd + args)} failed ({r.returncode}):\n{r.stderr[-2000:]}")
    return json.loads(r.stdout), took


def same_errors(native, web):
    """A bad command line and a bad data file: the same message and exit status from both."""
    cases = [(["--headless", "--bogus"], None),
             (["--headless", "--frames", "many"], None),
             (["--headless", "--stage", "bad.json"], '{"name": "x", "components": [{"type": "Nope"}]}'),
             (["--headless", "--stage", "cut.json"], '{"name": ')]
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for args, content in cases:
            if content is not None:
                with open(os.path.join(tmp, args[-1]), "w") as f:
                    f.write(content)
            out = [subprocess.run(cmd + args + ["--data-dir", "d"], cwd=tmp, capture_output=True,
                                  text=True) for cmd in (native, web)]
            n, w = [(r.returncode, r.stderr.strip()) for r in out]
            ok = n == w and n[0] != 0 and n[1]
            failed += not ok
            print(("ok   " if ok else "FAIL ") + f"{' '.join(args)}: exit {n[0]}, "
                  + (repr(n[1].splitlines()[0]) if n[1] else "no message")
                  + ("" if ok else f"; browser build: exit {w[0]}, {w[1]!r}"), flush=True)
    return len(cases) - failed, failed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("native")
    ap.add_argument("node_script")
    ap.add_argument("--frames", type=int, default=6000)
    ap.add_argument("--seeds", default="3")
    ap.add_argument("--replay", action="store_true")
    ap.add_argument("--speed", action="store_true")
    a = ap.parse_args()
    native = [os.path.abspath(a.native)]
    web = ["node", os.path.abspath(a.node_script)]
    passed, failed = same_errors(native, web)
    for seed in [int(s) for s in a.seeds.split(",")]:
        with tempfile.TemporaryDirectory() as tmp:
            base = ["--headless", "--frames", str(a.frames), "--seed", str(seed), "--report", "-"]
            n, tn = play(native, tmp, base + ["--autoplay", "--data-dir", "n", "--record-input", "n.jsonl"])
            w, tw = play(web, tmp, base + ["--autoplay", "--data-dir", "w", "--record-input", "w.jsonl"])
            diff = sorted(k for k in set(n) | set(w) if k not in TIMING and n.get(k) != w.get(k))
            ok = not diff
            line = f"seed {seed}, {a.frames} frames: native {n['state_hash']} browser {w['state_hash']}"
            if diff:
                line += " differ in " + ", ".join(diff)
            if a.speed:
                line += f" | native {a.frames / tn:.0f} frames/s, browser {a.frames / tw:.0f} frames/s"
            if a.replay:
                rn, _ = play(web, tmp, base + ["--input", "n.jsonl", "--data-dir", "rw"])
                rw, _ = play(native, tmp, base + ["--input", "w.jsonl", "--data-dir", "rn"])
                rok = rn["state_hash"] == n["state_hash"] and rw["state_hash"] == w["state_hash"]
                line += (f" | native recording in the browser {rn['state_hash']},"
                         f" browser recording natively {rw['state_hash']}")
                ok = ok and rok
            print(("ok   " if ok else "FAIL ") + line, flush=True)
            passed += ok
            failed += not ok
    print(f"crosscheck: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
