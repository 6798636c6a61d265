// The red-list workbench (一括評価): a list read from a file and assessed
// by the engines (engines.js), its taxa shown as a table people sort and
// filter, a taxon's details and report, the program's messages, and the
// results saved. Needs page-texts.js and page-window.js; starts the page in
// Japanese once every view is built.
(function (page) {
  'use strict';
  var $ = page.$;
  var t = page.t;
  var say = page.say;
  var showError = page.showError;
  var ask = page.ask;
  var download = page.download;
  var languageShown = page.languageShown;
  var startEngine = VanterraEngine;

  // ---- 一括評価: the red-list workbench ----
  // The engine gives the table as vanterra-batch writes it (its header and
  // cells, the CSV and the CSV for Excel, byte for byte) and the program's
  // messages; the workbench shows the summary's columns of it (the module's,
  // page.tables.summaryColumns), sorted and filtered as people ask, and a
  // taxon's details.
  var Columns = [];
  // The categories' badges and the filter's choices (the program's own
  // categories, those with badge colours), from the module's table; the
  // options' defaults.
  page.tablesArrived.push(function (tables) {
    Columns = tables.summaryColumns;
    var programs = tables.categories.filter(function (c) { return c.colour !== ''; });
    var style = document.createElement('style');
    style.textContent = programs.map(function (c) {
      return '.badge[data-category="' + c.code + '"] { background: ' + c.colour + '; color: ' + c.textColour + '; }';
    }).join('\n');
    document.head.appendChild(style);
    var filter = $('filter-category');
    programs.forEach(function (c) {
      var option = document.createElement('option');
      option.value = c.code;
      if (c.code === '-') option.dataset.t = 'filterNone';
      option.textContent = c.code === '-' ? t('filterNone') : c.code;
      filter.appendChild(option);
    });
    $('opt-runs').value = String(tables.defaults.runs);
    $('opt-draws').value = String(tables.defaults.draws);
    $('opt-attitude').value = tables.defaults.attitude;
    $('opt-generation').value = tables.defaults.generationColumn;
    $('opt-protection').value = tables.defaults.protectionSuccess;
    showWorkbench();
  });
  // A category's place in the module's table (most threatened first); after every one for a code it does not hold.
  function severity(code) {
    var categories = page.tables ? page.tables.categories : [];
    for (var i = 0; i < categories.length; i++) if (categories[i].code === code) return i;
    return categories.length;
  }
  var bench = { list: 0, file: null, options: null, reports: {}, name: '', header: [], rows: [], result: null, sortBy: -1,
                descending: false, thenBy: null, selected: -1, running: false, progress: null, started: 0, coming: [],
                incomplete: null, pending: null };

  // The red list's engine (engines.js): start(file, options, callbacks), cancel().
  var redListEngine = VanterraRedList;

  function cellOf(row, name) {
    var at = bench.header.indexOf(name);
    return at < 0 ? '' : row[at];
  }
  // A percentage as people read it: tenths, and the ends said as bounds.
  function percentText(text) {
    var v = Number(text);
    if (text === '' || isNaN(v)) return text;
    if (v === 0 || v === 100) return String(v);
    if (v < 0.0001) return '< 0.0001';
    if (v < 0.1) return v.toPrecision(2);
    // Near 100 the digits that tell it from 100: "99.996", not "> 99.9"
    // (which read badly as the high end of an interval).
    for (var digits = 1; v > 99.9 && digits < 4; ++digits) {
      if (v.toFixed(digits + 1) !== (100).toFixed(digits + 1)) return v.toFixed(digits + 1);
    }
    if (v > 99.9) return '> 99.9999';
    return v.toFixed(1);
  }
  function yearsText(text) {
    if (text === '') return '';
    var over = /^>(\d+)$/.exec(text);
    return over ? t('moreThanYears', over[1]) : t('years', text);
  }
  function sortValue(row, column) {
    var text = cellOf(row, column.cell);
    if (column.kind === 'category') return severity(text);
    if (column.kind === 'percent') return text === '' ? Infinity : Number(text);
    if (column.kind === 'years') return /^>/.test(text) ? Infinity : text === '' ? Infinity : Number(text);
    if (column.kind === 'count') return text === '' ? Infinity : Number(text);
    return text;
  }
  function badge(category) {
    var b = document.createElement('span');
    b.className = 'badge';
    b.dataset.category = category;
    // The full-width dash reads as a dash in Japanese text; English text takes the plain one.
    b.textContent = category === '-' ? (page.language === 'ja' ? '－' : '-') : category;
    if (category === '-') b.title = t('noCategory');
    return b;
  }

  function showHeadings() {
    var tr = $('workbench').tHead.rows[0];
    tr.textContent = '';
    Columns.forEach(function (column, i) {
      var th = document.createElement('th');
      th.scope = 'col';
      th.dataset.column = column.cell;
      th.setAttribute('aria-sort', bench.sortBy !== i ? 'none' : bench.descending ? 'descending' : 'ascending');
      var button = document.createElement('button');
      button.textContent = column[page.language];
      button.addEventListener('click', function () { sortBy(i); });
      th.appendChild(button);
      tr.appendChild(th);
    });
  }
  // A second column sorted by keeps the one sorted by before as the tie-break, then the file's order.
  function sortBy(i) {
    if (bench.sortBy !== i) {
      bench.thenBy = bench.sortBy >= 0 ? { column: bench.sortBy, descending: bench.descending } : null;
      bench.descending = false;
    } else {
      bench.descending = !bench.descending;
    }
    bench.sortBy = i;
    showWorkbench();
  }

  // The rows shown: the filter's, in the order asked (the file's order to start with).
  function shownRows() {
    var filter = $('filter-category').value;
    var rows = bench.rows.map(function (row, i) { return { row: row, index: i }; }).filter(function (r) {
      return filter === '' || cellOf(r.row, 'red_list_category') === filter;
    });
    if (bench.sortBy >= 0) {
      var keys = [{ column: bench.sortBy, descending: bench.descending }].concat(bench.thenBy ? [bench.thenBy] : []);
      var compare = function (a, b, key) {
        var column = Columns[key.column];
        var x = sortValue(a.row, column);
        var y = sortValue(b.row, column);
        var order = typeof x === 'string' ? x.localeCompare(y, page.language) : x < y ? -1 : x > y ? 1 : 0;
        return (key.descending ? -1 : 1) * order;
      };
      rows.sort(function (a, b) {
        return compare(a, b, keys[0]) || (keys.length > 1 ? compare(a, b, keys[1]) : 0) || a.index - b.index;
      });
    }
    return rows;
  }
  function showWorkbench() {
    showHeadings();
    var body = $('workbench').tBodies[0];
    body.textContent = '';
    var rows = shownRows();
    rows.forEach(function (r) {
      var tr = body.insertRow();
      tr.tabIndex = 0;
      tr.dataset.index = r.index;
      tr.setAttribute('aria-selected', String(r.index === bench.selected));
      Columns.forEach(function (column) {
        var td = tr.insertCell();
        var text = cellOf(r.row, column.cell);
        if (column.kind === 'category') {
          td.appendChild(badge(text));
        } else if (column.kind === 'percent') {
          td.className = 'number';
          td.textContent = percentText(text) + ' %';
          var interval = document.createElement('span');
          interval.className = 'interval';
          interval.textContent = t('interval', percentText(cellOf(r.row, column.low)),
                                   percentText(cellOf(r.row, column.high)));
          td.appendChild(interval);
        } else if (column.kind === 'years') {
          td.className = 'number';
          td.textContent = yearsText(text);
        } else if (column.kind === 'count') {
          td.className = 'number';
          td.textContent = text;
        } else {
          td.textContent = text;
        }
      });
      // Rows shown as they are assessed open once the list is done (their places move until then).
      if (bench.running) return;
      tr.addEventListener('click', function () { showDetails(r.index); });
      tr.addEventListener('keydown', function (e) {
        if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); showDetails(r.index); }
      });
    });
    $('workbench-count').textContent = bench.rows.length ? t('shown', bench.rows.length, rows.length) : '';
    showCounts();
  }
  // The summary's counts as the engine counted them: the listed categories, then criterion E's.
  function showCounts() {
    var counts = bench.result && bench.result.counts ? bench.result.counts : [];
    var listed = counts.map(function (c) { return c.category + ' ' + c.listed; }).join(', ');
    var byE = counts.map(function (c) { return c.category + ' ' + c.criterionE; }).join(', ');
    $('batch-counts').textContent = counts.length && bench.rows.length ? t('counts', listed, byE) : '';
  }
  $('filter-category').addEventListener('change', showWorkbench);

  // ---- the assessor's report, made by the report code in an engine of its own ----
  // A taxon's page (line > 0) or the whole list's document, for the file and
  // options of the last list assessed.
  var reportEngine = null;
  var reportsAsked = [];
  function makeReport(line, done) {
    if (reportEngine === null) {
      reportEngine = startEngine(function (m) { if (m.type === 'report') reportsAsked.shift()(m); });
    }
    // A report asked for before the list was assessed anew is not shown.
    var list = bench.list;
    reportsAsked.push(function (m) { if (bench.list === list) done(m); });
    // The rows that failed, for the whole list's index: the program's lines "file:line: what", not its warnings.
    var failures = [];
    bench.result.errors.forEach(function (e) {
      var failed = /^:(\d+): (?!warning: )(.*)$/.exec(e.slice(bench.name.length));
      if (e.lastIndexOf(bench.name, 0) === 0 && failed) failures.push({ line: Number(failed[1]), what: failed[2] });
    });
    reportEngine.postMessage({ type: 'report', file: bench.file, name: bench.name, options: bench.options, line: line,
                               failures: failures, held: bench.incomplete ? bench.incomplete.held : -1 });
  }

  // A taxon's details: its report, and every column of its row.
  function showDetails(index) {
    bench.selected = index;
    var details = $('details');
    var body = $('details-body');
    body.textContent = '';
    if (index < 0) {
      details.hidden = true;
      return;
    }
    var row = bench.rows[index];
    $('details-title').textContent = t('detailsOf', cellOf(row, 'taxon'));
    var table = document.createElement('table');
    var head = table.createTHead().insertRow();
    ['detailsColumn', 'detailsValue'].forEach(function (k) {
      var th = document.createElement('th');
      th.scope = 'col';
      th.textContent = t(k);
      head.appendChild(th);
    });
    var tbody = table.createTBody();
    bench.header.forEach(function (name, i) {
      var tr = tbody.insertRow();
      var th = document.createElement('th');
      th.scope = 'row';
      th.textContent = name;
      tr.appendChild(th);
      tr.insertCell().textContent = name === 'warnings'
        ? row[i].split('; ').filter(Boolean).map(say).join('; ') : row[i];
    });
    body.appendChild(table);
    details.hidden = false;
    document.querySelectorAll('#workbench tbody tr').forEach(function (tr) {
      tr.setAttribute('aria-selected', String(Number(tr.dataset.index) === index));
    });
    showReport(cellOf(row, 'line'));
  }
  function showReport(line) {
    var report = bench.reports[line];
    var frame = $('details-report');
    $('download-taxon-report').disabled = !report || !report.html;
    if (report === undefined) {
      bench.reports[line] = { making: true };
      frame.srcdoc = '';
      makeReport(Number(line), function (m) {
        bench.reports[line] = m;
        if (bench.selected >= 0 && cellOf(bench.rows[bench.selected], 'line') === line) showReport(line);
      });
      report = bench.reports[line];
    } else if (report.html && frame.dataset.line !== line) {
      frame.srcdoc = report.html;
    }
    frame.dataset.line = report.html ? line : '';
    $('details-state').textContent = report.making ? t('reportMaking') : report.error ? say(report.error) : '';
  }
  $('download-taxon-report').addEventListener('click', function () {
    var row = bench.rows[bench.selected];
    var report = bench.reports[cellOf(row, 'line')];
    download(new Blob([report.html], { type: 'text/html' }), report.fileName);
  });
  $('download-report').addEventListener('click', function () {
    var button = this;
    button.disabled = true;
    $('report-state').textContent = t('reportMaking');
    makeReport(0, function (m) {
      button.disabled = false;
      $('report-state').textContent = m.error ? say(m.error) : '';
      if (m.html) download(new Blob([m.html], { type: 'text/html' }), savedName('-report.html'));
    });
  });
  $('details-close').addEventListener('click', function () { showDetails(-1); });
  languageShown.push(function () {
    showWorkbench();
    if (bench.selected >= 0) showDetails(bench.selected);
    showErrors();
    showProgress();
  });

  // Every column as the CSV has it.
  function showTable(cells) {
    var table = $('batch-table');
    table.textContent = '';
    if (bench.incomplete) table.createCaption().textContent = t('incomplete', bench.incomplete.held, bench.incomplete.read);
    cells.forEach(function (record, r) {
      var row = table.insertRow();
      record.forEach(function (value) {
        var cell = document.createElement(r === 0 ? 'th' : 'td');
        if (r === 0) cell.scope = 'col';
        cell.textContent = value;
        row.appendChild(cell);
      });
    });
  }
  function showErrors() {
    var list = $('batch-errors');
    list.textContent = '';
    var result = bench.result;
    (result ? result.errors : []).forEach(function (e) {
      var li = document.createElement('li');
      li.textContent = say(e);
      list.appendChild(li);
    });
    if (result && result.errorsLeftOut > 0) {
      var more = document.createElement('li');
      more.textContent = t('moreErrors', result.errorsLeftOut);
      list.appendChild(more);
    }
  }
  function showProgress() {
    var p = bench.progress;
    var text = '';
    if (p !== null) {
      text = p.reading ? t('reading', bench.name) : t('taxa', p.done, p.total);
      if (p.cancelled) text += t('taxaCancelled');
      if (bench.incomplete) text += ' ' + t('incomplete', bench.incomplete.held, bench.incomplete.read);
      if (p.failed) text += t('taxaFailed', p.failed);
    }
    $('BatchProgressText').textContent = text;
  }

  // The options as vanterra-batch takes them; null (with the field named)
  // where one is not a number in range.
  function batchOptions() {
    var options = { attitude: $('opt-attitude').value, generationColumn: $('opt-generation').value.trim() };
    var fields = [['opt-runs', 'runs', 1, 'badPositive'], ['opt-draws', 'draws', 0, 'badWhole']];
    for (var i = 0; i < fields.length; i++) {
      var f = fields[i];
      var text = $(f[0]).value.trim();
      var value = Number(text);
      if (!/^\d+$/.test(text) || value < f[2] || value > 2147483647) {
        showError(t('badOption', $(f[0]).parentNode.textContent.trim(), t(f[3])));
        return null;
      }
      options[f[1]] = value;
    }
    // A decimal from 0 to 1 written as --protection-success takes it (the
    // C++ reader's decimals: a sign, digits with a point, an exponent).
    var success = $('opt-protection').value.trim();
    var chance = Number(success);
    if (!/^-?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(success) || !(chance >= 0 && chance <= 1)) {
      showError(t('badOption', $('opt-protection').parentNode.textContent.trim(), t('badChance')));
      return null;
    }
    options.protectionSuccess = chance;
    return options;
  }

  function setBatchRunning(running) {
    bench.running = running;
    $('BatchCancelBtn').disabled = !running;
    $('batch-file').disabled = running;
    document.querySelectorAll('#batch-options input, #batch-options select').forEach(function (e) {
      e.disabled = running;
    });
    $('reassess').disabled = running || bench.file === null;
  }
  // A new file starts with nothing of the last one shown.
  function clearResults() {
    bench.rows = [];
    bench.header = [];
    bench.result = null;
    bench.sortBy = -1;
    bench.thenBy = null;
    bench.coming = [];
    bench.incomplete = null;
    bench.selected = -1;
    bench.reports = {};
    bench.list++;
    $('details-report').dataset.line = '';
    showDetails(-1);
    showWorkbench();
    showErrors();
    showTable([]);
    ['download-csv', 'download-excel', 'download-report'].forEach(function (id) { $(id).disabled = true; });
    $('report-state').textContent = '';
    $('BatchProgress').max = 1;
    $('BatchProgress').value = 0;
  }

  function assessFile(file) {
    // A file given while a list is assessed is taken once that list is cancelled, if asked to.
    if (bench.running) {
      ask(function () {
        if (!bench.running) return assessFile(file);
        bench.pending = file;
        redListEngine.cancel();
      }, t('busyAsk', file.name));
      return;
    }
    var options = batchOptions();
    if (options === null) return;
    clearResults();
    bench.file = file;
    bench.options = options;
    bench.name = file.name;
    bench.progress = { reading: true };
    showProgress();
    setBatchRunning(true);
    bench.started = performance.now();
    redListEngine.start(file, options, {
      progress: function (m) {
        $('BatchProgress').max = 1;
        $('BatchProgress').value = m.fraction;
        bench.progress = { done: m.assessed, total: m.read };
        showProgress();
        // The rows assessed so far, in the file's order, as they come.
        if (m.header && m.header.length) bench.header = m.header;
        if (m.rows && m.rows.length) {
          m.rows.forEach(function (r) { bench.coming[r.index] = r.cells; });
          bench.rows = bench.coming.filter(function (row) { return row !== undefined; });
          showWorkbench();
        }
      },
      done: function (m) {
        setBatchRunning(false);
        bench.result = m;
        bench.coming = [];
        bench.incomplete = m.cancelled && !m.failure ? { held: m.held, read: m.read } : null;
        window.vanterraRedList = { table: m.table, excel: m.excel, errors: m.errors, failure: m.failure };
        document.body.dataset.lastRedListMilliseconds = (performance.now() - bench.started).toFixed(1);
        bench.header = m.cells.length ? m.cells[0] : [];
        bench.rows = m.cells.slice(1);
        showErrors();
        showTable(m.cells);
        showWorkbench();
        if (m.failure) {
          bench.progress = null;
          showProgress();
          showError(say(m.failure));
        } else {
          // The bar ends full once every taxon read is assessed; a cancelled run leaves it where it stood.
          $('BatchProgress').max = 1;
          if (!m.cancelled) $('BatchProgress').value = 1;
          bench.progress = { done: m.assessed, total: m.read, cancelled: m.cancelled, failed: m.failed };
          showProgress();
          $('download-csv').disabled = false;
          $('download-report').disabled = m.assessed === 0;
          $('download-excel').disabled = !m.excel;
        }
        document.body.dataset.redLists = String(Number(document.body.dataset.redLists || 0) + 1);
        if (bench.pending) {
          var pending = bench.pending;
          bench.pending = null;
          assessFile(pending);
        }
      }
    });
  }
  // A saved file's name: the list's, the attitude it was listed by, and how
  // much of it the file holds where it was stopped part way.
  function savedName(suffix) {
    var incomplete = bench.incomplete ? '-incomplete-' + bench.incomplete.held + '-of-' + bench.incomplete.read + '-taxa'
      : '';
    return bench.name.replace(/\.[^.]*$/, '') + '-' + bench.options.attitude + incomplete + suffix;
  }
  $('download-csv').addEventListener('click', function () {
    download(new Blob([bench.result.table], { type: 'text/csv' }), savedName('-assessed.csv'));
  });
  $('download-excel').addEventListener('click', function () {
    download(new Blob([bench.result.excel], { type: 'text/csv' }), savedName('-assessed-excel.csv'));
  });

  $('batch-file').addEventListener('change', function () {
    var file = this.files.length ? this.files[0] : null;
    // Cleared, so that the same file chosen again (after mending it) is read again.
    this.value = '';
    if (file) assessFile(file);
  });
  $('BatchCancelBtn').addEventListener('click', function () { redListEngine.cancel(); });
  // The file read last, read again: the options changed, or the file was mended.
  $('reassess').addEventListener('click', function () { if (bench.file) assessFile(bench.file); });
  // A column name may be long: the field grows to show it whole.
  $('opt-generation').addEventListener('input', function () {
    this.size = Math.max(16, this.value.length + 2);
  });
  var drop = $('drop');
  ['dragenter', 'dragover'].forEach(function (type) {
    drop.addEventListener(type, function (e) { e.preventDefault(); drop.classList.add('over'); });
  });
  ['dragleave', 'drop'].forEach(function (type) {
    drop.addEventListener(type, function (e) { e.preventDefault(); drop.classList.remove('over'); });
  });
  drop.addEventListener('drop', function (e) {
    if (e.dataTransfer.files.length) assessFile(e.dataTransfer.files[0]);
  });
  showWorkbench();
  page.applyLanguage('ja');
})(VanterraPage);
