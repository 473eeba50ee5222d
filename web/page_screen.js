// The page's picture and what is said beside it: the canvas at the old monitor's shape, full
// screen, the caption beneath the picture, the page's keys named in the bar, and the palette.
// The shape, the captions' cycle and the browser's language come from the game at its start
// (start()), as its own host knows them. Part of the page (web/page.js), run before the game's
// module (emcc --pre-js).
var MorbiPageScreen = function (core, page) {
  'use strict';
  const el = core.el;
  const note = core.note;
  const remember = core.remember;
  const log = core.log;
  const logged = core.logged;
  const canvas = el('screen');
  const stage = el('stage');
  const play = el('play');
  const picture = canvas.getContext('2d', { alpha: false });

  // ---- The picture ----------------------------------------------------------------------------
  let shape = null;  // { across, down }: the monitor's proportions, from the game
  let pixels = null;
  let frames = 0;
  function fit() {
    if (!shape) return;  // nothing is drawn before the game starts
    const w = stage.clientWidth, h = stage.clientHeight;
    let pw = w, ph = Math.floor(w * shape.down / shape.across);
    if (ph > h) {
      ph = h;
      pw = Math.floor(h * shape.across / shape.down);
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
  let captionNext = {};  // each choice's next as the host key steps, from the game
  let captionChoice = 'off';
  let captionText = { it: '', en: '' };
  let captionKind = '';
  // The title's caption names the page's keys on its last line (F1, F11, F12, F10); a player
  // with no keyboard has none of them, and the bar's buttons do their work.
  const namesPageKeys = (kind) => /^passing moment=title-/.test(kind);
  const keyboardMain = () => !page.keys || page.keys.keyboardMain();
  function showCaption() {
    const box = el('caption');
    el('captions').textContent = 'Captions: ' + CAPTION_NAMES[captionChoice];
    showHostKeys();
    box.hidden = captionChoice === 'off';
    if (box.hidden) return;
    box.lang = captionChoice;
    let lines = captionText[captionChoice] ? captionText[captionChoice].split('\n') : [];
    if (namesPageKeys(captionKind) && !keyboardMain()) lines = lines.filter((line, i) => i !== 2);
    box.replaceChildren(...lines.map((text, i) => {
      const line = document.createElement(i === 0 ? 'strong' : 'div');
      line.textContent = text;
      return line;
    }));
  }
  function setCaptions(choice) {
    captionChoice = choice in CAPTION_NAMES ? choice : 'off';
    showCaption();
  }
  function caption(italian, english, kind) {
    captionText = { it: italian, en: english };
    captionKind = kind || '';
    showCaption();
  }
  // A choice the player makes is kept; the one the game starts with is not. Before the game
  // starts there is no caption to choose.
  function nextCaptions() {
    if (!(captionChoice in captionNext)) return;
    setCaptions(captionNext[captionChoice]);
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
  let browserLanguage = 'en';  // the language of the browser's locale, as the game reads it
  function showHostKeys() {
    if (!keyboardMain()) return note('keys', '');
    const language = captionChoice !== 'off' ? captionChoice : browserLanguage;
    note('keys', HOST_KEYS[language](bright, page.sound.muted()));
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
    page.wake();  // the game draws the screen again in the new colours, and waits on
  }

  // What the game tells at its start: the monitor's shape, the order F1 steps the captions in
  // ("it en off": each choice's next is the one after it) and the browser's language.
  function start(across, down, cycle, language) {
    shape = { across, down };
    play.style.setProperty('--shape', across + ' / ' + down);
    const order = cycle.split(' ');
    captionNext = {};
    order.forEach((choice, i) => { captionNext[choice] = order[(i + 1) % order.length]; });
    browserLanguage = language in HOST_KEYS ? language : 'en';
    fit();
    showHostKeys();
  }

  return {
    stage, play, fit, show, toggleFullscreen, setCaptions, caption, nextCaptions, showHostKeys, paletteChosen,
    keyboardChanged: showCaption,
    togglePalette, start, frames: () => frames, captions: () => captionChoice, bright: () => bright,
  };
};
