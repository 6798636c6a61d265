// The page's controls: the window's fields, buttons, labels and chart, and
// the red-list view. All computing is the engine's (engine.js), in a worker.
'use strict';
(function () {
  var $ = function (id) { return document.getElementById(id); };
  var fieldIds = ['AbundEdit1', 'AbundEdit2', 'AbundEdit3', 'AbundEdit4', 'ChangeEdit1', 'ChangeEdit2',
                  'ChangeEdit3', 'ChangeEdit4', 'ChangeEdit5', 'ChangeEdit6', 'RepEdit'];
  var years = [];
  for (var i = 0; i <= 10; i++) years.push(10 * i);

  // The rate panel: year headings and rate labels at 120 + 60 i.
  var rates = $('rates');
  var rateLabels = years.map(function (year, i) {
    var heading = document.createElement('span');
    heading.id = 'YrLbl' + String(year).padStart(3, '0');
    heading.textContent = year + '年';
    heading.style.left = (120 + 60 * i) + 'px';
    heading.style.top = '10px';
    heading.setAttribute('aria-hidden', 'true');
    rates.appendChild(heading);
    var label = document.createElement('span');
    label.id = 'ExtinctLbl' + String(year).padStart(3, '0');
    label.className = 'result';
    label.textContent = '0.0';
    label.style.left = (120 + 60 * i) + 'px';
    label.style.top = '38px';
    label.setAttribute('role', 'status');
    label.setAttribute('aria-label', year + '年の絶滅率（％）');
    rates.appendChild(label);
    return label;
  });

  // ---- the engine: a Web Worker made from the page's own scripts ----
  var engineSource = $('vanterra-module').textContent + '\n' + $('vanterra-engine').textContent;
  var engines = [];
  function startEngine(onMessage) {
    var engine;
    try {
      if (/[?&]engine=page\b/.test(location.search)) throw new Error('the engine is asked for in the page');
      var url = URL.createObjectURL(new Blob([engineSource], { type: 'text/javascript' }));
      engine = new Worker(url);
      engine.onmessage = function (e) { onMessage(e.data); };
      engine.kind = 'worker';
    } catch (e) {
      // Where a page opened from a file may not start a worker, the engine
      // runs in the page, slice by slice, and the page still reacts between slices.
      var inner = { postMessage: function (m) { setTimeout(function () { onMessage(m); }, 0); } };
      new Function('self', engineSource)(inner);
      engine = { postMessage: function (m) { setTimeout(function () { inner.onmessage({ data: m }); }, 0); },
                 kind: 'page' };
    }
    engines.push(engine);
    return engine;
  }

  // ---- the window ----
  var canvas = $('chart');
  var context = canvas.getContext('2d');
  var fontFamily = getComputedStyle(document.documentElement).getPropertyValue('--font');
  var state = { running: false, labels: null, started: 0 };

  function showChart(chart) {
    window.vanterraChartTexts = chart.texts;
    var image = new ImageData(new Uint8ClampedArray(chart.rgba.buffer), chart.width, chart.height);
    context.putImageData(image, 0, 0);
    // The axis texts, where the chart code put them, on boxes of their brush colour.
    chart.texts.forEach(function (t) {
      context.font = t.pixels + 'px ' + fontFamily;
      context.textBaseline = 'top';
      var m = context.measureText(t.text);
      var height = (m.fontBoundingBoxAscent || t.pixels) + (m.fontBoundingBoxDescent || 0);
      context.fillStyle = 'rgb(' + t.box.join(',') + ')';
      t.width = Math.ceil(m.width);
      t.height = Math.ceil(height);
      context.fillRect(t.x, t.y, t.width, t.height);
      context.fillStyle = 'rgb(' + t.color.join(',') + ')';
      context.fillText(t.text, t.x, t.y);
    });
  }

  function showLabels(labels) {
    state.labels = labels;
    labels.rates.forEach(function (text, i) { rateLabels[i].textContent = text; });
    $('CumRunLbl').textContent = labels.runCount;
    $('IniPlantsLbl').textContent = labels.iniPlants;
    canvas.setAttribute('aria-label', labels.runsMade === 0
      ? '生残個体数のグラフ: まだ試行はありません'
      : '生残個体数（％）の年ごとの推移のグラフ: ' + labels.runCount + ' 回の試行、100年後に株が残った試行は青、' +
        '絶滅した試行は赤で描かれています。100年後の絶滅率 ' + labels.rates[10] + '％');
  }

  function setRunning(running) {
    state.running = running;
    ['CalcBtn', 'ResetBtn', 'EndBtn'].forEach(function (id) { $(id).disabled = running; });
    $('CancelBtn').disabled = !running;
    document.body.dataset.calculating = running ? 'yes' : 'no';
  }

  var form = startEngine(function (m) {
    if (m.type === 'ready') {
      showLabels(m.labels);
      showChart(m.chart);
      document.body.dataset.ready = 'yes';
      document.body.dataset.engine = form.kind;
    } else if (m.type === 'begun') {
      m.fields.forEach(function (text, i) { $(fieldIds[i]).value = text; });
    } else if (m.type === 'progress') {
      $('CalcProgress').max = m.total;
      $('CalcProgress').value = m.made;
      $('CalcProgressText').textContent = m.made + ' / ' + m.total;
      $('CumRunLbl').textContent = String(m.runCount);
      if (m.chart) showChart(m.chart);
    } else if (m.type === 'done') {
      setRunning(false);
      document.body.dataset.lastMilliseconds = (performance.now() - state.started).toFixed(1);
      if (m.chart) showChart(m.chart);
      if (m.error) {
        showError(m.error);
      } else {
        showLabels(m.labels);
        $('CalcProgress').max = Math.max(m.total, 1);
        $('CalcProgress').value = m.total > 0 ? m.made : 0;
        $('CalcProgressText').textContent = m.cancelled ? m.made + ' / ' + m.total + ' で取り消しました' : '';
      }
      document.body.dataset.done = String(Number(document.body.dataset.done || 0) + 1);
    }
  });

  function CalcBtnClick() {
    if (state.running) return;
    setRunning(true);
    state.started = performance.now();
    form.postMessage({ type: 'calculate', fields: fieldIds.map(function (id) { return $(id).value; }) });
  }
  function ResetBtnClick() {
    if (state.running) return;
    setRunning(true);
    form.postMessage({ type: 'reset' });
  }
  // A page is closed by its tab; "終了" ends the session as the program ends:
  // on Yes the page returns to its start state, as after a fresh load.
  function EndBtnClick() {
    if (state.running) return;
    ask(function () {
      fieldIds.forEach(function (id) { $(id).value = ''; });
      $('CalcProgress').value = 0;
      $('CalcProgressText').textContent = '';
      setRunning(true);
      form.postMessage({ type: 'restart' });
    });
  }
  $('CalcBtn').addEventListener('click', CalcBtnClick);
  $('ResetBtn').addEventListener('click', ResetBtnClick);
  $('EndBtn').addEventListener('click', EndBtnClick);
  $('CancelBtn').addEventListener('click', function () { form.postMessage({ type: 'cancel' }); });

  // ---- boxes ----
  function showError(message) {
    $('error-text').textContent = message;
    $('error-box').showModal();
  }
  $('error-ok').addEventListener('click', function () { $('error-box').close(); });
  var onYes = null;
  function ask(yes) {
    onYes = yes;
    $('question-box').showModal();
  }
  $('question-yes').addEventListener('click', function () { $('question-box').close(); if (onYes) onYes(); });
  $('question-no').addEventListener('click', function () { $('question-box').close(); });
  $('question-box').addEventListener('keydown', function (e) {
    if (e.key === 'y' || e.key === 'Y') $('question-yes').click();
    if (e.key === 'n' || e.key === 'N') $('question-no').click();
  });

  // ---- copying the rates and saving the chart ----
  function ratesText() {
    var l = state.labels;
    return ['年\t' + years.map(function (y) { return y + '年'; }).join('\t'),
            '％絶滅率\t' + l.rates.join('\t'),
            '延べ計算回数\t' + l.runCount,
            '初期個体数\t' + l.iniPlants].join('\n') + '\n';
  }
  $('CopyBtn').addEventListener('click', function () {
    var text = ratesText();
    var fallback = function () {
      var area = document.createElement('textarea');
      area.value = text;
      document.body.appendChild(area);
      area.select();
      document.execCommand('copy');
      area.remove();
    };
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(text).catch(fallback);
    else fallback();
  });
  function download(blob, name) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
  }
  $('PngBtn').addEventListener('click', function () {
    canvas.toBlob(function (blob) { download(blob, 'vanterra-chart.png'); }, 'image/png');
  });

  // ---- views ----
  function showView(batch) {
    $('tab-window').setAttribute('aria-selected', String(!batch));
    $('tab-batch').setAttribute('aria-selected', String(batch));
    $('tab-window').tabIndex = batch ? -1 : 0;
    $('tab-batch').tabIndex = batch ? 0 : -1;
    $('view-window').hidden = batch;
    $('view-batch').hidden = !batch;
  }
  $('tab-window').addEventListener('click', function () { showView(false); });
  $('tab-batch').addEventListener('click', function () { showView(true); });
  document.querySelector('nav').addEventListener('keydown', function (e) {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    var batch = $('tab-window').getAttribute('aria-selected') === 'true';
    showView(batch);
    (batch ? $('tab-batch') : $('tab-window')).focus();
  });

  // ---- 一括評価 ----
  var redList = null;
  var lastName = '';
  // The table's cells as the engine gives them, header first.
  function showTable(cells) {
    var table = $('batch-table');
    table.textContent = '';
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
  function assessFile(file) {
    if (redList === null) {
      redList = startEngine(function (m) {
        if (m.type === 'redListProgress') {
          $('BatchProgress').max = Math.max(m.total, 1);
          $('BatchProgress').value = m.done;
          $('BatchProgressText').textContent = m.done + ' / ' + m.total + ' 分類群';
        } else if (m.type === 'redListDone') {
          $('BatchCancelBtn').disabled = true;
          $('batch-file').disabled = false;
          window.vanterraRedList = { table: m.table, errors: m.errors, failure: m.failure };
          document.body.dataset.lastRedListMilliseconds = (performance.now() - state.redListStarted).toFixed(1);
          document.body.dataset.redLists = String(Number(document.body.dataset.redLists || 0) + 1);
          var errors = $('batch-errors');
          errors.textContent = '';
          m.errors.forEach(function (e) { var li = document.createElement('li'); li.textContent = e; errors.appendChild(li); });
          showTable(m.cells);
          if (m.failure) { $('BatchProgressText').textContent = ''; $('batch-download').hidden = true; return showError(m.failure); }
          $('BatchProgressText').textContent = m.done + ' / ' + m.total + ' 分類群' +
            (m.cancelled ? '（取り消しました）' : '') + (m.failed ? '、評価できなかった行 ' + m.failed : '');
          var link = $('batch-download');
          if (link.href) URL.revokeObjectURL(link.href);
          link.href = URL.createObjectURL(new Blob([m.table], { type: 'text/csv' }));
          link.download = lastName.replace(/\.[^.]*$/, '') + '-assessed.csv';
          link.hidden = false;
        }
      });
    }
    lastName = file.name;
    state.redListStarted = performance.now();
    $('batch-download').hidden = true;
    $('BatchCancelBtn').disabled = false;
    $('batch-file').disabled = true;
    file.arrayBuffer().then(function (buffer) {
      redList.postMessage({ type: 'redList', bytes: new Uint8Array(buffer), name: file.name });
    });
  }
  $('batch-file').addEventListener('change', function () { if (this.files.length) assessFile(this.files[0]); });
  $('BatchCancelBtn').addEventListener('click', function () { redList.postMessage({ type: 'cancel' }); });
  var drop = $('drop');
  ['dragenter', 'dragover'].forEach(function (t) {
    drop.addEventListener(t, function (e) { e.preventDefault(); drop.classList.add('over'); });
  });
  ['dragleave', 'drop'].forEach(function (t) {
    drop.addEventListener(t, function (e) { e.preventDefault(); drop.classList.remove('over'); });
  });
  drop.addEventListener('drop', function (e) {
    if (e.dataTransfer.files.length && !$('batch-file').disabled) assessFile(e.dataTransfer.files[0]);
  });
})();
