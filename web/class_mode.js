// The page in its class mode, as the class server serves it (morbilantesca-class), loaded after
// the game's script. The game's own class client (hosts/web/page_class.h, on
// hosts/classplay/class_run.h, as the window's) decides everything: what to send and when, what
// each answer means, what the player is told. This script only carries its requests (fetch,
// capped in size and time), keeps the results not answered in this browser (one storage key a
// result), and shows what the game says beneath the picture and the class board it lists.
'use strict';

var MorbiClass = (function () {
  if (typeof MorbiPage !== 'object' || typeof Module !== 'object') return undefined;
  const UNSENT = 'morbi.class.unsent.';

  // ---- Beneath the picture ------------------------------------------------------------------
  const notes = document.getElementById('notes');
  const line = document.createElement('div');
  line.id = 'note-class';
  notes.appendChild(line);
  const table = document.createElement('ol');
  table.id = 'class-board';
  table.setAttribute('aria-label', 'Class leaderboard');
  table.hidden = true;
  document.getElementById('bar').after(table);
  const lang = MorbiClassBoard.language();
  for (const id of ['download', 'upload']) {
    const button = document.getElementById(id);
    if (button) button.hidden = true;  // the class board is the server's
  }

  // ---- One request at a time --------------------------------------------------------------------
  // Its whole answer read within `deadlineMs` and `largest` bytes; the game polls for it, and is
  // woken when it comes. No whole answer is 'large', 'late' or 'unreachable:' and the browser's word.
  let answer = null;
  async function exchange(path, body, deadlineMs, largest) {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), deadlineMs);
    try {
      const res = await fetch(path.replace(/^\//, ''), {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body, signal: controller.signal,
      });
      const reader = res.body.getReader();
      const parts = [];
      let bytes = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        bytes += value.length;
        if (bytes > largest) {
          controller.abort();
          return { status: 0, body: '', failure: 'large' };
        }
        parts.push(value);
      }
      const whole = new Uint8Array(bytes);
      let at = 0;
      for (const p of parts) {
        whole.set(p, at);
        at += p.length;
      }
      return { status: res.status, body: new TextDecoder().decode(whole), failure: '' };
    } catch (e) {
      return { status: 0, body: '', failure: controller.signal.aborted ? 'late' : 'unreachable:' + (e.message || e) };
    } finally {
      clearTimeout(timer);
    }
  }
  function send(path, body, deadlineMs, largest) {
    answer = null;
    exchange(path, body, deadlineMs, largest).then((a) => {
      answer = a;
      MorbiPage.wake();
    });
  }

  // ---- Results not answered, kept in this browser -------------------------------------------------
  // Each under a key of its own, so tabs finishing together never write over each other's.
  const inMemory = new Map();  // the same, for a browser that keeps no storage
  function keys() {
    const found = new Set(inMemory.keys());
    try {
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i);
        if (key && key.startsWith(UNSENT)) found.add(key);
      }
    } catch (e) {}
    return [...found];
  }
  function read(key) {
    try {
      const text = localStorage.getItem(key);
      if (text !== null) return text;
    } catch (e) {}
    return inMemory.get(key) || '';
  }
  function keep(name, bytes) {
    const key = UNSENT + name;
    inMemory.set(key, bytes);
    try {
      localStorage.setItem(key, bytes);
    } catch (e) {}  // no storage: the result lasts as long as the page
    return key;
  }
  function forget(key) {
    inMemory.delete(key);
    try {
      localStorage.removeItem(key);
    } catch (e) {}
  }

  return {
    send, answer: () => answer, keep, kept: () => keys().map((where) => ({ where, bytes: read(where) })), forget,
    note: (italian, english) => { line.textContent = lang === 'it' ? italian : english; },
    board: (json, place) => {
      let board;
      try {
        board = JSON.parse(json);
      } catch (e) {
        return;
      }
      if (!Array.isArray(board)) return;
      MorbiClassBoard.showBoard(table, board, lang, Number(place) || undefined, 'mine');
      table.hidden = false;
    },
  };
})();
