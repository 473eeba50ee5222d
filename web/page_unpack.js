// The single-file page's start: the game's script and its WebAssembly stand in the page packed
// (gzip, then base64, in <script type="text/plain"> blocks that never run); this unpacks both
// with the browser's DecompressionStream (web/inflate.js where the browser has none), hands the
// WebAssembly to the game's module as its binary and runs the script. A page whose packed parts
// are damaged or missing says so in the bar below the picture and starts nothing.
(function () {
  'use strict';
  const LIMIT = 64 << 20;  // far above the game's few megabytes: a larger claim is damage

  function say(text) {
    const line = document.createElement('div');
    line.id = 'note-unpack';
    line.textContent = text;
    (document.getElementById('notes') || document.body).appendChild(line);
  }
  function base64(id) {
    const block = document.getElementById(id);
    if (!block) throw new Error('the page has lost its part "' + id + '"');
    let text;
    try {
      text = atob(block.textContent.trim());
    } catch (e) {
      throw new Error('the page\'s part "' + id + '" is not base64');
    }
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return { bytes, size: Number(block.dataset.bytes) };
  }
  async function unpack(id) {
    const packed = base64(id);
    let plain;
    if (typeof DecompressionStream === 'function') {
      try {
        const stream = new Blob([packed.bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
        plain = new Uint8Array(await new Response(stream).arrayBuffer());
      } catch (e) {
        throw new Error('the packed game is damaged: the page\'s part "' + id + '" does not unpack');
      }
    } else {
      plain = MorbiInflate.gunzip(packed.bytes, LIMIT);
    }
    if (plain.length !== packed.size) {
      throw new Error('the packed game is damaged: "' + id + '" unpacks to ' + plain.length + ' bytes, not ' + packed.size);
    }
    return plain;
  }

  const started = performance.now();
  Promise.all([unpack('packed-script'), unpack('packed-wasm')]).then(([script, wasm]) => {
    window.Module = { wasmBinary: wasm, unpackMs: performance.now() - started };
    const run = document.createElement('script');
    run.textContent = new TextDecoder().decode(script);
    document.body.appendChild(run);
  }).catch((e) => {
    console.error(e);
    say('The game cannot start: ' + (e && e.message ? e.message : e) + '. Download the page again.');
  });
})();
