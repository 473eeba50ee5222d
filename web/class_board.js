'use strict';
// The class board as the class's pages show it (the game's class mode, the projector's
// standings): its places as a list, every name written as text, never as markup, and the
// points in one format for the page's language, thousands always grouped.
(function () {
  // The page's language: ?lang=it or ?lang=en, else the browser's first that is either.
  function language() {
    const asked = new URLSearchParams(location.search).get('lang');
    if (asked === 'it' || asked === 'en') return asked;
    for (const l of navigator.languages || [navigator.language || '']) {
      if (/^it\b/i.test(l)) return 'it';
      if (/^en\b/i.test(l)) return 'en';
    }
    return 'it';
  }
  // 18000.5 as "18.000,5" in Italian, "18,000.5" in English; two decimals at most, as the game's
  // stakes have; a loss with its minus sign.
  function format(points, lang) {
    const n = Number(points);
    if (!Number.isFinite(n)) return '\u2014';
    const group = lang === 'en' ? ',' : '.';
    const point = lang === 'en' ? '.' : ',';
    const cents = Math.round(Math.abs(n) * 100);
    const whole = String(Math.floor(cents / 100)).replace(/\B(?=(\d{3})+(?!\d))/g, group);
    const rest = cents % 100;
    const fraction = rest === 0 ? '' : point + String(rest).padStart(2, '0').replace(/0$/, '');
    return (n < 0 && cents > 0 ? '-' : '') + whole + fraction;
  }
  // The board's places into the list `list`; the place `marked` (1 to 20) gets `markClass`.
  function showBoard(list, board, lang, marked, markClass) {
    list.replaceChildren(...board.map((entry, i) => {
      const li = document.createElement('li');
      const place = document.createElement('span');
      place.className = 'place';
      place.textContent = (i + 1) + '.';
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = entry.name || '\u2014';
      const points = document.createElement('span');
      points.className = 'points';
      points.textContent = format(entry.points, lang);
      // Blanks between the parts, for a list the page's style lays out as plain lines.
      li.append(place, ' ', name, '  ', points);
      if (marked === i + 1) li.className = markClass || 'new';
      return li;
    }));
  }
  window.MorbiClassBoard = Object.freeze({ language, format, showBoard });
})();
