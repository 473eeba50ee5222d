/*
 * Holds the standings page as three fixed texts and builds a fallback page around the class name.
 * The HTML pulls in the style and script by relative name, and the script fills its empty elements
 * from api/board once and then from api/events. The three texts are tied together by element ids
 * and by the class names place, name, points and new, so renaming one means changing the others.
 */
#include "class/standings_page.h"

namespace morbi::classroom {

const std::string& standings_html() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The raw string ends at the first parenthesis followed by a double quote, so the page
  // text must not contain that pair. The script tag is deferred: the script looks up its elements
  // at once and needs the body parsed by then.
  static const std::string page = R"(<!DOCTYPE html>
<html lang="it">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>MORBILANTESCA: classifica della classe</title>
<link rel="stylesheet" href="standings.css">
<script src="standings.js" defer></script>
</head>
<body>
<header><h1 id="class-name">MORBILANTESCA</h1><p id="status">In attesa del server&hellip;</p></header>
<main>
<ol id="places"></ol>
<aside>
<h2>Gioca anche tu</h2>
<img id="qr" src="qr.svg" alt="QR code of the address to play at">
<p id="address"></p>
<h2>Ultimi risultati</h2>
<ul id="newest"></ul>
</aside>
</main>
</body>
</html>
)";
  return page;
}

const std::string& standings_js() {
  static const std::string script = R"('use strict';
// The class's standings for the projector: the board at start, then each new result as the
// server announces it. Every name is written as text, never as markup.
(function () {
  const el = (id) => document.getElementById(id);
  const places = el('places');
  const newest = el('newest');
  function number(points) {
    return Number(points).toLocaleString('it-IT', { maximumFractionDigits: 2 });
  }
  function showBoard(board, marked) {
    places.replaceChildren();
    board.forEach((entry, i) => {
      const li = document.createElement('li');
      const place = document.createElement('span');
      place.className = 'place';
      place.textContent = (i + 1) + '.';
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = entry.name || '\u2014';
      const points = document.createElement('span');
      points.className = 'points';
      points.textContent = number(entry.points);
      li.append(place, name, points);
      if (marked === i + 1) li.className = 'new';
      places.appendChild(li);
    });
  }
  function addNewest(result) {
    const li = document.createElement('li');
    li.textContent = result.name + ': ' + number(result.points) + ' lire' + (result.place ? ' \u2014 ' + result.place + '\u00b0 posto' : '');
    newest.prepend(li);
    while (newest.children.length > 6) newest.lastChild.remove();
  }
  fetch('api/board').then((r) => r.json()).then((info) => {
    el('class-name').textContent = info.class || 'MORBILANTESCA';
    el('address').textContent = info.address || location.origin;
    showBoard(info.board);
  }).catch(() => { el('status').textContent = 'Il server non risponde.'; });
  const events = new EventSource('api/events');
  events.onopen = () => { el('status').textContent = 'Classifica in diretta'; };
  events.onerror = () => { el('status').textContent = 'Collegamento perso: riprovo\u2026'; };
  events.onmessage = (e) => {
    let message;
    try { message = JSON.parse(e.data); } catch (err) { return; }
    if (message.reset) {
      newest.replaceChildren();
      showBoard(message.board);
      return;
    }
    showBoard(message.board, message.place);
    addNewest(message);
  };
})();
)";
  return script;
}

// Sizes are mostly in vh, so the text grows with the height of the projected picture. The places
// flow into two columns, and break-inside keeps an entry from being split between them. The
// separate rule for .place inside .new is needed because the grey set on .place would otherwise
// remain on the yellow bar. The QR code gets a white ground and pixelated scaling to keep its
// edges sharp when enlarged.
const std::string& standings_css() {
  // White on black and bright yellow: the contrast of the bright palette or more, from the back row.
  static const std::string style =
      R"(html, body { margin: 0; height: 100%; background: #000; color: #fff; font: 2.2vh/1.25 system-ui, sans-serif; }
body { display: flex; flex-direction: column; padding: 2vh 3vw; box-sizing: border-box; }
header { display: flex; align-items: baseline; justify-content: space-between; }
h1 { margin: 0 0 1vh; font-size: 5.5vh; color: #ffff55; }
h2 { margin: 1vh 0; font-size: 3vh; color: #ffff55; }
#status { font-size: 2.4vh; color: #ccc; }
main { flex: 1; display: flex; gap: 3vw; min-height: 0; }
ol { flex: 1; margin: 0; padding: 0; list-style: none; columns: 2; column-gap: 4vw; font-size: 3.6vh; }
ol li { display: flex; gap: 1vw; padding: .35vh .6vw; break-inside: avoid; }
ol li .place { width: 2.2em; text-align: right; color: #ccc; }
ol li .name { flex: 1; font-family: ui-monospace, monospace; }
ol li .points { font-variant-numeric: tabular-nums; }
ol li.new { color: #000; background: #ffff55; }
ol li.new .place { color: #000; }
aside { width: 24vw; display: flex; flex-direction: column; }
#qr { width: 22vh; height: 22vh; background: #fff; image-rendering: pixelated; }
#address { font-size: 3vh; font-family: ui-monospace, monospace; margin: 1vh 0 2vh; overflow-wrap: anywhere; }
ul { margin: 0; padding: 0; list-style: none; font-size: 2.6vh; }
ul li { padding: .4vh 0; border-bottom: 1px solid #444; }
)";
  return style;
}

std::string no_game_page(const std::string& class_name) {
  std::string escaped;
  // Works byte by byte, which leaves UTF-8 names whole: bytes of a multi-byte character never
  // equal these ASCII signs. Output goes to a separate string, so an ampersand written by one
  // replacement is not escaped again.
  for (char c : class_name) {
    switch (c) {
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '&': escaped += "&amp;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  // The standings link is relative, so it follows whatever host and port the student used to reach
  // this page.
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>MORBILANTESCA</title></head><body>"
         "<h1>" +
         escaped +
         "</h1><p>The browser game is not built beside this server (build it with "
         "<code>./build.sh web</code>). The window game joins with <code>morbilantesca --class ADDRESS</code>; "
         "the standings are at <a href=\"standings\">standings</a>.</p></body></html>\n";
}

}  // namespace morbi::classroom
