// The page's side of the game's class client (hosts/web/page_class.cpp): the requests, the
// results kept in the browser and the lines beneath the picture, all in web/class_mode.js, which
// only the class server's page loads.
mergeInto(LibraryManager.library, {
  morbi_class_active: function () {
    return typeof MorbiClass === 'object' ? 1 : 0;
  },
  morbi_class_origin: function (buffer, size) {
    stringToUTF8(location.origin, buffer, size);
  },
  morbi_class_send: function (path, body, deadlineMs, largest) {
    MorbiClass.send(UTF8ToString(path), UTF8ToString(body), deadlineMs, largest);
  },
  // -1 while the answer is on its way; else the bytes its body needs (written in `body` when
  // they fit), its status in `status`, and why no whole answer came in `failure`.
  morbi_class_answer: function (status, body, size, failure, failureSize) {
    var answer = MorbiClass.answer();
    if (!answer) return -1;
    HEAP32[status >> 2] = answer.status;
    var needed = lengthBytesUTF8(answer.body) + 1;
    if (needed <= size) stringToUTF8(answer.body, body, size);
    stringToUTF8(answer.failure, failure, failureSize);
    return needed;
  },
  morbi_class_keep: function (name, bytes, where, size) {
    stringToUTF8(MorbiClass.keep(UTF8ToString(name), UTF8ToString(bytes)), where, size);
  },
  morbi_class_kept_count: function () {
    MorbiClass.keptNow = MorbiClass.kept();
    return MorbiClass.keptNow.length;
  },
  morbi_class_kept_at: function (i, where, whereSize, bytes, bytesSize) {
    var kept = MorbiClass.keptNow[i];
    stringToUTF8(kept.where, where, whereSize);
    if (lengthBytesUTF8(kept.bytes) < bytesSize) stringToUTF8(kept.bytes, bytes, bytesSize);
    else stringToUTF8('', bytes, bytesSize);
  },
  morbi_class_forget: function (where) {
    MorbiClass.forget(UTF8ToString(where));
  },
  morbi_class_note: function (italian, english) {
    MorbiClass.note(UTF8ToString(italian), UTF8ToString(english));
  },
  morbi_class_board: function (json, place) {
    MorbiClass.board(UTF8ToString(json), UTF8ToString(place));
  },
});
