// Runs before the game starts. Under node (through cannonclimb-node.js): the host's files are reached through /host and the
// game starts in the current directory with the command line's arguments (the headless runner
// works as natively). In a page: the saves live in the browser's IndexedDB, mounted at /save and
// read in before the game starts; every finished store write (a rename into /save: the stores
// write a temporary file and rename it over the old one) is written back to IndexedDB, in one
// transaction, so a reload in the middle of a save keeps either the old or the new file.
var Module = typeof Module !== 'undefined' ? Module : {};
// A node with its own fetch would make the loader fetch the .wasm by URL; under node it reads
// the file instead.
if (typeof process === 'object' && process.versions && process.versions.node) delete globalThis.fetch;
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (ENVIRONMENT_IS_NODE) {
    FS.mkdir('/host');
    FS.mount(NODEFS, { root: '/' }, '/host');
    FS.chdir('/host' + (globalThis.ccHostCwd || process.cwd()));
    return;
  }
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('saves');
  FS.syncfs(true, function (err) {
    if (err) console.error('cannonclimb: cannot read the saves: ' + err);
    removeRunDependency('saves');
  });
  var syncing = false, again = false;
  function writeBack() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      if (err) console.error('cannonclimb: cannot store the saves: ' + err);
      syncing = false;
      if (again) { again = false; writeBack(); }
    });
  }
  Module.ccSaveNow = writeBack;
  var rename = FS.rename;
  FS.rename = function (from, to) {
    var r = rename.apply(this, arguments);
    if (String(to).indexOf('/save/') === 0) writeBack();
    return r;
  };
});
// Sound in a page. Browsers start an AudioContext only after a user gesture: every context the
// game opens (emscripten's OpenAL makes one) is resumed on each touch, click or key until it runs,
// and is suspended while the page is hidden.
if (typeof window === 'object' && (window.AudioContext || window.webkitAudioContext)) {
  Module.ccAudioContexts = [];
  var BaseAudioContext_ = window.AudioContext || window.webkitAudioContext;
  window.AudioContext = class extends BaseAudioContext_ {
    constructor(options) {
      super(options);
      Module.ccAudioContexts.push(this);
    }
  };
  var resumeAudio = function () {
    if (document.hidden) return;
    Module.ccAudioContexts.forEach(function (ac) {
      if (ac.state === 'suspended') ac.resume().catch(function () {});
    });
  };
  ['pointerdown', 'pointerup', 'touchstart', 'touchend', 'mousedown', 'keydown', 'click']
    .forEach(function (type) { window.addEventListener(type, resumeAudio, true); });
  document.addEventListener('visibilitychange', function () {
    if (!document.hidden) return resumeAudio();
    Module.ccAudioContexts.forEach(function (ac) {
      if (ac.state === 'running') ac.suspend().catch(function () {});
    });
  });
}
// The clips the startup download leaves out (the music: tools/web/clipstub lists them in
// late/index.json) are fetched once the game runs, one after the other, decoded by the browser
// at the clip's own rate and written beside the clip's stub as 16-bit samples ("<clip>.pcm",
// whole or not at all), where the game's clip reader finds them on the clip's next start.
// Until then the game plays without them.
function fetchLateClips() {
  Module.ccLateClips = { done: 0, failed: 0, bytes: 0 };
  var one = function (rel) {
    var path = '/resources/' + rel;
    var head = FS.readFile(path, { encoding: 'utf8' }).trim().split(/\s+/);
    var rate = +head[1], channels = +head[2], frames = +head[3];
    return fetch('late/' + rel)
      .then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      })
      .then(function (data) {
        Module.ccLateClips.bytes += data.byteLength;
        return new OfflineAudioContext(channels, 1, rate).decodeAudioData(data);
      })
      .then(function (decoded) {
        var n = Math.min(decoded.length, frames), out = new Int16Array(n * channels);
        for (var c = 0; c < channels; ++c) {
          var src = decoded.getChannelData(Math.min(c, decoded.numberOfChannels - 1));
          for (var i = 0; i < n; ++i) {
            var v = src[i];
            out[i * channels + c] = v <= -1 ? -32767 : v >= 1 ? 32767 : Math.round(v * 32767);
          }
        }
        FS.writeFile(path + '.pcm.part', new Uint8Array(out.buffer));
        FS.rename(path + '.pcm.part', path + '.pcm');
        Module.ccLateClips.done++;
      })
      .catch(function (err) {
        Module.ccLateClips.failed++;
        FS.writeFile(path + '.none', '');  // the game stops asking: it plays without it
        console.error('cannonclimb: ' + rel + ': ' + err + '; playing without it');
      });
  };
  fetch('late/index.json')
    .then(function (r) { return r.ok ? r.json() : []; })
    .then(function (list) {
      Module.ccLateClips.total = list.length;
      Module.ccLateClips.list = list;
      return list.reduce(function (p, rel) { return p.then(function () { return one(rel); }); },
                         Promise.resolve());
    })
    .catch(function (err) { console.error('cannonclimb: no late clips: ' + err); });
}
// The effects are synthesised on a clip's first start; in the page's idle time they are made
// ahead, one at a time, so that a first start finds its clip ready.
function makeEffectsAhead() {
  var later = window.requestIdleCallback || function (f) { return setTimeout(f, 50); };
  var step = function () {
    if (Module._cc_web_make_next_effect()) later(step, { timeout: 1000 });
    else Module.ccEffectsMade = true;
  };
  later(step, { timeout: 1000 });
}
Module.onRuntimeInitialized = function () {
  if (ENVIRONMENT_IS_NODE) {
    var code = callMain(process.argv.slice(2));
    process.exitCode = code;
    return;
  }
  var args = (Module.ccArguments || []).concat(['--data-dir', '/save/cannonclimb']);
  callMain(args);
  setTimeout(fetchLateClips, 0);
  makeEffectsAhead();
};
