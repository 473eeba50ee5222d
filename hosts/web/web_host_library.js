// The page's side of the browser host (hosts/web/web_host.cpp): each function hands over to
// the page (web/page.js and its parts, web/page_*.js), which owns the canvas, the sound, the
// keys and the clock.
mergeInto(LibraryManager.library, {
  // The game's start: how its voice sounds (hosts/sdl/tone_synth.h's figures), the monitor's
  // shape, the order the captions' key steps through, the browser's language as the game reads it.
  morbi_page_start: function (amplitude, rampS, highestHz, silentHz, relatchS, blipHz, blipS, blipAmplitude,
                              across, down, cycle, language) {
    MorbiPage.start({ amplitude: amplitude, rampS: rampS, highestHz: highestHz, silentHz: silentHz, relatchS: relatchS,
                      blipHz: blipHz, blipS: blipS, blipAmplitude: blipAmplitude },
                    across, down, UTF8ToString(cycle), UTF8ToString(language));
  },
  morbi_page_now_ms: function () {
    return MorbiPage.now();
  },
  // A character's code point, or -1 for a key the page names (web/page.js), its name written in `name`.
  morbi_page_next_key: function (room, name, size) {
    var key = MorbiPage.nextKey(room);
    if (typeof key !== 'string') return key;
    stringToUTF8(key, name, size);
    return -1;
  },
  morbi_page_show: function (rgb, width, height) {
    MorbiPage.show(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
  },
  morbi_page_sleep: function (wakeMs, forInput) {
    return Asyncify.handleSleep(function (wakeUp) {
      MorbiPage.sleep(wakeMs, forInput !== 0, wakeUp);
    });
  },
  morbi_page_tone: function (startS, hz, seconds) {
    MorbiPage.tone(startS, hz, seconds);
  },
  morbi_page_blip: function () {
    MorbiPage.blip();
  },
  // An update of the program's files: the page locks and reads the stored folder first, and
  // stores what changed after (web/page_board.js); both wait for the browser's storage.
  morbi_page_begin_update: function (path) {
    var name = UTF8ToString(path);
    return Asyncify.handleSleep(function (wakeUp) {
      MorbiPage.beginUpdate(name, wakeUp);
    });
  },
  morbi_page_end_update: function (changed) {
    return Asyncify.handleSleep(function (wakeUp) {
      MorbiPage.endUpdate(changed !== 0, wakeUp);
    });
  },
  // A file the player takes elsewhere (the lab's run as CSV), offered as a download.
  morbi_page_download: function (name, bytes, size) {
    MorbiPage.offerFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
  },
  morbi_page_update_why: function (buffer, size) {
    stringToUTF8(MorbiPage.updateWhy(), buffer, size);
  },
  morbi_page_captions: function (choice) {
    MorbiPage.captions(UTF8ToString(choice));
  },
  morbi_page_caption: function (kind, italian, english) {
    const kindLine = UTF8ToString(kind);
    MorbiPage.caption(UTF8ToString(italian), UTF8ToString(english), kindLine);
    MorbiPage.captionKind(kindLine);
  },
  morbi_page_locale: function (buffer, size) {
    stringToUTF8(MorbiPage.locale(), buffer, size);
  },
  morbi_page_setting: function (name, buffer, size) {
    stringToUTF8(MorbiPage.setting(UTF8ToString(name)), buffer, size);
  },
  morbi_page_palette_chosen: function (bright) {
    MorbiPage.paletteChosen(bright !== 0);
  },
  morbi_page_palette: function () {
    return MorbiPage.bright() ? 1 : 0;
  },
});

mergeInto(LibraryManager.library, {
  morbi_page_ended: function (status, why) {
    MorbiPage.ended(status, UTF8ToString(why));
  },
});
