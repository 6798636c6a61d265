// The page's words, in Japanese and in English, and the language chosen.
// Makes VanterraPage, the namespace the page's scripts share, and gives it
// $ (an element by its id), t(key, values...) (a text of the page in the
// language chosen), say(message) (a message of the engine in that language),
// language ('ja' or 'en'), applyLanguage(code) and languageShown (what each
// view redraws when the language changes); tables, what the page shows that
// the module defines (PageTables.cpp: the categories, the summary's columns,
// the defaults), null
// until the window's engine is ready, and tablesArrived, what each view does
// with them then. Needs the page's HTML.
var VanterraPage = { tables: null, tablesArrived: [] };
(function (page) {
  'use strict';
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
                  'unknown, protected_a1～protected_a4）を選ぶか、下の枠にドロップしてください。各分類群は乱数の初期状態から評価されます。',
      options: '評価の設定', optRuns: '計算回数（runs 列のない行）', optDraws: '不確かさの抽出回数',
      optProtection: '保護の成功率（保護区内のメッシュ）', optGeneration: '世代長の列', optAttitude: '不確かさへの態度', attitudeBest: '最良推定（best）', attitudePrecautionary: '予防的（precautionary）',
      attitudeEvidentiary: '証拠重視（evidentiary）', reassess: 'この設定でもう一度評価', report: '報告書',
      downloadTaxonReport: 'この報告書を保存', rowColumns: 'この行のすべての列', reportMaking: '報告書を作っています…',
      chooseFile: 'CSVファイル:', dropHere: 'ここにCSVファイルをドロップ', cancel: 'キャンセル',
      batchProgress: '一括評価の進み具合', downloadCsv: '結果のCSVを保存', downloadExcel: 'Excel用CSVを保存',
      downloadReport: '報告書（HTML）を保存', batchErrors: '評価できなかった行', filterCategory: 'カテゴリーで絞り込み',
      filterAll: 'すべて', filterNone: '－（該当なし）', workbench: '一括評価の結果', close: '閉じる',
      allColumns: 'すべての列（CSVのとおり）', allColumnsTable: 'すべての列',
      counts: '評価区分 {0}（基準E：{1}）',
      taxa: '{0} / {1} 分類群', taxaCancelled: '（取り消しました）', taxaFailed: '、評価できなかった行 {0}',
      moreErrors: 'ほかに {0} 件', shown: '{0} 分類群中 {1} を表示', interval: '（{0}–{1}）', reading: '{0} を読んでいます…',
      noCategory: '該当なし（どの基準にも当たりません。LCではありません）', years: '{0} 年', moreThanYears: '{0} 年超',
      detailsOf: '{0} の詳細', detailsColumn: '列', detailsValue: '値', badOption: '{0}: {1}',
      badWhole: '0 以上の整数を入れてください', badPositive: '1 以上の整数を入れてください',
      busyAsk: '一覧を評価しているところです。取り消して {0} を評価しますか？',
      incomplete: '未完了: {1} 分類群のうち {0}',
      badChance: '0 から 1 までの数を入れてください'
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
                  'generation_years, unknown, protected_a1–protected_a4) or drop it on the box below. Each taxon is assessed from the random ' +
                  'source\u2019s start state.',
      options: 'Options', optRuns: 'Runs (rows without a runs value)', optDraws: 'Draws for the uncertainty',
      optProtection: 'Protection success (meshes in protected areas)', optGeneration: 'Generation-length column',
      optAttitude: 'Attitude to uncertainty', attitudeBest: 'Best estimate (best)',
      attitudePrecautionary: 'Precautionary', attitudeEvidentiary: 'Evidentiary',
      reassess: 'Assess again with these options', report: 'Report', downloadTaxonReport: 'Save this report',
      rowColumns: 'All columns of this row', reportMaking: 'Making the report…', chooseFile: 'CSV file:',
      dropHere: 'Drop a CSV file here', cancel: 'Cancel',
      batchProgress: 'Progress of the red list', downloadCsv: 'Save the CSV', downloadExcel: 'Save the CSV for Excel',
      downloadReport: 'Save the report (HTML)', batchErrors: 'Rows not assessed', filterCategory: 'Show category',
      filterAll: 'All', filterNone: '- (none met)', workbench: 'Assessed taxa', close: 'Close',
      allColumns: 'All columns (as in the CSV)', allColumnsTable: 'All columns',
      counts: 'Listed: {0} (criterion E: {1})',
      taxa: '{0} / {1} taxa', taxaCancelled: ' (cancelled)', taxaFailed: ', rows not assessed: {0}',
      moreErrors: '{0} more', shown: '{1} of {0} taxa shown', interval: ' ({0}–{1})', reading: 'Reading {0}…',
      noCategory: 'No criterion met (not LC)', years: '{0} y', moreThanYears: 'over {0} y',
      detailsOf: 'Details of {0}', detailsColumn: 'Column', detailsValue: 'Value', badOption: '{0}: {1}',
      badWhole: 'enter a whole number, 0 or more', badPositive: 'enter a whole number, 1 or more',
      busyAsk: 'A red list is being assessed. Cancel it and assess {0}?',
      incomplete: 'incomplete: {0} of {1} taxa',
      badChance: 'enter a number from 0 to 1'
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
    [/^warning: column (".*") is not read; kept as the assessor's$/,
     '注意: 列 $1 はプログラムが読まない列です。評価者の列として表の後ろに残します'],
    [/^warning: (\d+) columns? more not read; kept$/, '注意: ほかに $1 列をプログラムは読みません（表の後ろに残します）'],
    [/^not a red-list category: (.*)$/, 'レッドリストのカテゴリーではありません: $1'],
    [/^not a year of four digits: (.*)$/, '4桁の年ではありません: $1'],
    [/^not national, regional or global: (.*)$/, 'national、regional、global のどれでもありません: $1'],
    [/^the assessor's category (\S+) needs the reason it stands for$/,
     '評価者のカテゴリー $1 には、その理由（override_reason）が要ります'],
    [/^a reason for an override, but no override category$/,
     '判断の理由はありますが、評価者のカテゴリー（override_category）がありません'],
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
    [/^the header holds a field of more than (\d+) bytes, the most a field may hold$/,
     '見出しに $1 バイトを超える欄があります（欄は $1 バイトまでです）'],
    [/^the row holds a field of more than (\d+) bytes, the most a field may hold$/,
     'この行には $1 バイトを超える欄があります（欄は $1 バイトまでです）'],
    [/^column (".*") is read as (\S+), so it cannot hold the generation lengths too$/,
     '列 $1 は $2 として読む列なので、世代の長さの列にはできません'],
    [/^no taxon on this line$/, 'この行に分類群はありません'],
    [/^ seems to be a PNG image, not CSV text$/, ' は PNG 画像のようです。CSV ではありません'],
    [/^ seems to be a PDF document, not CSV text$/, ' は PDF 文書のようです。CSV ではありません'],
    [/^ seems to be gzip-compressed, not CSV text$/, ' は gzip で圧縮されたファイルのようです。CSV ではありません'],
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
    [/^no decline was observed: the projected decline comes from the died-out mesh the model adds, which a listing cannot rest on$/,
     '減少は観察されていません: 予測される減少はモデルが加える絶滅の1メッシュによるもので、評価の根拠とはできません'],
    [/^decline was observed in only (\d+) meshe?s? \(c1 \.\.\. c5\), on which (.*) rests?$/, function (_, meshes, named) {
      return '減少が観察されたのは ' + meshes + ' メッシュ（c1～c5）だけで、' + named.replace(/, | and /g, '、') +
        ' はその減少にもとづきます';
    }],
    [/^the plausible range spans LC to CR: DD may be considered$/,
     '妥当な範囲は LC から CR までにわたります: DD（情報不足）も検討されえます'],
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
    page.language = chosen;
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
  page.$ = $;
  page.t = t;
  page.say = say;
  page.language = language;
  page.applyLanguage = applyLanguage;
  page.languageShown = languageShown;
})(VanterraPage);
