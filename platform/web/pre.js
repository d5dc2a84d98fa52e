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
Module.onRuntimeInitialized = function () {
  if (ENVIRONMENT_IS_NODE) {
    var code = callMain(process.argv.slice(2));
    process.exitCode = code;
    return;
  }
  var args = (Module.ccArguments || []).concat(['--data-dir', '/save/cannonclimb']);
  callMain(args);
};
