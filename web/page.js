// The page around the game: the canvas, the sound, the keys, the clock, the leaderboard's
// storage, the keys on screen and the bar below the picture, whose choices (captions, palette,
// sound, keys on screen) the browser keeps for the next visit. Its parts are web/page_core.js
// (what they share), page_screen.js, page_sound.js, page_keys.js, page_board_store.js and
// page_board.js; this one joins them, waits for the game and passes the address's parameters.
// Runs before the game's module starts (emcc --pre-js), after its parts; the browser host
// (hosts/web/web_host_library.js) calls into MorbiPage.
var MorbiPage = (function () {
  'use strict';
  const core = MorbiPageCore;
  const params = core.params;
  const el = core.el;
  const note = core.note;
  const cut = core.cut;
  const report = core.report;
  const clock = core.clock;
  // The parts call each other through `page`, each once all are made.
  const page = { wake: () => wake(), keyArrived: () => keyArrived(), waitingForKey: () => !!(sleeper && sleeper.forInput) };
  const screen = (page.screen = MorbiPageScreen(core, page));
  const sound = (page.sound = MorbiPageSound(core, page));
  const keys = (page.keys = MorbiPageKeys(core, page));
  const board = MorbiPageBoard(core);

  // ---- Waiting ----------------------------------------------------------------------------------
  // A timer sleeps until shortly before the moment; the last few milliseconds pass on messages,
  // which the browser delivers without the clamping of nested timers, so a display lasts its
  // time to the millisecond.
  let sleeper = null;
  const ticker = new MessageChannel();
  ticker.port1.onmessage = () => arm();
  function sleep(wakeMs, forInput, wakeUp) {
    sleeper = { wakeMs, forInput, wakeUp, timer: null };
    if (forInput && keys.pending()) return wake();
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
    if (clock.hidden() || s.wakeMs < 0) return;  // only a key, or the tab shown again
    const left = s.wakeMs - clock.now();
    if (left <= 0) wake();
    else if (left > 6) s.timer = setTimeout(arm, left - 5);
    else ticker.port2.postMessage(0);
  }
  function keyArrived() {
    if (sleeper && sleeper.forInput) wake();
  }
  document.addEventListener('visibilitychange', () => {
    clock.shown(!document.hidden);
    sound.shown(!document.hidden);
    arm();
  });

  // ---- The keyboard: the page's own keys, and the game's --------------------------------------
  window.addEventListener('keydown', (e) => {
    if (e.key === 'F1') {  // the captions' next choice, from anywhere; never the game's, nor the browser's help
      e.preventDefault();
      if (!e.repeat) screen.nextCaptions();
      return;
    }
    if (e.key === 'F12' || e.key === 'F10') {
      e.preventDefault();  // F12 the palette, F10 the sound: the page's, as the window's, from anywhere
      if (!e.repeat) (e.key === 'F12' ? screen.togglePalette : sound.toggleSound)();
      return;
    }
    if (e.target.closest && e.target.closest('#bar')) return;  // the bar's own buttons
    sound.startSound();
    if (e.key === 'F11' || (e.altKey && e.key === 'Enter')) {
      e.preventDefault();
      if (!e.repeat) screen.toggleFullscreen();
      return;
    }
    if (e.isComposing || e.key === 'Dead') return;
    // The browser's shortcuts stay the browser's; AltGr (Ctrl+Alt on some systems) types.
    if ((e.ctrlKey || e.metaKey) && !e.getModifierState('AltGraph')) return;
    const code = keys.codeOf(e);
    if (code === null) return;
    e.preventDefault();
    keys.push(code);
  });

  // ---- The end -------------------------------------------------------------------------------
  let over = false;
  function ended(status, why) {
    over = true;
    keys.ended();
    note('end', why ? 'The game stopped: ' + why + '. Reload the page to start again.' : 'The game has ended. Reload the page to play again.');
  }

  // ---- The bar ------------------------------------------------------------------------------
  function button(id, action) {
    el(id).addEventListener('click', (e) => {
      e.currentTarget.blur();  // keys go back to the game
      action();
    });
  }
  button('captions', screen.nextCaptions);
  button('palette', screen.togglePalette);
  button('sound', sound.toggleSound);
  button('fullscreen', screen.toggleFullscreen);
  button('touch-keys', keys.toggleStrip);
  button('download', board.download);
  button('upload', () => el('upload-file').click());
  el('upload-file').addEventListener('change', (e) => {
    board.upload(e.target.files[0]);
    e.target.value = '';
  });
  sound.showSound();
  keys.showFirstStrip();

  if (typeof WebAssembly !== 'object') note('end', 'This browser cannot run the game (it lacks WebAssembly); a current Chrome, Edge, Firefox or Safari can.');
  Module['onAbort'] = (what) => ended(1, /fetching of the wasm/.test(String(what))
    ? 'morbilantesca.wasm, which belongs beside this page, could not be loaded'
    : 'the game could not go on (' + what + ')');
  Module['preRun'] = (Module['preRun'] || []).concat([board.mountBoard]);
  // The address's parameters are the game's options: ?clock=10:20:30 is --clock 10:20:30; the
  // game reports one it does not take. No option's name or value is longer than a few words, so
  // a longer one is left out here, with one short line, before the game would repeat it.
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

  // The game's start: the voice's figures, the screen's shape and captions and the keys it reads
  // by their names, as its host has them.
  function start(voice, across, down, cycle, language, keyTable) {
    keys.start(keyTable);
    sound.start(voice);
    screen.start(across, down, cycle, language);
  }

  return {
    now: clock.now, show: screen.show, sleep, wake, nextKey: keys.nextKey, tone: sound.tone, blip: sound.blip, ended,
    log: core.log, beginUpdate: board.beginUpdate, endUpdate: board.endUpdate, updateWhy: board.updateWhy, offerFile: board.offerFile, start,
    captions: screen.setCaptions, caption: screen.caption, captionKind: keys.follow, locale: () => navigator.language || '',
    setting: core.setting, paletteChosen: screen.paletteChosen, bright: screen.bright,
    // What a test or a teacher's console can look at.
    probe: () => ({
      frames: screen.frames(), tones: sound.tones(), blips: sound.blips(), consumed: keys.consumed(),
      pending: keys.pending(), over, stored: board.stored(), unstored: board.unstored(),
      waitingForKey: page.waitingForKey(),
      sound: sound.state(),
      captions: screen.captions(),
      palette: screen.bright() ? 'bright' : 'standard', muted: sound.muted(),
      keys: keys.layout(),
    }),
  };
})();
