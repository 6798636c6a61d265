// The page's engine: runs in a Web Worker (or, where a browser refuses one,
// in the page itself) and owns the module's window state, so a long Calculate
// never stops the page. Messages in: calculate {fields}, cancel, reset,
// restart, warmUp {runs} (see warmUp below; runs left out for its own
// number); for a red list (engines.js starts one engine that reads and one
// an assessing worker): redList {file, name, options, ports}, which reads the
// file slice by slice and hands its taxa out over the ports, and assess
// {port, options}, which assesses the taxa that come over the port; options
// {runs, draws, attitude, generationColumn, protectionSuccess} as
// vanterra-batch's --runs, --draws, --attitude, --generation-column and
// --protection-success. Messages out: ready (the window's labels and chart,
// and tables: what the page shows that the module defines, PageTables.cpp), begun, progress {made, total, runCount}, done, warmedUp
// {runs}, redListProgress, redListDone. And report {file, name,
// options, line, failures, held}, the assessor's report, answered by report {html, error, fileName}.
'use strict';
(function (self, VanterraModule) {
  var module = null;
  var RedListEngineName = 'vanterra-red-list';
  var form = null;
  var cancelled = false;
  var queue = [];
  // A slice of runs takes about this long, so that a cancel is seen soon.
  var SliceMilliseconds = 40;

  // Runs fn after the messages waiting now: a message to our own channel
  // comes back at once, unlike a timer, which browsers hold back.
  var channel = new MessageChannel();
  var pending = [];
  channel.port1.onmessage = function () { pending.shift()(); };
  function later(fn) { pending.push(fn); channel.port2.postMessage(0); }

  function post(message, transfer) { self.postMessage(message, transfer || []); }

  function chart() {
    var c = form.chart();
    return { width: c.width, height: c.height, rgba: c.rgba, texts: c.texts };
  }

  function calculate(fields) {
    cancelled = false;
    var begun = form.beginCalculate(fields);
    var labels = form.labels();
    post({ type: 'begun', fields: begun.fields, error: begun.error, iniPlants: labels.iniPlants });
    if (begun.error !== '') {
      post({ type: 'done', error: begun.error, labels: labels });
      return next();
    }
    var first = labels.runsMade;
    var remaining = form.continueCalculate(0).remaining;
    var total = remaining;
    var perSlice = 16;
    function slice() {
      if (cancelled || remaining <= 0) return finish();
      var start = Date.now();
      var made;
      try {
        made = form.continueCalculate(perSlice);
      } catch (e) {
        // The module's own failures come back as made.error; this is one of
        // WebAssembly itself (a trap), which carries no message for the user.
        made = { remaining: 0, error: module.unknownErrorText() };
      }
      remaining = made.remaining;
      if (made.error !== '') {
        post({ type: 'done', error: made.error, labels: form.labels() });
        return next();
      }
      // The last slice's progress would come just before done, which says it all.
      if (remaining <= 0) return finish();
      var took = Date.now() - start;
      perSlice = Math.max(1, Math.min(perSlice * 4, Math.round(perSlice * SliceMilliseconds / Math.max(took, 1))));
      // The bar and the run count alone: as on the desktop, nothing else is
      // drawn during a Calculate, and the chart and the labels, formed and
      // copied for each message, cost the runs time.
      var made = total - remaining;
      post({ type: 'progress', made: made, total: total, runCount: first + made });
      later(slice);
    }
    function finish() {
      form.finishCalculate();
      var labels = form.labels();
      var c = chart();
      post({ type: 'done', error: '', cancelled: remaining > 0, made: labels.runsMade - first, total: total,
             labels: labels, chart: c }, [c.rgba.buffer]);
      next();
    }
    later(slice);
  }

  // ---- warming up ----
  // The browser first runs the module's code as it compiled it quickly, and
  // optimises a function only once it has run for a while: the first
  // Calculate after a load took a sixth longer than the next. So the window's
  // engine first makes runs of the reference survey of its own (about as many
  // as the browser needs to optimise them, some 40 ms), a few at a time, on a
  // form of its own: its own random source, tallies and chart, so the
  // window's figures are as without them. A request that comes meanwhile runs
  // at once, between two slices, and a Calculate ends the warm-up (the rest
  // of the code is optimised during it). warmedUp says how many it made.
  var WarmUpRuns = 4000;
  var WarmUpSurvey = ['100', '50', '30', '20', '6', '10', '20', '30', '50', '100'];
  var WarmUpSlice = 32;
  function warmUp(runs) {
    if (runs === undefined) runs = WarmUpRuns;
    if (!(runs > 0)) return post({ type: 'warmedUp', runs: 0 });
    var warm = new module.Form();
    var made = 0;
    warm.beginCalculate(WarmUpSurvey.concat([String(runs)]));
    function slice() {
      var remaining = busy ? 0 : warm.continueCalculate(WarmUpSlice).remaining;
      if (!busy) made = runs - remaining;
      if (remaining > 0) return later(slice);
      if (!busy) {
        // The end of a Calculate, too, is the page's.
        warm.finishCalculate();
        warm.labels();
        warm.chart();
      }
      warm.delete();
      post({ type: 'warmedUp', runs: made });
    }
    later(slice);
  }

  // ---- a red list: this engine reads the file and hands its taxa out ----
  // A slice of the file read at a time; taxa read ahead of the workers, a few
  // a worker; taxa on their way to each worker.
  var SliceBytes = 1 << 20;
  var WaitingPerWorker = 8;
  var InFlightPerWorker = 2;
  var ProgressMilliseconds = 100;
  var redList = null;

  // The options as the module takes them, vanterra-batch's defaults where not given.
  function listOptions(options) {
    return { runs: options.runs === undefined ? module.defaultRuns : options.runs,
             draws: options.draws === undefined ? module.defaultDraws : options.draws,
             attitude: options.attitude || '', generationColumn: options.generationColumn || '',
             protectionSuccess: options.protectionSuccess === undefined ? module.defaultProtectionSuccess
                                                                        : options.protectionSuccess };
  }

  function assessRedList(file, name, given, ports) {
    var options = listOptions(given);
    var list = new module.RedList(name, options.runs, options.attitude, options.generationColumn);
    var job = { list: list, ports: ports, inFlight: ports.map(function () { return 0; }), reading: false,
                guessed: 0, read: 0, size: file.size, lastProgress: 0, ended: false };
    redList = job;
    cancelled = false;
    function slice(at) {
      return file.slice(at, Math.min(at + SliceBytes, file.size)).arrayBuffer()
        .then(function (buffer) { return new Uint8Array(buffer); });
    }
    // The first pass finds the encoding, the second reads the rows in it.
    function guess() {
      if (job.ended) return;
      if (cancelled) return finishRedList(job);
      if (job.guessed >= job.size) return readMore();
      slice(job.guessed).then(function (bytes) {
        list.guess(bytes);
        job.guessed += bytes.length;
        showRedListProgress(job, false);
        guess();
      }).catch(function (e) { failRedList(job, e); });
    }
    function readMore() {
      // An ended list is deleted: nothing more may be asked of it.
      if (job.ended || job.reading || cancelled) return;
      var progress = list.progress();
      if (progress.readAll) return;
      if (progress.waiting >= WaitingPerWorker * ports.length) return;
      job.reading = true;
      if (job.read >= job.size) {
        list.close();
        job.reading = false;
        return handOut(job);
      }
      slice(job.read).then(function (bytes) {
        job.reading = false;
        if (job.ended) return;
        list.add(bytes);
        job.read += bytes.length;
        handOut(job);
        readMore();
      }).catch(function (e) { failRedList(job, e); });
    }
    job.readMore = readMore;
    ports.forEach(function (port, worker) {
      port.onmessage = function (e) {
        if (job.ended) return;
        job.inFlight[worker]--;
        list.assessed(e.data.index, e.data.row);
        handOut(job);
        readMore();
      };
    });
    post({ type: 'redListProgress', fraction: 0, read: 0, assessed: 0, failed: 0 });
    if (list.failure() !== '') return finishRedList(job);
    guess();
  }

  // Hands taxa out to the workers with room for one, and ends the list once
  // every taxon read is assessed.
  function handOut(job) {
    if (job.ended) return;
    if (cancelled) return finishRedList(job);
    for (var worker = 0; worker < job.ports.length; worker++) {
      while (job.inFlight[worker] < InFlightPerWorker) {
        var next = job.list.nextTaxon();
        if (next === null) break;
        job.inFlight[worker]++;
        job.ports[worker].postMessage(next, [next.taxon.buffer]);
      }
    }
    var progress = job.list.progress();
    var assessing = job.inFlight.some(function (n) { return n > 0; });
    if (progress.readAll && progress.waiting === 0 && !assessing) return finishRedList(job);
    showRedListProgress(job, false);
  }

  function showRedListProgress(job, always) {
    var now = Date.now();
    if (!always && now - job.lastProgress < ProgressMilliseconds) return;
    job.lastProgress = now;
    var p = job.list.progress();
    // The encoding's pass is quick; the second pass is the rows' assessment.
    var size = Math.max(job.size, 1);
    var rows = (job.read / size) * (p.read === 0 ? 1 : p.assessed / p.read);
    post({ type: 'redListProgress', fraction: 0.1 * (job.guessed / size) + 0.9 * rows, read: p.read,
           assessed: p.assessed, failed: p.failed, header: p.read > 0 ? job.list.header() : [],
           rows: job.list.takeAssessed() });
  }

  function finishRedList(job) {
    if (job.ended) return;
    job.ended = true;
    job.ports.forEach(function (port) { port.onmessage = null; port.close(); });
    var list = job.list;
    var p = list.progress();
    var failure = list.failure();
    // A list stopped part way keeps its unbroken start: "incomplete: N of M taxa" are its first N.
    var held = failure === '' && cancelled ? list.keepUnbrokenStart() : p.assessed;
    var table = failure === '' ? list.table() : new Uint8Array(0);
    var excel = failure === '' ? list.excelTable() : new Uint8Array(0);
    post({ type: 'redListDone', failure: failure, cancelled: cancelled, read: p.read, assessed: p.assessed, held: held,
           failed: p.failed, errors: list.errors(), errorsLeftOut: list.errorsLeftOut(), table: table, excel: excel,
           cells: failure === '' ? list.cells() : [], counts: failure === '' ? list.counts() : [] },
         [table.buffer, excel.buffer]);
    list.delete();
    redList = null;
    next();
  }

  function failRedList(job, e) {
    if (job.ended) return;
    job.ended = true;
    job.ports.forEach(function (port) { port.onmessage = null; port.close(); });
    job.list.delete();
    redList = null;
    post({ type: 'redListDone', failure: String(e && e.message || e), cancelled: false, read: 0, assessed: 0, held: 0,
           failed: 0, errors: [], errorsLeftOut: 0, table: new Uint8Array(0), excel: new Uint8Array(0), cells: [],
           counts: [] });
    next();
  }

  // ---- a red list: this engine assesses the taxa that come over a port ----
  function assessFrom(port, given) {
    var options = listOptions(given);
    port.onmessage = function (e) {
      var row = module.assessTaxon(e.data.taxon, options.draws, options.attitude, options.protectionSuccess);
      port.postMessage({ index: e.data.index, row: row }, [row.buffer]);
    };
  }

  // ---- the assessor's report (PageReport.cpp): a taxon's page, or the whole list's ----
  function report(m) {
    function made(html, error, fileName) {
      post({ type: 'report', html: html, error: error, fileName: fileName || '' });
      next();
    }
    m.file.arrayBuffer().then(function (buffer) {
      var result;
      try {
        result = module.report(new Uint8Array(buffer), m.name, listOptions(m.options), m.line, m.failures,
                               m.held === undefined ? -1 : m.held);
      } catch (e) {
        result = { html: '', error: module.unknownErrorText() };
      }
      made(result.html, result.error, result.fileName);
    }, function (e) { made('', m.name + ': ' + (e && e.message || e)); });
  }

  // One request at a time, in order; cancel is seen between slices.
  var busy = false;
  function next() {
    busy = false;
    if (queue.length > 0) run(queue.shift());
  }
  function run(m) {
    busy = true;
    if (m.type === 'calculate') return calculate(m.fields);
    if (m.type === 'redList') return assessRedList(m.file, m.name, m.options, m.ports);
    if (m.type === 'assess') { assessFrom(m.port, m.options); return next(); }
    if (m.type === 'report') return report(m);
    if (m.type === 'warmUp') { warmUp(m.runs); return next(); }
    if (m.type === 'reset') form.reset();
    if (m.type === 'restart') { form.delete(); form = new module.Form(); }
    form.finishCalculate();
    var c = chart();
    post({ type: 'done', error: '', labels: form.labels(), chart: c, made: 0, total: 0 }, [c.rgba.buffer]);
    next();
  }

  self.onmessage = function (event) {
    var m = event.data;
    if (m.type === 'cancel') {
      cancelled = true;
      if (redList !== null) finishRedList(redList);
      return;
    }
    if (busy || module === null) queue.push(m); else run(m);
  };

  VanterraModule().then(function (m) {
    module = m;
    // An engine of a red list (engines.js names it so) has no window to
    // show: it starts without one, and so costs the page less to start.
    if (self.name === RedListEngineName) {
      post({ type: 'ready' });
      return next();
    }
    form = new module.Form();
    var c = chart();
    post({ type: 'ready', labels: form.labels(), chart: c, tables: module.pageTables() }, [c.rgba.buffer]);
    next();
  });
})(self, VanterraModule);
