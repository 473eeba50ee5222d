// The page in its class mode, as the class server serves it (morbilantesca-class), loaded after
// the game's script. The game plays at the clock the server gives it, on the class board as it
// is; the keys are handed to the game one at each wait for a key, as the replay runner hands
// them, and recorded so. When the game saves its result, the record goes to the server, which
// replays it and places what the game really gives; the class board it answers with is shown
// beneath the picture. A result the server has not answered is kept in this browser and sent
// again until it is.
'use strict';

(function () {
  if (typeof MorbiPage !== 'object' || typeof Module !== 'object') return;
  const BOARD_DIR = '/board/morbilantesca';
  const BOARD_FILE = BOARD_DIR + '/graduor';
  const PENDING = 'morbilantesca-class-pending';
  const RETRY_MS = 5000;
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
  function pending() {
    try {
      return JSON.parse(localStorage.getItem(PENDING) || '[]');
    } catch (e) {
      return [];
    }
  }
  function keep(list) {
    try {
      localStorage.setItem(PENDING, JSON.stringify(list));
    } catch (e) {}  // no storage: the record lasts as long as the page
  }
  let unsent = pending();
  let sending = false;
  function sendAll() {
    if (sending || !unsent.length) return;
    sending = true;
    const result = unsent[0];
    fetch('api/result', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(result) })
      .then((res) => res.json().then((answer) => ({ status: res.status, answer }), () => ({ status: res.status, answer: {} })))
      .then(({ status, answer }) => {
        sending = false;
        if (status >= 500 || status === 429) throw new Error(answer.error || 'the server answers ' + status);
        unsent.shift();
        keep(unsent);
        if (status === 200) {
          say('Your result is on the class board' + (answer.place ? ', in place ' + answer.place : '') + '. Reload the page for another class game.');
          showBoard(answer.board, answer.place);
        } else {
          say('The class board did not take this result: ' + (answer.error || 'status ' + status) + '.');
        }
        sendAll();
      })
      .catch((e) => {
        sending = false;
        say('The result is not on the class board yet (' + (e.message || e) + '); it is kept here and sent again.');
        setTimeout(sendAll, RETRY_MS);
      });
  }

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
    unsent.push({ session, keys: record.join(' ') });
    keep(unsent);
    say('Sending your result to the class board\u2026');
    sendAll();
  };
  MorbiPage.caption = function (italian, english) {
    if (/Reset the leaderboard\?/.test(english)) {
      italian += '\nIn classe azzera solo la copia di questa pagina: la classifica della classe resta.';
      english += '\nIn class this resets only this page\u2019s copy: the class board stays.';
    }
    return page.caption(italian, english);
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
