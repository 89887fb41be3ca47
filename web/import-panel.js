// Your own model on the page: files dropped onto it or picked with input#import, or named
// by the address (?model=URL, with &texture=, &bump=, &reflection=, &background= as
// lumivo-import has them; same origin only), are imported in the browser by lumivo-import
// itself, in a worker that is loaded only then (import-worker.js). Nothing leaves the
// machine. The importer's report is shown under the screen; its nine files go into the
// program's file system and the demo starts again on them. A failed import shows the
// importer's message, and the demo goes on with what it had. For whoever watches the page,
// window.lumivo.import has:
//   state   "idle", "importing", "imported" or "failed"
//   status  lumivo-import's exit status (null when it did not end by itself)
//   report  what it printed on standard output; errors what it said on standard error
//   folder  where the last imported set is in the program's file system
//   ended   how many imports have ended, imported or failed (one at a time, so in turn)
(function () {
  'use strict';

  const kImportSeconds = 120;  // then the worker is ended, as the native child would be
  const kImageExtensions = ['png', 'jpg', 'jpeg'];
  const kCompanionExtensions = ['mtl', 'bin'];  // read by the model, never a model itself
  // An image's part by its name, when the model does not name it: the rest is the texture.
  const kImageParts = [['--bump', /bump/i], ['--reflection', /refl|refmap/i], ['--background', /background|zolte/i]];
  const kAddressParts = [['texture', '--texture'], ['bump', '--bump'], ['reflection', '--reflection'],
    ['background', '--background']];

  const lumivo = window.lumivo;
  const page = window.lumivoPage;
  const state = { state: 'idle', status: null, report: '', errors: '', folder: null, ended: 0 };
  lumivo.import = state;

  const input = document.getElementById('import');
  const report = document.getElementById('import-report');
  let imports = 0;
  let worker = null;

  function show(text, kind) {
    report.hidden = false;
    report.textContent = text;
    report.className = kind || '';
  }

  // A name from an address or a file as it is meant, or as it stands when it is no valid encoding.
  const decoded = text => {
    try {
      return decodeURIComponent(text);
    } catch {
      return text;
    }
  };
  const extension = name => (name.match(/\.([^./]+)$/) || ['', ''])[1].toLowerCase();
  const isImage = name => kImageExtensions.includes(extension(name));

  // The files a model names beside itself: an OBJ's material libraries, a material
  // library's maps, a glTF's buffers and images (not its data: URIs).
  function namedFiles(name, bytes) {
    const text = new TextDecoder().decode(bytes);
    const ext = extension(name);
    if (ext === 'obj') return [...text.matchAll(/^\s*mtllib\s+(.+?)\s*$/gm)].map(m => m[1]);
    if (ext === 'mtl') return [...text.matchAll(/^\s*(?:map_\w+|bump|disp|decal|refl)\s+(?:.*\s)?(\S+)\s*$/gm)].map(m => m[1]);
    if (ext === 'gltf') {
      try {
        const json = JSON.parse(text);
        return [...(json.buffers || []), ...(json.images || [])].map(item => item.uri)
          .filter(uri => typeof uri === 'string' && !uri.startsWith('data:')).map(decoded);
      } catch {
        return [];  // the importer says what is wrong with it
      }
    }
    return [];
  }

  // Who plays which part in the importer's command line: the one model, the images by
  // name, the rest beside the model. Returns { args } or { error }.
  function commandLine(files) {
    const models = files.filter(f => !isImage(f.name) && !kCompanionExtensions.includes(extension(f.name)));
    if (models.length > 1) {
      return { error: 'one model at a time, please: ' + models.map(f => f.name).join(', ') };
    }
    const images = files.filter(f => isImage(f.name));
    if (!models.length && !images.length) {
      return { error: 'nothing to import: give a model (OBJ with its MTL and textures, glTF, GLB, PLY, STL) or ' +
        'images (PNG, JPEG)' };
    }
    const named = new Set(files.flatMap(f => namedFiles(f.name, f.bytes)).map(n => n.split('/').pop().toLowerCase()));
    const args = models.length ? ['--mesh', models[0].name] : [];
    const given = new Set();
    for (const image of images) {
      if (models.length && named.has(image.name.toLowerCase())) continue;  // the model's own
      const part = (kImageParts.find(([, pattern]) => pattern.test(image.name)) || ['--texture'])[0];
      if (given.has(part)) continue;
      given.add(part);
      args.push(part, image.name);
    }
    return { args };
  }

  function startWorker() {
    if (!worker) worker = new Worker('import-worker.js');
    return worker;
  }

  // Runs lumivo-import on the files; resolves to the worker's answer, or to
  // { status: null, stopped } when it could not finish.
  function runImporter(files, args) {
    return new Promise(resolve => {
      const running = startWorker();
      const stop = why => {
        running.terminate();
        if (worker === running) worker = null;
        resolve({ status: null, out: '', err: '', stopped: why });
      };
      const timer = setTimeout(() => stop('the importer took more than ' + kImportSeconds + ' s and was stopped'),
        kImportSeconds * 1000);
      running.onmessage = ({ data }) => {
        clearTimeout(timer);
        resolve(data);
      };
      running.onerror = event => {
        event.preventDefault();
        clearTimeout(timer);
        stop('the importer stopped on an error: ' + (event.message || 'the worker failed'));
      };
      running.postMessage({ files: files.map(f => ({ name: f.name, bytes: f.bytes })), args });
    });
  }

  // The imported files into the program's file system, in a folder of their own.
  function putInFileSystem(written) {
    const FS = window.Module.FS;
    const folder = '/imported/' + ++imports;
    if (!FS.analyzePath('/imported').exists) FS.mkdir('/imported');
    FS.mkdir(folder);
    for (const file of written) FS.writeFile(folder + '/' + file.name, file.bytes);
    return folder;
  }

  // Imports the files; resolves to the folder of the new set, or null when it failed (the
  // reason shown, followed by `onFailure`: what the demo does instead).
  async function importFiles(files, args, onFailure) {
    const shown = 'lumivo-import ' + args.join(' ') + '\n';
    Object.assign(state, { state: 'importing', status: null, report: '', errors: '' });
    show(shown + 'importing...', 'busy');
    const result = await runImporter(files, args);
    Object.assign(state, { status: result.status, report: result.out, errors: result.err });
    if (result.status !== 0) {
      const why = result.stopped ? 'lumivo-import: ' + result.stopped + '\n' : '';
      return failed(shown + result.out + result.err + why, result.status, onFailure);
    }
    const folder = putInFileSystem(result.files);
    Object.assign(state, { state: 'imported', folder, ended: state.ended + 1 });
    show(shown + result.out + result.err, 'done');
    return folder;
  }

  function failed(text, status, onFailure) {
    Object.assign(state, { state: 'failed', status, ended: state.ended + 1 });
    // What stopped an import that did not end by itself (or never started) is the page's own line.
    if (status === null) state.errors = text.split('\n').filter(line => line).pop() + '\n';
    show(text + onFailure, 'error');
    return null;
  }

  // Files a person gives while the demo runs (or after it ended): a new run on the result.
  async function importGiven(fileList) {
    if (lumivo.scripted) {
      show('A run from the address\'s script takes no other model: open the page without ?script= to import one.\n',
        'error');
      return;
    }
    if (lumivo.state === 'ended' && !page.restartAwaited) {
      show('The program has ended for good: reload the page to import a model.\n', 'error');
      return;
    }
    if (state.state === 'importing') return;  // one at a time
    if (!window.Module.FS) {
      show('The demo is still loading: give the files again once it runs.\n', 'error');
      return;
    }
    const files = await Promise.all([...fileList].map(async f => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) })));
    const kept = 'The demo goes on with what it had.\n';
    const plan = commandLine(files);
    if (plan.error) {
      failed('lumivo-import: ' + plan.error + '\n', null, kept);
      return;
    }
    const folder = await importFiles(files, plan.args, kept);
    if (folder) page.restartWanted = folder;
  }

  input.addEventListener('change', () => {
    if (input.files.length) importGiven(input.files);
    input.value = '';
  });
  document.addEventListener('dragover', event => {
    if (!event.dataTransfer || ![...event.dataTransfer.types].includes('Files')) return;
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', event => {
    if (!event.relatedTarget) document.body.classList.remove('dragging');
  });
  document.addEventListener('drop', event => {
    document.body.classList.remove('dragging');
    if (!event.dataTransfer || !event.dataTransfer.files.length) return;
    event.preventDefault();
    importGiven(event.dataTransfer.files);
  });

  // ?model=URL: the model and the files it names, fetched from this site, and the images
  // the address gives for the other parts.
  const query = new URLSearchParams(location.search);
  if (!query.has('model')) return;

  // A file's URL on this site, or an error naming the origin it is on.
  function sameOrigin(address, base) {
    let url;
    try {
      url = new URL(address, base);
    } catch {
      return { error: '\'' + address + '\' is not an address' };
    }
    if (url.origin !== location.origin) {
      return { error: address + ' is on ' + url.origin + ', and the page takes files of its own site (' +
        location.origin + ') only' };
    }
    return { url };
  }

  async function fetchFile(url) {
    let response;
    try {
      response = await fetch(url);
    } catch (error) {
      throw new Error('cannot fetch ' + url.pathname + ': ' + error.message);
    }
    if (!response.ok) throw new Error('cannot fetch ' + url.pathname + ': ' + response.status + ' ' + response.statusText);
    return new Uint8Array(await response.arrayBuffer());
  }

  // A file's name as the importer sees it: its last part, made safe for its folder.
  const fileName = url => decoded(url.pathname.split('/').pop()).replace(/[/\\]/g, '_') || 'file';

  async function fetchModelFiles() {
    const files = [];
    const args = [];
    const model = sameOrigin(query.get('model'), location.href);
    if (model.error) throw new Error(model.error);
    const modelName = fileName(model.url);
    files.push({ name: modelName, bytes: await fetchFile(model.url) });
    args.push('--mesh', modelName);
    // What it names, beside it under the same relative names; a file that cannot be had
    // is left for the importer to report.
    const wanted = [[model.url, files[0]]];
    const seen = new Set([model.url.href]);
    while (wanted.length) {
      const [base, file] = wanted.shift();
      for (const name of namedFiles(file.name, file.bytes)) {
        const named = sameOrigin(name, base);
        const relative = name.replace(/\\/g, '/');
        if (named.error || seen.has(named.url.href) || relative.split('/').includes('..') || relative.startsWith('/')) continue;
        seen.add(named.url.href);
        try {
          const companion = { name: relative, bytes: await fetchFile(named.url) };
          files.push(companion);
          wanted.push([named.url, companion]);
        } catch {}
      }
    }
    for (const [name, option] of kAddressParts) {
      if (!query.has(name)) continue;
      const image = sameOrigin(query.get(name), location.href);
      if (image.error) throw new Error(image.error);
      const imageName = option.slice(2) + '-' + fileName(image.url);
      files.push({ name: imageName, bytes: await fetchFile(image.url) });
      args.push(option, imageName);
    }
    return { files, args };
  }

  // The program waits for the import before it starts, on the new set or, when the import
  // failed, on the built-in one.
  const Module = window.Module;
  Module.preRun = [].concat(Module.preRun || [], () => {
    Module.addRunDependency('import-from-address');
    (async () => {
      const instead = 'The demo runs on its own set.\n';
      let given;
      try {
        given = await fetchModelFiles();
      } catch (error) {
        failed('lumivo-import: ' + error.message + '\n', null, instead);
        return;
      }
      const folder = await importFiles(given.files, given.args, instead);
      if (folder) page.arguments.push('--data', folder);
    })().finally(() => Module.removeRunDependency('import-from-address'));
  });
})();
