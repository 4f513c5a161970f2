// The words of a file's outcome. The core says what became of each file (its
// `outcome`: see outcomeOf in glue.cpp); this gives that one outcome the same
// words in every place the page tells it: the batch row, the result's first
// line, the problem it names first, the summary's counts, the problems
// filter and the zip's choice.
'use strict';
(function () {
  const { plural } = Page;

  // Each outcome: its title (the row's outcome and the first line's start),
  // and its words in the summary's counts, for one file and for several.
  const Outcomes = {
    converted: ['Converted', 'converted', 'converted'],
    unrecognised: ['Converted with unrecognised lines', 'with unrecognised lines', 'with unrecognised lines'],
    losses: ['Converted with losses', 'with losses', 'with losses'],
    warnings: ['Converted with warnings', 'with warnings', 'with warnings'],
    incomplete: ['Incomplete', 'incomplete', 'incomplete'],
    notext: ['Not text', 'not text', 'not text'],
    failed: ['Not written', 'not written', 'not written'],
    mec: ['Mech file shown', 'mech file shown', 'mech files shown'],
    refused: ['Mech file refused', 'mech file refused', 'mech files refused'],
    unread: ['Could not be read', 'could not be read', 'could not be read'],
  };

  const title = (kind) => Outcomes[kind][0];

  // A file plainly done: converted with nothing to say, or a mech file shown.
  const plain = (kind) => kind === 'converted' || kind === 'mec';

  // The item texts of the lines the core lists, without their padding.
  const itemsOf = (list) => (list || []).map((l) => l.item.trim() || '(blank)');

  function summaryText(kinds) {
    const parts = [];
    for (const [kind, [, one, many]] of Object.entries(Outcomes)) {
      const n = kinds.filter((k) => k === kind).length;
      if (n) parts.push(n + ' ' + (n === 1 ? one : many));
    }
    return plural(kinds.length, 'file', 'files') + ': ' + parts.join(', ');
  }

  // What an MTF unit lost on its way to the game, counted by the core by
  // what its lines say: items and kinds lost first.
  function lossesText(o) {
    const parts = [
      [o.items, 'item lost', 'items lost'], [o.kinds, 'kind lost', 'kinds lost'],
      [o.placed, 'item placed otherwise', 'items placed otherwise'],
      [o.clan, 'Clan item on an Inner Sphere row', 'Clan items on Inner Sphere rows'],
      [o.texts, 'text changed', 'texts changed'],
      [o.block, 'weapons block line that disagrees', 'weapons block lines that disagree'],
    ].filter(([n]) => n > 0).map(([n, one, many]) => plural(n, one, many));
    return parts.length ? parts.join(', ') : plural(o.losses, 'thing', 'things') + ' of the unit cannot reach the game';
  }

  // Why a file was not written, in a player's words, for the file itself.
  function whyNotWritten(r) {
    const o = r.outcome;
    if (o.why === 'nocode') return 'the sheet gives no design code (line 2), so the file would have no name';
    if (o.why === 'code') {
      return o.earlier === r.name ? 'the same file stands earlier in the batch, and its file is kept'
        : "'" + o.earlier + "', earlier in the batch, gives the same code, and its file is kept";
    }
    const said = r.said && r.said.length ? r.said[r.said.length - 1] : 'the converter gave no reason';
    if (o.why === 'unit') return 'it is no MTF unit: ' + said;
    return said;
  }

  // Why a sheet that was read holds nothing of use: its first words and the rest.
  function notASheet(f) {
    if (f.mechFile) return 'it is a mech file, not a design sheet';
    return 'it holds NUL bytes' + (f.nulLine ? ' on line ' + f.nulLine : '') + ', so it is no design sheet';
  }

  // The problem a file has, first and short, for its row: what is wrong.
  function problemOf(r) {
    const o = r.outcome, f = r.flaws || {};
    switch (o.kind) {
      case 'unrecognised': {
        const un = itemsOf(f.unrecognised);
        return plural(un.length, 'line', 'lines') + ' not recognised: ' + un.join(', ');
      }
      case 'losses': return lossesText(o) + (r.said && r.said.length ? ': ' + r.said[0] : '');
      case 'warnings': {
        const np = f.mtfUnit ? [] : itemsOf(f.notPlaced);
        return np.length ? plural(np.length, 'line', 'lines') + ' recognised but not placed: ' + np.join(', ')
          : f.warning;
      }
      case 'incomplete': return f.empty ? 'the file is empty' : 'it ends at line ' + f.lines + ', before its critical lines end at line ' + f.lastCrit;
      case 'notext': return notASheet(f);
      case 'failed': return whyNotWritten(r);
      case 'refused': return (r.said || []).join(' ');
      case 'unread': return r.error;
      default: return '';
    }
  }

  // The result's first line, after its title: what became of the file, in
  // whole sentences.
  function firstLine(r) {
    const o = r.outcome, f = r.flaws || {};
    const file = r.file && !f.emptyCode ? r.file : 'the mech file';
    // A file that is no sheet gives no file to save; a cut sheet gives none when it gives no code.
    const noFile = !o.file ? ' No file is saved' + (f.emptyCode && o.kind === 'incomplete' && !f.empty
      ? ': the sheet gives no design code (line 2), so the file would have no name.' : '.') : '';
    switch (o.kind) {
      case 'converted': return file;
      case 'unrecognised': {
        const un = itemsOf(f.unrecognised);
        return plural(un.length, 'critical line', 'critical lines') + ' not recognised: ' + un.join(', ') + '. ' +
          (un.length === 1 ? 'It is' : 'They are') + ' missing from ' + file + '.';
      }
      case 'warnings': {
        const np = f.mtfUnit ? [] : itemsOf(f.notPlaced);
        if (np.length) {
          return plural(np.length, 'critical line', 'critical lines') + ' recognised but not placed: ' + np.join(', ') +
            '. ' + (np.length === 1 ? 'It is' : 'They are') + ' missing from ' + file + '.';
        }
        return f.warning + '.';
      }
      case 'losses': return lossesText(o) + ': ' + file + ' does not hold the unit as it is.';
      case 'incomplete':
        if (f.empty) return 'this file is empty, so it is no design sheet.' + noFile;
        return 'this file ends at line ' + f.lines + ': it is not a whole sheet (its critical lines run to line ' +
          f.lastCrit + '), so ' + file + ' lacks what the rest would give.' + noFile;
      case 'notext':
        return 'this file ' + notASheet(f).replace(/^it /, '') + '.' + (o.file ? ' ' + file + ' holds nothing of use.' : noFile);
      case 'failed': return whyNotWritten(r) + '.';
      default: return problemOf(r);
    }
  }

  Object.assign(Page, { title, plain, summaryText, problemOf, firstLine });
})();
