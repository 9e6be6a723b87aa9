// The game's preferences in the browser: the engine keeps its checksummed store file in the
// page's memory file system (its own checks and messages, a damaged file moved aside); this
// mirrors that folder into localStorage, one key a file, so a save outlives the tab. A second
// tab of the game on the same store reads it but writes nothing back, and says so.
'use strict';

const STORE_DIR = '/prefs';
const STORE_FILE = STORE_DIR + '/prefs.dat';
const KEY_PREFIX = 'farmcart:' + STORE_DIR + '/';

function toBase64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

function fromBase64(text) {
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; ++i) out[i] = s.charCodeAt(i);
  return out;
}

// A file of the folder worth keeping: not the lock, not a save's temporary file.
function kept(name) {
  return name !== '.' && name !== '..' && !name.endsWith('.lock') && !name.includes('.tmp-');
}

class Store {
  constructor(note) {
    this.note = note;  // (text) -> shows a line on the page
    this.storage = null;
    this.writable = false;
    this.synced = new Map();  // file name -> what localStorage holds for it
    this.failed = false;
  }

  /// Finds out whether the browser keeps anything and whether another tab has the store.
  async open() {
    try {
      const probe = KEY_PREFIX + '.probe';
      window.localStorage.setItem(probe, '1');
      window.localStorage.removeItem(probe);
      this.storage = window.localStorage;
    } catch (e) {
      this.note('This browser keeps no storage for the page (' + e.name + '): the game plays, but nothing is saved.');
      return;
    }
    if (await this.anotherTabHasIt()) {
      this.note('The game is open in another tab too: this one plays, but saves nothing (close it and play in the other).');
      return;
    }
    this.writable = true;
  }

  async anotherTabHasIt() {
    if (navigator.locks && navigator.locks.request) {
      return new Promise((resolve) => {
        navigator.locks.request('farmcart-store', { ifAvailable: true }, (lock) => {
          resolve(lock === null);
          // Held for the tab's life.
          return lock === null ? undefined : new Promise(() => {});
        }).catch(() => resolve(false));
      });
    }
    if (typeof BroadcastChannel !== 'function') return false;
    // No Web Locks (a page not served from a secure origin): ask the other tabs.
    const channel = new BroadcastChannel('farmcart-store');
    this.channel = channel;
    let answered = false;
    channel.onmessage = (e) => {
      if (e.data === 'here') answered = true;
      if (e.data === 'who' && this.writable) channel.postMessage('here');
    };
    channel.postMessage('who');
    await new Promise((r) => setTimeout(r, 200));
    return answered;
  }

  /// Before the game starts: the kept files into the memory file system.
  load(FS) {
    FS.mkdirTree(STORE_DIR);
    if (!this.storage) return;
    for (let i = 0; i < this.storage.length; ++i) {
      const key = this.storage.key(i);
      if (!key || !key.startsWith(KEY_PREFIX)) continue;
      const name = key.slice(KEY_PREFIX.length);
      if (!kept(name) || name.includes('/')) continue;
      const value = this.storage.getItem(key) || '';
      let bytes;
      try {
        bytes = fromBase64(value);
        if (toBase64(bytes) !== value) throw new Error('not as written');
      } catch (e) {
        // Changed by hand into something that is not ours: the game's checks refuse it and
        // move it aside, and the text is kept as it was.
        bytes = new TextEncoder().encode(value);
      }
      FS.writeFile(STORE_DIR + '/' + name, bytes);
      this.synced.set(name, value);
    }
  }

  /// After a save (and now and then): the folder's kept files back into localStorage.
  sync(FS) {
    if (!this.writable || !this.storage) return;
    let names;
    try {
      names = FS.readdir(STORE_DIR).filter(kept);
    } catch (e) {
      return;
    }
    for (const name of names) {
      const value = toBase64(FS.readFile(STORE_DIR + '/' + name));
      if (this.synced.get(name) === value) continue;
      try {
        this.storage.setItem(KEY_PREFIX + name, value);
        this.synced.set(name, value);
        if (this.failed) {
          this.failed = false;
          this.note('Saving works again.');
        }
      } catch (e) {
        if (!this.failed) {
          this.failed = true;
          this.note("The browser's storage is full or blocked (" + e.name + '): the game plays on, but this progress is not saved.');
        }
      }
    }
    for (const name of [...this.synced.keys()]) {
      if (names.includes(name)) continue;
      this.storage.removeItem(KEY_PREFIX + name);
      this.synced.delete(name);
    }
  }
}

if (typeof module === 'object') module.exports = { Store, STORE_FILE, KEY_PREFIX };
