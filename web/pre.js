// The page's side of the game (linked ahead of skyrope.js with --pre-js):
// the data folder in IndexedDB, its copies back after saves and when the page
// is hidden, and sound started by the first touch.
var Module = typeof Module !== 'undefined' ? Module : {};

// The progress store's folder: Emscripten's in-memory file system, filled from
// IndexedDB before the game starts (IDBFS) and copied back by skySyncData.
var skyData = { dir: '/data', running: false, again: false, refused: false };

function skyStorageRefused(why) {
  if (skyData.refused) return;
  skyData.refused = true;
  console.warn('skyrope: the browser refuses storage (' + why + '): progress is not kept');
  if (Module.onNoStorage) Module.onNoStorage();
}

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir(skyData.dir);
  if (typeof indexedDB === 'undefined') {
    skyStorageRefused('no IndexedDB');
    return;
  }
  FS.mount(IDBFS, {}, skyData.dir);
  addRunDependency('sky-data');
  FS.syncfs(true, function (err) {
    if (err) skyStorageRefused(err);
    removeRunDependency('sky-data');
  });
});

// Called by the game after each save (sync_data_folder). One copy at a time;
// what is asked for meanwhile is one more copy after it.
Module.skySyncData = function () {
  if (skyData.refused) return;
  if (skyData.running) {
    skyData.again = true;
    return;
  }
  skyData.running = true;
  FS.syncfs(false, function (err) {
    skyData.running = false;
    if (err) {
      skyStorageRefused(err);
      return;
    }
    if (skyData.again) {
      skyData.again = false;
      Module.skySyncData();
    }
  });
};

// A hidden page may be ended without a word: the game saves, and the folder
// is copied back at once.
function skyPageHidden() {
  if (!Module.calledRun || !Module._sky_page_hidden) return;
  Module._sky_page_hidden();
  Module.skySyncData();
}
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') skyPageHidden();
});
window.addEventListener('pagehide', skyPageHidden);

// Browsers keep sound off until a gesture: the first touch, click or key starts it.
function skyStartSound() {
  var sdl = Module.SDL2;
  if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
}
['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
  document.addEventListener(type, skyStartSound, { capture: true, passive: true });
});
