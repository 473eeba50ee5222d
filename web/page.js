// The page around the game: the canvas, the sound, the keys, the clock, the leaderboard's
// storage, the keys on screen (web/key_strip.js) and the bar below the picture, whose choices
// (captions, palette, sound, keys on screen) the browser keeps for the next visit. Runs before
// the game's module starts (emcc --pre-js); the browser host (hosts/web/web_host_library.js)
// calls into MorbiPage.
'use strict';

var MorbiPage = (function () {
  const params = new URLSearchParams(location.search);
  const el = (id) => document.getElementById(id);
  const canvas = el('screen');
  const stage = el('stage');
  const play = el('play');
  const picture = canvas.getContext('2d', { alpha: false });
  const BOARD_DIR = '/board';
  const BOARD_FILE = '/board/morbilantesca/graduor';
  const PASTED = 0x40000000;   // hosts/web/web_keys.h: kPastedKey
  const SILENT_HZ = 32767;
  const AMPLITUDE = 0.25;      // as the desktop's voice: about -12 dBFS
  const RAMP_S = 0.003;        // fade at every start and stop: no clicks
  const LEAD_S = 0.02;         // the first tone after a pause starts this far ahead, never clipped
  const RELATCH_S = 0.02;
  const PASTE_LIMIT = 1024;

  // ---- Notes: one line each, outside the picture ---------------------------------------------
  function note(id, text) {
    let line = el('note-' + id);
    if (!text) {
      if (line) line.remove();
      return;
    }
    if (!line) {
      line = document.createElement('div');
      line.id = 'note-' + id;
      el('notes').appendChild(line);
    }
    line.textContent = text;
  }
  const cut = (text, limit) => (text.length > limit ? text.slice(0, limit - 1) + '\u2026' : text);
  let reports = 0;
  let lastReport = '';
  function report(text) {
    console.warn(text);
    if (text === lastReport) return;  // a save tried again and again says so once
    lastReport = text;
    const line = cut(text.replace(/^morbilantesca: /, ''), 300);
    note('report-' + (reports++ % 3), line.charAt(0).toUpperCase() + line.slice(1));
  }

  // ---- The player's choices, kept in the browser's storage for the next visit --------------
  // Each is read when the page opens; a choice made on the page is written at once, into what
  // is kept now (another tab may have changed another choice meanwhile). Without the storage
  // (a private window, a full disk) a choice lasts until the page is closed.
  const SETTINGS_KEY = 'morbilantesca.page';
  const SETTING_VALUES = { captions: ['it', 'en', 'off'], palette: ['standard', 'bright'], sound: ['on', 'off'], keys: ['on', 'off'] };
  function keptSettings() {
    try {
      const text = localStorage.getItem(SETTINGS_KEY);
      if (!text || text.length > 1024) return {};
      const kept = JSON.parse(text);
      const valid = {};
      for (const name in SETTING_VALUES) {
        if (kept && SETTING_VALUES[name].includes(kept[name])) valid[name] = kept[name];
      }
      return valid;
    } catch (e) {
      return {};  // no storage, or what is kept is not ours: every choice starts as the default
    }
  }
  const settings = keptSettings();
  function remember(name, value) {
    settings[name] = value;
    try {
      const kept = keptSettings();
      kept[name] = value;
      localStorage.setItem(SETTINGS_KEY, JSON.stringify(kept));
    } catch (e) {}  // kept for this visit only
  }
  const setting = (name) => settings[name] || '';

  // ---- The clock: stands still while the tab is hidden ---------------------------------------
  const origin = performance.now();
  let hiddenSince = document.hidden ? origin : null;
  let hiddenTotal = 0;
  function now() {
    const t = hiddenSince !== null ? hiddenSince : performance.now();
    return t - hiddenTotal - origin;
  }

  // ---- Measuring log (?log): page times of pictures and tones, as the desktop's logs ---------
  const log = params.has('log') ? { frames: [], tones: [] } : null;
  const LOG_LIMIT = 20000;
  function logged(list, entry) {
    if (list.length < LOG_LIMIT) list.push(entry);
  }

  // ---- The picture ----------------------------------------------------------------------------
  let pixels = null;
  let frames = 0;
  function fit() {
    const w = stage.clientWidth, h = stage.clientHeight;
    let pw = w, ph = Math.floor(w * 3 / 4);
    if (ph > h) {
      ph = h;
      pw = Math.floor(h * 4 / 3);
    }
    canvas.style.width = pw + 'px';
    canvas.style.height = ph + 'px';
  }
  function show(rgb, width, height) {
    if (canvas.width !== width || canvas.height !== height || !pixels) {
      canvas.width = width;
      canvas.height = height;
      pixels = picture.createImageData(width, height);
    }
    const out = pixels.data;
    for (let i = 0, o = 0; i < rgb.length; i += 3, o += 4) {
      out[o] = rgb[i];
      out[o + 1] = rgb[i + 1];
      out[o + 2] = rgb[i + 2];
      out[o + 3] = 255;
    }
    picture.putImageData(pixels, 0, 0);
    ++frames;
    if (log) logged(log.frames, performance.now());
  }
  // The bar below grows with its notes, so the picture follows its own area, not the window.
  if (window.ResizeObserver) new ResizeObserver(fit).observe(stage);
  else window.addEventListener('resize', fit);

  // Full screen holds the picture and the caption beneath it.
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (play.requestFullscreen) play.requestFullscreen().catch(() => {});
  }

  // ---- The caption: the program's current one as text beneath the picture ------------------
  // Line 1 says what the player does now; screen readers read each new caption (aria-live).
  const CAPTION_NAMES = { it: 'Italiano', en: 'English', off: 'off' };
  const CAPTION_NEXT = { it: 'en', en: 'off', off: 'it' };  // as F1 in the window
  let captionChoice = 'off';
  let captionText = { it: '', en: '' };
  function showCaption() {
    const box = el('caption');
    el('captions').textContent = 'Captions: ' + CAPTION_NAMES[captionChoice];
    showHostKeys();
    box.hidden = captionChoice === 'off';
    if (box.hidden) return;
    box.lang = captionChoice;
    const lines = captionText[captionChoice] ? captionText[captionChoice].split('\n') : [];
    box.replaceChildren(...lines.map((text, i) => {
      const line = document.createElement(i === 0 ? 'strong' : 'div');
      line.textContent = text;
      return line;
    }));
  }
  function setCaptions(choice) {
    captionChoice = choice in CAPTION_NEXT ? choice : 'off';
    showCaption();
  }
  function caption(italian, english) {
    captionText = { it: italian, en: english };
    showCaption();
  }
  // The caption's kind line ("question test=1 slot=1 sphere=1 asks=position"), which says what
  // the game waits for: the keys on screen follow it.
  const captionKind = (kind) => strip.follow(kind);
  // A choice the player makes is kept; the one the game starts with is not.
  function nextCaptions() {
    setCaptions(CAPTION_NEXT[captionChoice]);
    remember('captions', captionChoice);
  }

  // ---- The page's keys, named in the bar ---------------------------------------------------
  // In the captions' language, or the browser's while they are off; F1 names the other
  // language's captions in that language's own words, so whoever cannot read these finds them.
  const HOST_KEYS = {
    it: (bright, muted) => 'Tasti della pagina: F1 English captions \u00b7 F11 schermo intero \u00b7 F12 ' +
      (bright ? 'colori normali' : 'colori vivaci') + ' \u00b7 F10 ' + (muted ? 'audio s\u00ec' : 'audio no'),
    en: (bright, muted) => 'Page keys: F1 twice: sottotitoli in italiano \u00b7 F11 full screen \u00b7 F12 ' +
      (bright ? 'standard palette' : 'bright palette') + ' \u00b7 F10 ' + (muted ? 'unmute' : 'mute'),
  };
  function pageLanguage() {
    if (captionChoice !== 'off') return captionChoice;
    return /^it\b/i.test(navigator.language || '') ? 'it' : 'en';
  }
  function showHostKeys() {
    const language = pageLanguage();
    note('keys', HOST_KEYS[language](bright, muted));
    el('note-keys').lang = language;
  }

  // ---- The palette: the page's choice, drawn with the next picture -------------------------
  let bright = false;
  function paletteChosen(isBright) {
    bright = isBright;
    el('palette').textContent = 'Palette: ' + (bright ? 'bright' : 'standard');
    showHostKeys();
  }
  function togglePalette() {
    paletteChosen(!bright);
    remember('palette', bright ? 'bright' : 'standard');
    if (sleeper) wake();  // the game draws the screen again in the new colours, and waits on
  }

  // ---- Waiting ----------------------------------------------------------------------------------
  // A timer sleeps until shortly before the moment; the last few milliseconds pass on messages,
  // which the browser delivers without the clamping of nested timers, so a display lasts its
  // time to the millisecond.
  let sleeper = null;
  const ticker = new MessageChannel();
  ticker.port1.onmessage = () => arm();
  function sleep(wakeMs, forInput, wakeUp) {
    sleeper = { wakeMs, forInput, wakeUp, timer: null };
    if (forInput && keys.length) return wake();
    arm();
  }
  function wake() {
    const s = sleeper;
    if (!s) return;
    sleeper = null;
    clearTimeout(s.timer);
    s.wakeUp();
  }
  function arm() {
    const s = sleeper;
    if (!s) return;
    clearTimeout(s.timer);
    s.timer = null;
    if (hiddenSince !== null || s.wakeMs < 0) return;  // only a key, or the tab shown again
    const left = s.wakeMs - now();
    if (left <= 0) wake();
    else if (left > 6) s.timer = setTimeout(arm, left - 5);
    else ticker.port2.postMessage(0);
  }

  // ---- Keys ---------------------------------------------------------------------------------------
  const keys = [];
  let consumed = 0;
  const CONTROL = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };
  // The extended keys the game reads, sent by their names; the game maps them to its scan codes
  // (hosts/web/web_keys.cpp).
  const EXTENDED = new Set([
    'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
    'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9',  // F10 is the sound's
  ]);
  // A key is a character's code point (| PASTED when pasted) or an extended key's name.
  function push(code) {
    keys.push(code);
    if (sleeper && sleeper.forInput) wake();
  }
  function nextKey(room) {
    if (!keys.length || (typeof keys[0] === 'number' && (keys[0] & PASTED) && room <= 0)) return 0;
    ++consumed;
    return keys.shift();
  }
  function codeOf(e) {
    if (e.key in CONTROL) return CONTROL[e.key];
    if (EXTENDED.has(e.key)) return e.key;
    const chars = Array.from(e.key);
    return chars.length === 1 ? chars[0].codePointAt(0) : null;
  }
  window.addEventListener('keydown', (e) => {
    if (e.key === 'F1') {  // the captions' next choice, from anywhere; never the game's, nor the browser's help
      e.preventDefault();
      if (!e.repeat) nextCaptions();
      return;
    }
    if (e.key === 'F12' || e.key === 'F10') {
      e.preventDefault();  // F12 the palette, F10 the sound: the page's, as the window's, from anywhere
      if (!e.repeat) (e.key === 'F12' ? togglePalette : toggleSound)();
      return;
    }
    if (e.target.closest && e.target.closest('#bar')) return;  // the bar's own buttons
    startSound();
    if (e.key === 'F11' || (e.altKey && e.key === 'Enter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (e.isComposing || e.key === 'Dead') return;
    // The browser's shortcuts stay the browser's; AltGr (Ctrl+Alt on some systems) types.
    if ((e.ctrlKey || e.metaKey) && !e.getModifierState('AltGraph')) return;
    const code = codeOf(e);
    if (code === null) return;
    e.preventDefault();
    push(code);
  });
  // Text that comes without a usable key press (an on-screen keyboard, an input method) arrives
  // as input into a field that is kept empty. Without the keys on screen a touch on the picture
  // focuses it, which brings up the on-screen keyboard; with a mouse it stays unfocused, so no
  // caret blinks in an idle tab.
  const typing = el('typing');
  const typeText = (text) => Array.from(text || '').forEach((c) => push(c.codePointAt(0)));
  typing.addEventListener('beforeinput', (e) => {
    if (e.inputType === 'insertText') typeText(e.data);
    else if (e.inputType === 'insertLineBreak') push(13);
    else if (e.inputType === 'deleteContentBackward') push(8);
    else if (e.inputType === 'insertCompositionText') return;  // the input method is still composing
    e.preventDefault();
  });
  typing.addEventListener('compositionend', (e) => {
    typeText(e.data);
    typing.value = '';
  });
  let pointer = 'mouse';
  stage.addEventListener('pointerdown', (e) => { pointer = e.pointerType; });
  // A touch on the picture at a screen that waits for any key is that key.
  stage.addEventListener('click', () => {
    if (pointer === 'mouse' || strip.tapPicture()) return;
    if (!stripShown) typing.focus({ preventScroll: true });
  });
  window.addEventListener('paste', (e) => {
    const text = (e.clipboardData && e.clipboardData.getData('text')) || '';
    const chars = Array.from(text.replace(/\r\n?/g, '\n'));
    note('paste', chars.length > PASTE_LIMIT ? 'Only the first ' + PASTE_LIMIT + ' characters of the paste are typed.' : '');
    for (const c of chars.slice(0, PASTE_LIMIT)) push((c === '\n' ? 13 : c.codePointAt(0)) | PASTED);
    e.preventDefault();
  });

  // ---- The keys on screen -------------------------------------------------------------------
  // Shown on a touch screen, or as the player chose with the bar's button; the first touch
  // anywhere shows them on a screen that also has a mouse, unless the player chose otherwise.
  const strip = MorbiKeyStrip.create(el('keys'), push, () => !!(sleeper && sleeper.forInput));
  let stripShown = false;
  function showStrip(shown) {
    stripShown = shown;
    el('keys').hidden = !shown;
    play.classList.toggle('strip', shown);
    el('touch-keys').textContent = 'Keys on screen: ' + (shown ? 'on' : 'off');
    const invitation = el('note-sound');
    if (invitation && SOUND_INVITATIONS.includes(invitation.textContent)) note('sound', SOUND_INVITATIONS[shown ? 1 : 0]);
    fit();
  }
  const coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
  const touchFirst = () => !!(coarse && coarse.matches);
  const stripByDevice = () => {
    if (!settings.keys) showStrip(touchFirst() || stripShown);
  };
  if (coarse && coarse.addEventListener) coarse.addEventListener('change', stripByDevice);
  window.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch' && !settings.keys && !stripShown) showStrip(true);
  }, true);
  function toggleStrip() {
    showStrip(!stripShown);
    remember('keys', stripShown ? 'on' : 'off');
  }

  // ---- Sound ----------------------------------------------------------------------------------
  // Browsers let a page sound only after the player's first key or click.
  const SOUND_INVITATIONS = ['Click or press a key for sound.', 'Tap the screen or press a key for sound.'];
  let audio = null;
  let master = null;   // every voice goes through it: muting silences even a tone already sounding
  let muted = params.has('mute') || settings.sound === 'off';
  let offset = null;   // page sound clock = game clock + offset
  let scheduledTo = 0; // sound-clock time of the end of the last tone scheduled
  let tones = 0;
  function startSound() {
    if (audio) {
      if (audio.state === 'suspended' && hiddenSince === null) audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      note('sound', 'This browser has no sound for the game.');
      return;
    }
    audio = new Context();
    master = audio.createGain();
    master.gain.value = muted ? 0 : 1;
    master.connect(audio.destination);
    if (log) {
      // What reaches the speakers, measured once log.listen() is called: log.peak is the loudest
      // sample since it was last set to 0.
      const meter = audio.createAnalyser();
      const samples = new Float32Array(meter.fftSize);
      master.connect(meter);
      log.peak = 0;
      log.listen = () => setInterval(() => {
        meter.getFloatTimeDomainData(samples);
        for (const v of samples) log.peak = Math.max(log.peak, Math.abs(v));
      }, 10);
    }
    audio.resume().then(() => note('sound', ''));
  }
  // The page's sound on and off: the game plays on as before, its tones unheard.
  function toggleSound() {
    muted = !muted;
    remember('sound', muted ? 'off' : 'on');
    showSound();
    if (master) {  // a fade of a few milliseconds: no click, and then wholly silent
      const at = audio.currentTime;
      master.gain.cancelScheduledValues(at);
      master.gain.setValueAtTime(muted ? 1 : 0, at);
      master.gain.linearRampToValueAtTime(muted ? 0 : 1, at + RAMP_S);
    }
  }
  function showSound() {
    el('sound').textContent = 'Sound: ' + (muted ? 'off' : 'on');
    showHostKeys();
  }
  function tone(startS, hz, seconds) {
    if (log) logged(log.tones, [performance.now(), startS, hz, seconds]);
    if (!audio || audio.state !== 'running') return;
    const at = audio.currentTime;
    // The two clocks are brought together while nothing is scheduled ahead, so the schedule
    // keeps the game's rhythm however the sound device's clock runs.
    const latch = at + LEAD_S - now() / 1000;
    if (offset === null || (scheduledTo <= at && Math.abs(latch - offset) > RELATCH_S)) offset = latch;
    let begin = startS + offset;
    const end = startS + seconds + offset;
    scheduledTo = Math.max(scheduledTo, end);
    if (end <= at) return;  // wholly in the past
    if (begin < at) begin = at;  // late: starts at once and keeps its end
    if (hz === SILENT_HZ || !(hz > 0 && hz < 20000 && hz < audio.sampleRate / 2)) return;
    const voice = audio.createOscillator();
    const level = audio.createGain();
    voice.type = 'square';
    voice.frequency.value = hz;
    const full = Math.min(begin + RAMP_S, end);
    level.gain.setValueAtTime(0, begin);
    level.gain.linearRampToValueAtTime(AMPLITUDE, full);
    level.gain.setValueAtTime(AMPLITUDE, end);
    level.gain.linearRampToValueAtTime(0, end + RAMP_S);
    voice.connect(level).connect(master);
    voice.start(begin);
    voice.stop(end + 2 * RAMP_S);
    ++tones;
  }
  // A key typed into a full buffer: a short sine under a half-sine window.
  const blipWindow = new Float32Array(32).map((_, i) => 0.18 * Math.sin(Math.PI * i / 31));
  let blips = 0;
  function blip() {
    ++blips;
    if (!audio || audio.state !== 'running') return;
    const voice = audio.createOscillator();
    const level = audio.createGain();
    voice.frequency.value = 1760;
    level.gain.value = 0;
    level.gain.setValueCurveAtTime(blipWindow, audio.currentTime, 0.04);
    voice.connect(level).connect(master);
    voice.start();
    voice.stop(audio.currentTime + 0.05);
  }
  window.addEventListener('pointerdown', startSound);

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
      if (audio && audio.state === 'running') audio.suspend();
    } else {
      if (hiddenSince !== null) hiddenTotal += performance.now() - hiddenSince;
      hiddenSince = null;
      if (audio && audio.state === 'suspended') audio.resume();
    }
    arm();
  });

  // ---- The leaderboard in the browser's storage -------------------------------------------
  // /board is kept in IndexedDB, one entry a file as emscripten's IDBFS keeps it, and read whole
  // when the page opens. After that each change of the program's files is one update, which
  // other tabs of the page cannot come between: under a lock all the tabs share (the Web Locks
  // API, where the browser has it) the board's folder is read again from the store into the
  // page's files, the program reads, merges and writes there, and only the files it changed are
  // written back, in one transaction that first checks the folder is still as it was read. When
  // another tab wrote meanwhile (a browser without the lock, or a lock that did not come in
  // time), nothing is written and the program merges again. A stale tab's copy of the folder is
  // never written over the store, so no tab loses another's results or copies set aside.
  const LOCK_NAME = 'morbilantesca-board';
  const LOCK_WAIT_MS = 3000;
  const STORED = 0, AGAIN = 1, FULL = 2, REFUSED = 3;  // hosts/web/web_host.cpp: PageStore
  // A save stopped half-way leaves a temporary file ("graduor.tmp-…"); none is ever stored, and
  // any found in the store (left there by an older page) is removed.
  const isTemporary = (name) => name.includes('.tmp-');
  let stored = false;
  let update = null;      // the update in progress
  let unstored = null;    // the board this tab could not store: its bytes, and why
  let lastWhy = '';

  const folderOf = (path) => path.slice(0, path.lastIndexOf('/'));
  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  function database() {
    return new Promise((resolve, reject) => IDBFS.getDB(BOARD_DIR, (err, db) => {
      if (err) return reject(err);
      // A database the browser closed (its storage cleared) is opened afresh at the next update.
      const forget = () => {
        db.close();
        if (IDBFS.dbs[BOARD_DIR] === db) delete IDBFS.dbs[BOARD_DIR];
      };
      db.onclose = forget;
      db.onversionchange = forget;
      resolve(db);
    }));
  }
  function transaction(db, mode) {
    return db.transaction([IDBFS.DB_STORE_NAME], mode);
  }
  // The folder as stored: its own entry, its files by name, and the temporary files left over.
  function readStored(store, folder, done) {
    const seen = { folder: null, files: new Map(), leftovers: [] };
    store.get(folder).onsuccess = (e) => { seen.folder = e.target.result || null; };
    const range = IDBKeyRange.bound(folder + '/', folder + '0', false, true);  // '0' follows '/'
    store.openCursor(range).onsuccess = (e) => {
      const cursor = e.target.result;
      if (!cursor) return done(seen);
      const name = String(cursor.key).slice(folder.length + 1);
      const entry = cursor.value;
      if (!name.includes('/') && entry && entry.contents) {
        if (isTemporary(name)) seen.leftovers.push(name);
        else seen.files.set(name, entry);
      }
      cursor.continue();
    };
  }
  function readFolder(folder) {
    return database().then((db) => new Promise((resolve, reject) => {
      const tx = transaction(db, 'readonly');
      tx.onabort = () => reject(tx.error || new DOMException('the read was stopped', 'AbortError'));
      readStored(tx.objectStore(IDBFS.DB_STORE_NAME), folder, resolve);
    }));
  }
  // Writes `puts` (name → { contents, mode, timestamp }) and removes `removes` in one
  // transaction, when the folder is still as `read` found it; AGAIN when it is not.
  function writeFolder(folder, read, puts, removes) {
    return database().then((db) => new Promise((resolve, reject) => {
      const tx = transaction(db, 'readwrite');
      const store = tx.objectStore(IDBFS.DB_STORE_NAME);
      let outcome = STORED;
      tx.oncomplete = () => resolve(outcome);
      tx.onabort = () => (outcome === AGAIN ? resolve(AGAIN) : reject(tx.error || outcome));
      readStored(store, folder, (now) => {
        const same = now.files.size === read.files.size &&
          Array.from(read.files).every(([name, entry]) => now.files.has(name) && sameBytes(now.files.get(name).contents, entry.contents));
        if (!same) {
          outcome = AGAIN;
          return tx.abort();
        }
        try {
          if (!now.folder && puts.size) store.put({ timestamp: new Date(), mode: 0o40777 }, folder);
          puts.forEach((file, name) => store.put(file, folder + '/' + name));
          removes.concat(now.leftovers).forEach((name) => store.delete(folder + '/' + name));
        } catch (e) {
          outcome = e;
          tx.abort();
        }
      });
    }));
  }
  // Runs `task` (giving a promise) under the tabs' lock; without it when the browser has no
  // such lock or it does not come in time: the checking transaction is the lock then.
  function withLock(task) {
    const locks = navigator.locks;
    if (!locks || typeof locks.request !== 'function') return task();
    let ran = false;
    const options = typeof AbortSignal.timeout === 'function' ? { signal: AbortSignal.timeout(LOCK_WAIT_MS) } : {};
    try {
      return locks.request(LOCK_NAME, options, () => {
        ran = true;
        return task();
      }).catch((e) => {
        if (ran) throw e;
        return task();
      });
    } catch (e) {
      return task();
    }
  }
  // The page's own files of a folder, by name: what a transaction writes.
  function pageFiles(folder) {
    const files = new Map();
    let names = [];
    try {
      names = FS.readdir(folder);
    } catch (e) {
      return files;  // no folder yet
    }
    for (const name of names) {
      const path = folder + '/' + name;
      const stat = FS.stat(path);
      if (FS.isFile(stat.mode)) files.set(name, { contents: FS.readFile(path), mode: stat.mode, timestamp: new Date(stat.mtime) });
    }
    return files;
  }
  function putFile(folder, name, file) {
    const path = folder + '/' + name;
    FS.writeFile(path, file.contents);
    FS.chmod(path, file.mode);
    const time = new Date(file.timestamp).getTime();
    FS.utime(path, time, time);
  }
  // The page's files of the folder made what `files` holds: the stored ones, or those before an
  // update that was not stored. Files of this tab that are not stored yet stay, but no temporary one.
  function setPageFiles(folder, files, keepOwn) {
    if (files.size) FS.mkdirTree(folder);
    pageFiles(folder).forEach((file, name) => {
      if (isTemporary(name) || (!keepOwn && !files.has(name))) FS.unlink(folder + '/' + name);
    });
    files.forEach((file, name) => {
      let now = null;
      try {
        now = FS.readFile(folder + '/' + name);
      } catch (e) {}
      if (!now || !sameBytes(now, file.contents)) putFile(folder, name, file);
    });
  }
  function why(e) {
    const text = (e && e.name ? e.name + (e.message ? ': ' + e.message : '') : String(e));
    return cut(text, 120);
  }

  // The program is about to read and write a file of the folder (hosts/web/web_host.cpp).
  function beginUpdate(path, wakeUp) {
    if (!stored || !path.startsWith(BOARD_DIR + '/')) return wakeUp(0);
    const folder = folderOf(path);
    withLock(() => new Promise((release) => {
      const start = (read, error) => {
        if (read) setPageFiles(folder, read.files, true);
        update = { path, folder, read, error, before: pageFiles(folder), release };
        wakeUp(0);
      };
      readFolder(folder).then((read) => start(read, null), (e) => start(null, e));
    }));
  }
  // The program has done: `changed` when it wrote or copied a file. Answers STORED, AGAIN (read
  // and merge again), FULL or REFUSED; why() says why, for the program's report.
  function endUpdate(changed, answer) {
    const u = update;
    update = null;
    if (!u) return answer(STORED);
    const after = pageFiles(u.folder);
    const name = u.path.slice(u.folder.length + 1);
    const puts = new Map();
    const done = (code, error) => {
      lastWhy = error ? why(error) : '';
      if (code !== STORED) setPageFiles(u.folder, u.before, false);  // as before the program's change
      if (code === FULL || code === REFUSED) notStored(after.get(name), lastWhy);
      else if (code === STORED && puts.has(name) && unstored) storedAgain();
      u.release();
      answer(code);
    };
    if (!changed) return done(STORED);
    if (u.error) return done(REFUSED, u.error);
    after.forEach((file, other) => {
      const was = u.read.files.get(other);
      if (!isTemporary(other) && !(was && sameBytes(was.contents, file.contents))) puts.set(other, file);
    });
    const removes = Array.from(u.read.files.keys()).filter((name) => !after.has(name));
    writeFolder(u.folder, u.read, puts, removes).then((code) => done(code),
      (e) => done(e && e.name === 'QuotaExceededError' ? FULL : REFUSED, e));
  }
  function notStored(board, reason) {
    if (board) unstored = board.contents;
    note('unstored', 'The leaderboard could not be stored in this browser (' + reason + '). This tab keeps the result ' +
         'and stores it as soon as the browser takes it again: keep the tab open, or use \u201cDownload leaderboard\u201d.');
  }
  function storedAgain() {
    unstored = null;
    note('unstored', 'The leaderboard with the result this tab kept is stored in the browser now.');
  }
  window.addEventListener('beforeunload', (e) => {
    if (!unstored) return;
    e.preventDefault();  // the browser asks before a result that is not stored is lost
    e.returnValue = '';
  });

  function noStorage(why) {
    stored = false;
    note('storage', 'The leaderboard cannot be kept in this browser (' + why + '): it lasts until the page is closed; use \u201cDownload leaderboard\u201d to keep it.');
  }
  // Temporary files that a closed tab or an older page left in the store are removed once.
  function sweepLeftovers() {
    const folder = folderOf(BOARD_FILE);
    return withLock(() => readFolder(folder).then((read) =>
      (read.leftovers.length ? writeFolder(folder, read, new Map(), []) : STORED)));
  }
  function mountBoard() {
    FS.mkdir(BOARD_DIR);
    let available = false;
    try {
      available = typeof indexedDB !== 'undefined' && indexedDB !== null;
    } catch (e) {
      available = false;  // some private windows refuse even to look
    }
    if (!available) return noStorage('no IndexedDB');
    addRunDependency('board');
    let answered = false;
    let mounted = false;
    const finish = (why) => {
      if (answered) return;
      answered = true;
      clearTimeout(timer);
      if (why) {
        if (mounted) {
          try {
            FS.unmount(BOARD_DIR);
          } catch (e) {}
        }
        noStorage(why);
      } else {
        stored = true;
      }
      removeRunDependency('board');
    };
    const timer = setTimeout(() => finish('IndexedDB does not answer'), 5000);
    const failed = (e) => 'IndexedDB: ' + ((e && (e.name || e.message)) || e);
    // A first look in a database of its own: some browsers refuse IndexedDB only when it is
    // opened, and then the game must not wait for the board's own database.
    let probe;
    try {
      probe = indexedDB.open('morbilantesca-probe');
    } catch (e) {
      return finish(failed(e));
    }
    probe.onerror = (e) => {
      e.preventDefault();
      finish(failed(probe.error));
    };
    probe.onsuccess = () => {
      probe.result.close();
      try {
        // The files live in the page's memory as IDBFS keeps them, but without IDBFS's own
        // syncing: the program's fsync would copy the whole folder, stale or half-written,
        // over the store. Only the one reading below and the updates touch the store.
        FS.mount({ mount: (mount) => IDBFS.mount(mount) }, {}, BOARD_DIR);
        mounted = true;
        IDBFS.syncfs(FS.lookupPath(BOARD_DIR).node.mount, true, (err) => {
          if (err) return finish(failed(err));
          const folder = folderOf(BOARD_FILE);
          pageFiles(folder).forEach((file, name) => isTemporary(name) && FS.unlink(folder + '/' + name));
          finish('');
          sweepLeftovers().catch(() => {});  // under the lock, beside the game's first update
        });
      } catch (e) {
        finish(failed(e));
      }
    };
  }

  function stamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds());
  }
  function download() {
    let bytes = unstored;
    if (!bytes) {
      try {
        bytes = FS.readFile(BOARD_FILE);
      } catch (e) {
        return report('There is no leaderboard to download yet.');
      }
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = 'graduor';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  // A board from a file replaces the stored one, which is kept beside it, and the game starts
  // again with the new one (it reads the board only at its start). Both are written in the
  // store under the tabs' lock, from the stored folder as it is, not from this tab's copy.
  const UPLOAD_LIMIT = 65536;  // a leaderboard has about 400 bytes
  function upload(file) {
    if (!file) return;
    if (!stored) return report('This browser keeps no storage, so the game cannot start again with an uploaded leaderboard.');
    const name = cut(file.name, 60);
    const tooLarge = (size) => report('\u201c' + name + '\u201d is not a leaderboard: ' + size + ' bytes, a leaderboard has about 400.');
    if (file.size > UPLOAD_LIMIT) return tooLarge(file.size);
    const folder = folderOf(BOARD_FILE);
    const boardName = BOARD_FILE.slice(folder.length + 1);
    const replace = (bytes, attempt) => withLock(() => readFolder(folder).then((read) => {
      const puts = new Map();
      const now = new Date();
      const old = read.files.get(boardName);
      if (old) {
        let aside = boardName + '.before-upload-' + stamp();
        for (let n = 1; read.files.has(aside); ++n) aside = aside.replace(/(-\d+)?$/, '') + '-' + n;
        puts.set(aside, { contents: old.contents, mode: old.mode, timestamp: now });
      }
      puts.set(boardName, { contents: bytes, mode: old ? old.mode : 0o100644, timestamp: now });
      return writeFolder(folder, read, puts, []);
    })).then((code) => (code === AGAIN && attempt < 10 ? replace(bytes, attempt + 1) : code));
    file.arrayBuffer().then((buffer) => {
      if (buffer.byteLength > UPLOAD_LIMIT) return tooLarge(buffer.byteLength);
      return replace(new Uint8Array(buffer), 0).then((code) => {
        if (code !== STORED) throw new Error('other tabs kept writing the leaderboard');
        note('storage', 'Leaderboard \u201c' + name + '\u201d stored; the game starts again with it.');
        location.reload();
      }, (e) => report('The leaderboard could not be replaced (' + why(e) + ').'));
    }, (e) => report('\u201c' + name + '\u201d could not be read (' + why(e) + ').'));
  }

  // ---- The end -------------------------------------------------------------------------------
  let over = false;
  function ended(status, why) {
    over = true;
    strip.ended();
    note('end', why ? 'The game stopped: ' + why + '. Reload the page to start again.' : 'The game has ended. Reload the page to play again.');
  }

  // ---- The bar ------------------------------------------------------------------------------
  function button(id, action) {
    el(id).addEventListener('click', (e) => {
      e.currentTarget.blur();  // keys go back to the game
      action();
    });
  }
  button('captions', nextCaptions);
  button('palette', togglePalette);
  button('sound', toggleSound);
  button('fullscreen', toggleFullscreen);
  button('touch-keys', toggleStrip);
  button('download', download);
  button('upload', () => el('upload-file').click());
  el('upload-file').addEventListener('change', (e) => {
    upload(e.target.files[0]);
    e.target.value = '';
  });
  showSound();
  showStrip(settings.keys ? settings.keys === 'on' : touchFirst());
  strip.follow('');

  if (typeof WebAssembly !== 'object') note('end', 'This browser cannot run the game (it lacks WebAssembly); a current Chrome, Edge, Firefox or Safari can.');
  Module['onAbort'] = (what) => ended(1, /fetching of the wasm/.test(String(what))
    ? 'morbilantesca.wasm, which belongs beside this page, could not be loaded'
    : 'the game could not go on (' + what + ')');
  Module['preRun'] = (Module['preRun'] || []).concat([mountBoard]);
  // The address's parameters are the game's options: ?clock=10:20:30 is --clock 10:20:30. No
  // option's name or value is longer than a few words, so a longer one is left out here, with
  // one short line, before the game would repeat it.
  const OPTION_LIMIT = 64;
  const OPTIONS_LIMIT = 16;
  Module['arguments'] = [];
  const leftOut = [];
  let options = 0;
  params.forEach((value, name) => {
    if (name === 'log') return;  // the page's own
    if (name.length > OPTION_LIMIT || value.length > OPTION_LIMIT || ++options > OPTIONS_LIMIT) {
      leftOut.push('?' + cut(name, 20) + (value.length > OPTION_LIMIT ? ' (' + value.length + ' characters)' : ''));
      return;
    }
    Module['arguments'].push('--' + name);
    if (value !== '') Module['arguments'].push(value);
  });
  if (leftOut.length) {
    note('options', 'Left out of the address: ' + leftOut.slice(0, 3).join(', ') + (leftOut.length > 3 ? ' and ' + (leftOut.length - 3) + ' more' : '') +
         '; an option and its value have at most ' + OPTION_LIMIT + ' characters each, and the game takes ' + OPTIONS_LIMIT + ' options.');
  }
  Module['print'] = (text) => console.log(text);
  Module['printErr'] = report;

  return {
    now, show, sleep, nextKey, tone, blip, ended, log, beginUpdate, endUpdate, updateWhy: () => lastWhy,
    captions: setCaptions, caption, captionKind, locale: () => navigator.language || '',
    setting, paletteChosen, bright: () => bright,
    // What a test or a teacher's console can look at.
    probe: () => ({
      frames, tones, blips, consumed, pending: keys.length, over, stored, unstored: !!unstored,
      waitingForKey: !!(sleeper && sleeper.forInput),
      sound: audio ? audio.state : 'off',
      captions: captionChoice,
      palette: bright ? 'bright' : 'standard', muted,
      keys: stripShown ? strip.layout() : '',
    }),
  };
})();
