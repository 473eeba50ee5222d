// The page's copy of the leaderboard's folder, in the files the program reads and writes
// (emscripten's file system, /board): read from the browser's storage when the page opens,
// each of the program's updates stored through web/page_board_store.js, the result a refusing
// storage did not take kept until it does, and the bar's download and upload. Part of the page
// (web/page.js), run before the game's module (emcc --pre-js).
var MorbiPageBoard = function (core) {
  'use strict';
  const note = core.note;
  const report = core.report;
  const cut = core.cut;
  const BOARD_DIR = MorbiBoardStore.BOARD_DIR;
  const STORED = MorbiBoardStore.STORED;
  const AGAIN = MorbiBoardStore.AGAIN;
  const FULL = MorbiBoardStore.FULL;
  const REFUSED = MorbiBoardStore.REFUSED;
  const isTemporary = MorbiBoardStore.isTemporary;
  const folderOf = MorbiBoardStore.folderOf;
  const sameBytes = MorbiBoardStore.sameBytes;
  const readFolder = MorbiBoardStore.readFolder;
  const storeFolder = MorbiBoardStore.storeFolder;
  const BOARD_FILE = BOARD_DIR + '/morbilantesca/graduor';
  let stored = false;
  let update = null;      // the update in progress
  let unstored = null;    // the board this tab could not store: its bytes
  let lastWhy = '';

  // The page's own files of a folder, by name: what a transaction writes.
  function pageFiles(folder) {
    const files = new Map();
    let names = [];
    try {
      names = FS.readdir(folder);
    } catch (e) {
      return files;  // no folder yet
    }
    for (const name of names) {
      const path = folder + '/' + name;
      const stat = FS.stat(path);
      if (FS.isFile(stat.mode)) files.set(name, { contents: FS.readFile(path), mode: stat.mode, timestamp: new Date(stat.mtime) });
    }
    return files;
  }
  function putFile(folder, name, file) {
    const path = folder + '/' + name;
    FS.writeFile(path, file.contents);
    FS.chmod(path, file.mode);
    const time = new Date(file.timestamp).getTime();
    FS.utime(path, time, time);
  }
  // The page's files of the folder made what `files` holds: the stored ones, or those before an
  // update that was not stored. Files of this tab that are not stored yet stay, but no temporary one.
  function setPageFiles(folder, files, keepOwn) {
    if (files.size) FS.mkdirTree(folder);
    pageFiles(folder).forEach((file, name) => {
      if (isTemporary(name) || (!keepOwn && !files.has(name))) FS.unlink(folder + '/' + name);
    });
    files.forEach((file, name) => {
      let now = null;
      try {
        now = FS.readFile(folder + '/' + name);
      } catch (e) {}
      if (!now || !sameBytes(now, file.contents)) putFile(folder, name, file);
    });
  }
  function why(e) {
    const text = (e && e.name ? e.name + (e.message ? ': ' + e.message : '') : String(e));
    return cut(text, 120);
  }

  // The program is about to read and write a file of the folder (hosts/web/web_host.cpp): the
  // stored folder is read under the lock into the page's files, and the lock is kept until the
  // program has done (endUpdate) and what it changed is stored.
  function beginUpdate(path, wakeUp) {
    if (!stored || !path.startsWith(BOARD_DIR + '/')) return wakeUp(0);
    const folder = folderOf(path);
    const u = { path, folder, read: null, error: null, before: null, finish: null, outcome: null };
    update = u;
    u.outcome = storeFolder(folder, (read) => new Promise((finish) => {
      setPageFiles(folder, read.files, true);
      Object.assign(u, { read, before: pageFiles(folder), finish });
      wakeUp(0);
    }));
    u.outcome.catch((e) => {
      if (u.finish) return;  // a refusal of the storing: endUpdate answers it
      Object.assign(u, { error: e, before: pageFiles(folder) });  // the reading failed
      wakeUp(0);
    });
  }
  // The program has done: `changed` when it wrote or copied a file. Answers STORED, AGAIN (read
  // and merge again), FULL or REFUSED; why() says why, for the program's report.
  function endUpdate(changed, answer) {
    const u = update;
    update = null;
    if (!u) return answer(STORED);
    const after = pageFiles(u.folder);
    const name = u.path.slice(u.folder.length + 1);
    const puts = new Map();
    const done = (code, error) => {
      lastWhy = error ? why(error) : '';
      if (code !== STORED) setPageFiles(u.folder, u.before, false);  // as before the program's change
      if (code === FULL || code === REFUSED) notStored(after.get(name), lastWhy);
      else if (code === STORED && puts.has(name) && unstored) storedAgain();
      answer(code);
    };
    if (!u.finish) return done(changed ? REFUSED : STORED, changed ? u.error : null);
    if (!changed) {
      u.finish(null);  // nothing to store: the lock is let go
      return done(STORED);
    }
    after.forEach((file, other) => {
      const was = u.read.files.get(other);
      if (!isTemporary(other) && !(was && sameBytes(was.contents, file.contents))) puts.set(other, file);
    });
    const removes = Array.from(u.read.files.keys()).filter((name) => !after.has(name));
    u.finish({ puts, removes });
    u.outcome.then((code) => done(code), (e) => done(e && e.name === 'QuotaExceededError' ? FULL : REFUSED, e));
  }
  function notStored(board, reason) {
    if (board) unstored = board.contents;
    note('unstored', 'The leaderboard could not be stored in this browser (' + reason + '). This tab keeps the result ' +
         'and stores it as soon as the browser takes it again: keep the tab open, or use \u201cDownload leaderboard\u201d.');
  }
  function storedAgain() {
    unstored = null;
    note('unstored', 'The leaderboard with the result this tab kept is stored in the browser now.');
  }
  window.addEventListener('beforeunload', (e) => {
    if (!unstored) return;
    e.preventDefault();  // the browser asks before a result that is not stored is lost
    e.returnValue = '';
  });

  function noStorage(why) {
    stored = false;
    note('storage', 'The leaderboard cannot be kept in this browser (' + why + '): it lasts until the page is closed; use \u201cDownload leaderboard\u201d to keep it.');
  }
  // Temporary files that a closed tab or an older page left in the store are removed once.
  function sweepLeftovers() {
    const folder = folderOf(BOARD_FILE);
    return storeFolder(folder, (read) => (read.leftovers.length ? { puts: new Map(), removes: [] } : null));
  }
  function mountBoard() {
    FS.mkdir(BOARD_DIR);
    let available = false;
    try {
      available = typeof indexedDB !== 'undefined' && indexedDB !== null;
    } catch (e) {
      available = false;  // some private windows refuse even to look
    }
    if (!available) return noStorage('no IndexedDB');
    addRunDependency('board');
    let answered = false;
    let mounted = false;
    const finish = (why) => {
      if (answered) return;
      answered = true;
      clearTimeout(timer);
      if (why) {
        if (mounted) {
          try {
            FS.unmount(BOARD_DIR);
          } catch (e) {}
        }
        noStorage(why);
      } else {
        stored = true;
      }
      removeRunDependency('board');
    };
    const timer = setTimeout(() => finish('IndexedDB does not answer'), 5000);
    const failed = (e) => 'IndexedDB: ' + ((e && (e.name || e.message)) || e);
    // A first look in a database of its own: some browsers refuse IndexedDB only when it is
    // opened, and then the game must not wait for the board's own database.
    let probe;
    try {
      probe = indexedDB.open('morbilantesca-probe');
    } catch (e) {
      return finish(failed(e));
    }
    probe.onerror = (e) => {
      e.preventDefault();
      finish(failed(probe.error));
    };
    probe.onsuccess = () => {
      probe.result.close();
      try {
        // The files live in the page's memory as IDBFS keeps them, but without IDBFS's own
        // syncing: the program's fsync would copy the whole folder, stale or half-written,
        // over the store. Only the one reading below and the updates touch the store.
        FS.mount({ mount: (mount) => IDBFS.mount(mount) }, {}, BOARD_DIR);
        mounted = true;
        IDBFS.syncfs(FS.lookupPath(BOARD_DIR).node.mount, true, (err) => {
          if (err) return finish(failed(err));
          const folder = folderOf(BOARD_FILE);
          pageFiles(folder).forEach((file, name) => isTemporary(name) && FS.unlink(folder + '/' + name));
          finish('');
          sweepLeftovers().catch(() => {});  // under the lock, beside the game's first update
        });
      } catch (e) {
        finish(failed(e));
      }
    };
  }

  function stamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds());
  }
  function download() {
    let bytes = unstored;
    if (!bytes) {
      try {
        bytes = FS.readFile(BOARD_FILE);
      } catch (e) {
        return report('There is no leaderboard to download yet.');
      }
    }
    offerFile('graduor', bytes);
  }
  // A file the browser saves among its downloads: a Blob behind a link clicked once.
  function offerFile(name, bytes) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
  // A board from a file replaces the stored one, which is kept beside it, and the game starts
  // again with the new one (it reads the board only at its start). Both are written in the
  // store under the tabs' lock, from the stored folder as it is, not from this tab's copy.
  const UPLOAD_LIMIT = 65536;  // a leaderboard has about 400 bytes
  function upload(file) {
    if (!file) return;
    if (!stored) return report('This browser keeps no storage, so the game cannot start again with an uploaded leaderboard.');
    const name = cut(file.name, 60);
    const tooLarge = (size) => report('\u201c' + name + '\u201d is not a leaderboard: ' + size + ' bytes, a leaderboard has about 400.');
    if (file.size > UPLOAD_LIMIT) return tooLarge(file.size);
    const folder = folderOf(BOARD_FILE);
    const boardName = BOARD_FILE.slice(folder.length + 1);
    const replace = (bytes, attempt) => storeFolder(folder, (read) => {
      const puts = new Map();
      const now = new Date();
      const old = read.files.get(boardName);
      if (old) {
        const first = boardName + '.before-upload-' + stamp();
        let aside = first;
        for (let n = 1; read.files.has(aside); ++n) aside = first + '-' + n;  // two uploads in one second
        puts.set(aside, { contents: old.contents, mode: old.mode, timestamp: now });
      }
      puts.set(boardName, { contents: bytes, mode: old ? old.mode : 0o100644, timestamp: now });
      return { puts, removes: [] };
    }).then((code) => (code === AGAIN && attempt < 10 ? replace(bytes, attempt + 1) : code));
    file.arrayBuffer().then((buffer) => {
      if (buffer.byteLength > UPLOAD_LIMIT) return tooLarge(buffer.byteLength);
      return replace(new Uint8Array(buffer), 0).then((code) => {
        if (code !== STORED) throw new Error('other tabs kept writing the leaderboard');
        note('storage', 'Leaderboard \u201c' + name + '\u201d stored; the game starts again with it.');
        location.reload();
      }, (e) => report('The leaderboard could not be replaced (' + why(e) + ').'));
    }, (e) => report('\u201c' + name + '\u201d could not be read (' + why(e) + ').'));
  }

  return {
    beginUpdate, endUpdate, mountBoard, download, offerFile, upload, updateWhy: () => lastWhy,
    stored: () => stored, unstored: () => !!unstored,
  };
};
