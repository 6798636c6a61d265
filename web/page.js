// The page's controls: the window's fields, buttons, labels and chart, and
// the red-list workbench (一括評価), in Japanese or English. All computing is
// the engine's (engine.js), in workers. Longer than 300 lines because the
// page is built into one offline file from its scripts, and the two views
// share the one table of words and the error box; a quarter of it is that
// table, in both languages.
'use strict';
(function () {
  var $ = function (id) { return document.getElementById(id); };
  // ---- the page's words, in Japanese and in English ----
  // Elements carry data-t (their text) or data-t-label (their aria-label);
  // the window's controls are keyed by their names. The language chosen
  // holds for the visit only: the page keeps nothing.
  var Texts = {
    ja: {
      title: '絶滅リスク評価', views: '画面', tabWindow: '絶滅リスク評価', tabBatch: '一括評価',
      Label1: '現存株数（該当メッシュ数）', Label2: '～10', Label3: '～100', Label4: '～1000', Label5: '1000～',
      Label7: '最近の変化（該当メッシュ数）', Label6: '絶滅', Label8: '～1/100', Label9: '～1/10', Label10: '～1/2',
      Label11: '～1', Label12: '維持', Label13: '計算回数', Label15: '延べ計算回数', Label14: '初期個体数',
      Label17: '年', Label16: '％絶滅率',
      AbundEdit1: '現存株数 ～10 のメッシュ数', AbundEdit2: '現存株数 ～100 のメッシュ数',
      AbundEdit3: '現存株数 ～1000 のメッシュ数', AbundEdit4: '現存株数 1000～ のメッシュ数',
      ChangeEdit1: '最近の変化 絶滅 のメッシュ数', ChangeEdit2: '最近の変化 ～1/100 のメッシュ数',
      ChangeEdit3: '最近の変化 ～1/10 のメッシュ数', ChangeEdit4: '最近の変化 ～1/2 のメッシュ数',
      ChangeEdit5: '最近の変化 ～1 のメッシュ数', ChangeEdit6: '最近の変化 維持 のメッシュ数',
      RepEdit: '計算回数', CumRunLbl: '延べ計算回数', IniPlantsLbl: '初期個体数', rates: '年ごとの％絶滅率',
      CalcBtn: '計算', ResetBtn: 'リセット', EndBtn: '終了', CancelBtn: 'キャンセル', CopyBtn: '結果をコピー',
      PngBtn: 'グラフをPNGで保存', CalcProgress: '計算の進み具合', year: '{0}年', rateOfYear: '{0}年の絶滅率（％）',
      chartEmpty: '生残個体数のグラフ: まだ試行はありません',
      chartRuns: '生残個体数（％）の年ごとの推移のグラフ: {0} 回の試行、100年後に株が残った試行は青、' +
                 '絶滅した試行は赤で描かれています。100年後の絶滅率 {1}％',
      runsCancelled: '{0} / {1} で取り消しました', question: '終了しますか？', yes: 'はい(Y)', no: 'いいえ(N)',
      copyYear: '年', copyRate: '％絶滅率',
      batchIntro: 'レッドリストのCSVファイル（1行に1分類群: taxon, a1～a4, c1～c6, 任意で runs, generation_years, ' +
                  'unknown）を選ぶか、下の枠にドロップしてください。各分類群は乱数の初期状態から評価されます。',
      options: '評価の設定', optRuns: '計算回数（runs 列のない行）', optDraws: '不確かさの抽出回数',
      optGeneration: '世代長の列', optAttitude: '不確かさへの態度', attitudeBest: '最良推定（best）', attitudePrecautionary: '予防的（precautionary）',
      attitudeEvidentiary: '証拠重視（evidentiary）', reassess: 'この設定でもう一度評価', report: '報告書',
      downloadTaxonReport: 'この報告書を保存', rowColumns: 'この行のすべての列', reportMaking: '報告書を作っています…',
      chooseFile: 'CSVファイル:', dropHere: 'ここにCSVファイルをドロップ', cancel: 'キャンセル',
      batchProgress: '一括評価の進み具合', downloadCsv: '結果のCSVを保存', downloadExcel: 'Excel用CSVを保存',
      downloadReport: '報告書（HTML）を保存', batchErrors: '評価できなかった行', filterCategory: 'カテゴリーで絞り込み',
      filterAll: 'すべて', filterNone: '－（該当なし）', workbench: '一括評価の結果', close: '閉じる',
      allColumns: 'すべての列（CSVのとおり）', allColumnsTable: 'すべての列',
      colTaxon: '分類群', colCategory: 'カテゴリー', colRange: '範囲', colCriteria: '該当する基準',
      colP100: '100年後の絶滅確率', colMedian: '絶滅までの中央値',
      taxa: '{0} / {1} 分類群', taxaCancelled: '（取り消しました）', taxaFailed: '、評価できなかった行 {0}',
      moreErrors: 'ほかに {0} 件', shown: '{0} 分類群中 {1} を表示', interval: '（{0}–{1}）', reading: '{0} を読んでいます…',
      noCategory: '該当なし（どの基準にも当たりません。LCではありません）', years: '{0} 年', moreThanYears: '{0} 年超',
      detailsOf: '{0} の詳細', detailsColumn: '列', detailsValue: '値', badOption: '{0}: {1}',
      badWhole: '0 以上の整数を入れてください', badPositive: '1 以上の整数を入れてください'
    },
    en: {
      title: 'Extinction risk assessment', views: 'Views', tabWindow: 'Extinction risk', tabBatch: 'Red list',
      Label1: 'Present plants (meshes)', Label2: '≤10', Label3: '≤100', Label4: '≤1000', Label5: '>1000',
      Label7: 'Recent change (meshes)', Label6: 'Lost', Label8: '≤1/100', Label9: '≤1/10', Label10: '≤1/2',
      Label11: '≤1', Label12: 'Same', Label13: 'Runs', Label15: 'Runs in all', Label14: 'Initial plants',
      Label17: 'Year', Label16: '% extinct',
      AbundEdit1: 'Meshes with up to 10 plants', AbundEdit2: 'Meshes with up to 100 plants',
      AbundEdit3: 'Meshes with up to 1000 plants', AbundEdit4: 'Meshes with more than 1000 plants',
      ChangeEdit1: 'Meshes that died out', ChangeEdit2: 'Meshes that fell to 1/100 or less',
      ChangeEdit3: 'Meshes that fell to 1/100–1/10', ChangeEdit4: 'Meshes that fell to 1/10–1/2',
      ChangeEdit5: 'Meshes that fell to 1/2–the former number', ChangeEdit6: 'Meshes that stayed as they were',
      RepEdit: 'Runs', CumRunLbl: 'Runs in all', IniPlantsLbl: 'Initial plants', rates: 'Percent extinct by year',
      CalcBtn: 'Calculate', ResetBtn: 'Reset', EndBtn: 'End', CancelBtn: 'Cancel', CopyBtn: 'Copy results',
      PngBtn: 'Save chart as PNG', CalcProgress: 'Progress of the calculation', year: '{0} y',
      rateOfYear: 'Percent extinct at year {0}', chartEmpty: 'Chart of surviving plants: no runs yet',
      chartRuns: 'Chart of surviving plants (%) by year: {0} runs, those with plants left at 100 years in blue, ' +
                 'those that died out in red. Percent extinct at 100 years: {1} %',
      runsCancelled: 'Cancelled at {0} / {1}', question: 'Quit?', yes: 'Yes (Y)', no: 'No (N)',
      copyYear: 'Year', copyRate: '% extinct',
      batchIntro: 'Choose a red list as a CSV file (one taxon a row: taxon, a1–a4, c1–c6, and optionally runs, ' +
                  'generation_years, unknown) or drop it on the box below. Each taxon is assessed from the random ' +
                  'source\u2019s start state.',
      options: 'Options', optRuns: 'Runs (rows without a runs value)', optDraws: 'Draws for the uncertainty',
      optGeneration: 'Generation-length column', optAttitude: 'Attitude to uncertainty', attitudeBest: 'Best estimate (best)',
      attitudePrecautionary: 'Precautionary', attitudeEvidentiary: 'Evidentiary',
      reassess: 'Assess again with these options', report: 'Report', downloadTaxonReport: 'Save this report',
      rowColumns: 'All columns of this row', reportMaking: 'Making the report…', chooseFile: 'CSV file:',
      dropHere: 'Drop a CSV file here', cancel: 'Cancel',
      batchProgress: 'Progress of the red list', downloadCsv: 'Save the CSV', downloadExcel: 'Save the CSV for Excel',
      downloadReport: 'Save the report (HTML)', batchErrors: 'Rows not assessed', filterCategory: 'Show category',
      filterAll: 'All', filterNone: '- (none met)', workbench: 'Assessed taxa', close: 'Close',
      allColumns: 'All columns (as in the CSV)', allColumnsTable: 'All columns',
      colTaxon: 'Taxon', colCategory: 'Category', colRange: 'Range', colCriteria: 'Criteria met',
      colP100: 'P(extinct in 100 y)', colMedian: 'Median time to extinction',
      taxa: '{0} / {1} taxa', taxaCancelled: ' (cancelled)', taxaFailed: ', rows not assessed: {0}',
      moreErrors: '{0} more', shown: '{1} of {0} taxa shown', interval: ' ({0}–{1})', reading: 'Reading {0}…',
      noCategory: 'No criterion met (not LC)', years: '{0} y', moreThanYears: 'over {0} y',
      detailsOf: 'Details of {0}', detailsColumn: 'Column', detailsValue: 'Value', badOption: '{0}: {1}',
      badWhole: 'enter a whole number, 0 or more', badPositive: 'enter a whole number, 1 or more'
    }
  };
  var language = 'ja';
  function t(key) {
    var args = arguments;
    return Texts[language][key].replace(/\{(\d)\}/g, function (_, n) { return args[Number(n) + 1]; });
  }

  // What the engine says (the program's messages, the error box's texts), in
  // the page's language: each pattern of the program's words with its
  // Japanese. The messages start "file:line: " (a row) or
  // "vanterra-batch: file...: " (the file as a whole); a message no pattern
  // knows is shown as the program gave it.
  var Sayings = [
    [/^not a whole number: (.*)$/, '整数ではありません: $1'],
    [/^negative count: (.*)$/, '負の数です: $1'],
    [/^too large a count: (.*)$/, '数が大きすぎます: $1'],
    [/^missing count$/, '数がありません'],
    [/^missing name$/, '名前がありません'],
    [/^no meshes$/, 'メッシュがありません'],
    [/^the abundance class of every mesh is unknown$/, 'どのメッシュも株数の階級がわかりません'],
    [/^no change observed in any mesh$/, 'どのメッシュにも変化の観察がありません'],
    [/^at least one run is needed$/, '計算回数は1回以上にしてください'],
    [/^not a positive number of years: (.*)$/, '正の年数ではありません: $1'],
    [/^too many meshes: (\d+) in all, at most 2147483647$/, 'メッシュが多すぎます: 合計 $1（2147483647 まで）'],
    [/^too many plants: (\d+) in all, at most 2147483647$/, '株数が多すぎます: 合計 $1（2147483647 まで）'],
    [/^not enough memory(?: for (\d+) meshes)?$/, 'メモリが足りません'],
    [/^failed for a reason unknown$/, 'わからない理由で評価できませんでした'],
    [/^malformed quoting: a quote inside a field that is not quoted$/, '引用符の誤り: 引用符で囲まれていない欄の中に引用符があります'],
    [/^malformed quoting: a quoted field is not closed$/, '引用符の誤り: 引用符が閉じられていません'],
    [/^malformed quoting: text after the closing quote of a field$/, '引用符の誤り: 閉じ引用符の後に文字があります'],
    [/^the row holds bytes that are neither UTF-8 nor CP932 \(Shift_JIS\) text$/,
     'この行には UTF-8 でも CP932（シフトJIS）でもないバイトがあります'],
    [/^the row holds bytes that are no (\S+) text$/, 'この行には $1 の文字でないバイトがあります'],
    [/^the row is (\S+) text in a file read as (\S+) \(save the file in one encoding\)$/,
     'この行は $1 の文字ですが、ファイルは $2 として読みました（ファイルを一つの文字コードで保存してください）'],
    [/^warning: column (".*") is not used$/, '注意: 列 $1 は使われません'],
    [/^warning: (\d+) columns? more not used$/, '注意: ほかに $1 列が使われません'],
    [/^warning: (\d+) columns? without a name not used$/, '注意: 名前のない $1 列は使われません'],
    [/^warning: taxon (".*") is also on line (\d+)$/, '注意: 分類群 $1 は $2 行目にもあります'],
    [/^read as CP932 \(Shift_JIS\) text, converted to UTF-8$/, 'CP932（シフトJIS）の文字として読み、UTF-8 に変えました'],
    [/^no header row$/, '見出しの行がありません'],
    [/^the header has no column (".*"); the file seems to be separated by semicolons \(use --delimiter ';'\)$/,
     '見出しに列 $1 がありません。このファイルはセミコロンで区切られているようです（コンマ区切りで保存してください）'],
    [/^the header has no column (".*"); the file seems to be separated by tabs \(use --delimiter tab\)$/,
     '見出しに列 $1 がありません。このファイルはタブで区切られているようです（コンマ区切りで保存してください）'],
    [/^the header has no column (".*")$/, '見出しに列 $1 がありません'],
    [/^the header names column (".*") twice: (".*") and (".*")$/, '見出しに列 $1 が二つあります: $2 と $3'],
    [/^the header holds bytes that are neither UTF-8 nor CP932 \(Shift_JIS\) text$/,
     '見出しに UTF-8 でも CP932（シフトJIS）でもないバイトがあります'],
    [/^the header holds bytes that are no (\S+) text$/, '見出しに $1 の文字でないバイトがあります'],
    [/^the header: (.*)$/, '見出し: $1'],
    [/^ seems to be an Excel workbook \(\.xlsx\) or another zip archive, not CSV text; save it from the spreadsheet as CSV$/,
     ' は Excel のブック（.xlsx）か別の zip 書庫のようです。CSV ではありません。表計算ソフトから CSV で保存してください'],
    [/^ seems to be an Excel 97-2003 workbook \(\.xls\), not CSV text; save it from the spreadsheet as CSV$/,
     ' は Excel 97-2003 のブック（.xls）のようです。CSV ではありません。表計算ソフトから CSV で保存してください'],
    [/^ is UTF-16 text \((".*")\); save it as CSV in UTF-8 or CP932$/,
     ' は UTF-16 の文字です（$1）。UTF-8 か CP932 の CSV で保存してください'],
    // The warnings column.
    [/^the exact probability (\S+) % lies outside the 95 % Wilson interval of the Monte Carlo 100-year rate, (\S+)–(\S+) %: sampling noise, which more runs narrow$/,
     '厳密な確率 $1 % がモンテカルロの100年絶滅率の95 % ウィルソン区間 $2–$3 % の外にあります: 標本の揺らぎで、計算回数を増やせば狭まります'],
    [/^only (\d+) meshe?s? with an observed change backs? the estimate$/, '変化が観察されたメッシュは $1 だけで、推定の裏付けは少なめです'],
    [/^only (\d+) meshe?s? holds? plants: VU D2 may apply where a plausible threat exists \(the assessor's judgement\)$/,
     '株のあるメッシュは $1 だけです: もっともらしい脅威があれば VU D2 に当たりえます（評価者の判断）'],
  ];
  // The error box's texts (the window's words), in English.
  var ErrorsInEnglish = { '0 による浮動小数点数除算.': 'Floating-point division by zero.',
                          '不明なエラーが起きました.': 'An unknown error occurred.' };
  // The words of one message after its file and line, in Japanese; null where no pattern knows them.
  function words(text) {
    var m = /^(.*); a quote opened on this line took in the lines to (\d+), read again as rows$/.exec(text);
    if (m) {
      var first = words(m[1]);
      return first === null ? null
        : first + '（この行で開いた引用符が ' + m[2] + ' 行目までを取り込んだため、それらの行は改めて行として読みました）';
    }
    m = /^column (\S+): (.*)$/.exec(text);
    if (m) {
      var what = words(m[2]);
      return what === null ? null : '列 ' + m[1] + ': ' + what;
    }
    for (var i = 0; i < Sayings.length; i++) if (Sayings[i][0].test(text)) return text.replace(Sayings[i][0], Sayings[i][1]);
    return null;
  }
  // A message of the engine as the page says it.
  function say(said) {
    if (language === 'en') return ErrorsInEnglish[said] || said;
    var shapes = [/^(?:vanterra-batch: )?(.+?):(\d+): (.*)$/, /^(?:vanterra-batch: )?(.+?): (.*)$/,
                  /^(?:vanterra-batch: )?(.+?)( seems to be .*| is UTF-16 text .*)$/];
    for (var s = 0; s < shapes.length; s++) {
      var m = shapes[s].exec(said);
      if (!m) continue;
      var what = words(m[m.length - 1]);
      if (what === null) continue;
      if (s === 0) return m[1] + ' ' + m[2] + '行目: ' + what;
      return m[1] + (s === 1 ? ': ' : '') + what;
    }
    return said;
  }

  function applyLanguage(chosen) {
    language = chosen;
    document.documentElement.lang = chosen;
    document.querySelectorAll('[data-t]').forEach(function (e) { e.textContent = t(e.dataset.t); });
    document.querySelectorAll('[data-t-label]').forEach(function (e) {
      e.setAttribute('aria-label', t(e.dataset.tLabel));
    });
    ['ja', 'en'].forEach(function (l) { $('lang-' + l).setAttribute('aria-pressed', String(l === chosen)); });
    languageShown.forEach(function (show) { show(); });
  }
  // What else shows words: each redraws itself in the language chosen.
  var languageShown = [];
  $('lang-ja').addEventListener('click', function () { applyLanguage('ja'); });
  $('lang-en').addEventListener('click', function () { applyLanguage('en'); });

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
      t.text = language === 'en' && t.chartText in ChartInEnglish ? ChartInEnglish[t.chartText] : t.chartText;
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
      placeControls();
      if (m.chart) showChart(m.chart);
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

  // ---- 一括評価: the red-list workbench ----
  // The engine gives the table as vanterra-batch writes it (its header and
  // cells, the CSV and the CSV for Excel, byte for byte) and the program's
  // messages; the workbench shows people's columns of it, sorted and
  // filtered as they ask, and a taxon's details.
  var Severity = { CR: 0, EN: 1, VU: 2, NT: 3, DD: 4, '-': 5 };
  var Columns = [
    { key: 'colTaxon', cell: 'taxon', kind: 'text' },
    { key: 'colCategory', cell: 'red_list_category', kind: 'category' },
    { key: 'colRange', cell: 'red_list_range', kind: 'text' },
    { key: 'colCriteria', cell: 'criteria', kind: 'text' },
    { key: 'colP100', cell: 'exact_100', kind: 'percent', low: 'exact_lo_100', high: 'exact_hi_100' },
    { key: 'colMedian', cell: 'median_extinction_years', kind: 'years' }
  ];
  var bench = { list: 0, file: null, options: null, reports: {}, name: '', header: [], rows: [], result: null, sortBy: -1,
                descending: false, selected: -1, running: false, progress: null };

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
    if (column.kind === 'category') return text in Severity ? Severity[text] : 9;
    if (column.kind === 'percent') return text === '' ? Infinity : Number(text);
    if (column.kind === 'years') return /^>/.test(text) ? Infinity : text === '' ? Infinity : Number(text);
    return text;
  }
  function badge(category) {
    var b = document.createElement('span');
    b.className = 'badge';
    b.dataset.category = category;
    b.textContent = category === '-' ? '－' : category;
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
      button.textContent = t(column.key);
      button.addEventListener('click', function () { sortBy(i); });
      th.appendChild(button);
      tr.appendChild(th);
    });
  }
  function sortBy(i) {
    bench.descending = bench.sortBy === i ? !bench.descending : false;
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
      var column = Columns[bench.sortBy];
      var sign = bench.descending ? -1 : 1;
      rows.sort(function (a, b) {
        var x = sortValue(a.row, column);
        var y = sortValue(b.row, column);
        var order = typeof x === 'string' ? x.localeCompare(y, language) : x < y ? -1 : x > y ? 1 : 0;
        return sign * order || a.index - b.index;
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
        } else {
          td.textContent = text;
        }
      });
      tr.addEventListener('click', function () { showDetails(r.index); });
      tr.addEventListener('keydown', function (e) {
        if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); showDetails(r.index); }
      });
    });
    $('workbench-count').textContent = bench.rows.length ? t('shown', bench.rows.length, rows.length) : '';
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
                               failures: failures });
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
      if (p.failed) text += t('taxaFailed', p.failed);
    }
    $('BatchProgressText').textContent = text;
  }

  // The options as vanterra-batch takes them; null (with the field named)
  // where one is not a whole number in range.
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
    if (bench.running) return;
    var options = batchOptions();
    if (options === null) return;
    clearResults();
    bench.file = file;
    bench.options = options;
    bench.name = file.name;
    bench.progress = { reading: true };
    showProgress();
    setBatchRunning(true);
    state.redListStarted = performance.now();
    redListEngine.start(file, options, {
      progress: function (m) {
        $('BatchProgress').max = 1;
        $('BatchProgress').value = m.fraction;
        bench.progress = { done: m.assessed, total: m.read };
        showProgress();
      },
      done: function (m) {
        setBatchRunning(false);
        bench.result = m;
        window.vanterraRedList = { table: m.table, excel: m.excel, errors: m.errors, failure: m.failure };
        document.body.dataset.lastRedListMilliseconds = (performance.now() - state.redListStarted).toFixed(1);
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
      }
    });
  }
  function savedName(suffix) { return bench.name.replace(/\.[^.]*$/, '') + suffix; }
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
  applyLanguage('ja');
})();
