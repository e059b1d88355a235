// The page's side of the browser back-ends: lasting storage (IDBFS), Web Audio and the
// page's text. Linked into pinspiral.js with --js-library.
mergeInto(LibraryManager.library, {
  // Copies /data to IndexedDB. Calls made while a copy runs are folded into one more
  // copy after it, so the newest files always get there.
  pinspiral_store_sync__deps: ['$FS'],
  pinspiral_store_sync: function () {
    var state = Module.pinspiralSync || (Module.pinspiralSync = {running: false, again: false, done: 0});
    if (state.running) { state.again = true; return; }
    state.running = true;
    FS.syncfs(false, function (err) {
      state.running = false;
      if (err) console.error('pinspiral: could not copy the saves to the browser\'s storage: ' + err);
      else state.done++;
      if (state.again) { state.again = false; _pinspiral_store_sync(); }
    });
  },

  // After an import: the files reach IndexedDB, then the page starts again with them.
  pinspiral_store_sync_then_reload__deps: ['pinspiral_store_sync'],
  pinspiral_store_sync_then_reload: function () {
    _pinspiral_store_sync();
    var state = Module.pinspiralSync;
    var wait = function () {
      if (state.running || state.again) { setTimeout(wait, 20); return; }
      location.reload();
    };
    wait();
  },

  // Calls the game back (pinspiral_web_saves_read) once the saves' folder is back from
  // IndexedDB (web/index.html), never before the call that asked has returned.
  pinspiral_page_after_saves: function () {
    Module.pinspiralSavesRead.then(function () { Module._pinspiral_web_saves_read(); });
  },

  // The settings panel's "Export save" and "Import save" open the page's dialogs.
  pinspiral_page_export: function (text) {
    if (Module.pinspiralExport) Module.pinspiralExport(UTF8ToString(text));
  },
  pinspiral_page_import: function () {
    if (Module.pinspiralImport) Module.pinspiralImport();
  },

  // Web Audio: clips are uploaded once as buffers; one-shots overlap, a source's clip
  // cuts what that source played before. The context starts on the first touch or key.
  pinspiral_audio_clip: function (id, samples, count, rate) {
    var audio = Module.pinspiralAudio;
    if (!audio) return;
    var data = new Float32Array(count);
    var pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    for (var i = 0; i < count; i++) data[i] = pcm[i] / 32768;
    audio.pcm[id] = {data: data, rate: rate};
  },
  pinspiral_audio_play: function (id, source, volume) {
    var audio = Module.pinspiralAudio;
    if (!audio || !audio.context || audio.context.state !== 'running') return;
    var clip = audio.pcm[id];
    if (!clip) return;
    if (!clip.buffer) {
      clip.buffer = audio.context.createBuffer(1, clip.data.length, clip.rate);
      clip.buffer.getChannelData(0).set(clip.data);
    }
    if (source >= 0 && audio.sources[source]) {
      try { audio.sources[source].stop(); } catch (e) {}
      audio.sources[source] = null;
    }
    var node = audio.context.createBufferSource();
    node.buffer = clip.buffer;
    var gain = audio.context.createGain();
    gain.gain.value = volume;
    node.connect(gain);
    gain.connect(audio.master);
    node.start();
    if (source >= 0) audio.sources[source] = node;
  },
  pinspiral_audio_stop: function (source) {
    var audio = Module.pinspiralAudio;
    if (!audio || !audio.sources[source]) return;
    try { audio.sources[source].stop(); } catch (e) {}
    audio.sources[source] = null;
  },
  pinspiral_audio_master: function (volume) {
    var audio = Module.pinspiralAudio;
    if (!audio) return;
    audio.volume = volume;
    if (audio.master) audio.master.gain.value = volume;
  },

  // The summary line of a headless run, shown on the page.
  pinspiral_page_summary: function (text) {
    var line = UTF8ToString(text);
    var out = document.getElementById('summary');
    if (out) { out.textContent = line; out.hidden = false; }
    document.title = 'Pin Spiral: done';
  },
  // A line for the player in the page's message bar (import refused, saves unavailable).
  pinspiral_page_message: function (text) {
    var line = UTF8ToString(text);
    if (Module.pinspiralMessage) Module.pinspiralMessage(line);
  },
});
