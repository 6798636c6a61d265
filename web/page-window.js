// The window's view: its fields, buttons, labels and rate panel laid out as
// the window lays them out, the chart, the error and question boxes, copying
// the rates and saving the chart, and the tabs between the views. Its
// computing is the engine's (engines.js, engine.js). Needs page-texts.js;
// gives VanterraPage showError(message) and download(blob, name).
(function (page) {
  'use strict';
  var $ = page.$;
  var t = page.t;
  var say = page.say;
  var languageShown = page.languageShown;

  var fieldIds = ['AbundEdit1', 'AbundEdit2', 'AbundEdit3', 'AbundEdit4', 'ChangeEdit1', 'ChangeEdit2',
                  'ChangeEdit3', 'ChangeEdit4', 'ChangeEdit5', 'ChangeEdit6', 'RepEdit'];
  var years = [];
  for (var i = 0; i <= 10; i++) years.push(10 * i);

  // The rate panel: year headings and rate labels at 120 + 60 i.
  var rates = $('rates');
  var rateLabels = years.map(function (year, i) {
    var heading = document.createElement('span');
    heading.id = 'YrLbl' + String(year).padStart(3, '0');
    heading.dataset.year = year;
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
    label.dataset.year = year;
    rates.appendChild(label);
    return label;
  });
  function showRateHeadings() {
    rates.querySelectorAll('[data-year]').forEach(function (e) {
      if (e.classList.contains('result')) e.setAttribute('aria-label', t('rateOfYear', e.dataset.year));
      else e.textContent = t('year', e.dataset.year);
    });
  }
  languageShown.push(showRateHeadings);

  // ---- the window's layout, as the window keeps it ----
  // A line of controls is a row of columns (a control, or controls stacked
  // one over another), each with its home left as laid out. A column stays
  // home while it clears the column before it by Gap pixels; where the text
  // before it has grown past that room, it and every later column move right
  // just enough. A panel widens to hold its lines, and a panel beside it moves
  // right to keep the room between them. A field is as wide as its whole text.
  var Gap = 6;
  var PanelMargin = 8;
  var WindowMargin = 4;
  var FieldWidth = 57;
  function homeLeft(e) { return e.dataset.homeLeft === undefined ? (e.dataset.homeLeft = e.offsetLeft) : Number(e.dataset.homeLeft); }
  function placeRow(columns) {
    var right = -Infinity;
    columns.forEach(function (column) {
      var home = Math.min.apply(null, column.map(homeLeft));
      var left = right === -Infinity ? home : Math.max(home, right + Gap);
      column.forEach(function (e) {
        e.style.left = (left + homeLeft(e) - home) + 'px';
        right = Math.max(right, e.offsetLeft + e.offsetWidth);
      });
    });
    return right;
  }
  var measure = document.createElement('canvas').getContext('2d');
  function fitField(input) {
    var style = getComputedStyle(input);
    measure.font = style.font;
    var frame = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) + parseFloat(style.borderLeftWidth) +
                parseFloat(style.borderRightWidth);
    // One pixel more for the caret at the end of the text.
    input.style.width = Math.max(FieldWidth, Math.ceil(measure.measureText(input.value).width + frame + 1)) + 'px';
  }
  function fitButton(id) {
    var button = $(id);
    button.style.width = '';
    if (button.scrollWidth > button.clientWidth) button.style.width = (button.offsetWidth + button.scrollWidth - button.clientWidth) + 'px';
  }
  function byIds(ids) { return ids.map(function (id) { return $(id); }); }
  // Each panel: its lines of columns, by name, laid out left to right.
  var panelLines = [
    [$('AbundancePanel'), [[['Label1']], [['Label2', 'AbundEdit1'], ['Label3', 'AbundEdit2'], ['Label4', 'AbundEdit3'],
                                          ['Label5', 'AbundEdit4']]]],
    [$('ChangePanel'), [[['Label7']], [['Label6', 'ChangeEdit1'], ['Label8', 'ChangeEdit2'], ['Label9', 'ChangeEdit3'],
                                       ['Label10', 'ChangeEdit4'], ['Label11', 'ChangeEdit5'], ['Label12', 'ChangeEdit6']]]],
    [$('ControlPanel'), [[['Label13'], ['RepEdit'], ['CalcBtn'], ['ResetBtn'], ['EndBtn']]]],
    [$('Panel1'), [[['Label15'], ['CumRunLbl'], ['Label14'], ['IniPlantsLbl']]]]
  ];
  // Panels side by side: the abundance and change panels, the control and totals panels.
  var panelRows = [[0, 1], [2, 3]];
  var homes = panelLines.map(function (p) { return { left: p[0].offsetLeft, width: p[0].offsetWidth }; });
  function placeControls() {
    // Hidden, nothing has a size to go by; the window is placed when shown.
    if ($('view-window').hidden) return;
    fieldIds.forEach(function (id) { fitField($(id)); });
    ['CalcBtn', 'ResetBtn', 'EndBtn'].forEach(fitButton);
    var widest = 872;
    panelRows.forEach(function (row) {
      var right = -Infinity;
      row.forEach(function (p, i) {
        var panel = panelLines[p][0];
        var home = homes[p];
        var left = i === 0 ? home.left : Math.max(home.left, right + (home.left - homes[row[i - 1]].left -
                                                                         homes[row[i - 1]].width));
        var room = 0;
        panelLines[p][1].forEach(function (line) {
          room = Math.max(room, placeRow(line.map(byIds)) + PanelMargin);
        });
        panel.style.left = left + 'px';
        panel.style.width = Math.max(home.width, room) + 'px';
        right = left + panel.offsetWidth;
      });
      widest = Math.max(widest, right + WindowMargin);
    });
    var rateColumns = [byIds(['Label17', 'Label16'])];
    years.forEach(function (year) {
      var y = String(year).padStart(3, '0');
      rateColumns.push(byIds(['YrLbl' + y, 'ExtinctLbl' + y]));
    });
    var ratePanel = $('rates');
    widest = Math.max(widest, ratePanel.offsetLeft + placeRow(rateColumns) + PanelMargin +
                               (ratePanel.parentNode.offsetWidth - ratePanel.offsetLeft - ratePanel.offsetWidth));
    $('window').style.width = widest + 'px';
  }
  // Once before the next frame, however many messages change the labels
  // before it: placing the controls lays the window out.
  var placing = false;
  function placeControlsLater() {
    if (placing) return;
    placing = true;
    requestAnimationFrame(function () {
      placing = false;
      placeControls();
    });
  }
  fieldIds.forEach(function (id) { $(id).addEventListener('input', placeControls); });
  languageShown.push(function () { placeControls(); });

  // ---- the engines: Web Workers made from the page's own scripts (engines.js) ----
  var startEngine = VanterraEngine;

  // ---- the window ----
  var canvas = $('chart');
  var context = canvas.getContext('2d');
  var fontFamily = getComputedStyle(document.documentElement).getPropertyValue('--font');
  var state = { running: false, labels: null, started: 0, cancelledAt: null };

  // The chart's own words, where the page speaks English.
  var ChartInEnglish = { '生残個体数(%)': 'Surviving plants (%)', '年': 'Year' };
  function showChart(chart) {
    state.chart = chart;
    window.vanterraChartTexts = chart.texts;
    var image = new ImageData(new Uint8ClampedArray(chart.rgba.buffer), chart.width, chart.height);
    context.putImageData(image, 0, 0);
    // The axis texts, where the chart code put them, on boxes of their brush colour.
    chart.texts.forEach(function (t) {
      if (t.chartText === undefined) t.chartText = t.text;
      t.text = page.language === 'en' && t.chartText in ChartInEnglish ? ChartInEnglish[t.chartText] : t.chartText;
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
    describeChart();
    placeControls();
  }
  function describeChart() {
    var labels = state.labels;
    canvas.setAttribute('aria-label', labels === null || labels.runsMade === 0 ? t('chartEmpty')
                        : t('chartRuns', labels.runCount, labels.rates[10]));
  }
  languageShown.push(describeChart);
  languageShown.push(function () { if (state.chart) showChart(state.chart); });

  function setRunning(running) {
    state.running = running;
    ['CalcBtn', 'ResetBtn', 'EndBtn'].forEach(function (id) { $(id).disabled = running; });
    $('CancelBtn').disabled = !running;
    document.body.dataset.calculating = running ? 'yes' : 'no';
  }

  var form = startEngine(function (m) {
    if (m.type === 'ready') {
      page.tables = m.tables;
      page.tablesArrived.forEach(function (use) { use(m.tables); });
      showLabels(m.labels);
      showChart(m.chart);
      document.body.dataset.ready = 'yes';
      document.body.dataset.engine = form.kind;
    } else if (m.type === 'begun') {
      m.fields.forEach(function (text, i) { $(fieldIds[i]).value = text; });
      placeControls();
    } else if (m.type === 'progress') {
      $('CalcProgress').max = m.total;
      $('CalcProgress').value = m.made;
      $('CalcProgressText').textContent = m.made + ' / ' + m.total;
      $('CumRunLbl').textContent = String(m.runCount);
      placeControlsLater();
    } else if (m.type === 'done') {
      setRunning(false);
      document.body.dataset.lastMilliseconds = (performance.now() - state.started).toFixed(1);
      if (m.chart) showChart(m.chart);
      if (m.error) {
        showError(say(m.error));
      } else {
        showLabels(m.labels);
        $('CalcProgress').max = Math.max(m.total, 1);
        $('CalcProgress').value = m.total > 0 ? m.made : 0;
        state.cancelledAt = m.cancelled ? [m.made, m.total] : null;
        showCancelled();
      }
      document.body.dataset.done = String(Number(document.body.dataset.done || 0) + 1);
    } else if (m.type === 'warmedUp') {
      document.body.dataset.warmedUp = String(m.runs);
    }
  });
  // The engine warms up after its start (engine.js), as many runs as it
  // thinks best, or as ?warmUp=N asks (0 for none).
  var warmUpAsked = /[?&]warmUp=(\d+)/.exec(location.search);
  form.postMessage({ type: 'warmUp', runs: warmUpAsked ? Number(warmUpAsked[1]) : undefined });

  function showCancelled() {
    $('CalcProgressText').textContent = state.cancelledAt ? t('runsCancelled', state.cancelledAt[0], state.cancelledAt[1]) : '';
  }
  languageShown.push(showCancelled);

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
  // Asks the question `text` says (the window's "終了しますか？" where none is given).
  function ask(yes, text) {
    onYes = yes;
    $('question-text').textContent = text || t('question');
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
    return [t('copyYear') + '\t' + years.map(function (y) { return t('year', y); }).join('\t'),
            t('copyRate') + '\t' + l.rates.join('\t'),
            t('Label15') + '\t' + l.runCount,
            t('Label14') + '\t' + l.iniPlants].join('\n') + '\n';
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
    placeControls();
  }
  $('tab-window').addEventListener('click', function () { showView(false); });
  $('tab-batch').addEventListener('click', function () { showView(true); });
  document.querySelector('nav').addEventListener('keydown', function (e) {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    var batch = $('tab-window').getAttribute('aria-selected') === 'true';
    showView(batch);
    (batch ? $('tab-batch') : $('tab-window')).focus();
  });

  page.showError = showError;
  page.ask = ask;
  page.download = download;
})(VanterraPage);
