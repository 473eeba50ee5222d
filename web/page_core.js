// What every part of the page shares (web/page_*.js and web/page.js): its address's parameters,
// the notes in the bar below the picture, the player's choices kept for the next visit, the
// clock that stands still while the tab is hidden, and the measuring log. Runs before the game's
// module starts (emcc --pre-js), before the other parts of the page.
var MorbiPageCore = (function () {
  'use strict';
  const params = new URLSearchParams(location.search);
  const el = (id) => document.getElementById(id);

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
  const clock = {
    now() {
      const t = hiddenSince !== null ? hiddenSince : performance.now();
      return t - hiddenTotal - origin;
    },
    hidden: () => hiddenSince !== null,
    // The tab hidden (true) or shown again (false).
    shown(visible) {
      if (!visible && hiddenSince === null) hiddenSince = performance.now();
      if (visible && hiddenSince !== null) hiddenTotal += performance.now() - hiddenSince;
      if (visible) hiddenSince = null;
    },
  };

  // ---- Measuring log (?log): page times of pictures and tones, as the desktop's logs ---------
  const log = params.has('log') ? { frames: [], tones: [] } : null;
  const LOG_LIMIT = 20000;
  function logged(list, entry) {
    if (list.length < LOG_LIMIT) list.push(entry);
  }

  return { params, el, note, cut, report, settings, remember, setting, clock, log, logged };
})();
