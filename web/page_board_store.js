// The leaderboard's folder in the browser's storage, shared by every tab of the page: /board is
// kept in IndexedDB, one entry a file as emscripten's IDBFS keeps it, and read whole when the
// page opens (web/page_board.js keeps the page's copy of the files). After that each change of
// the program's files is one update, which other tabs of the page cannot come between: under a
// lock all the tabs share (the Web Locks API, where the browser has it) the board's folder is
// read again from the store into the page's files, the program reads, merges and writes there,
// and only the files it changed are written back, in one transaction that first checks the
// folder is still as it was read. When another tab wrote meanwhile (a browser without the lock,
// or a lock that did not come in time), nothing is written and the program merges again. A
// stale tab's copy of the folder is never written over the store, so no tab loses another's
// results or copies set aside. Run before the game's module (emcc --pre-js).
var MorbiBoardStore = (function () {
  'use strict';
  const BOARD_DIR = '/board';
  const LOCK_NAME = 'morbilantesca-board';
  const LOCK_WAIT_MS = 3000;
  const STORED = 0, AGAIN = 1, FULL = 2, REFUSED = 3;  // hosts/web/web_host.cpp: PageStore
  // A save stopped half-way leaves a temporary file ("graduor.tmp-…"); none is ever stored, and
  // any found in the store (left there by an older page) is removed.
  const isTemporary = (name) => name.includes('.tmp-');

  const folderOf = (path) => path.slice(0, path.lastIndexOf('/'));
  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  function database() {
    return new Promise((resolve, reject) => IDBFS.getDB(BOARD_DIR, (err, db) => {
      if (err) return reject(err);
      // A database the browser closed (its storage cleared) is opened afresh at the next update.
      const forget = () => {
        db.close();
        if (IDBFS.dbs[BOARD_DIR] === db) delete IDBFS.dbs[BOARD_DIR];
      };
      db.onclose = forget;
      db.onversionchange = forget;
      resolve(db);
    }));
  }
  function transaction(db, mode) {
    return db.transaction([IDBFS.DB_STORE_NAME], mode);
  }
  // The folder as stored: its own entry, its files by name, and the temporary files left over.
  function readStored(store, folder, done) {
    const seen = { folder: null, files: new Map(), leftovers: [] };
    store.get(folder).onsuccess = (e) => { seen.folder = e.target.result || null; };
    const range = IDBKeyRange.bound(folder + '/', folder + '0', false, true);  // '0' follows '/'
    store.openCursor(range).onsuccess = (e) => {
      const cursor = e.target.result;
      if (!cursor) return done(seen);
      const name = String(cursor.key).slice(folder.length + 1);
      const entry = cursor.value;
      if (!name.includes('/') && entry && entry.contents) {
        if (isTemporary(name)) seen.leftovers.push(name);
        else seen.files.set(name, entry);
      }
      cursor.continue();
    };
  }
  function readFolder(folder) {
    return database().then((db) => new Promise((resolve, reject) => {
      const tx = transaction(db, 'readonly');
      tx.onabort = () => reject(tx.error || new DOMException('the read was stopped', 'AbortError'));
      readStored(tx.objectStore(IDBFS.DB_STORE_NAME), folder, resolve);
    }));
  }
  // Writes `puts` (name → { contents, mode, timestamp }) and removes `removes` in one
  // transaction, when the folder is still as `read` found it; AGAIN when it is not.
  function writeFolder(folder, read, puts, removes) {
    return database().then((db) => new Promise((resolve, reject) => {
      const tx = transaction(db, 'readwrite');
      const store = tx.objectStore(IDBFS.DB_STORE_NAME);
      let outcome = STORED;
      tx.oncomplete = () => resolve(outcome);
      tx.onabort = () => (outcome === AGAIN ? resolve(AGAIN) : reject(tx.error || outcome));
      readStored(store, folder, (now) => {
        const same = now.files.size === read.files.size &&
          Array.from(read.files).every(([name, entry]) => now.files.has(name) && sameBytes(now.files.get(name).contents, entry.contents));
        if (!same) {
          outcome = AGAIN;
          return tx.abort();
        }
        try {
          if (!now.folder && puts.size) store.put({ timestamp: new Date(), mode: 0o40777 }, folder);
          puts.forEach((file, name) => store.put(file, folder + '/' + name));
          removes.concat(now.leftovers).forEach((name) => store.delete(folder + '/' + name));
        } catch (e) {
          outcome = e;
          tx.abort();
        }
      });
    }));
  }
  // Runs `task` (giving a promise) under the tabs' lock; without it when the browser has no
  // such lock or it does not come in time: the checking transaction is the lock then.
  function withLock(task) {
    const locks = navigator.locks;
    if (!locks || typeof locks.request !== 'function') return task();
    let ran = false;
    const options = typeof AbortSignal.timeout === 'function' ? { signal: AbortSignal.timeout(LOCK_WAIT_MS) } : {};
    try {
      return locks.request(LOCK_NAME, options, () => {
        ran = true;
        return task();
      }).catch((e) => {
        if (ran) throw e;
        return task();
      });
    } catch (e) {
      return task();
    }
  }

  // Every storing of the board's folder, by the program's updates, an upload and the start's
  // sweep alike: under the tabs' lock the folder is read afresh from the store, `change(read)`
  // gives (or promises) the files to put and the names to remove, or nothing to store, and
  // they are written in one transaction when the folder is still as read. Gives STORED or AGAIN;
  // fails with the store's refusal.
  function storeFolder(folder, change) {
    return withLock(() => readFolder(folder).then((read) => Promise.resolve(change(read)).then((what) =>
      (what ? writeFolder(folder, read, what.puts, what.removes) : STORED))));
  }

  return { BOARD_DIR, STORED, AGAIN, FULL, REFUSED, isTemporary, folderOf, sameBytes, readFolder, storeFolder };
})();
