// The page in its class mode, as the class server serves it (morbilantesca-class), loaded after
// the game's script. The game plays at the clock the server gives it, on the class board as it
// is; the keys are handed to the game one at each wait for a key, as the replay runner hands
// them, and recorded so. When the game saves its result, the record goes to the server, which
// replays it and places what the game really gives; the class board it answers with is shown
// beneath the picture. A result the server has not answered is kept in this browser, one key
// for each result, and sent again until it is.
'use strict';

(function () {
  if (typeof MorbiPage !== 'object' || typeof Module !== 'object') return;
  const BOARD_DIR = '/board/morbilantesca';
  const BOARD_FILE = BOARD_DIR + '/graduor';
  const PENDING = 'morbilantesca-class-pending';
  const RETRY_MS = 5000;
  const ANSWER_MS = 10000;  // the longest a request waits for its whole answer
  // The page's extended keys, by the browser's names, as the key script names them.
  const NAMED = {
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', Home: 'Home', End: 'End',
    PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins', Delete: 'Del',
    F1: 'F1', F2: 'F2', F3: 'F3', F4: 'F4', F5: 'F5', F6: 'F6', F7: 'F7', F8: 'F8', F9: 'F9', F10: 'F10',
  };
  const CONTROLS = { 13: 'Enter', 8: 'Backspace', 27: 'Esc', 9: 'Tab', 32: 'Space' };
  // Code page 437 from 0x80: the characters the game's keyboard can type besides ASCII.
  const UPPER = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

  // A key of the page (a code point or an extended key's name) as a word of the key script; null for one the game would not take.
  function word(code) {
    if (typeof code === 'string') return Object.hasOwn(NAMED, code) ? '<' + NAMED[code] + '>' : null;
    if (code in CONTROLS) return '<' + CONTROLS[code] + '>';
    if (code > 0x20 && code < 0x7f) return String.fromCharCode(code);
    const ch = String.fromCodePoint(code);
    return UPPER.includes(ch) && ch !== '\u00a0' ? ch : null;
  }

  // ---- Lines beneath the picture --------------------------------------------------------------
  const notes = document.getElementById('notes');
  const line = document.createElement('div');
  line.id = 'note-class';
  notes.appendChild(line);
  const say = (text) => { line.textContent = text; };
  const table = document.createElement('ol');
  table.id = 'class-board';
  table.setAttribute('aria-label', 'Class leaderboard');
  table.hidden = true;
  document.getElementById('bar').after(table);
  function showBoard(board, place) {
    table.replaceChildren(...board.map((entry, i) => {
      const row = document.createElement('li');
      row.textContent = (entry.name || '\u2014') + '  ' + Number(entry.points).toLocaleString('it-IT');
      if (place === i + 1) row.className = 'mine';
      return row;
    }));
    table.hidden = false;
  }
  for (const id of ['download', 'upload']) {
    const button = document.getElementById(id);
    if (button) button.hidden = true;  // the class board is the server's
  }

  // ---- Results the server has not answered yet ------------------------------------------------
  // Each kept under a key of its own (UNSENT + its session), so tabs finishing together never
  // write over each other's; a tab sends one only while it holds that key's Web Lock, so two tabs
  // do not send the same one at once. Kept results of earlier games go when the page has joined
  // and whenever the browser is back online.
  const UNSENT = 'morbi.class.unsent.';
  const inMemory = new Map();  // the same, for a browser that keeps no storage
  function unsentKeys() {
    const keys = new Set(inMemory.keys());
    try {
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i);
        if (key && key.startsWith(UNSENT)) keys.add(key);
      }
    } catch (e) {}
    return [...keys];
  }
  function kept(key) {
    try {
      const text = localStorage.getItem(key);
      if (text !== null) {
        const result = JSON.parse(text);
        if (result && typeof result.session === 'string' && typeof result.keys === 'string') return result;
      }
    } catch (e) {}
    return inMemory.get(key) || null;
  }
  function keep(result) {
    const key = UNSENT + result.session;
    inMemory.set(key, result);
    try {
      localStorage.setItem(key, JSON.stringify(result));
    } catch (e) {}  // no storage: the record lasts as long as the page
  }
  function forget(key) {
    inMemory.delete(key);
    try {
      localStorage.removeItem(key);
    } catch (e) {}
  }
  // The list an earlier page kept all its results in, one key each from now on.
  try {
    const list = JSON.parse(localStorage.getItem(PENDING) || '[]');
    if (Array.isArray(list)) for (const r of list) if (r && typeof r.session === 'string' && typeof r.keys === 'string') keep(r);
    localStorage.removeItem(PENDING);
  } catch (e) {}

  function withLock(key, send) {
    if (navigator.locks && navigator.locks.request) return navigator.locks.request(key, { ifAvailable: true }, (lock) => (lock ? send() : null));
    return send();
  }
  // Sends one kept result; null when it is answered for good (or another tab has it), else why not.
  async function sendOne(key) {
    const result = kept(key);
    if (!result) return null;
    let status;
    let answer = {};
    try {
      const res = await fetch('api/result', {
        method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ session: result.session, keys: result.keys }),
        signal: AbortSignal.timeout ? AbortSignal.timeout(ANSWER_MS) : undefined,
      });
      status = res.status;
      answer = await res.json().catch(() => ({}));
    } catch (e) {
      return e.message || String(e);
    }
    if (status >= 500 || status === 429 || status === 408) return answer.error || 'the server answers ' + status;
    forget(key);
    const mine = result.session === session;
    if (status === 200) {
      if (mine) {
        say('Your result is on the class board' + (answer.place ? ', in place ' + answer.place : '') + '. Reload the page for another class game.');
        if (Array.isArray(answer.board)) showBoard(answer.board, answer.place);
      } else {
        say('A result an earlier game kept in this browser is on the class board now.');
        if (Array.isArray(answer.board)) showBoard(answer.board);
      }
    } else {
      say('The class board did not take ' + (mine ? 'this result' : 'a result an earlier game kept') + ': ' + (answer.error || 'status ' + status) + '.');
    }
    return null;
  }
  let sending = false;
  let again = false;  // asked while sending: a result kept meanwhile goes too
  let retry = null;
  async function sendAll() {
    if (sending) {
      again = true;
      return;
    }
    sending = true;
    clearTimeout(retry);
    let failed = null;
    do {
      again = false;
      for (const key of unsentKeys()) {
        const why = await withLock(key, () => sendOne(key));
        if (why) failed = why;
      }
    } while (again && !failed);
    sending = false;
    if (failed) {
      say('The result is not on the class board yet (' + failed + '); it is kept here and sent again.');
      retry = setTimeout(sendAll, RETRY_MS);
    }
  }
  window.addEventListener('online', sendAll);
  // This tab's result sent by another tab of the same browser.
  window.addEventListener('storage', (event) => {
    if (session && event.key === UNSENT + session && event.newValue === null && sent)
      say('Your result is on the class board (sent by another tab of this browser). Reload the page for another class game.');
  });

  // ---- The keys, one at each wait for a key -----------------------------------------------------
  const record = [];
  let session = null;
  let armed = false;
  let sent = false;
  const page = { sleep: MorbiPage.sleep, nextKey: MorbiPage.nextKey, endUpdate: MorbiPage.endUpdate, caption: MorbiPage.caption };
  MorbiPage.sleep = function (wakeMs, forInput, wakeUp) {
    if (forInput) armed = true;
    return page.sleep(wakeMs, forInput, wakeUp);
  };
  MorbiPage.nextKey = function (room) {
    if (!armed) return 0;  // a poll between waits: the replay finds no key there either
    for (;;) {
      const code = page.nextKey(room);
      if (!code) return 0;
      const w = word(code);
      if (w === null) continue;  // the game takes no such key
      armed = false;
      record.push(w);
      return code;
    }
  };
  // The first save of the game is its result (a reset at the closing menu touches only this page's copy):
  // the first update of the board in which the program wrote.
  MorbiPage.endUpdate = function (changed, answer) {
    page.endUpdate(changed, answer);
    if (!changed || sent || !session) return;
    sent = true;
    keep({ session, keys: record.join(' ') });
    say('Sending your result to the class board\u2026');
    sendAll();
  };
  MorbiPage.caption = function (italian, english, kind) {
    if (/Reset the leaderboard\?/.test(english)) {
      italian += '\nIn classe azzera solo la copia di questa pagina: la classifica della classe resta.';
      english += '\nIn class this resets only this page\u2019s copy: the class board stays.';
    }
    return page.caption(italian, english, kind);
  };

  // ---- The start: the server's clock and board, before the game reads them -------------------------
  addRunDependency('class');
  say('Joining the class\u2026');
  function join() {
    fetch('api/start', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' })
      .then((res) => res.json().then((answer) => {
        if (res.status !== 200) throw new Error(answer.error || 'the server answers ' + res.status);
        return answer;
      }))
      .then((answer) => {
        session = answer.session;
        const args = Module['arguments'];
        for (let i = args.indexOf('--clock'); i >= 0; i = args.indexOf('--clock')) args.splice(i, 2);
        args.push('--clock', answer.clock);
        // The class's palette, unless the address chose one (F12 switches it as ever).
        if (answer.palette === 'bright' && !args.includes('--palette')) args.push('--palette', 'bright');
        // The page's own board in the browser's storage stays as it is: this game plays on the class's.
        const before = [].concat(Module['preRun'] || []);
        Module['preRun'] = before.filter((f) => f.name !== 'mountBoard').concat([() => {
          FS.mkdir('/board');
          FS.mkdir(BOARD_DIR);
          FS.writeFile(BOARD_FILE, answer.file);
        }]);
        showBoard(answer.board);
        say('Class: ' + answer['class'] + '. Your result goes on the class board below.');
        removeRunDependency('class');
        sendAll();
      })
      .catch((e) => {
        say('The class server does not answer (' + (e.message || e) + '); trying again\u2026');
        setTimeout(join, RETRY_MS);
      });
  }
  join();
})();
