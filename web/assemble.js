// Puts the page together as one file: the template with its style sheet, the
// zip library, the compiled core (its module inside) and the page's scripts
// (web/script/, in the order of Scripts) inlined as one, and a Content-Security-Policy that allows exactly those two inline
// blocks, by their hashes, and nothing from anywhere else.
//   node web/assemble.js CORE.js OUT.html
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const here = __dirname;
const [corePath, outPath] = process.argv.slice(2);
if (!corePath || !outPath) {
  console.error('usage: node web/assemble.js CORE.js OUT.html');
  process.exit(1);
}

const read = (p) => fs.readFileSync(p, 'utf8');
const fflate = read(path.join(here, '..', 'node_modules', 'fflate', 'umd', 'index.js'));
const core = read(corePath);
// The page's scripts, each a part of its own: what they share, the core's
// calls, downloads, the outcomes' words, the picture and printing, one
// result, a batch, and opening files (which starts the page).
const Scripts = ['common', 'core', 'downloads', 'outcome', 'picture', 'result', 'batch', 'open'];
const page = Scripts.map((name) => read(path.join(here, 'script', name + '.js'))).join('\n;\n');
const style = read(path.join(here, 'page.css'));
// The version the programs print, and the example sheet the help offers.
const version = /project\(mep2mec VERSION ([0-9.]+)/.exec(read(path.join(here, '..', 'CMakeLists.txt')))[1];
const exampleSheet = fs.readFileSync(path.join(here, '..', 'examples', 'kestrel.mep')).toString('base64');
const example = 'var mep2mecExample = ' + JSON.stringify({ name: 'kestrel.mep', base64: exampleSheet }) + ';';

// A closing script tag inside the script would end it early.
const script = [fflate, core, example, page].join('\n;\n');
if (/<\/script/i.test(script) || /<\/style/i.test(style)) {
  console.error('assemble: a closing tag inside an inlined block');
  process.exit(1);
}
const hash = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const csp = [
  "default-src 'none'",
  // The module is compiled from bytes inside the script: no eval, only that.
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const html = read(path.join(here, 'index.html'))
  .replace('@CSP@', () => csp)
  .replace('@VERSION@', () => version)
  .replace('@STYLE@', () => style)
  .replace('@SCRIPT@', () => script);
fs.writeFileSync(outPath, html);
