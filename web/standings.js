'use strict';
// The class's standings for the projector: the board's twenty places, how many joined, play
// and finished, the class's answers to each kind of question right and wrong, and the newest
// results, at start from the server and then as it announces each result. Every name is
// written as text, never as markup.
(function () {
  const board = window.MorbiClassBoard;
  const lang = board.language();
  const LABELS = {
    it: {
      title: 'MORBILANTESCA: classifica della classe', waiting: 'In attesa del server\u2026', live: 'Classifica in diretta',
      lost: 'Collegamento perso: riprovo\u2026', silent: 'Il server non risponde.', board: 'Classifica', class: 'La classe',
      joined: 'Entrati', playing: 'Giocano', finished: 'Partite finite', answers: 'Risposte della classe',
      play: 'Gioca anche tu', newest: 'Ultimi risultati', qr: 'Codice QR dell\u2019indirizzo per giocare',
      right: 'giuste', wrong: 'sbagliate', place: (n) => n + '\u00b0 posto', off: 'fuori classifica',
      lesson: 'La lezione: il carrello da solo dice tutto lo stato, anche dove sono le sfere e come si muovono.',
      kinds: ['Posizione di S1', 'Posizione di S2', 'Velocit\u00e0 di S1', 'Velocit\u00e0 di S2'],
    },
    en: {
      title: 'MORBILANTESCA: the class\u2019s standings', waiting: 'Waiting for the server\u2026', live: 'Live standings',
      lost: 'Connection lost: trying again\u2026', silent: 'The server does not answer.', board: 'Leaderboard',
      class: 'The class', joined: 'Joined', playing: 'Playing', finished: 'Games finished', answers: 'The class\u2019s answers',
      play: 'Play too', newest: 'Newest results', qr: 'QR code of the address to play at',
      right: 'right', wrong: 'wrong', place: (n) => 'place ' + n, off: 'not on the board',
      lesson: 'The lesson: the cart alone tells the whole state, where the spheres are and how they move too.',
      kinds: ['Position of S1', 'Position of S2', 'Velocity of S1', 'Velocity of S2'],
    },
  }[lang];
  const el = (id) => document.getElementById(id);
  document.documentElement.lang = lang;
  document.title = LABELS.title;
  for (const node of document.querySelectorAll('[data-label]')) node.textContent = LABELS[node.dataset.label];
  el('qr').alt = LABELS.qr;
  const places = el('places');
  const newest = el('newest');
  const KINDS = ['p1', 'p2', 'v1', 'v2'];

  function showCounts(counts) {
    if (!counts) return;
    for (const id of ['joined', 'playing', 'finished']) el(id).textContent = board.format(counts[id], lang);
    const bars = el('bars');
    bars.replaceChildren(...KINDS.map((kind, i) => {
      const tally = (counts.kinds || []).find((k) => k.kind === kind) || { right: 0, wrong: 0 };
      const li = document.createElement('li');
      li.dataset.kind = kind;
      const label = document.createElement('span');
      label.className = 'kind';
      label.textContent = LABELS.kinds[i];
      const bar = document.createElement('span');
      bar.className = 'bar';
      const all = tally.right + tally.wrong;
      const right = document.createElement('span');
      right.className = 'right';
      right.style.width = (all ? (100 * tally.right) / all : 0) + '%';
      const wrong = document.createElement('span');
      wrong.className = 'wrong';
      wrong.style.width = (all ? (100 * tally.wrong) / all : 0) + '%';
      bar.append(right, wrong);
      const figures = document.createElement('span');
      figures.className = 'figures';
      figures.textContent = board.format(tally.right, lang) + ' ' + LABELS.right + ' \u00b7 ' +
        board.format(tally.wrong, lang) + ' ' + LABELS.wrong;
      li.append(label, bar, figures);
      return li;
    }));
  }
  function addNewest(result) {
    const li = document.createElement('li');
    li.textContent = result.name + ': ' + board.format(result.points, lang) + ' lire \u2014 ' +
      (result.place ? LABELS.place(result.place) : LABELS.off);
    newest.prepend(li);
    while (newest.children.length > 6) newest.lastChild.remove();
  }

  fetch('api/board').then((r) => r.json()).then((info) => {
    el('class-name').textContent = info.class || 'MORBILANTESCA';
    el('address').textContent = info.address || location.origin;
    board.showBoard(places, info.board, lang);
    newest.replaceChildren();
    for (const result of info.newest || []) addNewest(result);
    showCounts(info.counts);
  }).catch(() => { el('status').textContent = LABELS.silent; });
  const events = new EventSource('api/events');
  events.onopen = () => { el('status').textContent = LABELS.live; };
  events.onerror = () => { el('status').textContent = LABELS.lost; };
  events.onmessage = (e) => {
    let message;
    try { message = JSON.parse(e.data); } catch (err) { return; }
    showCounts(message.counts);
    if (message.reset) {
      newest.replaceChildren();
      board.showBoard(places, message.board, lang);
    } else if (message.board) {
      board.showBoard(places, message.board, lang, message.place);
      if ('name' in message) addNewest(message);  // a board alone: the server hears the class again
    }
  };
})();
