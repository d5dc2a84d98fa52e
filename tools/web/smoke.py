#!/usr/bin/env python3
"""The browser build in headless Chromium, over the DevTools protocol on loopback: the page loads
at a phone's viewport (390x844), draws, takes taps and a held touch, and its canvas is not blank;
its sound runs after the first tap and the music fetched after the start arrives; the saves
outlive a reload; a whole run played in the page (the built-in player through a level) stores a
best score that is still there after a reload; and the game printed no error on the console.

Usage: smoke.py WEB_DIR [--shots DIR]
"""
import argparse, base64, functools, http.server, json, os, shutil, socket, struct, subprocess
import sys, tempfile, threading, time, urllib.request, zlib


class Ws:
    """The least of a WebSocket client: text frames, masked, no fragmentation."""

    def __init__(self, url):
        host, rest = url[len("ws://"):].split("/", 1)
        h, p = host.split(":")
        self.s = socket.create_connection((h, int(p)), timeout=60)
        key = base64.b64encode(os.urandom(16)).decode()
        self.s.sendall((f"GET /{rest} HTTP/1.1\r\nHost: {host}\r\nUpgrade: websocket\r\n"
                        f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                        "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        buf = b""
        while b"\r\n\r\n" not in buf:
            buf += self.s.recv(4096)
        self.rest = buf.split(b"\r\n\r\n", 1)[1]
        self.next_id = 0
        self.console = []  # (level, text) of the page's console, once Runtime is enabled

    def _read(self, n):
        while len(self.rest) < n:
            chunk = self.s.recv(1 << 20)
            if not chunk:
                raise EOFError("DevTools closed the connection")
            self.rest += chunk
        out, self.rest = self.rest[:n], self.rest[n:]
        return out

    def send(self, method, **params):
        self.next_id += 1
        data = json.dumps({"id": self.next_id, "method": method, "params": params}).encode()
        n = len(data)
        if n < 126:
            head = bytes([0x81, 0x80 | n])
        elif n < 65536:
            head = bytes([0x81, 0x80 | 126]) + struct.pack(">H", n)
        else:
            head = bytes([0x81, 0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.s.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            msg = self._read(n)
            if b0 & 0x0F != 1:
                continue
            m = json.loads(msg)
            if m.get("method") == "Runtime.consoleAPICalled":
                p = m["params"]
                self.console.append((p["type"], " ".join(
                    str(x.get("value", x.get("description", ""))) for x in p.get("args", []))))
            if m.get("id") == self.next_id:
                if "error" in m:
                    raise RuntimeError(f"{method}: {m['error']}")
                return m.get("result", {})


def png_colours(png):
    """How many distinct colours an RGB(A) PNG has (a sample of its pixels)."""
    pos, idat, w, h, ch = 8, b"", 0, 0, 0
    while pos < len(png):
        n, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, _, colour = struct.unpack(">IIBB", body[:10])
            ch = {2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, prev, seen = zlib.decompress(idat), w * ch, bytearray(w * ch), set()
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - ch] if i >= ch else 0
            b, c = prev[i], (prev[i - ch] if i >= ch else 0)
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if y % 8 == 0:
            seen.update(bytes(line[x:x + 3]) for x in range(0, stride, ch * 4))
        prev = line
    return len(seen)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("web_dir")
    ap.add_argument("--shots", default="")
    a = ap.parse_args()
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=a.web_dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    profile = tempfile.mkdtemp(prefix="cc-smoke-")
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    proc = subprocess.Popen([browser, "--headless=new", "--no-sandbox", "--use-gl=angle",
                             "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                             "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                             f"--user-data-dir={profile}", "--window-size=390,844",
                             "--no-first-run", "about:blank"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    failures = []
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        for _ in range(300):
            if os.path.exists(port_file) and open(port_file).read().strip():
                break
            time.sleep(0.1)
        port = open(port_file).read().split()[0]
        pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10))
        ws = Ws(next(p for p in pages if p["type"] == "page")["webSocketDebuggerUrl"])
        ws.send("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=2,
                mobile=True)
        ws.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        ws.send("Page.enable")
        ws.send("Runtime.enable")
        ws.send("Page.navigate", url=url)

        def js(expr):
            r = ws.send("Runtime.evaluate", expression=expr, returnByValue=True)
            return r.get("result", {}).get("value")

        def wait_for(expr, seconds):
            for _ in range(int(seconds * 10)):
                v = js(expr)
                if v:
                    return v
                time.sleep(0.1)
            return js(expr)

        loaded = False
        for _ in range(600):
            if js("!!document.getElementById('loading') && "
                  "document.getElementById('loading').classList.contains('done')"):
                loaded = True
                break
            time.sleep(0.1)
        if not loaded:
            failures.append("the page did not finish loading: " +
                            str(js("document.getElementById('status').textContent")))
        time.sleep(5)  # the loading screen, then the title

        def shot(name):
            png = base64.b64decode(ws.send("Page.captureScreenshot", format="png")["data"])
            if a.shots:
                os.makedirs(a.shots, exist_ok=True)
                open(os.path.join(a.shots, name), "wb").write(png)
            return png

        first = shot("title.png")
        colours = png_colours(first)
        if colours < 8:
            failures.append(f"the canvas is blank ({colours} colours)")

        states_js = "JSON.stringify((Module.ccAudioContexts || []).map(c => c.state))"
        audio_before = js(states_js)

        def touch(kind, x, y):
            points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
            ws.send("Input.dispatchTouchEvent", type=kind, touchPoints=points)

        # Taps: the two pages of the first launch's "How to play", the title's Play button, then
        # a shot in the run.
        for i, (x, y) in enumerate([(195, 640), (195, 640), (195, 421), (195, 640)]):
            touch("touchStart", x, y)
            time.sleep(0.1)
            touch("touchEnd", x, y)
            time.sleep(2)
            shot(f"tap{i + 1}.png")
        touch("touchStart", 195, 500)  # a held touch (steering)
        for i in range(10):
            time.sleep(0.05)
            touch("touchMove", 195 + 8 * i, 500)
        touch("touchEnd", 275, 500)
        time.sleep(2)
        after = shot("after-taps.png")
        if after == first:
            failures.append("nothing changed on the screen after the taps")
        # Sound: the game opened its sound device (a WebAudio context), which runs after the taps.
        audio = wait_for("(Module.ccAudioContexts || []).length > 0 && "
                         "Module.ccAudioContexts.every(c => c.state === 'running') && "
                         "Module.ccAudioContexts.map(c => c.state + ' at ' + c.sampleRate + ' Hz')"
                         ".join(', ')", 5)
        if not audio:
            failures.append(f"the sound is not running after the taps: {js(states_js)}")
        late = json.loads(wait_for("Module.ccLateClips && Module.ccLateClips.total !== undefined && "
                                   "Module.ccLateClips.done + Module.ccLateClips.failed === "
                                   "Module.ccLateClips.total && JSON.stringify(Module.ccLateClips)",
                                   60) or "{}")
        if not late or late.get("failed") or not late.get("total"):
            failures.append(f"the music fetched after the start did not arrive: {late}")
        # Heard: the game's mix (emscripten's OpenAL sums its sources into one gain node) carries
        # sound: the menu music once it has arrived, and a tap's button sound.
        js("(() => { const c = AL.currentCtx; window.ccPeak = 0; if (!c) return;"
           " const an = c.audioCtx.createAnalyser(); c.gain.connect(an);"
           " const buf = new Float32Array(an.fftSize);"
           " window.ccListen = setInterval(() => { an.getFloatTimeDomainData(buf);"
           " for (const v of buf) window.ccPeak = Math.max(window.ccPeak, Math.abs(v)); }, 20);"
           " })()")
        touch("touchStart", 195, 640)
        time.sleep(0.1)
        touch("touchEnd", 195, 640)
        peak = wait_for("window.ccPeak > 0.01 && window.ccPeak", 10) or js("window.ccPeak")
        if not peak or peak <= 0.01:
            failures.append(f"nothing is heard: the mix's peak is {peak}")
        made = wait_for("Module.ccEffectsMade === true", 60)
        if not made:
            failures.append("the effects were not all made ahead in the page's idle time")
        js("window.ccFrames = 0; (function count() { window.ccFrames++;"
           " requestAnimationFrame(count); })()")
        time.sleep(2)
        fps = (js("window.ccFrames") or 0) / 2
        print(f"smoke: sound {audio_before} before the taps, {audio} after; late clips {late};"
              f" effects made ahead: {bool(made)}; the mix's peak {peak:.3f};"
              f" then {fps:.0f} frames/s on the screen")
        status = js("document.getElementById('status').textContent") or ""
        if status.startswith("Something went wrong"):
            failures.append(status)
        # The saves outlive a reload: what the game stored (the stores' files and the leaderboard
        # database) is read back from IndexedDB.
        saves_js = ("(() => { const d = '/save/cannonclimb', out = {}; try {"
                    " for (const f of Module.FS.readdir(d)) if (f.endsWith('.json'))"
                    " out[f] = Module.FS.readFile(d + '/' + f, {encoding: 'utf8'});"
                    " else if (f.endsWith('.db')) { const a = Module.FS.readFile(d + '/' + f);"
                    " out[f] = a.length + ' bytes, sum ' + a.reduce((s, x) => (s * 31 + x) >>> 0, 0); }"
                    " } catch (e) {}"
                    " return JSON.stringify(out); })()")
        time.sleep(1)  # the last write-back
        before = json.loads(js(saves_js) or "{}")
        if not before:
            failures.append("the game stored nothing under /save")
        ws.send("Page.reload", ignoreCache=True)
        time.sleep(0.5)
        for _ in range(600):
            if js("typeof Module !== 'undefined' && !!Module.calledRun"):
                break
            time.sleep(0.1)
        time.sleep(1)
        after_reload = json.loads(js(saves_js) or "{}")
        for name, text in before.items():
            if after_reload.get(name) != text:
                failures.append(f"{name} changed or went missing across a reload")
        print(f"smoke: saves kept across a reload: {sorted(before)}")

        # A whole run in the page: the built-in player plays the first level to its end, which
        # stores a best score; a plain reload of the page still has it.
        best_js = ("(() => { try { const v = JSON.parse(Module.FS.readFile("
                   "'/save/cannonclimb/prefs.json', {encoding: 'utf8'})).values.BEST_DISTANCE;"
                   " return v ? v.float : 0; } catch (e) { return 0; } })()")
        ws.send("Page.navigate", url=url + "?level=0&autoplay&seed=3")
        best = wait_for("typeof Module !== 'undefined' && Module.calledRun && " + best_js, 90)
        if not best:
            failures.append("a run played in the page stored no best score")
        shot("level-run.png")
        # The run was heard: effects synthesised into sound buffers, and the game took the music
        # the page fetched (the clip reader removes a track's samples file once it has them).
        buffers = js("typeof AL === 'object' ? Object.values(AL.buffers)"
                     ".filter(b => b.id && b.audioBuf).length : -1")
        taken = wait_for("Module.ccLateClips && Module.ccLateClips.done === Module.ccLateClips.total"
                         " && Module.ccLateClips.list.filter(r => !Module.FS.analyzePath("
                         "'/resources/' + r + '.pcm').exists).join(', ')", 20)
        if not buffers or buffers < 3:
            failures.append(f"the run made {buffers} sound buffers (effects and music)")
        if not taken:
            failures.append("the game did not take the music fetched after the start")
        print(f"smoke: the run played {buffers} sound buffers; the game took {taken}")
        time.sleep(1)  # the last write-back
        best = js(best_js) or best  # the level goes on run after run: the best as it is now
        ws.send("Page.navigate", url=url)
        wait_for("typeof Module !== 'undefined' && !!Module.calledRun", 60)
        time.sleep(1)
        best_after = js(best_js)
        if best and best_after != best:
            failures.append(f"the best score {best} became {best_after} across a reload")
        print(f"smoke: best score {best} stored by a run in the page, {best_after} after a reload")
        errors = [t for level, t in ws.console if level == "error" and "cannonclimb" in t]
        for t in errors[:10]:
            failures.append("the page printed: " + t)
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    for f in failures:
        print("FAIL smoke: " + f)
    print(f"smoke: {0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
