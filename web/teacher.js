'use strict';
// The teacher's page: the secret typed once, kept in this tab's session storage (never in an
// address) and sent in the body of each post; the class's players and games, the board reset,
// the journal as CSV and the board as the game's own file. Names are written as text only.
(function () {
  const board = window.MorbiClassBoard;
  const lang = board.language();
  const KEPT = 'morbilantesca-teacher';
  const LABELS = {
    it: {
      title: 'MORBILANTESCA: la pagina del docente', secretLabel: 'Il segreto del docente', open: 'Apri',
      secretWhere: 'Il segreto \u00e8 nel file che il server nomina sul suo terminale (\u2026.class-secret).',
      joined: 'Entrati', playing: 'Giocano', finished: 'Partite finite', journal: 'Partite nel registro',
      refresh: 'Aggiorna', csv: 'Scarica il registro (CSV)', boardFile: 'Scarica la classifica', reset: 'Azzera la classifica',
      leave: 'Esci', players: 'Partecipanti', name: 'Nome', games: 'Partite', best: 'Migliore', last: 'Ultima',
      gamesTitle: 'Partite', time: 'Ora', game: 'N.', answers: 'Risposte giuste', winnings: 'Vincita', placed: 'Posto',
      wrong: 'Segreto errato.', tooMany: 'Troppi tentativi: aspetta un minuto.', silent: 'Il server non risponde.',
      confirm: 'Azzerare la classifica della classe? La classifica di ora resta in una copia accanto.',
      resetDone: 'Classifica azzerata; la precedente \u00e8 conservata accanto.', shown: 'Aggiornato alle ', none: '\u2014',
    },
    en: {
      title: 'MORBILANTESCA: the teacher\u2019s page', secretLabel: 'The teacher\u2019s secret', open: 'Open',
      secretWhere: 'The secret is in the file the server names on its terminal (\u2026.class-secret).',
      joined: 'Joined', playing: 'Playing', finished: 'Games finished', journal: 'Games in the journal',
      refresh: 'Refresh', csv: 'Download the journal (CSV)', boardFile: 'Download the board', reset: 'Reset the board',
      leave: 'Leave', players: 'Players', name: 'Name', games: 'Games', best: 'Best', last: 'Last',
      gamesTitle: 'Games', time: 'Time', game: 'No.', answers: 'Answers right', winnings: 'Winnings', placed: 'Place',
      wrong: 'Wrong secret.', tooMany: 'Too many tries: wait a minute.', silent: 'The server does not answer.',
      confirm: 'Reset the class board? The board as it is now is kept in a copy beside it.',
      resetDone: 'The board is reset; the one before is kept beside it.', shown: 'Shown at ', none: '\u2014',
    },
  }[lang];
  const el = (id) => document.getElementById(id);
  document.documentElement.lang = lang;
  document.title = LABELS.title;
  for (const node of document.querySelectorAll('[data-label]')) node.textContent = LABELS[node.dataset.label];

  function secret() {
    try { return sessionStorage.getItem(KEPT) || ''; } catch (e) { return memory; }
  }
  let memory = '';
  function keep(value) {
    memory = value;
    try {
      if (value) sessionStorage.setItem(KEPT, value); else sessionStorage.removeItem(KEPT);
    } catch (e) {}  // no storage: kept as long as the page
  }
  function say(text, bad) {
    el('status').textContent = text;
    el('status').className = bad ? 'bad' : '';
  }
  function post(path) {
    return fetch(path, {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ secret: secret() }),
      cache: 'no-store',
    }).then((res) => {
      if (res.status === 403) { keep(''); showDoor(); throw new Error(LABELS.wrong); }
      if (res.status === 429) throw new Error(LABELS.tooMany);
      if (!res.ok) return res.json().then((a) => { throw new Error(a.error || String(res.status)); });
      return res;
    });
  }
  function showDoor() {
    el('door').hidden = false;
    el('desk').hidden = true;
    el('secret').value = '';
    el('secret').focus();
  }
  function cell(row, text, className) {
    const td = document.createElement('td');
    td.textContent = text;
    if (className) td.className = className;
    row.appendChild(td);
  }
  function show(info) {
    el('door').hidden = true;
    el('desk').hidden = false;
    el('class-name').textContent = info.class || 'MORBILANTESCA';
    for (const id of ['joined', 'playing', 'finished']) el(id).textContent = board.format(info.counts[id], lang);
    el('journal').textContent = board.format(info.journal, lang);
    el('players').tBodies[0].replaceChildren(...info.players.map((p) => {
      const tr = document.createElement('tr');
      cell(tr, p.name || LABELS.none, 'name');
      cell(tr, board.format(p.games, lang), 'number');
      cell(tr, board.format(p.best, lang), 'number');
      cell(tr, board.format(p.last, lang), 'number');
      return tr;
    }));
    el('games').tBodies[0].replaceChildren(...info.games.map((g) => {
      const tr = document.createElement('tr');
      cell(tr, g.time);
      cell(tr, g.name || LABELS.none, 'name');
      cell(tr, String(g.game), 'number');
      cell(tr, g.right + '/' + g.asked, 'number');
      cell(tr, board.format(g.winnings, lang), 'number');
      cell(tr, g.place ? String(g.place) : LABELS.none, 'number');
      return tr;
    }));
    say(LABELS.shown + new Date().toLocaleTimeString(lang === 'en' ? 'en-GB' : 'it-IT'));
  }
  function refresh() {
    return post('api/teacher').then((res) => res.json()).then(show).catch((e) => say(e.message || LABELS.silent, true));
  }
  function download(path, fallback) {
    post(path).then((res) => {
      const named = /filename="([^"]+)"/.exec(res.headers.get('Content-Disposition') || '');
      return res.blob().then((blob) => {
        const a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = named ? named[1] : fallback;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 60000);
      });
    }).catch((e) => say(e.message || LABELS.silent, true));
  }
  el('door').addEventListener('submit', (e) => {
    e.preventDefault();
    keep(el('secret').value.trim());
    el('secret').value = '';
    refresh();
  });
  el('refresh').addEventListener('click', refresh);
  el('csv').addEventListener('click', () => download('api/teacher/journal', 'journal.csv'));
  el('board-file').addEventListener('click', () => download('api/teacher/board', 'graduor'));
  el('reset').addEventListener('click', () => {
    if (!window.confirm(LABELS.confirm)) return;
    post('api/reset').then(() => { say(LABELS.resetDone); return refresh(); })
      .then(() => say(LABELS.resetDone)).catch((e) => say(e.message || LABELS.silent, true));
  });
  el('leave').addEventListener('click', () => { keep(''); showDoor(); say(''); });
  if (secret()) refresh(); else showDoor();
})();
