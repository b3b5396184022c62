// The page around the engine: the start page (a game folder, a ZIP or the demo), the
// game's files and the saves' storage for the engine, the canvas, the tool strip, the
// message boxes, menus and dialogs the engine asks for, and the input it is given.
// The engine (torvan-web.js, built by the web preset) talks to this through
// Module.torvanPage; tests reach the page through window.torvan.
'use strict';

(() => {
  const SCENE_W = 800;
  const SCENE_H = 600;
  const PERSIST = '/persist';
  const GAME = '/game';
  const SCENARIO = 'qz_data.tvn';
  const $ = (id) => document.getElementById(id);

  // ---------------------------------------------------------------------------------
  // The remembered game (IndexedDB): a folder's handle, a folder's files or a ZIP.

  const STORE = 'games';
  function openStore() {
    return new Promise((resolve, reject) => {
      const req = indexedDB.open('torvan-page', 1);
      req.onupgradeneeded = () => req.result.createObjectStore(STORE);
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
  }
  async function storeGet(key) {
    const db = await openStore();
    return new Promise((resolve, reject) => {
      const req = db.transaction(STORE).objectStore(STORE).get(key);
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
  }
  async function storePut(key, value) {
    const db = await openStore();
    return new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, 'readwrite');
      if (value === undefined) tx.objectStore(STORE).delete(key);
      else tx.objectStore(STORE).put(value, key);
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
    });
  }

  // ---------------------------------------------------------------------------------
  // The game's files: a map of paths (relative to the folder that holds the scenario
  // archive) to Blobs, whatever they came from.

  class PageProblem extends Error {}

  // Paths as given, with the game's own folder found by its scenario archive.
  function gameFiles(entries, label) {
    let root = null;
    for (const path of entries.keys()) {
      const parts = path.split('/');
      if (parts[parts.length - 1].toLowerCase() !== SCENARIO) continue;
      const dir = parts.slice(0, -1).join('/');
      if (root === null || dir.length < root.length) root = dir;
    }
    if (root === null)
      throw new PageProblem(`${label} holds no game: there is no ${SCENARIO} in it.\n` +
        `Pick the game's own folder, the one with ${SCENARIO} and the other archives.`);
    const files = new Map();
    const prefix = root ? root + '/' : '';
    for (const [path, blob] of entries)
      if (path.startsWith(prefix)) files.set(path.slice(prefix.length), blob);
    return files;
  }

  async function filesFromHandle(dir) {
    const entries = new Map();
    async function walk(handle, prefix, depth) {
      for await (const [name, child] of handle.entries()) {
        if (child.kind === 'file') entries.set(prefix + name, await child.getFile());
        else if (depth < 3) await walk(child, prefix + name + '/', depth + 1);
      }
    }
    await walk(dir, '', 0);
    return gameFiles(entries, `The folder “${dir.name}”`);
  }

  function filesFromList(list) {
    const entries = new Map();
    for (const f of list) entries.set(f.webkitRelativePath || f.name, f);
    const first = list[0] && (list[0].webkitRelativePath || '').split('/')[0];
    return gameFiles(entries, `The folder “${first || 'chosen'}”`);
  }

  // A ZIP is unpacked into memory: its entries are compressed, and a compressed entry
  // cannot be read from the middle. Folders are read on demand instead.
  async function filesFromZip(blob, name) {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let unzipped;
    try {
      unzipped = fflate.unzipSync(bytes);
    } catch (e) {
      throw new PageProblem(`“${name}” is not a ZIP that can be read: it is damaged or ` +
        `incomplete (${e.message}).\nDownload or pack it again, or open the game's folder instead.`);
    }
    const entries = new Map();
    for (const [path, data] of Object.entries(unzipped))
      if (!path.endsWith('/')) entries.set(path, new Blob([data]));
    return gameFiles(entries, `The ZIP “${name}”`);
  }

  async function demoFiles() {
    const list = await fetch('demo/files.json').then((r) => {
      if (!r.ok) throw new PageProblem('The demo is missing from this build of the page.');
      return r.json();
    });
    const entries = new Map();
    await Promise.all(list.map(async (path) => {
      const r = await fetch('demo/' + path.split('/').map(encodeURIComponent).join('/'));
      if (!r.ok) throw new PageProblem(`The demo's file ${path} could not be loaded.`);
      entries.set(path, await r.blob());
    }));
    return gameFiles(entries, 'The demo');
  }

  // Reads a piece of a Blob synchronously, as the engine's file reads need it: a
  // synchronous range request on the Blob's URL, a megabyte at a time, the last few
  // megabytes kept. The browser keeps the Blob on its disk; only what is read comes in.
  function blobReader() {
    const CHUNK = 1 << 20;
    const KEEP = 24;
    const urls = new WeakMap();
    const chunks = new Map();  // "id:index" -> Uint8Array, oldest first
    const ids = new WeakMap();
    let nextId = 0;
    function chunk(blob, index) {
      if (!ids.has(blob)) ids.set(blob, nextId++);
      const key = ids.get(blob) + ':' + index;
      let data = chunks.get(key);
      if (data) {
        chunks.delete(key);
        chunks.set(key, data);
        return data;
      }
      let url = urls.get(blob);
      if (!url) urls.set(blob, url = URL.createObjectURL(blob));
      const start = index * CHUNK;
      const end = Math.min(blob.size, start + CHUNK);
      const xhr = new XMLHttpRequest();
      xhr.open('GET', url, false);
      xhr.overrideMimeType('text/plain; charset=x-user-defined');
      xhr.setRequestHeader('Range', `bytes=${start}-${end - 1}`);
      xhr.send(null);
      const text = xhr.responseText;
      if ((xhr.status !== 206 && xhr.status !== 200) || text.length < end - start)
        throw new Error('range read failed');
      const from = xhr.status === 200 ? start : 0;
      data = new Uint8Array(end - start);
      for (let i = 0; i < data.length; i++) data[i] = text.charCodeAt(from + i) & 0xff;
      chunks.set(key, data);
      if (chunks.size > KEEP) chunks.delete(chunks.keys().next().value);
      return data;
    }
    return (blob, position, length, out) => {
      let done = 0;
      while (done < length) {
        const at = position + done;
        const index = Math.floor(at / CHUNK);
        const data = chunk(blob, index);
        const from = at - index * CHUNK;
        const n = Math.min(length - done, data.length - from);
        if (n <= 0) break;
        out.set(data.subarray(from, from + n), done);
        done += n;
      }
      return done;
    };
  }

  function makeDirs(FS, path) {
    let at = '';
    for (const part of path.split('/').filter(Boolean)) {
      at += '/' + part;
      try { FS.mkdir(at); } catch (e) { /* already there */ }
    }
  }

  // Puts files under a folder of the engine's file system: read on demand where the
  // browser can read a Blob's range synchronously, else copied in whole first.
  async function mountFiles(FS, root, files, whole = false) {
    const read = blobReader();
    let onDemand = !whole;
    try {
      const probe = [...files.values()].find((b) => b.size > 0);
      if (probe && onDemand) read(probe, 0, 1, new Uint8Array(1));
    } catch (e) {
      onDemand = false;
    }
    makeDirs(FS, root);
    for (const [path, blob] of files) {
      const parts = path.split('/');
      const dir = [root, ...parts.slice(0, -1)].join('/');
      makeDirs(FS, dir);
      const name = parts[parts.length - 1];
      // A font (a translation pack's) goes in whole even from a folder: FreeType maps it.
      if (!onDemand || /\.(ttf|otf|ttc)$/i.test(name)) {
        FS.writeFile(dir + '/' + name, new Uint8Array(await blob.arrayBuffer()));
        continue;
      }
      const node = FS.createFile(dir, name, {}, true, false);
      Object.defineProperty(node, 'usedBytes', { get: () => blob.size });
      const ops = Object.assign({}, node.stream_ops);
      ops.read = (stream, buffer, offset, length, position) => {
        if (position >= blob.size) return 0;
        const n = Math.min(length, blob.size - position);
        try {
          return read(blob, position, n, buffer.subarray(offset, offset + n));
        } catch (e) {
          throw new FS.ErrnoError(29);  // EIO: the engine says which file failed
        }
      };
      node.stream_ops = ops;
    }
    return onDemand;
  }

  // The fonts the page ships, where the engine looks for installed fonts.
  async function fontFiles() {
    const list = await fetch('fonts/files.json').then((r) => (r.ok ? r.json() : []), () => []);
    const files = new Map();
    await Promise.all(list.map(async (path) => {
      const r = await fetch('fonts/' + path);
      if (r.ok) files.set(path, await r.blob());
    }));
    return files;
  }

  // ---------------------------------------------------------------------------------
  // Saves and settings: IndexedDB through the engine's file system, written back after
  // every change the engine makes there.

  let syncing = null;
  let syncAgain = false;
  function syncSaves(FS) {
    if (syncing) {
      syncAgain = true;
      return syncing;
    }
    syncing = new Promise((resolve) => {
      FS.syncfs(false, (err) => {
        if (err) console.warn('torvan: the saves could not be stored:', err);
        syncing = null;
        if (syncAgain) {
          syncAgain = false;
          syncSaves(FS).then(resolve);
        } else resolve();
      });
    });
    return syncing;
  }

  // Every file the engine writes is replaced whole by a rename (or deleted): those are
  // the moments to store.
  function watchSaves(FS) {
    for (const op of ['rename', 'unlink', 'rmdir']) {
      const original = FS[op];
      FS[op] = function (path, ...rest) {
        const persisted = String(path).startsWith(PERSIST + '/');
        // IndexedDB is told what changed by the files' times: a file replaced within the
        // same millisecond as the one before it (or under a clock that stands still)
        // must still look newer, or the store keeps the old one.
        const before = op === 'rename' && persisted ? timestampOf(FS, rest[0]) : null;
        const result = original.call(this, path, ...rest);
        if (before !== null) {
          const node = FS.lookupPath(rest[0]).node;
          if (node.timestamp <= before) node.timestamp = before + 1;
        }
        if (persisted) queueMicrotask(() => syncSaves(FS));
        return result;
      };
    }
  }

  function timestampOf(FS, path) {
    try {
      return FS.lookupPath(path).node.timestamp;
    } catch (e) {
      return -1;  // nothing there yet
    }
  }

  function listFiles(FS, dir, prefix = '') {
    const out = [];
    let names = [];
    try { names = FS.readdir(dir); } catch (e) { return out; }
    for (const name of names) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      const st = FS.stat(path);
      if (FS.isDir(st.mode)) out.push(...listFiles(FS, path, prefix + name + '/'));
      else if (!/\.tmp-/.test(name)) out.push([prefix + name, path]);
    }
    return out;
  }

  // All saves of the game and the settings, as one ZIP laid out as the desktop player's
  // folders are: the save folder's files as they are, the settings file beside them.
  function exportSaves() {
    const FS = Module.FS;
    const entries = {};
    for (const [name, path] of listFiles(FS, page.options.saveDir)) entries[name] = FS.readFile(path);
    if (FS.analyzePath(page.options.settingsFile).exists)
      entries['HOLVA.ini'] = FS.readFile(page.options.settingsFile);
    return fflate.zipSync(entries, { level: 0, mtime: new Date(2000, 0, 1) });
  }

  // The CRC-32 of each entry as the ZIP's central directory records it, by name; null when
  // the directory is not where a plain ZIP keeps it (a ZIP64 archive): then only what the
  // unpacking checks is checked.
  function zipCrcs(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - 22 - 0xffff); at--)
      if (view.getUint32(at, true) === 0x06054b50) { end = at; break; }
    if (end < 0) return null;
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    const crcs = new Map();
    for (let i = 0; i < count; i++) {
      if (at + 46 > end || view.getUint32(at, true) !== 0x02014b50) return null;
      const flags = view.getUint16(at + 8, true);
      const nameLength = view.getUint16(at + 28, true);
      if (at + 46 + nameLength > end) return null;
      const name = fflate.strFromU8(bytes.subarray(at + 46, at + 46 + nameLength), !(flags & 0x800));
      crcs.set(name, view.getUint32(at + 16, true));
      at += 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    }
    return crcs;
  }

  // The folder inside a ZIP of saves that is the save folder ('' for the ZIP's top, as
  // the page exports it; "<folder>/" when the desktop's save folder was packed whole): the
  // one nearest the top that holds a file the engine keeps there. Null when none does.
  function savesRoot(names) {
    let root = null;
    for (const name of names) {
      const m = /^(.*\/)?(?:save0\.dat|kaiso\.dat|HOLVA\.ini|save\/save\d+\.dat)$/i.exec(name);
      if (!m) continue;
      const dir = m[1] || '';
      if (root === null || dir.length < root.length) root = dir;
    }
    return root;
  }

  // fflate checks no CRC as it unpacks; its gzip writer computes one (the trailer's first
  // word), which is the ZIP's CRC-32 too.
  function crc32(data) {
    const gz = fflate.gzipSync(data, { level: 0 });
    return new DataView(gz.buffer, gz.byteOffset + gz.length - 8, 4).getUint32(0, true);
  }

  // Every entry is checked before the first is written: a ZIP that is damaged anywhere
  // leaves the stored saves as they were.
  async function importSaves(bytes) {
    const FS = Module.FS;
    let entries;
    try {
      entries = fflate.unzipSync(bytes);
    } catch (e) {
      throw new PageProblem(`That ZIP of saves is damaged or incomplete (${e.message}). ` +
        'Nothing was imported.');
    }
    const names = Object.keys(entries).filter((n) => !n.endsWith('/'));
    const safe = (n) => !n.startsWith('/') && !n.split('/').some((p) => p === '..' || p === '');
    const root = names.every(safe) ? savesRoot(names) : null;
    if (root === null)
      throw new PageProblem('That ZIP holds no saves this page can take (no save0.dat, ' +
        'kaiso.dat, save/saveNN.dat or HOLVA.ini in it). Nothing was imported.');
    const crcs = zipCrcs(bytes);
    const broken = crcs && names.find((n) => crcs.get(n) !== crc32(entries[n]));
    if (broken)
      throw new PageProblem(`That ZIP of saves is damaged: ${broken} is not what was packed. ` +
        'Nothing was imported.');
    // The save folder's files, wherever in the ZIP the folder is; what a packer adds
    // beside them (its own hidden files) stays out.
    const taken = names.filter((n) => n.startsWith(root) &&
      !n.split('/').some((p) => p.startsWith('.') || p === '__MACOSX'));
    for (const zipName of taken) {
      const name = zipName.slice(root.length);
      const target = name.toLowerCase() === 'holva.ini' ? page.options.settingsFile
                                          : page.options.saveDir + '/' + name;
      makeDirs(FS, target.split('/').slice(0, -1).join('/'));
      FS.writeFile(target, entries[zipName]);
    }
    await syncSaves(FS);
  }

  // A box of the page's own over the game (not the engine's: the engine does not wait
  // for it), closed with its button or Esc.
  function notice(caption, text) {
    const win = windowFrame(caption, false);
    win.classList.add('message', 'notice');
    const body = document.createElement('div');
    body.className = 'body';
    body.textContent = text;
    const buttons = document.createElement('div');
    buttons.className = 'buttons';
    const ok = document.createElement('button');
    ok.type = 'button';
    ok.textContent = 'OK';
    buttons.append(ok);
    win.append(body, buttons);
    const modal = openModal(win, 'notice');
    ok.onclick = () => closeModal(modal);
    win.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.key === 'Escape' || e.key === 'Enter') closeModal(modal);
    });
    modal.focus = () => ok.focus();
    ok.focus();
  }

  function download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/zip' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // ---------------------------------------------------------------------------------
  // The screen: the scene's pixels in an 800 x 600 canvas, drawn onto the visible
  // canvas as large as fits with its aspect kept, crisp or smooth as chosen.

  const scene = document.createElement('canvas');
  scene.width = SCENE_W;
  scene.height = SCENE_H;
  const sceneCtx = scene.getContext('2d');
  const sceneData = sceneCtx.createImageData(SCENE_W, SCENE_H);
  const enlarged = document.createElement('canvas');
  let filter = localStorage.getItem('torvan.filter') === 'smooth' ? 'smooth' : 'sharp';
  let offset = { x: 0, y: 0 };
  let dirty = false;
  let picture = { x: 0, y: 0, w: SCENE_W, h: SCENE_H };  // in the canvas's device pixels

  function layout() {
    const canvas = $('screen');
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
    const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    const scale = Math.min(w / SCENE_W, h / SCENE_H);
    const pw = Math.round(SCENE_W * scale);
    const ph = Math.round(SCENE_H * scale);
    picture = { x: Math.floor((w - pw) / 2), y: Math.floor((h - ph) / 2), w: pw, h: ph };
    dirty = true;
  }

  // Sharp: whole factors pixel for pixel; between them enlarged pixel for pixel to the
  // next whole factor, then scaled down smoothly, so every scene pixel stays a crisp
  // block. Smooth: bilinear. Below 1:1 both are bilinear.
  function draw() {
    if (!dirty) return;
    dirty = false;
    const canvas = $('screen');
    const ctx = canvas.getContext('2d');
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    const k = picture.w / SCENE_W;
    const dx = picture.x + Math.round(offset.x * k);
    const dy = picture.y + Math.round(offset.y * k);
    let source = scene;
    let smooth = filter === 'smooth' || k < 1;
    if (filter === 'sharp' && k >= 1) {
      const whole = Math.ceil(k - 1e-6);
      if (Math.abs(k - whole) < 1e-6) {
        smooth = false;
      } else {
        if (enlarged.width !== SCENE_W * whole) {
          enlarged.width = SCENE_W * whole;
          enlarged.height = SCENE_H * whole;
        }
        const e = enlarged.getContext('2d');
        e.imageSmoothingEnabled = false;
        e.drawImage(scene, 0, 0, enlarged.width, enlarged.height);
        source = enlarged;
        smooth = true;
      }
    }
    ctx.imageSmoothingEnabled = smooth;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(source, dx, dy, picture.w, picture.h);
  }

  // Viewport (CSS) pixels <-> scene pixels.
  function toScene(clientX, clientY) {
    const r = $('screen').getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    const x = ((clientX - r.left) * dpr - picture.x) * SCENE_W / picture.w;
    const y = ((clientY - r.top) * dpr - picture.y) * SCENE_H / picture.h;
    const onPicture = x >= 0 && y >= 0 && x < SCENE_W && y < SCENE_H;
    return {
      x: Math.min(SCENE_W - 1, Math.max(0, Math.floor(x))),
      y: Math.min(SCENE_H - 1, Math.max(0, Math.floor(y))),
      onPicture,
    };
  }
  function fromScene(x, y) {
    const r = $('screen').getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    return {
      x: Math.round(r.left + (picture.x + (x + 0.5) * picture.w / SCENE_W) / dpr),
      y: Math.round(r.top + (picture.y + (y + 0.5) * picture.h / SCENE_H) / dpr),
    };
  }

  // ---------------------------------------------------------------------------------
  // What the engine calls (Module.torvanPage) and the queues it reads.

  const events = [];
  const dialogActions = [];
  const modals = [];  // the open boxes, menus and dialogs, the topmost last
  let frameWaiters = [];
  let firstPixel = null;
  let dumpWaiters = [];
  let dumpAsked = false;

  function frame() {
    draw();
    const waiting = frameWaiters;
    frameWaiters = [];
    for (const w of waiting) w();
  }

  const ICONS = ['', '⛔', '⚠', '❓', 'ℹ'];

  function openModal(el, kind) {
    const backdrop = document.createElement('div');
    backdrop.className = 'backdrop';
    backdrop.append(el);
    $('modals').append(backdrop);
    const modal = { el: backdrop, kind };
    modals.push(modal);
    return modal;
  }
  function closeModal(modal) {
    const i = modals.indexOf(modal);
    if (i >= 0) modals.splice(i, 1);
    modal.el.remove();
    const top = modals[modals.length - 1];
    if (top && top.focus) top.focus();
  }

  function windowFrame(caption, closable, onClose) {
    const win = document.createElement('div');
    win.className = 'window';
    win.setAttribute('role', 'dialog');
    win.tabIndex = -1;
    const title = document.createElement('div');
    title.className = 'title';
    const span = document.createElement('span');
    span.textContent = caption;
    title.append(span);
    if (closable) {
      const x = document.createElement('button');
      x.type = 'button';
      x.textContent = '×';
      x.setAttribute('aria-label', 'Close');
      x.onclick = onClose;
      title.append(x);
    }
    win.append(title);
    return win;
  }

  let messageState = -1;
  let menuState = -2;

  const page = {
    options: {},
    readOnDemand: false,

    nextFrame() {
      return new Promise((resolve) => {
        frameWaiters.push(resolve);
        // A hidden tab gets no frames; the game goes on at a slow pace there, so that it
        // still hears the page being hidden and keeps what the reader gained.
        if (document.hidden) setTimeout(frame, 250);
        else if (frameWaiters.length === 1) requestAnimationFrame(frame);
      });
    },
    nextEvent() { return events.shift() || null; },
    nextDialogAction() { return dialogActions.shift() || null; },

    present(rgba, w, h, x, y, aw, ah) {
      sceneData.data.set(rgba);
      sceneCtx.putImageData(sceneData, 0, 0, x, y, aw, ah);
      dirty = true;
      if (firstPixel === null) {
        firstPixel = performance.now();
        window.torvan.firstPixelMs = firstPixel;
      }
    },
    setOffset({ x, y }) { offset = { x, y }; dirty = true; },

    showMessage({ caption, text, icon, okCancel }) {
      messageState = -1;
      const win = windowFrame(caption, false);
      win.classList.add('message');
      const body = document.createElement('div');
      body.className = 'body';
      if (ICONS[icon]) {
        const i = document.createElement('span');
        i.className = 'icon';
        i.textContent = ICONS[icon];
        body.append(i);
      }
      const t = document.createElement('div');
      t.textContent = text;
      body.append(t);
      const buttons = document.createElement('div');
      buttons.className = 'buttons';
      let modal;
      const answer = (a) => { messageState = a; closeModal(modal); };
      const ok = document.createElement('button');
      ok.type = 'button';
      ok.textContent = 'OK';
      ok.onclick = () => answer(0);
      buttons.append(ok);
      if (okCancel) {
        const cancel = document.createElement('button');
        cancel.type = 'button';
        cancel.textContent = 'キャンセル';
        cancel.onclick = () => answer(1);
        buttons.append(cancel);
      }
      win.append(body, buttons);
      win.addEventListener('keydown', (e) => {
        e.stopPropagation();
        if (e.key === 'Escape') answer(okCancel ? 1 : 0);
      });
      modal = openModal(win, 'message');
      modal.focus = () => ok.focus();
      ok.focus();
    },
    messageAnswer() { return messageState; },

    showMenu({ items, x, y }) {
      menuState = -2;
      const menu = document.createElement('div');
      menu.className = 'menu';
      menu.setAttribute('role', 'menu');
      let modal;
      const answer = (a) => { menuState = a; closeModal(modal); };
      for (const item of items) {
        if (!item.visible) continue;
        if (item.caption === '-') {
          menu.append(document.createElement('hr'));
          continue;
        }
        const b = document.createElement('button');
        b.type = 'button';
        b.setAttribute('role', item.checkable ? 'menuitemcheckbox' : 'menuitem');
        b.textContent = item.caption;
        b.disabled = !item.enabled;
        if (item.checked) b.classList.add('checked');
        b.onclick = (e) => { e.stopPropagation(); answer(item.id); };
        menu.append(b);
      }
      modal = openModal(menu, 'menu');
      modal.el.style.background = 'none';
      modal.el.style.display = 'block';
      modal.el.addEventListener('pointerdown', (e) => { if (e.target === modal.el) answer(-1); });
      modal.el.addEventListener('contextmenu', (e) => e.preventDefault());
      menu.addEventListener('keydown', (e) => {
        e.stopPropagation();
        const buttons = [...menu.querySelectorAll('button:enabled')];
        const i = buttons.indexOf(document.activeElement);
        if (e.key === 'Escape') answer(-1);
        else if (e.key === 'ArrowDown') buttons[(i + 1) % buttons.length]?.focus();
        else if (e.key === 'ArrowUp') buttons[(i - 1 + buttons.length) % buttons.length]?.focus();
        else return;
        e.preventDefault();
      });
      // Kept inside the viewport, as a desktop menu is kept on the screen.
      const w = menu.offsetWidth, h = menu.offsetHeight;
      menu.style.left = Math.max(0, Math.min(x, innerWidth - w)) + 'px';
      menu.style.top = Math.max(0, Math.min(y, innerHeight - h)) + 'px';
      menu.tabIndex = -1;
      menu.focus();
    },
    menuAnswer() { return menuState; },

    showDialog(d) { showDialog(d); },
    closeDialog() {
      const top = [...modals].reverse().find((m) => m.kind === 'dialog');
      if (top) closeModal(top);
    },
    dialogPicture(control, rgba, w, h) {
      const c = document.querySelector(`#modals canvas[data-control="${control}"]`);
      if (!c) return;
      c.width = w;
      c.height = h;
      c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), w, h), 0, 0);
    },

    setToolStrip(s) {
      const keys = ['quit', 'load', 'save', 'settings', 'saveEdit'];
      document.querySelectorAll('#strip [data-tool]').forEach((b) => {
        b.disabled = !s[keys[Number(b.dataset.tool)]];
        // In the language read: a translation pack names the buttons too.
        if (s.captions) b.textContent = s.captions[Number(b.dataset.tool)];
      });
      document.querySelector('#strip [data-tool="4"]').hidden = !s.saveEditVisible;
    },
    pageToScene(x, y) { return toScene(x, y); },
    sceneToPage(x, y) { return fromScene(x, y); },
    screenWidth() { return screen.width; },
    screenHeight() { return screen.height; },
    enterFullScreen() {
      const el = $('player');
      if (!document.fullscreenEnabled) return 0;
      el.requestFullscreen().catch(() => {});
      return 1;
    },
    leaveFullScreen() {
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      return 0;
    },
    touchRing({ shown, x, y, progress }) {
      const ring = $('ring');
      ring.hidden = !shown;
      ring.style.left = x + 'px';
      ring.style.top = y + 'px';
      ring.style.setProperty('--progress', Math.round(progress * 100) + '%');
    },
    ended({ failure }) {
      $('ended-text').textContent = failure
        ? 'The game could not go on. The saves made so far are kept in this browser.'
        : 'The game has ended. The saves are kept in this browser.';
      $('ended').hidden = false;
      syncSaves(Module.FS);
    },
    dumpWanted() { return dumpWaiters.length > 0 && !dumpAsked ? (dumpAsked = true, 1) : 0; },
    dumpReady({ dump }) {
      dumpAsked = false;
      const waiting = dumpWaiters;
      dumpWaiters = [];
      for (const w of waiting) w(dump);
    },
  };

  // ---------------------------------------------------------------------------------
  // Dialogs as plain HTML: the dialog's pages as tabs, its boxes in the page's grid,
  // its controls in each box's grid. Every change goes back to the engine as an action.

  function showDialog(d) {
    let modal = modals.find((m) => m.kind === 'dialog' && m.level === d.level);
    const focused = modal && document.activeElement && modal.el.contains(document.activeElement)
      ? document.activeElement.dataset.control : null;
    const act = (a) => dialogActions.push(a);
    const win = windowFrame(d.caption, d.escapeCloses, () => act({ do: 'key', key: 'Esc' }));
    const body = document.createElement('div');
    body.className = 'body';
    if (d.pages.length) {
      const tabs = document.createElement('div');
      tabs.className = 'tabs';
      tabs.setAttribute('role', 'tablist');
      d.pages.forEach((caption, i) => {
        const t = document.createElement('button');
        t.type = 'button';
        t.setAttribute('role', 'tab');
        t.textContent = caption;
        if (i === d.page) t.classList.add('current');
        t.onclick = () => act({ do: 'page', value: i });
        tabs.append(t);
      });
      body.append(tabs);
    }
    const pageGrid = (page) => {
      const grid = document.createElement('div');
      grid.className = 'grid';
      d.boxes.forEach((box, b) => {
        if (box.page !== page) return;
        const fs = document.createElement('fieldset');
        fs.className = 'box grid' + (box.caption ? '' : ' bare');
        fs.style.gridRow = `${box.row + 1} / span ${box.rowSpan}`;
        fs.style.gridColumn = `${box.column + 1} / span ${box.columnSpan}`;
        if (box.caption) {
          const legend = document.createElement('legend');
          legend.textContent = box.caption;
          fs.append(legend);
        }
        d.controls.forEach((c, i) => {
          if (c.box === b && c.visible) fs.append(controlElement(c, i, act));
        });
        grid.append(fs);
      });
      return grid;
    };
    if (d.pages.length) body.append(pageGrid(d.page));
    const bottom = pageGrid(-1);
    bottom.classList.add('bottom');
    body.append(bottom);
    win.append(body);
    win.addEventListener('keydown', (e) => {
      e.stopPropagation();
      const inList = e.target.closest && e.target.closest('.list');
      if (e.isComposing) return;
      if (e.key === 'Escape') act({ do: 'key', key: 'Esc' });
      else if (e.key === 'Enter' && e.target.tagName !== 'BUTTON') {
        // What was typed reaches the dialog before the key that may close it.
        if (e.target.type === 'text') act({ do: 'edit', control: Number(e.target.dataset.control), text: e.target.value });
        act({ do: 'key', key: 'Enter' });
      }
      else if (inList && e.key === 'ArrowUp') act({ do: 'key', key: 'Up' });
      else if (inList && e.key === 'ArrowDown') act({ do: 'key', key: 'Down' });
      else return;
      e.preventDefault();
    });
    if (modal) {
      modal.el.replaceChildren(win);
    } else {
      modal = openModal(win, 'dialog');
      modal.level = d.level;
    }
    const want = focused ?? (d.initialFocus ? String(d.controls.findIndex((c) => c.name === d.initialFocus)) : null);
    const target = (want !== null && win.querySelector(`[data-control="${want}"]`)) ||
      win.querySelector('input[type=text], .list') || win;
    modal.focus = () => target.focus();
    target.focus();
  }

  function controlElement(c, i, act) {
    const wrap = document.createElement('div');
    wrap.className = 'control ' + c.align + (c.vertical || c.kind === 'edit' && c.height ? ' vertical' : '');
    wrap.style.gridRow = `${c.row + 1} / span ${c.rowSpan}`;
    wrap.style.gridColumn = `${c.column + 1} / span ${c.columnSpan}`;
    if (c.tip) wrap.title = c.tip;
    const caption = () => {
      if (!c.caption) return;
      const l = document.createElement('span');
      l.textContent = c.caption;
      wrap.append(l);
    };
    let el;
    switch (c.kind) {
      case 'button':
        el = document.createElement('button');
        el.type = 'button';
        el.textContent = c.caption;
        el.onclick = () => act({ do: 'press', control: i });
        break;
      case 'check': {
        const label = document.createElement('label');
        el = document.createElement('input');
        el.type = 'checkbox';
        el.checked = c.value !== 0;
        el.onchange = () => act({ do: 'check', control: i, value: el.checked ? 1 : 0 });
        label.append(el, ' ' + c.caption);
        wrap.append(label);
        el.disabled = !c.enabled;
        el.dataset.control = i;
        return wrap;
      }
      case 'radio': {
        caption();
        el = document.createElement('div');
        el.className = 'radios';
        el.setAttribute('role', 'radiogroup');
        el.style.gridTemplateColumns = `repeat(${Math.max(1, c.itemColumns)}, auto)`;
        c.items.forEach((item, n) => {
          const label = document.createElement('label');
          const r = document.createElement('input');
          r.type = 'radio';
          r.name = 'control' + i;
          r.checked = c.value === n;
          r.disabled = !c.enabled;
          r.onchange = () => act({ do: 'choose', control: i, value: n });
          label.append(r, ' ' + item);
          el.append(label);
        });
        break;
      }
      case 'slider':
      case 'spin':
        caption();
        el = document.createElement('input');
        el.type = c.kind === 'slider' ? 'range' : 'number';
        el.min = c.minimum;
        el.max = c.maximum;
        el.step = c.step || 1;
        el.value = c.value;
        if (c.vertical) el.style.writingMode = 'vertical-lr';
        el.onchange = () => act({ do: 'change', control: i, value: Number(el.value) | 0 });
        break;
      case 'combo':
        caption();
        el = document.createElement('select');
        c.items.forEach((item, n) => el.add(new Option(item, n, false, c.value === n)));
        if (c.value < 0) el.selectedIndex = -1;
        el.onchange = () => act({ do: 'change', control: i, value: el.selectedIndex });
        break;
      case 'edit':
        caption();
        el = document.createElement('input');
        el.type = 'text';
        el.value = c.text;
        // On change, not on every key: the dialog is rebuilt after each action, which
        // would end an input method's composition halfway through a word.
        el.onchange = () => act({ do: 'edit', control: i, text: el.value });
        break;
      case 'label':
        el = document.createElement('span');
        el.textContent = c.text || c.caption;
        break;
      case 'swatch':
        caption();
        el = document.createElement('div');
        el.className = 'swatch';
        el.style.background = '#' + (c.value >>> 0).toString(16).padStart(6, '0').slice(-6);
        break;
      case 'picture':
        el = document.createElement('canvas');
        el.width = c.width || (c.picture && c.picture.width) || 1;
        el.height = c.height || (c.picture && c.picture.height) || 1;
        break;
      case 'list': {
        el = document.createElement('div');
        el.className = 'list';
        el.tabIndex = 0;
        const table = document.createElement('table');
        const head = table.createTHead().insertRow();
        c.items.forEach((h, n) => {
          const th = document.createElement('th');
          th.textContent = h + (c.sortColumn === n ? (c.sortAscending ? ' ▲' : ' ▼') : '');
          th.onclick = () => act({ do: 'sort', control: i, value: n });
          head.append(th);
        });
        const tbody = table.createTBody();
        c.rows.forEach((cells, n) => {
          const tr = tbody.insertRow();
          if (n === c.value) tr.className = 'selected';
          for (const cell of cells) tr.insertCell().textContent = cell;
          tr.onclick = () => act({ do: 'select', control: i, value: n });
          tr.ondblclick = () => act({ do: 'open', control: i, value: n });
        });
        el.append(table);
        if (c.height) el.style.maxHeight = c.height + 'px';
        break;
      }
      default:
        el = document.createElement('span');
    }
    if (c.width && c.kind !== 'picture') el.style.width = c.width + 'px';
    if ('disabled' in el) el.disabled = !c.enabled;
    else if (!c.enabled) el.setAttribute('aria-disabled', 'true');
    el.dataset.control = i;
    wrap.append(el);
    return wrap;
  }

  // ---------------------------------------------------------------------------------
  // Input: the canvas's mouse, wheel and touch, the keyboard, the tool strip.

  function wireInput() {
    const canvas = $('screen');
    const gameHasInput = () => modals.length === 0 && !$('player').hidden;
    canvas.addEventListener('mousemove', (e) => {
      const p = toScene(e.clientX, e.clientY);
      if (gameHasInput()) events.push({ type: 'move', x: p.x, y: p.y });
      if ($('player').classList.contains('full'))
        $('strip').classList.toggle('shown', p.y < 30 && p.x < 400);
    });
    for (const type of ['mousedown', 'mouseup']) {
      canvas.addEventListener(type, (e) => {
        if (e.button !== 0 && e.button !== 2) return;
        e.preventDefault();
        canvas.focus();
        if (!gameHasInput()) return;
        const p = toScene(e.clientX, e.clientY);
        events.push({ type: type === 'mousedown' ? 'down' : 'up', x: p.x, y: p.y, button: e.button });
      });
    }
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    // Fine wheels send fractions of a notch; they add up until one is whole.
    let wheelRest = 0;
    canvas.addEventListener('wheel', (e) => {
      e.preventDefault();
      if (!gameHasInput()) return;
      const unit = e.deltaMode === 1 ? 33 : e.deltaMode === 2 ? 600 : 1;
      const delta = -e.deltaY * unit;
      if (Math.sign(delta) !== Math.sign(wheelRest)) wheelRest = 0;
      wheelRest += delta;
      while (wheelRest >= 100) { wheelRest -= 100; events.push({ type: 'wheel', step: 1 }); }
      while (wheelRest <= -100) { wheelRest += 100; events.push({ type: 'wheel', step: -1 }); }
    }, { passive: false });

    // Touch goes to the engine's gesture reader, finger by finger; the mouse events the
    // browser would make from it are not wanted.
    const pressedAt = new Map();
    const fingers = (list) => [...list].map((t) => {
      const from = pressedAt.get(t.identifier) || { x: t.clientX, y: t.clientY };
      return { x: t.clientX, y: t.clientY, fromX: from.x, fromY: from.y };
    });
    canvas.addEventListener('touchstart', (e) => {
      e.preventDefault();
      if (!gameHasInput()) return;
      for (const t of e.changedTouches) pressedAt.set(t.identifier, { x: t.clientX, y: t.clientY });
      const first = e.touches.length === e.changedTouches.length;
      events.push({ type: 'touch', phase: first ? 'start' : 'move', fingers: fingers(e.touches) });
    }, { passive: false });
    canvas.addEventListener('touchmove', (e) => {
      e.preventDefault();
      if (gameHasInput()) events.push({ type: 'touch', phase: 'move', fingers: fingers(e.touches) });
    }, { passive: false });
    for (const type of ['touchend', 'touchcancel']) {
      canvas.addEventListener(type, (e) => {
        e.preventDefault();
        const last = e.touches.length === 0;
        const list = last ? e.changedTouches : e.touches;
        if (gameHasInput() || type === 'touchcancel')
          events.push({ type: 'touch', phase: type === 'touchcancel' ? 'cancel' : last ? 'end' : 'move',
                        fingers: fingers(list) });
        for (const t of e.changedTouches) pressedAt.delete(t.identifier);
      }, { passive: false });
    }

    const GAME_KEYS = new Set(['Tab', ' ', 'Enter', 'Backspace', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
                               'ArrowRight', 'PageUp', 'PageDown', 'F2', 'F12', 'Escape']);
    const keyEvent = (type) => (e) => {
      if ($('player').hidden || modals.length) return;
      if (e.target.closest && e.target.closest('input, select, textarea')) return;
      if (type === 'keydown' && (e.key === 'F11' || (e.key === 'Enter' && e.altKey))) {
        e.preventDefault();
        if (!e.repeat) toggleFullScreen();
        return;
      }
      if (GAME_KEYS.has(e.key) || (e.key.length === 1 && !e.ctrlKey && !e.metaKey)) e.preventDefault();
      events.push({ type, key: e.key, code: e.code, repeat: e.repeat, ctrl: e.ctrlKey, alt: e.altKey });
    };
    document.addEventListener('keydown', keyEvent('keydown'));
    document.addEventListener('keyup', keyEvent('keyup'));

    document.querySelectorAll('#strip [data-tool]').forEach((b) => {
      b.addEventListener('click', () => {
        if (gameHasInput()) events.push({ type: 'tool', button: Number(b.dataset.tool) });
      });
    });
    $('filter').onclick = () => {
      filter = filter === 'sharp' ? 'smooth' : 'sharp';
      localStorage.setItem('torvan.filter', filter);
      showFilter();
      dirty = true;
    };
    $('fullscreen').onclick = toggleFullScreen;
    document.addEventListener('fullscreenchange', () => {
      const on = !!document.fullscreenElement;
      $('player').classList.toggle('full', on);
      if (!on) events.push({ type: 'fullscreen', on: false });
      setTimeout(layout, 50);
    });
    $('export-saves').onclick = () => download(exportSaves(), `${page.gameId}-saves.zip`);
    $('import-file').onchange = async () => {
      const f = $('import-file').files[0];
      if (!f) return;
      $('import-file').value = '';
      try {
        await importSaves(new Uint8Array(await f.arrayBuffer()));
        // The engine reads its saves' list and global data as it starts: start again.
        location.reload();
      } catch (e) {
        notice('Import saves', e instanceof PageProblem ? e.message
          : `The saves could not be imported: ${e.message || e}`);
      }
    };
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) events.push({ type: 'hidden' });
    });
    new ResizeObserver(layout).observe(canvas);
  }

  function showFilter() {
    $('filter').textContent = filter === 'sharp' ? 'Crisp' : 'Smooth';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else $('player').requestFullscreen().catch(() => {});
  }

  // Sound may start only after the reader has done something on the page: a context
  // made before that stays suspended until the first press.
  function wakeAudio() {
    const contexts = [];
    const Original = window.AudioContext || window.webkitAudioContext;
    if (!Original) return;
    window.AudioContext = window.webkitAudioContext = class extends Original {
      constructor(...a) { super(...a); contexts.push(this); }
    };
    const resume = () => contexts.forEach((c) => c.state === 'suspended' && c.resume());
    for (const t of ['pointerdown', 'keydown', 'touchend']) document.addEventListener(t, resume, true);
  }

  // ---------------------------------------------------------------------------------
  // Starting the engine with a game.

  let started = false;
  async function startGame(files, gameId) {
    if (started) return;
    started = true;
    page.gameId = gameId.replace(/[^\w.\- ]/g, '_') || 'game';
    page.options = {
      gameDir: GAME,
      saveDir: `${PERSIST}/torvan/${page.gameId}`,
      settingsFile: `${PERSIST}/HOLVA.ini`,
    };
    const params = new URLSearchParams(location.search);
    if (params.has('seed')) page.options.seed = Number(params.get('seed')) >>> 0;
    if (params.has('mute')) page.options.sound = false;
    const fonts = await fontFiles();
    $('start').hidden = true;
    $('player').hidden = false;
    showFilter();
    layout();
    window.Module = {
      torvanPage: page,
      noInitialRun: true,
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      preRun: [() => {
        const FS = Module.FS;
        FS.mkdir(PERSIST);
        FS.mount(FS.filesystems.IDBFS, {}, PERSIST);
        Module.addRunDependency('torvan-saves');
        FS.syncfs(true, (err) => {
          if (err) console.warn('torvan: the stored saves could not be read:', err);
          watchSaves(FS);
          mountFiles(FS, GAME, files)
            .then((onDemand) => { page.readOnDemand = onDemand; return fonts; })
            // Fonts whole: FreeType maps a font file into memory rather than reading it.
            .then((f) => mountFiles(FS, '/usr/share/fonts', f, true))
            .then(() => Module.removeRunDependency('torvan-saves'), (e) => fail(e));
        });
      }],
      onRuntimeInitialized: () => {
        window.torvan.running = true;
        Module.callMain([]);
      },
      onAbort: (what) => fail(new Error(String(what))),
    };
    const script = document.createElement('script');
    script.src = 'torvan-web.js';
    script.onerror = () => fail(new PageProblem('The engine (torvan-web.js) could not be loaded.'));
    document.body.append(script);
  }

  function fail(e) {
    console.error(e);
    $('ended-text').textContent = e instanceof PageProblem ? e.message
      : `The game stopped: ${e && e.message ? e.message : e}`;
    $('ended').hidden = false;
  }

  function showProblem(e) {
    started = false;
    $('busy').hidden = true;
    $('start').hidden = false;
    $('player').hidden = true;
    const p = $('problem');
    p.textContent = e instanceof PageProblem ? e.message : `The game could not be opened: ${e.message || e}`;
    p.hidden = false;
    if (!(e instanceof PageProblem)) console.error(e);
  }

  async function open(what, remember) {
    $('problem').hidden = true;
    $('busy').hidden = false;
    try {
      let files, id;
      if (what.kind === 'demo') {
        files = await demoFiles();
        id = 'demo';
      } else if (what.kind === 'handle') {
        files = await filesFromHandle(what.handle);
        id = what.handle.name;
      } else if (what.kind === 'files') {
        files = filesFromList(what.files);
        id = what.name;
      } else {
        files = await filesFromZip(what.blob, what.name);
        id = what.name.replace(/\.zip$/i, '');
      }
      // Remembered only once it proved to hold a game; a handle stays a handle (nothing
      // copied), a folder's files and a ZIP go into the browser's storage as they are.
      if (remember) await storePut('last', what).catch(() => {});
      $('busy').hidden = true;
      await startGame(files, id);
    } catch (e) {
      showProblem(e);
    }
  }

  async function resume() {
    let last;
    try { last = await storeGet('last'); } catch (e) { return; }
    if (!last) return;
    const name = last.kind === 'demo' ? 'the demo' : last.kind === 'handle' ? last.handle.name : last.name;
    if (last.kind === 'handle') {
      // The browser asks the reader again before a folder is read in a new visit.
      const state = await last.handle.queryPermission({ mode: 'read' }).catch(() => 'denied');
      if (state !== 'granted') {
        $('resume-game').textContent = `Continue ${name}`;
        $('resume-game').onclick = async () => {
          if (await last.handle.requestPermission({ mode: 'read' }) === 'granted') open(last, false);
        };
        $('forget-game').onclick = () => { storePut('last', undefined); $('resume').hidden = true; };
        $('resume').hidden = false;
        return;
      }
    }
    if (new URLSearchParams(location.search).has('start')) return;
    open(last, false);
  }

  function wireStart() {
    $('play-demo').onclick = () => open({ kind: 'demo' }, true);
    $('open-folder').onclick = async () => {
      if (window.showDirectoryPicker) {
        try {
          const handle = await window.showDirectoryPicker({ id: 'torvan-game', mode: 'read' });
          open({ kind: 'handle', handle }, true);
        } catch (e) {
          if (e.name !== 'AbortError') showProblem(e);
        }
      } else {
        $('folder-files').click();
      }
    };
    $('folder-files').onchange = () => {
      const list = [...$('folder-files').files];
      if (!list.length) return;
      const name = (list[0].webkitRelativePath || '').split('/')[0] || 'game';
      open({ kind: 'files', files: list, name }, true);
    };
    $('zip-file').onchange = () => {
      const f = $('zip-file').files[0];
      if (f) open({ kind: 'zip', blob: f, name: f.name }, true);
    };
    const drop = document.body;
    drop.addEventListener('dragover', (e) => {
      if ($('start').hidden) return;
      e.preventDefault();
      $('drop').classList.add('over');
    });
    drop.addEventListener('dragleave', () => $('drop').classList.remove('over'));
    drop.addEventListener('drop', async (e) => {
      if ($('start').hidden) return;
      e.preventDefault();
      $('drop').classList.remove('over');
      // The dropped things can be read only while the event is handled: both asked now,
      // before the first wait.
      const item = e.dataTransfer.items && e.dataTransfer.items[0];
      const asked = item && item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : null;
      const f = e.dataTransfer.files[0];
      const handle = asked && await asked.catch(() => null);
      if (handle && handle.kind === 'directory') return open({ kind: 'handle', handle }, true);
      if (f) open({ kind: 'zip', blob: f, name: f.name }, true);
    });
    $('restart').onclick = () => {
      location.href = location.pathname + '?start';
    };
  }

  // The test's handle on the page.
  window.torvan = {
    firstPixelMs: null,
    running: false,
    page,
    dump() {
      return new Promise((resolve) => dumpWaiters.push(resolve));
    },
    synced() { return syncing || Promise.resolve(); },
    exportSaves,
    importSaves,
    // What the reader gained is kept now, as when the tab is hidden.
    keep() { events.push({ type: 'hidden' }); },
    open,
    memoryBytes() { return window.Module && Module.HEAPU8 ? Module.HEAPU8.length : 0; },
  };

  wakeAudio();
  wireStart();
  wireInput();
  resume();
})();
