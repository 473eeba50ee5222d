// Undoes gzip (deflate inside its gzip wrapper) in plain JavaScript, for a browser without
// DecompressionStream: the single-file page keeps the game's script and WebAssembly packed, and
// this is how such a browser unpacks them. It checks the wrapper, every block, the length and
// the CRC-32, and says what is wrong with a damaged input rather than giving wrong bytes.
// Runs as a script of its own in the single page (before its unpacker), and under node in the
// tests (module.exports).
var MorbiInflate = (function () {
  'use strict';
  const LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131,
    163, 195, 227, 258];
  const LENGTH_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
  const DISTANCE_BASE = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537,
    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577];
  const DISTANCE_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13,
    13];
  // The order a dynamic block lists the code lengths' own code lengths in.
  const LENGTHS_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
  const MAX_BITS = 15;

  function damaged(why) {
    return new Error('the packed game is damaged: ' + why);
  }

  // A canonical Huffman code from each symbol's code length (0: not used): how many codes each
  // length has, and the symbols in the order of their codes. A set of lengths that would give
  // two symbols one code is refused; an incomplete one is allowed (a block may use one distance).
  function huffman(lengths) {
    const counts = new Uint16Array(MAX_BITS + 1);
    for (let s = 0; s < lengths.length; ++s) ++counts[lengths[s]];
    counts[0] = 0;
    let left = 1;
    for (let len = 1; len <= MAX_BITS; ++len) {
      left = left * 2 - counts[len];
      if (left < 0) throw damaged('a block\'s code gives two symbols one code');
    }
    const offsets = new Uint16Array(MAX_BITS + 2);
    for (let len = 1; len <= MAX_BITS; ++len) offsets[len + 1] = offsets[len] + counts[len];
    const symbols = new Uint16Array(lengths.length);
    for (let s = 0; s < lengths.length; ++s) {
      if (lengths[s]) symbols[offsets[lengths[s]]++] = s;
    }
    return { counts, symbols };
  }

  function fixedCodes() {
    const lengths = new Uint8Array(288);
    lengths.fill(8, 0, 144);
    lengths.fill(9, 144, 256);
    lengths.fill(7, 256, 280);
    lengths.fill(8, 280, 288);
    return { literals: huffman(lengths), distances: huffman(new Uint8Array(30).fill(5)) };
  }
  let fixed = null;

  /// The bytes deflated in `input` (a Uint8Array), which must come to `size` bytes exactly.
  function inflate(input, size) {
    let at = 0;
    let held = 0;  // bits read from the input but not yet used, the first in the lowest place
    let heldCount = 0;
    const out = new Uint8Array(size);
    let made = 0;

    function bits(n) {
      while (heldCount < n) {
        if (at >= input.length) throw damaged('it ends in the middle of a block');
        held |= input[at++] << heldCount;
        heldCount += 8;
      }
      const value = held & ((1 << n) - 1);
      held >>>= n;
      heldCount -= n;
      return value;
    }
    function decode(code) {
      let value = 0, first = 0, index = 0;
      for (let len = 1; len <= MAX_BITS; ++len) {
        value |= bits(1);
        const count = code.counts[len];
        if (value - count < first) return code.symbols[index + value - first];
        index += count;
        first = (first + count) << 1;
        value <<= 1;
      }
      throw damaged('a code that its block does not define');
    }
    function room(n) {
      if (made + n > size) throw damaged('it unpacks to more than the ' + size + ' bytes it says');
    }
    function stored() {
      held = 0;  // the rest of the byte is padding
      heldCount = 0;
      if (at + 4 > input.length) throw damaged('it ends in a stored block\'s length');
      const len = input[at] | (input[at + 1] << 8);
      const check = input[at + 2] | (input[at + 3] << 8);
      if (len !== (~check & 0xffff)) throw damaged('a stored block\'s length does not match its check');
      at += 4;
      if (at + len > input.length) throw damaged('it ends in the middle of a stored block');
      room(len);
      out.set(input.subarray(at, at + len), made);
      made += len;
      at += len;
    }
    function compressed(literals, distances) {
      for (;;) {
        let symbol = decode(literals);
        if (symbol < 256) {
          room(1);
          out[made++] = symbol;
          continue;
        }
        if (symbol === 256) return;
        symbol -= 257;
        if (symbol >= 29) throw damaged('a length code past the last');
        const len = LENGTH_BASE[symbol] + bits(LENGTH_EXTRA[symbol]);
        const d = decode(distances);
        if (d >= 30) throw damaged('a distance code past the last');
        const distance = DISTANCE_BASE[d] + bits(DISTANCE_EXTRA[d]);
        if (distance > made) throw damaged('a copy from before the start');
        room(len);
        for (let k = 0; k < len; ++k, ++made) out[made] = out[made - distance];
      }
    }
    function dynamic() {
      const literalCount = bits(5) + 257;
      const distanceCount = bits(5) + 1;
      const lengthsCount = bits(4) + 4;
      if (literalCount > 286 || distanceCount > 30) throw damaged('a block with too many codes');
      const lengthLengths = new Uint8Array(19);
      for (let i = 0; i < lengthsCount; ++i) lengthLengths[LENGTHS_ORDER[i]] = bits(3);
      const lengthCode = huffman(lengthLengths);
      const lengths = new Uint8Array(literalCount + distanceCount);
      for (let i = 0; i < lengths.length;) {
        const symbol = decode(lengthCode);
        if (symbol < 16) {
          lengths[i++] = symbol;
          continue;
        }
        let repeated = 0, times;
        if (symbol === 16) {
          if (i === 0) throw damaged('a repeat before any length');
          repeated = lengths[i - 1];
          times = 3 + bits(2);
        } else {
          times = symbol === 17 ? 3 + bits(3) : 11 + bits(7);
        }
        if (i + times > lengths.length) throw damaged('lengths repeated past the block\'s codes');
        lengths.fill(repeated, i, i + times);
        i += times;
      }
      if (!lengths[256]) throw damaged('a block with no end code');
      compressed(huffman(lengths.subarray(0, literalCount)), huffman(lengths.subarray(literalCount)));
    }

    let last = 0;
    while (!last) {
      last = bits(1);
      const type = bits(2);
      if (type === 0) stored();
      else if (type === 1) {
        fixed = fixed || fixedCodes();
        compressed(fixed.literals, fixed.distances);
      } else if (type === 2) dynamic();
      else throw damaged('a block of no known kind');
    }
    if (made !== size) throw damaged('it unpacks to ' + made + ' bytes, not the ' + size + ' it says');
    return out;
  }

  let crcTable = null;
  function crc32(bytes) {
    if (!crcTable) {
      crcTable = new Int32Array(256);
      for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c;
      }
    }
    let c = -1;
    for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
  }

  /// The bytes of one gzip member (a Uint8Array), at most `limit` of them.
  function gunzip(bytes, limit) {
    const n = bytes.length;
    if (n < 18 || bytes[0] !== 0x1f || bytes[1] !== 0x8b) throw damaged('it is not gzip');
    if (bytes[2] !== 8) throw damaged('it is packed by a method other than deflate');
    const flags = bytes[3];
    let at = 10;
    if (flags & 4) at += 2 + (bytes[at] | (bytes[at + 1] << 8));  // extra fields
    for (const flag of [8, 16]) {  // a file name, a comment: each ended by a zero byte
      if (flags & flag) {
        while (at < n && bytes[at]) ++at;
        ++at;
      }
    }
    if (flags & 2) at += 2;  // the header's own check
    if (at > n - 8) throw damaged('its header runs past its end');
    const word = (i) => (bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (bytes[i + 3] << 24)) >>> 0;
    const size = word(n - 4);
    if (size > limit) throw damaged('it says it unpacks to ' + size + ' bytes, more than the ' + limit + ' allowed');
    const out = inflate(bytes.subarray(at, n - 8), size);
    if (crc32(out) !== word(n - 8)) throw damaged('what it unpacks to fails its CRC-32');
    return out;
  }

  return { gunzip, crc32 };
})();

if (typeof module === 'object' && module.exports) module.exports = MorbiInflate;
