// The page's engines (engine.js with the module, each in a Web Worker made
// from the page's own scripts), for the page's script:
//
// VanterraEngine(onMessage) starts an engine and gives what to post its
// messages to; where a page opened from a file may not start a worker (or
// ?engine=page asks for it), the engine runs in the page, slice by slice.
//
// VanterraRedList assesses a red list on every core:
//   start(file, options, callbacks) assesses `file` (a File or Blob) as
//     vanterra-batch with its defaults does, on options.workers workers
//     (navigator.hardwareConcurrency unless given, or ?workers=N): one engine
//     reads the file slice by slice and hands taxa out, the others assess
//     them; each taxon starts from the random source's start state, so the
//     table is the same whatever the number of workers. options.name names
//     the file in messages (file.name unless given); options.runs,
//     options.draws, options.attitude ("best", "precautionary",
//     "evidentiary"), options.generationColumn and options.protectionSuccess
//     are vanterra-batch's --runs, --draws, --attitude, --generation-column
//     and --protection-success,
//     its defaults where not given. callbacks:
//       progress({fraction, read, assessed, failed, header, rows}): fraction
//         of the whole work in [0, 1]; taxa read so far, taxa assessed, rows
//         failed; the table's header and the rows assessed since the last
//         progress ([{index, cells}], index the row's place in the table);
//       done(result): result = {failure, cancelled, read, assessed, held, failed,
//         errors, errorsLeftOut, table, excel, cells, counts}: failure, "" or why the
//         file cannot be assessed at all (the page's error box text, as
//         vanterra-batch says it after "vanterra-batch: "); errors, the first
//         thousand of the lines vanterra-batch --quiet writes on standard
//         error, and how many more there are; table and excel, the CSV as
//         vanterra-batch writes it and as with --excel (Uint8Arrays); cells,
//         the table's cells, header first; counts, the summary's
//         [{category, listed, criterionE}] (red_list_category's counts and
//         criterion E's, as vanterra-batch's last line counts them). After a
//         cancel, the unbroken start of the list assessed until then (held
//         taxa of those read).
//     One list at a time: start throws while one is being assessed.
//   cancel() stops every worker at once, also in the middle of a taxon
//     (a worker busy in one hears nothing until it is done, so it is
//     stopped and a fresh one started for the next list); done follows.
//   running() tells whether a list is being assessed.
'use strict';
var VanterraEngine, VanterraRedList;
(function () {
  var source = null;
  function engineSource() {
    if (source === null)
      source = document.getElementById('vanterra-module').textContent + '\n' +
               document.getElementById('vanterra-engine').textContent;
    return source;
  }
  function inPage() { return /[?&]engine=page\b/.test(location.search); }
  var url = null;

  // `name`, where given, is the engine's role: engine.js's red-list name
  // starts an engine without a window.
  VanterraEngine = function (onMessage, name) {
    var engine;
    try {
      if (inPage()) throw new Error('the engine is asked for in the page');
      if (url === null) url = URL.createObjectURL(new Blob([engineSource()], { type: 'text/javascript' }));
      engine = new Worker(url, { name: name || 'vanterra' });
      engine.onmessage = function (e) { onMessage(e.data); };
      engine.kind = 'worker';
    } catch (e) {
      var inner = { name: name || 'vanterra',
                    postMessage: function (m) { setTimeout(function () { onMessage(m); }, 0); } };
      new Function('self', engineSource())(inner);
      engine = { postMessage: function (m) { setTimeout(function () { inner.onmessage({ data: m }); }, 0); },
                 terminate: null, kind: 'page' };
    }
    return engine;
  };

  var RedListEngineName = 'vanterra-red-list';  // as engine.js knows it
  var reader = null;     // the engine that reads and hands taxa out
  var assessors = [];    // the engines that assess
  var job = null;        // the list being assessed: {callbacks}

  function workerCount(options) {
    var asked = /[?&]workers=(\d+)/.exec(location.search);
    var n = options.workers || (asked ? Number(asked[1]) : 0) || navigator.hardwareConcurrency || 1;
    return Math.max(1, Math.min(64, Math.floor(n)));
  }

  function fromReader(m) {
    if (job === null) return;
    if (m.type === 'redListProgress') {
      if (job.callbacks.progress) job.callbacks.progress(m);
    } else if (m.type === 'redListDone') {
      var callbacks = job.callbacks;
      job = null;
      if (callbacks.done) callbacks.done(m);
    }
  }

  // Each worker costs the page's thread a little to start: started all at
  // once they would hold it for most of 100 ms, so they start one a tick.
  var StartEveryMilliseconds = 25;

  function start(file, options, callbacks) {
    if (job !== null) throw new Error('a red list is being assessed');
    options = options || {};
    var current = job = { callbacks: callbacks || {}, cancelled: false };
    if (reader === null) reader = VanterraEngine(fromReader, RedListEngineName);
    var n = workerCount(options);
    var listOptions = { runs: options.runs, draws: options.draws, attitude: options.attitude,
                        generationColumn: options.generationColumn, protectionSuccess: options.protectionSuccess };
    var channels = [];
    for (var i = 0; i < n; i++) channels.push(new MessageChannel());
    var ports = channels.map(function (channel) { return channel.port1; });
    reader.postMessage({ type: 'redList', file: file, name: options.name || file.name || '', options: listOptions,
                         ports: ports }, ports);
    var given = 0;
    (function giveNext() {
      if (job !== current || current.cancelled) return;
      var started = given < assessors.length;
      if (!started) assessors.push(VanterraEngine(function () {}, RedListEngineName));
      var port = channels[given].port2;
      assessors[given].postMessage({ type: 'assess', port: port, options: listOptions }, [port]);
      if (++given < n) setTimeout(giveNext, started ? 0 : StartEveryMilliseconds);
    })();
  }

  function cancel() {
    if (job === null) return;
    job.cancelled = true;
    // The assessors are stopped where they are; the reader ends the list
    // with the rows assessed so far.
    assessors = assessors.filter(function (engine) {
      if (!engine.terminate) return true;
      engine.terminate();
      return false;
    });
    reader.postMessage({ type: 'cancel' });
  }

  VanterraRedList = { start: start, cancel: cancel, running: function () { return job !== null; } };
})();
