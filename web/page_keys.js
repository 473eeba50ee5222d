// The page's keys for the game: those typed, those an on-screen keyboard or an input method
// gives as text, a paste, and the keys on screen (web/key_strip.js). The keys the page keeps for
// itself (F1, F10, F11, F12) are web/page.js's. Part of the page, run before the game's module
// (emcc --pre-js).
var MorbiPageKeys = function (core, page) {
  'use strict';
  const el = core.el;
  const note = core.note;
  const settings = core.settings;
  const remember = core.remember;
  const PASTE_LIMIT = 1024;
  const CONTROL = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };
  // The extended keys the game reads, sent by their names; the game maps them to its scan codes
  // (hosts/web/web_keys.cpp).
  const EXTENDED = new Set([
    'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
    'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9',  // F10 is the sound's
  ]);

  // Each key waiting for the game: a character's code point or an extended key's name, and
  // whether it was pasted (pasted keys wait for room in the game's buffer; typed ones do not).
  const keys = [];
  let consumed = 0;
  function push(code, pasted) {
    keys.push({ code, pasted: !!pasted });
    page.keyArrived();
  }
  function nextKey(room) {
    if (!keys.length || (keys[0].pasted && room <= 0)) return 0;
    ++consumed;
    return keys.shift().code;
  }
  // The game's key for a key press; null for one the game does not take.
  function codeOf(e) {
    if (e.key in CONTROL) return CONTROL[e.key];
    if (EXTENDED.has(e.key)) return e.key;
    const chars = Array.from(e.key);
    return chars.length === 1 ? chars[0].codePointAt(0) : null;
  }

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
  const stage = page.screen.stage;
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
    for (const c of chars.slice(0, PASTE_LIMIT)) push(c === '\n' ? 13 : c.codePointAt(0), true);
    e.preventDefault();
  });

  // ---- The keys on screen -------------------------------------------------------------------
  // Shown on a touch screen, or as the player chose with the bar's button; the first touch
  // anywhere shows them on a screen that also has a mouse, unless the player chose otherwise.
  const strip = MorbiKeyStrip.create(el('keys'), push, () => page.waitingForKey(), core.params.has('no-march'));
  let stripShown = false;
  function showStrip(shown) {
    stripShown = shown;
    el('keys').hidden = !shown;
    page.screen.play.classList.toggle('strip', shown);
    el('touch-keys').textContent = 'Keys on screen: ' + (shown ? 'on' : 'off');
    page.sound.invite(shown);
    page.screen.fit();
  }
  const coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
  const touchFirst = () => !!(coarse && coarse.matches);
  const stripByDevice = () => {
    if (!settings.keys) showStrip(touchFirst() || stripShown);
  };
  if (coarse && coarse.addEventListener) coarse.addEventListener('change', stripByDevice);
  let touched = false;
  window.addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'touch') return;
    if (!touched) {
      touched = true;
      page.screen.keyboardChanged();  // a touch screen in use: the page's keys need no naming
    }
    if (!settings.keys && !stripShown) showStrip(true);
  }, true);
  // Whether the player has a keyboard to hand: not on a touch screen, nor once one is touched.
  const keyboardMain = () => !touchFirst() && !touched;
  function toggleStrip() {
    showStrip(!stripShown);
    remember('keys', stripShown ? 'on' : 'off');
  }
  // As the player chose last time, else as the screen is made for.
  function showFirstStrip() {
    showStrip(settings.keys ? settings.keys === 'on' : touchFirst());
    strip.follow('');
  }

  return {
    push, nextKey, codeOf, toggleStrip, showFirstStrip, keyboardMain, follow: (kind) => strip.follow(kind), ended: () => strip.ended(),
    consumed: () => consumed, pending: () => keys.length, layout: () => (stripShown ? strip.layout() : ''),
  };
};
