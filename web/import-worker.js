// lumivo-import in a worker of its own, started by import-panel.js the first time a model
// is given to the page. Each message is one import: the files (name, bytes) to put in its
// folder and the command line; the answer is the exit status, what it printed on standard
// output and error, and the files it wrote. A fresh instance runs each import, so that
// nothing of one is left for the next.
'use strict';
importScripts('lumivo-import.js');

const kOutput = '/imported';
let compiled = null;  // the wasm, compiled once

function makeFolders(FS, path) {
  const parts = path.split('/').slice(0, -1);
  for (let i = 1; i <= parts.length; ++i) {
    const folder = parts.slice(0, i).join('/');
    if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
  }
}

// The compiled importer; a failed fetch or compile is tried again on the next import.
async function importerModule() {
  if (!compiled) compiled = WebAssembly.compileStreaming(fetch('lumivo-import.wasm'));
  try {
    return await compiled;
  } catch (error) {
    compiled = null;
    throw new Error('the importer could not be loaded (' + error.message + ')');
  }
}

onmessage = async ({ data: { files, args } }) => {
  let out = '';
  let err = '';
  try {
    const module = await importerModule();
    const importer = await createLumivoImport({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(module, imports).then(instance => done(instance, module));
        return {};
      },
      print(text) { out += text + '\n'; },
      printErr(text) { err += text + '\n'; },
    });
    importer.FS.mkdir('/in');
    importer.FS.chdir('/in');
    for (const file of files) {
      makeFolders(importer.FS, file.name);
      importer.FS.writeFile(file.name, new Uint8Array(file.bytes));
    }
    const status = importer.callMain([...args, '--out', kOutput]);
    const written = [];
    if (status === 0) {
      for (const name of importer.FS.readdir(kOutput)) {
        if (name !== '.' && name !== '..') written.push({ name, bytes: importer.FS.readFile(kOutput + '/' + name) });
      }
    }
    postMessage({ status, out, err, files: written }, written.map(file => file.bytes.buffer));
  } catch (error) {
    // The importer not loaded, or a trap or an abort inside it: what it had printed, and what stopped it.
    postMessage({ status: null, out, err, stopped: String(error && error.message || error) });
  }
};
