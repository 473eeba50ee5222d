// The keys beneath the picture, for a player with no keyboard (a phone, a tablet): they follow
// what the game waits for, as the kind line of its caption names it. While the title box shows
// (the files loading), one key that skips the title march, as any key typed then does; at a key
// pause one big key; at a reply S and D, or + and −; at the stake the digits and the point; at the name the
// letters a name may hold; at the closing menu S and N. In the observer lab: at its menus the
// choices' digits, at the eigenvalues what a number holds, at its pauses Enter, Esc, F (and R
// after the comparison). Each key is typed as the keyboard's.
// Runs before the page (web/page.js, emcc --pre-js), whose keys (web/page_keys.js) make the
// strip and feed it the captions.
'use strict';

var MorbiKeyStrip = (function () {
  const ENTER = 13;
  const BACKSPACE = 8;
  const ESCAPE = 27;
  // A tap this soon after the keys changed (or after a new screen that waits for any key) is
  // taken for the second tap of a double tap aimed at what was there before, and is no key: one
  // tap answers one pause, and a double tap on Continue types no letter of the name after it.
  const SETTLE_MS = 250;
  // The accented letters a name may hold (the old code page's à è é ì á í ó ú; not ò or ù).
  const NAME_ACCENTS = ['à', 'á', 'è', 'é', 'ì', 'í', 'ó', 'ú'];
  const LETTERS = Array.from('ABCDEFGHIJKLMNOPQRSTUVWXYZ');

  // The game's moments that pass on the clock: nothing is waited for, so no key is offered.
  const PASSING = new Set(['passing', 'hidden-run', 'replay', 'podium']);

  // The observer lab's screens (its kind line's screen=) and their layouts; a refused line keeps
  // its screen's keys. The comparison runs on the clock: it reads Esc, F and R as it runs, but
  // a player is only asked to watch it.
  const LAB_LAYOUTS = new Map([
    ['welcome', 'lab-pause'], ['growing', 'lab-pause'], ['leaving', 'lab-pause'], ['outputs', 'lab-outputs'], ['observability', 'lab-pause'], ['eigenvalues', 'lab-eigenvalues'],
    ['gains', 'lab-pause'], ['start', 'lab-start'], ['noise', 'lab-noise'], ['comparison', 'wait'],
    ['comparison-over', 'lab-over'],
  ]);
  // The digits each lab menu takes: the measured output, the pendulums' start (4 to 6 with the
  // game's own pendulum, 7 to 9 with the full nonlinear one), the noise.
  const LAB_MENU_DIGITS = { 'lab-outputs': '123456789', 'lab-start': '123456789', 'lab-noise': '012' };

  /// The strip's layout for a caption's kind line ("question test=1 slot=1 sphere=1 asks=position").
  function layoutOf(kind) {
    const words = String(kind || '').split(' ');
    const values = {};
    for (const word of words.slice(1)) {
      const eq = word.indexOf('=');
      if (eq > 0) values[word.slice(0, eq)] = word.slice(eq + 1);
    }
    switch (words[0]) {
      case '': return 'wait';  // before the first caption
      case 'question': return values.asks === 'velocity' ? 'signs' : 'sides';
      case 'stake': return 'stake';
      case 'name-entry': return 'name';
      case 'menu-question': return 'yes-no';
      case 'lab': return LAB_LAYOUTS.get(values.screen) || 'continue';
      case 'passing': return values.moment === 'title-box' ? 'skip' : 'wait';
      default: return PASSING.has(words[0]) ? 'wait' : 'continue';  // a screen that waits for any key
    }
  }

  function key(label, code, extra) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'key' + (extra && extra.wide ? ' wide' : '');
    b.tabIndex = -1;  // the keyboard's keys go to the game, never to these
    if (code !== null) b.dataset.code = String(code);
    if (extra && extra.action) b.dataset.action = extra.action;
    if (extra && extra.name) b.setAttribute('aria-label', extra.name);
    const big = document.createElement('span');
    big.textContent = label;
    b.appendChild(big);
    if (extra && extra.hint) {
      const small = document.createElement('small');
      small.textContent = extra.hint;
      b.appendChild(small);
    }
    return b;
  }
  const enterKey = () => key('\u21b5', ENTER, { hint: 'Invio / Enter', name: 'Invio / Enter', wide: true });
  const backKey = () => key('\u232b', BACKSPACE, { name: 'Cancella / Delete' });
  const charKey = (c, hint) => key(c, c.codePointAt(0), hint ? { hint } : null);
  // Esc at the lab: on an empty line or at a pause one screen back; at the first menu it leaves.
  const escKey = (hint) => key('Esc', ESCAPE, { hint, name: 'Esc ' + hint });
  const leaveKey = () => charKey('F', 'fine / leave');

  function keysOf(layout, upper) {
    switch (layout) {
      case 'continue':
        return [key('Continua / Continue', ENTER, { action: 'continue', wide: true })];
      case 'wait':
        return [key('Attendi\u2026 / Wait\u2026', null, { action: 'wait', wide: true })];
      case 'skip':
        return [key('Salta la marcia / Skip the march', ENTER, { action: 'skip', wide: true })];
      case 'over':
        return [key('Ricomincia / Play again', null, { action: 'reload', wide: true })];
      case 'sides':
        return [charKey('S', 'sinistra / left'), charKey('D', 'destra / right'), backKey(), enterKey()];
      case 'signs':
        return [key('+', 43, { hint: 'verso destra / rightwards' }), key('\u2212', 45, { hint: 'verso sinistra / leftwards', name: '-' }),
          backKey(), enterKey()];
      case 'stake':
        return Array.from('1234567890.').map((c) => charKey(c)).concat([backKey(), enterKey()]);
      case 'yes-no':
        return [charKey('S', 's\u00ec / yes'), charKey('N', 'no'), backKey(), enterKey()];
      case 'lab-outputs':
      case 'lab-start':
      case 'lab-noise':
        return Array.from(LAB_MENU_DIGITS[layout]).map((c) => charKey(c))
          .concat([backKey(), escKey(layout === 'lab-outputs' ? 'esce / leave' : 'indietro / back'), enterKey()]);
      case 'lab-eigenvalues':
        return Array.from('1234567890').map((c) => charKey(c))
          .concat([key('\u2212', 45, { name: '-' }), charKey('+'), charKey('i'), charKey(','), charKey('.'),
            key('\u2423', 32, { name: 'Spazio / Space' }), backKey(), escKey('indietro / back'), enterKey()]);
      case 'lab-pause':
        return [enterKey(), escKey('indietro / back'), leaveKey()];
      case 'lab-over':
        return [enterKey(), escKey('indietro / back'), leaveKey(), charKey('R', 'rivedi / replay'),
          charKey('E', 'salva CSV / save CSV')];
      case 'name': {
        const letters = LETTERS.map((c) => charKey(upper ? c : c.toLowerCase()));
        const accents = NAME_ACCENTS.map((c) => charKey(c));  // small only, as the code page has them
        const shift = key('\u21e7', null, { action: 'shift', name: 'Maiuscole / Capitals' });
        shift.setAttribute('aria-pressed', upper ? 'true' : 'false');
        return letters.concat(accents, [shift, backKey(), enterKey()]);
      }
    }
    return [];
  }

  /// The strip in `box`: `push(code)` types a key, `waiting()` says whether the game waits for one;
  /// `marchSkipped` when the game skips the march of itself (?no-march), so the title box offers
  /// no key: one typed then would be kept for the introduction's first pause.
  function create(box, push, waiting, marchSkipped) {
    let layout = '';
    let kind = null;
    let changedAt = -Infinity;
    let upper = true;  // a name starts with a capital

    function draw(next) {
      if (next !== layout) {
        if (next === 'name') upper = true;
        layout = next;
      }
      box.dataset.layout = layout;
      box.replaceChildren(...keysOf(layout, upper));
    }
    const settled = () => performance.now() - changedAt >= SETTLE_MS;

    box.addEventListener('click', (e) => {
      const b = e.target.closest && e.target.closest('button.key');
      if (!b || b.disabled || !box.contains(b)) return;
      b.blur();
      const action = b.dataset.action;
      if (action === 'reload') return location.reload();
      if (action === 'shift') {
        upper = !upper;
        return draw(layout);
      }
      if (action === 'wait') return;
      if (action === 'skip') {
        // One key skips the march; a second would be kept for the introduction's first pause.
        b.disabled = true;
        return push(ENTER);
      }
      if (!settled() || (action === 'continue' && !waiting())) return;
      const code = Number(b.dataset.code);
      const capital = layout === 'name' && code >= 65 && code <= 90;
      push(code);  // the game may take it at once, and its next caption redraw the strip
      if (capital && layout === 'name' && upper) {
        upper = false;  // as a phone's keyboard: one capital, then small letters
        draw(layout);
      }
    });

    return {
      /// A new caption: the keys of what the game now waits for.
      follow(nextKind) {
        if (nextKind === kind) return;
        kind = nextKind;
        let next = layoutOf(kind);
        if (next === 'skip' && marchSkipped) next = 'wait';
        if (next !== layout || next === 'continue') changedAt = performance.now();
        if (next !== layout) draw(next);  // the same keys stay under the finger
      },
      /// A tap on the picture: at a screen that waits for any key, that key.
      tapPicture() {
        if (layout !== 'continue') return false;
        if (waiting() && settled()) push(ENTER);
        return true;
      },
      ended() {
        kind = null;
        draw('over');
      },
      layout: () => layout,
    };
  }

  return { create, layoutOf };
})();
