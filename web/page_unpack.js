// The single-file page's start: the game's WebAssembly stands in the page packed (gzip, then
// base64, in a <script type="text/plain"> block that never runs). This starts unpacking it and
// compiling it as it unpacks, while the game's script (which follows this one, as it is) runs;
// the game's module takes the compiled WebAssembly when it asks for it (Module.instantiateWasm).
// The browser's DecompressionStream unpacks it; a browser without one uses web/inflate.js. A page
// whose packed part is damaged or missing says so in the bar below the picture and starts nothing.
(function () {
  'use strict';
  const LIMIT = 64 << 20;  // far above the game's few megabytes: a larger claim is damage

  let failed = false;
  function say(e) {
    console.error(e);
    if (failed) return;
    failed = true;
    const line = document.createElement('div');
    line.id = 'note-unpack';
    line.textContent = 'The game cannot start: ' + (e && e.message ? e.message : e) + '. Download the page again.';
    (document.getElementById('notes') || document.body).appendChild(line);
  }
  function block(id) {
    const found = document.getElementById(id);
    if (!found) throw new Error('the page has lost its part "' + id + '"');
    return { text: found.textContent.trim(), size: Number(found.dataset.bytes) };
  }
  function bytesOf(id, text) {
    try {
      if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
      const chars = atob(text);
      const bytes = new Uint8Array(chars.length);
      for (let i = 0; i < chars.length; ++i) bytes[i] = chars.charCodeAt(i);
      return bytes;
    } catch (e) {
      throw new Error('the packed game is damaged: the page\'s part "' + id + '" is not base64');
    }
  }
  const streams = typeof DecompressionStream === 'function';
  const unpackedStream = (bytes) => new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  const damaged = (id) => () => {
    throw new Error('the packed game is damaged: the page\'s part "' + id + '" does not unpack');
  };
  // The plain bytes of a part, their length checked against the one the page gives.
  async function unpack(id) {
    const part = block(id);
    const packed = bytesOf(id, part.text);
    const plain = streams ? new Uint8Array(await new Response(unpackedStream(packed)).arrayBuffer().catch(damaged(id)))
                          : MorbiInflate.gunzip(packed, LIMIT);
    if (plain.length !== part.size) {
      throw new Error('the packed game is damaged: "' + id + '" unpacks to ' + plain.length + ' bytes, not ' + part.size);
    }
    return plain;
  }
  // The WebAssembly compiled as it unpacks, where the browser can.
  async function compiled() {
    if (streams && typeof WebAssembly.compileStreaming === 'function') {
      const packed = bytesOf('packed-wasm', block('packed-wasm').text);
      const response = new Response(unpackedStream(packed), { headers: { 'Content-Type': 'application/wasm' } });
      return WebAssembly.compileStreaming(response).catch(damaged('packed-wasm'));
    }
    return WebAssembly.compile(await unpack('packed-wasm'));
  }

  const wasm = compiled();
  wasm.catch(say);
  window.Module = {
    instantiateWasm(imports, done) {
      wasm.then((module) => WebAssembly.instantiate(module, imports).then((instance) => {
        done(instance, module);
      })).catch(say);
      return {};  // the exports come later, through done()
    },
  };
})();
