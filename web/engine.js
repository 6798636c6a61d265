// The page's engine: runs in a Web Worker (or, where a browser refuses one,
// in the page itself) and owns the module's window state, so a long Calculate
// never stops the page. Messages in: calculate {fields}, cancel, reset,
// restart, redList {bytes, name}. Messages out: ready, begun, progress, done,
// redListProgress, redListDone.
'use strict';
(function (self, VanterraModule) {
  var module = null;
  var form = null;
  var cancelled = false;
  var queue = [];
  // A slice of runs takes about this long, so that a cancel is seen soon.
  var SliceMilliseconds = 40;
  // Progress (with the chart) is shown at most this often.
  var ChartMilliseconds = 250;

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
    var remaining = form.continueCalculate(0);
    var total = remaining;
    var perSlice = 16;
    var lastChart = Date.now();
    function slice() {
      if (cancelled || remaining <= 0) return finish();
      var start = Date.now();
      try {
        remaining = form.continueCalculate(perSlice);
      } catch (e) {
        post({ type: 'done', error: module.unknownErrorText(), labels: form.labels() });
        return next();
      }
      var took = Date.now() - start;
      perSlice = Math.max(1, Math.min(perSlice * 4, Math.round(perSlice * SliceMilliseconds / Math.max(took, 1))));
      var now = Date.now();
      var message = { type: 'progress', made: total - remaining, total: total, runCount: form.labels().runsMade };
      var transfer = [];
      if (now - lastChart >= ChartMilliseconds) {
        message.chart = chart();
        transfer = [message.chart.rgba.buffer];
        lastChart = now;
      }
      post(message, transfer);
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

  function assessRedList(bytes, name) {
    var list = new module.RedList(bytes, name);
    var failure = list.failure();
    var total = list.progress().total;
    if (failure !== '') {
      post({ type: 'redListDone', failure: failure, errors: list.errors(), table: new Uint8Array(0), cells: [] });
      list.delete();
      return next();
    }
    function step() {
      var start = Date.now();
      // assessNext() is false once every taxon is assessed.
      while (!cancelled && Date.now() - start < SliceMilliseconds && list.assessNext()) { /* one taxon more */ }
      var progress = list.progress();
      var done = progress.assessed;
      if (!cancelled && done < total) {
        post({ type: 'redListProgress', done: done, total: total });
        return later(step);
      }
      var table = list.table();
      post({ type: 'redListDone', failure: '', cancelled: cancelled, done: done, total: total,
             failed: progress.failed, errors: list.errors(), table: table, cells: list.cells() }, [table.buffer]);
      list.delete();
      next();
    }
    cancelled = false;
    post({ type: 'redListProgress', done: 0, total: total });
    later(step);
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
    if (m.type === 'redList') return assessRedList(m.bytes, m.name);
    if (m.type === 'reset') form.reset();
    if (m.type === 'restart') { form.delete(); form = new module.Form(); }
    form.finishCalculate();
    var c = chart();
    post({ type: 'done', error: '', labels: form.labels(), chart: c, made: 0, total: 0 }, [c.rgba.buffer]);
    next();
  }

  self.onmessage = function (event) {
    var m = event.data;
    if (m.type === 'cancel') { cancelled = true; return; }
    if (busy || module === null) queue.push(m); else run(m);
  };

  VanterraModule().then(function (m) {
    module = m;
    form = new module.Form();
    var c = chart();
    post({ type: 'ready', labels: form.labels(), chart: c }, [c.rgba.buffer]);
    next();
  });
})(self, VanterraModule);
