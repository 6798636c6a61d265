// vanterra-batch: assesses a whole red list from a CSV file, one taxon a row.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/CurveChart.h"
#include "batch/HalfWritten.h"
#include "batch/OutputFile.h"
#include "batch/Record.h"
#include "batch/Sensitivity.h"
#include "batch/Taxon.h"
#include "batch/TextEncoding.h"
#include "platform/Bitmap.h"

#ifndef VANTERRA_VERSION
#define VANTERRA_VERSION "0"
#endif

namespace {

namespace fs = std::filesystem;

// The usage text, its account of the criteria and the listing read from their tables.
const char* const UsageHead = R"usage(usage: vanterra-batch [options] FILE

Assesses every taxon of a red list: the Monte Carlo rates the Vanterra window
shows after a fresh start (mc), the exact extinction probabilities of the same
model computed without sampling (exact), and the criterion E category.

FILE is a CSV file, or - for standard input: a header row, then one taxon a
row, comma-separated (or see --delimiter), quoted fields allowed, lines ending
in LF, CR LF or CR. It may be UTF-8 (with or without a byte-order mark) or
CP932 (Shift_JIS, as spreadsheets on Japanese Windows save "CSV"); which one
is found from the bytes unless --encoding says, and a CP932 file is named on
standard error. The columns are found by name, without regard to case, the
spaces around a name, or a space for an underscore ("Generation years" is
generation_years); each column that is not used is named on standard error:
  taxon              the taxon's name (spaces around it are dropped)
  a1 a2 a3 a4        meshes with up to 10, 100, 1000 and more than 1000 plants
  c1 ... c6          meshes that died out; fell to 1/100 or less; to 1/100-1/10;
                     to 1/10-1/2; to 1/2-the former number; stayed as they were
                     (as entered in the window: the died-out class counts one
                     mesh more inside)
  runs               optional: runs for this taxon (default: --runs)
  generation_years   optional: generation length in years, for the category
  unknown            optional: meshes known to hold plants whose abundance
                     class is unknown (not simulated by the runs; the exact
                     best estimate spreads them over the classes as the known
                     meshes are, the bounds take them all as a4 and all as a1)
Counts are decimal whole numbers (spaces around them allowed); unlike the
window's fields, hexadecimal (0x10, $10) is not taken.

Each taxon is simulated from the random source's start state, so a row's
figures depend only on that row.

The output (CSV, to standard output unless -o) has per taxon: taxon,
initial_plants, runs, mc_000 ... mc_100 (percent of runs extinct at each
tenth year, as the window shows them), mc_100_wilson_low and
mc_100_wilson_high (95 % Wilson interval of the 100-year rate, percent),
exact_000 ... exact_100 (exact probabilities, percent), category, then the row
as read: line (its line in FILE), a1 ... a4, c1 ... c6, generation_years, and
cr_horizon_years and en_horizon_years (the CR and EN time limits used).

Then the uncertainty: unknown, draws, exact_lo_000 ... exact_lo_100 and
exact_hi_000 ... exact_hi_100 (percent: the 2.5 % and 97.5 % quantiles of the
exact probabilities over --draws draws of the class shares from a Dirichlet
distribution with the change counts as the model weighs them, the died-out one
one higher; each row starts the same random stream, so its figures depend only
on that row), category_low and category_high (the same rule on the bounds),
category_range (the plausible range in IUCN categories, e.g. "EN (VU–CR)",
listed NT where it spans LC and VU or EN and the best estimate is neither, DD
where it spans LC to CR), decided_by (the threshold that decided the category,
e.g. "P(10.02 y) = 23.4 % ≥ 20 %") and warnings (the exact probability
outside the Monte Carlo 100-year rate's Wilson interval: sampling noise,
which more runs narrow; fewer than 10 meshes with an observed change; at
most 5 meshes with plants, where VU D2 may apply).

Then the listing: a3_reduction (percent R(h) for criterion A3 over
a3_years), a3_lo and a3_hi (its 2.5 % and 97.5 % quantiles over the draws),
category_a3, population (N0), population_low and population_high (its range
by the class bounds; empty where it has no upper bound), category_c and
category_d (each criterion's best estimate), median_extinction_years (the
first tenth year at which the exact probability of extinction, walked on
past 100 years, reaches 50 %; ">1000" where it does not within 1000 years),
red_list_category (the listed category, CR, EN, VU, NT, DD or -),
red_list_range, criteria ("EN A3b; C1; E") and attitude.

)usage";

const char* const UsageOptions = R"usage(options:
  -o FILE          write the table to FILE: a regular file is replaced whole,
                   never half-written, keeping its permissions (links are
                   followed), and only where you may write it; a FIFO or
                   device is written straight. FILE, -o, --record and
                   --sensitivity must be distinct files; each output is
                   checked before the first taxon is assessed
  -j N             taxa assessed at once (default: the number of cores)
  --runs N         runs for rows without a runs value (default 10000)
  --from exact     categories from the exact probabilities (default)
  --from mc        categories from the Monte Carlo rates
  --chart DIR      write each taxon's chart as DIR/<taxon>.png
  --attitude A     which category of the plausible range is listed: best
                   (default), precautionary or evidentiary
  --draws N        Dirichlet draws for the bounds (default 1000; 0: bounds from
                   the unknown meshes alone, at the cost of the table without
                   them)
  --sensitivity FILE
                   write, per taxon and input count, the exact 100-year
                   probability and category with that count one lower and one
                   higher, and without the added died-out mesh (CSV)
  --curves DIR     write each taxon's exact curve with its 95 % band, Monte
                   Carlo rates and criterion E thresholds as DIR/<taxon>.png
  --record FILE    write one JSON object per taxon (JSON Lines): inputs,
                   program, random streams, horizons, probabilities with
                   bounds, category, range, what decided it, warnings
  --encoding E     read FILE as utf-8 or cp932
  --delimiter D    fields separated by D: , (default), ; or tab
  --excel          write the table as Excel on Windows opens it by
                   double-click: UTF-8 with a byte-order mark, CR LF line ends,
                   a cell beginning with =, +, -, @, a tab or a carriage
                   return prefixed with ' so it is text, never a formula (a
                   lone -, no category, stays); without --excel every cell is
                   written as it is, byte for byte
  --quiet          no progress bar and no summary
  --version        print the version
  --help           print this text

Standard error shows a progress bar with the time left (on a terminal), the
rows that failed, warnings (unused columns, taxa named twice) and a summary.

exit status: 0 when every row was assessed, 1 when any row failed (each is
named on standard error with its file, line and what failed), 2 for a usage
error or a file that cannot be read or written, 130, 143, 129 or 141 after
SIGINT, SIGTERM, SIGHUP or SIGPIPE (files half-written are removed).
)usage";

struct TOptions {
  std::string Input;
  std::optional<std::string> Output;
  std::string ChartDir;
  std::string CurvesDir;
  std::string SensitivityFile;
  std::string RecordFile;
  unsigned Jobs = std::max(1u, std::thread::hardware_concurrency());
  std::int32_t Runs = 10000;
  std::int32_t Draws = 1000;
  TAttitude Attitude = TAttitude::Best;
  bool FromMonteCarlo = false;
  bool Quiet = false;
  bool Excel = false;
  std::optional<TEncoding> Encoding;
  char Delimiter = ',';
};

struct TUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <typename Number>
Number WholeNumber(const std::string& option, const std::string& text, Number least) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < least)
    throw TUsageError(option + " needs a " + (least > 0 ? "positive" : "non-negative") + " whole number, not \"" +
                      text + "\"");
  return value;
}

template <typename Number>
Number PositiveNumber(const std::string& option, const std::string& text) {
  return WholeNumber<Number>(option, text, 1);
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

TEncoding EncodingOption(const std::string& text) {
  const std::string name = Lower(text);
  if (name == "utf-8" || name == "utf8") return TEncoding::Utf8;
  if (name == "cp932" || name == "shift_jis" || name == "sjis") return TEncoding::Cp932;
  throw TUsageError("--encoding takes utf-8 or cp932, not \"" + text + "\"");
}

char DelimiterOption(const std::string& text) {
  if (text == "," || text == ";") return text[0];
  if (text == "\t" || text == "\\t" || Lower(text) == "tab") return '\t';
  throw TUsageError("--delimiter takes , ; or tab, not \"" + text + "\"");
}

// The value of an option that names a file or folder: an empty name is refused.
std::string NamedValue(const std::string& option, std::string value, const char* what) {
  if (value.empty()) throw TUsageError(option + " needs " + what);
  return value;
}

// The options, each value given as the next argument, glued to a short option
// (-j2) or after = on a long one (--runs=50).
TOptions ParseOptions(int argc, char** argv) {
  TOptions options;
  bool haveInput = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> glued;
    if (arg.size() > 2 && arg[0] == '-' && (arg[1] == 'o' || arg[1] == 'j')) {
      glued = arg.substr(2);
      arg.resize(2);
    } else if (const auto equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
      glued = arg.substr(equals + 1);
      arg.resize(equals);
    }
    const auto value = [&]() -> std::string {
      if (glued) return *glued;
      if (i + 1 >= argc) throw TUsageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << UsageHead << ListingUsageText() << "\n" << UsageOptions;
      std::exit(0);
    } else if (arg == "--version") {
      std::cout << "vanterra-batch " VANTERRA_VERSION "\n";
      std::exit(0);
    } else if (arg == "-o") {
      options.Output = NamedValue(arg, value(), "a file name");
    } else if (arg == "-j") {
      options.Jobs = PositiveNumber<unsigned>(arg, value());
    } else if (arg == "--runs") {
      options.Runs = PositiveNumber<std::int32_t>(arg, value());
    } else if (arg == "--draws") {
      options.Draws = WholeNumber<std::int32_t>(arg, value(), 0);
    } else if (arg == "--from") {
      const std::string from = value();
      if (from != "exact" && from != "mc") throw TUsageError("--from takes exact or mc, not \"" + from + "\"");
      options.FromMonteCarlo = from == "mc";
    } else if (arg == "--attitude") {
      const std::string name = value();
      const std::optional<TAttitude> attitude = AttitudeNamed(name);
      if (!attitude) throw TUsageError("--attitude takes best, precautionary or evidentiary, not \"" + name + "\"");
      options.Attitude = *attitude;
    } else if (arg == "--chart") {
      options.ChartDir = NamedValue(arg, value(), "a folder name");
    } else if (arg == "--curves") {
      options.CurvesDir = NamedValue(arg, value(), "a folder name");
    } else if (arg == "--sensitivity") {
      options.SensitivityFile = NamedValue(arg, value(), "a file name");
    } else if (arg == "--record") {
      options.RecordFile = NamedValue(arg, value(), "a file name");
    } else if (arg == "--encoding") {
      options.Encoding = EncodingOption(value());
    } else if (arg == "--delimiter") {
      options.Delimiter = DelimiterOption(value());
    } else if (arg == "--excel" || arg == "--quiet") {
      if (glued) throw TUsageError(arg + " takes no value");
      (arg == "--excel" ? options.Excel : options.Quiet) = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw TUsageError("unknown option " + arg);
    } else if (haveInput) {
      throw TUsageError("one input file only");
    } else {
      options.Input = arg;
      haveInput = true;
    }
  }
  if (!haveInput) throw TUsageError("no input file (use - for standard input)");
  return options;
}

void Warn(const std::string& message) { std::cerr << message << "\n"; }

// ---- Reading the file ----

struct TInput {
  std::string Source;  // the file's name as given, or <stdin>
  TDecodedText Text;
};

// Every byte of the file, or a usage error saying why it cannot be read.
std::string ReadBytes(const std::string& input, const std::string& source) {
  const int fd = input == "-" ? STDIN_FILENO : open(input.c_str(), O_RDONLY | O_CLOEXEC);
  const auto failure = [&] { return TUsageError("cannot read " + source + ": " + std::strerror(errno)); };
  if (fd < 0) throw failure();
  const auto closing = [fd] {
    if (fd != STDIN_FILENO) close(fd);
  };
  struct stat file {};
  if (fstat(fd, &file) == 0 && S_ISDIR(file.st_mode)) {
    closing();
    throw TUsageError(source + " is a folder, not a CSV file");
  }
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const TUsageError error = failure();
      closing();
      throw error;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  closing();
  return bytes;
}

// Files that are plainly no CSV text, told by their first bytes.
void RefuseOtherFormats(std::string_view bytes, const std::string& source) {
  const auto starts = [&](std::string_view magic) { return bytes.starts_with(magic); };
  if (starts("PK\x03\x04"))
    throw TUsageError(source +
                      " seems to be an Excel workbook (.xlsx) or another zip archive, not CSV text; "
                      "save it from the spreadsheet as CSV");
  if (starts("\xD0\xCF\x11\xE0"))
    throw TUsageError(source +
                      " seems to be an Excel 97-2003 workbook (.xls), not CSV text; "
                      "save it from the spreadsheet as CSV");
  if (starts("\xFF\xFE") || starts("\xFE\xFF"))
    throw TUsageError(source + " is UTF-16 text (\"Unicode text\"); save it as CSV in UTF-8 or CP932");
}

TInput ReadInput(const TOptions& options) {
  TInput input;
  input.Source = options.Input == "-" ? "<stdin>" : options.Input;
  const std::string bytes = ReadBytes(options.Input, input.Source);
  RefuseOtherFormats(bytes, input.Source);
  input.Text = DecodeText(bytes, options.Encoding);
  if (input.Text.Encoding == TEncoding::Cp932)
    Warn("vanterra-batch: " + input.Source + ": read as CP932 (Shift_JIS) text, converted to UTF-8");
  return input;
}

// ---- The rows ----

struct TRowFailure {
  int Line;
  std::string What;
};

struct TRedList {
  std::vector<TTaxon> Taxa;
  std::vector<TRowFailure> Failures;
};

std::string UndecodableText(const TOptions& options, TEncoding encoding) {
  if (options.Encoding || encoding == TEncoding::Cp932)
    return std::string("bytes that are no ") + EncodingName(encoding) + " text";
  return "bytes that are neither UTF-8 nor CP932 (Shift_JIS) text";
}

// Whether the record spans one of `lines` (ascending).
bool HoldsLine(const std::vector<int>& lines, const TCsvRecord& record) {
  const auto line = std::lower_bound(lines.begin(), lines.end(), record.Line);
  return line != lines.end() && *line <= record.LastLine;
}

bool HoldsBadLine(const TDecodedText& text, const TCsvRecord& record) { return HoldsLine(text.BadLines, record); }

// What a row holding a bad line holds.
std::string BadRowText(const TInput& input, const TOptions& options, const TCsvRecord& record) {
  if (!HoldsLine(input.Text.ForeignLines, record))
    return "the row holds " + UndecodableText(options, input.Text.Encoding);
  const bool cp932 = input.Text.Encoding == TEncoding::Cp932;
  return std::string("the row is ") + EncodingName(cp932 ? TEncoding::Utf8 : TEncoding::Cp932) +
         " text in a file read as " + EncodingName(input.Text.Encoding) + " (save the file in one encoding)";
}

// Says why a header without the needed columns fails, where another
// delimiter would have found them.
std::string HeaderFault(const TInput& input, const TOptions& options, const std::string& fault) {
  for (const auto& [delimiter, name] : {std::pair{';', "semicolons"}, std::pair{'\t', "tabs"}}) {
    if (delimiter == options.Delimiter) continue;
    TCsvReader reader(input.Text.Utf8, delimiter);
    TCsvRecord header;
    if (!reader.Next(header) || !header.Error.empty()) continue;
    try {
      TColumns::FromHeader(header.Fields);
      return fault + "; the file seems to be separated by " + name + " (use --delimiter " +
             (delimiter == ';' ? "';'" : "tab") + ")";
    } catch (const std::invalid_argument&) {
    }
  }
  return fault;
}

TColumns ReadHeader(TCsvReader& reader, const TInput& input, const TOptions& options) {
  TCsvRecord header;
  if (!reader.Next(header)) throw TUsageError(input.Source + ": no header row");
  const std::string at = input.Source + ":" + std::to_string(header.Line) + ": ";
  if (HoldsBadLine(input.Text, header))
    throw TUsageError(at + "the header holds " + UndecodableText(options, input.Text.Encoding));
  if (!header.Error.empty()) throw TUsageError(at + "the header: " + header.Error);
  TColumns columns;
  try {
    columns = TColumns::FromHeader(header.Fields);
  } catch (const std::invalid_argument& e) {
    throw TUsageError(at + HeaderFault(input, options, e.what()));
  }
  // Ten named, the rest counted: a header of a million columns is no list to read.
  constexpr int NamedUnused = 10;
  int unnamed = 0;
  int named = 0;
  for (const auto& [position, name] : columns.Unused) {
    if (Trimmed(name).empty()) {
      ++unnamed;
    } else if (++named <= NamedUnused) {
      Warn(at + "warning: column " + QuotedText(name) + " is not used");
    }
  }
  const auto columnsText = [](int n) { return std::to_string(n) + (n == 1 ? " column" : " columns"); };
  if (named > NamedUnused) Warn(at + "warning: " + columnsText(named - NamedUnused) + " more not used");
  if (unnamed > 0) Warn(at + "warning: " + columnsText(unnamed) + " without a name not used");
  return columns;
}

TRedList ReadRedList(const TInput& input, const TOptions& options) {
  TCsvReader reader(input.Text.Utf8, options.Delimiter);
  const TColumns columns = ReadHeader(reader, input, options);
  TRedList list;
  std::map<std::string, int> firstLine;
  TCsvRecord record;
  // A row over several lines that fails gives up its first line only: its
  // opening quote was likely a slip, and the lines it took in are rows.
  const auto fail = [&](std::string what) {
    if (record.LastLine > record.Line) {
      what += "; a quote opened on this line took in the lines to " + std::to_string(record.LastLine) +
              ", read again as rows";
      reader.RereadAfterFirstLine();
    }
    list.Failures.push_back({record.Line, std::move(what)});
  };
  while (reader.Next(record)) {
    if (record.IsBlank()) continue;
    if (HoldsBadLine(input.Text, record)) {
      fail(BadRowText(input, options, record));
    } else if (!record.Error.empty()) {
      fail("malformed quoting: " + record.Error);
    } else {
      try {
        list.Taxa.push_back(ReadTaxon(record, columns, options.Runs));
      } catch (const TRowError& e) {
        fail("column " + e.Column + ": " + e.what());
        continue;
      }
      const TTaxon& taxon = list.Taxa.back();
      if (const auto [first, isNew] = firstLine.emplace(taxon.Name, taxon.Line); !isNew)
        Warn(input.Source + ":" + std::to_string(taxon.Line) + ": warning: taxon \"" + taxon.Name +
             "\" is also on line " + std::to_string(first->second));
    }
  }
  return list;
}

// ---- Pictures ----

// A folder of pictures, one per taxon, under names made safe and unique among
// every name given out, written under a temporary name and renamed when whole.
class TPictureFolder {
 public:
  // `given`: the names given out in the folder so far, by this and any other
  // folder of pictures there.
  TPictureFolder(const std::string& what, const std::string& dir, const std::vector<TTaxon>& taxa,
                 std::set<std::string>& given)
      : FWhat(what) {
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) throw TUsageError("cannot make " + dir + ": " + error.message());
    if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
      throw TUsageError("cannot write in " + dir + ": " + std::strerror(errno));
    for (const TTaxon& taxon : taxa) {
      const std::string base = SafeFileName(taxon.Name);
      std::string name = base;
      for (int n = 2; !given.insert(name).second; ++n) name = base + "-" + std::to_string(n);
      FPaths.push_back(fs::path(dir) / fs::u8path(name + ".png"));
    }
  }

  void Write(std::size_t taxon, const TBitmap& picture) const {
    const fs::path& path = FPaths[taxon];
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.Image().save(&buffer, "PNG"))
      throw std::runtime_error("cannot make the " + FWhat + " " + path.string());
    WriteFileWhole(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
                   "the " + FWhat + " " + path.string());
  }

 private:
  std::string FWhat;
  std::vector<fs::path> FPaths;
};

struct TPictures {
  std::optional<TPictureFolder> Charts;
  std::optional<TPictureFolder> Curves;
};

// The application object that the charts' texts need, made quietly.
std::unique_ptr<QGuiApplication> ChartApplication() {
  static int argc = 1;
  static char name[] = "vanterra-batch";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's remarks about the desktop session are no business of a command-line tool.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg)
          std::fprintf(stderr, "%s\n", qPrintable(m));
      });
  auto application = std::make_unique<QGuiApplication>(argc, argv);
  qInstallMessageHandler(previous);
  return application;
}

// ---- Assessing ----

// A bar on standard error while the work takes more than a moment, counting
// mesh-steps (each run of a taxon as its meshes times ten periods), so a long
// taxon moves it too, with the time left.
class TProgress {
 public:
  TProgress(std::int64_t total, bool shown) : FTotal(total) {
    if (shown && total > 0) FThread = std::thread([this] { Show(); });
  }
  ~TProgress() {
    FDone = true;
    if (FThread.joinable()) FThread.join();
  }
  void Advance(std::int64_t meshSteps) { FCount += meshSteps; }

 private:
  void Show() {
    using namespace std::chrono_literals;
    const auto start = std::chrono::steady_clock::now();
    bool drawn = false;
    while (!FDone) {
      std::this_thread::sleep_for(100ms);
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      if (elapsed < 500ms) continue;
      const double done = std::min(1.0, static_cast<double>(FCount) / static_cast<double>(FTotal));
      const int filled = static_cast<int>(40 * done);
      std::string left;
      if (done > 0.001) {
        const long seconds = std::lround(elapsed.count() * (1 - done) / done);
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld left", seconds / 60, seconds % 60);
        left = text;
      }
      std::fprintf(stderr, "\r[%s%s] %3d %% %-16s", std::string(filled, '#').c_str(),
                   std::string(40 - filled, ' ').c_str(), static_cast<int>(100 * done), left.c_str());
      drawn = true;
    }
    if (drawn) std::fprintf(stderr, "\r%s\r", std::string(66, ' ').c_str());
  }

  std::int64_t FTotal;
  std::atomic<std::int64_t> FCount{0};
  std::atomic<bool> FDone{false};
  std::thread FThread;
};

std::int64_t PlannedMeshSteps(const TTaxon& taxon) { return taxon.MeshCount() * Periods; }

struct TOutcome {
  std::optional<TAssessment> Assessment;
  std::vector<std::string> PictureFailures;  // also among the assessment's warnings
  std::optional<TSensitivity> Sensitivity;
  std::string Error;
};

// One taxon, every failure of it caught and said, so the other rows go on.
TOutcome AssessOne(const TTaxon& taxon, std::size_t index, const TOptions& options, const TPictures& pictures,
                   TProgress& progress) {
  TOutcome outcome;
  std::int64_t advanced = 0;
  try {
    std::optional<TBitmap> chart;
    if (pictures.Charts) chart.emplace();
    const std::int64_t perRun = PlannedMeshSteps(taxon);
    outcome.Assessment = AssessTaxon(
        taxon, options.FromMonteCarlo, chart ? &*chart : nullptr, options.Draws,
        [&] {
          progress.Advance(perRun);
          advanced += perRun;
        },
        options.Attitude);
    // A picture that cannot be written (a full disk, a folder of its name)
    // is a warning: the row keeps its figures.
    const auto write = [&](const TPictureFolder& folder, const TBitmap& picture) {
      try {
        folder.Write(index, picture);
      } catch (const std::runtime_error& e) {
        outcome.PictureFailures.emplace_back(e.what());
        outcome.Assessment->Warnings.emplace_back(e.what());
      }
    };
    if (pictures.Charts) write(*pictures.Charts, *chart);
    if (pictures.Curves) {
      TBitmap curves;
      curves.SetSize(CurveChartWidth, CurveChartHeight);
      DrawCurveChart(curves.Canvas(), CurveChartData(taxon, *outcome.Assessment));
      write(*pictures.Curves, curves);
    }
    if (!options.SensitivityFile.empty()) outcome.Sensitivity = AssessSensitivity(taxon);
  } catch (const TRowError& e) {
    outcome.Error = "column " + e.Column + ": " + e.what();
  } catch (const std::bad_alloc&) {
    outcome.Error = "not enough memory";
  } catch (const std::exception& e) {
    outcome.Error = e.what();
  } catch (...) {
    outcome.Error = "failed for a reason unknown";
  }
  if (!outcome.Error.empty()) {
    outcome.Assessment.reset();
    outcome.Sensitivity.reset();
  }
  progress.Advance(PlannedMeshSteps(taxon) * taxon.Runs - advanced);
  return outcome;
}

std::vector<TOutcome> AssessAll(const std::vector<TTaxon>& taxa, const TOptions& options, const TPictures& pictures) {
  std::int64_t total = 0;
  for (const TTaxon& taxon : taxa) total += PlannedMeshSteps(taxon) * taxon.Runs;
  std::vector<TOutcome> outcomes(taxa.size());
  TProgress progress(total, !options.Quiet && isatty(STDERR_FILENO));
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < taxa.size(); i = next++)
      outcomes[i] = AssessOne(taxa[i], i, options, pictures, progress);
  };
  // Where the system lets fewer threads start (a process limit), fewer work.
  std::vector<std::thread> workers;
  const std::size_t wanted = std::min<std::size_t>(options.Jobs, taxa.size());
  for (std::size_t j = 1; j < wanted; ++j) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error& e) {
      Warn("vanterra-batch: warning: " + std::to_string(j) + " of " + std::to_string(wanted) +
           " workers started: " + e.code().message());
      break;
    }
  }
  work();
  for (std::thread& w : workers) w.join();
  return outcomes;
}

// ---- The results ----

std::string Table(const std::vector<TTaxon>& taxa, const std::vector<TOutcome>& outcomes, bool excel) {
  const std::string lineEnd = excel ? "\r\n" : "\n";
  std::string table = excel ? "\xEF\xBB\xBF" : "";
  table += AssessmentHeader() + lineEnd;
  for (std::size_t i = 0; i < taxa.size(); ++i)
    if (outcomes[i].Assessment) {
      const std::string row = AssessmentRow(taxa[i], *outcomes[i].Assessment);
      table += (excel ? SpreadsheetRow(row) : row) + lineEnd;
    }
  return table;
}

void WriteTable(const std::string& table, const TOptions& options) {
  if (!options.Output) {
    std::cout << table << std::flush;
    if (!std::cout) throw std::runtime_error("cannot write the table to standard output");
    return;
  }
  WriteOutputFile(*options.Output, table);
}

void WriteRecordAndSensitivity(const TInput& input, const std::vector<TTaxon>& taxa,
                               const std::vector<TOutcome>& outcomes, const TOptions& options) {
  std::string records;
  std::string sensitivity = SensitivityHeader() + "\n";
  const TRecordContext context{input.Source, VANTERRA_VERSION, options.FromMonteCarlo};
  for (std::size_t i = 0; i < taxa.size(); ++i) {
    if (outcomes[i].Assessment && !options.RecordFile.empty())
      records += AssessmentRecord(taxa[i], *outcomes[i].Assessment, context) + "\n";
    if (outcomes[i].Sensitivity) sensitivity += SensitivityRows(taxa[i], *outcomes[i].Sensitivity);
  }
  if (!options.RecordFile.empty()) WriteOutputFile(options.RecordFile, records);
  if (!options.SensitivityFile.empty()) WriteOutputFile(options.SensitivityFile, sensitivity);
}

// Every failed row in line order, then the summary.
void Report(const TInput& input, const TRedList& list, const std::vector<TOutcome>& outcomes, bool quiet) {
  std::vector<TRowFailure> failures = list.Failures;
  std::map<std::string, int> categories{{"CR", 0}, {"EN", 0}, {"VU", 0}, {"NT", 0}, {"-", 0}};
  std::size_t assessed = 0;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (outcomes[i].Assessment) {
      ++assessed;
      ++categories[outcomes[i].Assessment->Category];
    } else {
      failures.push_back({list.Taxa[i].Line, outcomes[i].Error});
    }
  }
  std::vector<TRowFailure> messages = failures;
  for (std::size_t i = 0; i < outcomes.size(); ++i)
    for (const std::string& picture : outcomes[i].PictureFailures)
      messages.push_back({list.Taxa[i].Line, "warning: " + picture});
  std::stable_sort(messages.begin(), messages.end(),
                   [](const TRowFailure& a, const TRowFailure& b) { return a.Line < b.Line; });
  for (const TRowFailure& message : messages)
    std::cerr << input.Source << ":" << message.Line << ": " << message.What << "\n";
  if (quiet) return;
  std::cerr << "vanterra-batch: " << assessed << (assessed == 1 ? " taxon" : " taxa") << " assessed, "
            << failures.size() << (failures.size() == 1 ? " row" : " rows") << " failed; CR " << categories["CR"]
            << ", EN " << categories["EN"] << ", VU " << categories["VU"] << ", NT " << categories["NT"] << ", - "
            << categories["-"] << "\n";
}

// The input and every output file distinct, however they are named, and each
// output one that can be written: found before a run of hours, not after it.
void CheckFiles(const TOptions& options) {
  std::vector<TNamedFile> files{{"FILE", options.Input}};
  if (options.Output) files.push_back({"-o", *options.Output});
  if (!options.RecordFile.empty()) files.push_back({"--record", options.RecordFile});
  if (!options.SensitivityFile.empty()) files.push_back({"--sensitivity", options.SensitivityFile});
  if (const std::string clash = FileClash(files); !clash.empty()) throw TUsageError(clash);
  try {
    for (std::size_t i = 1; i < files.size(); ++i) CheckWritable(files[i].Path);
  } catch (const std::runtime_error& e) {
    throw TUsageError(e.what());
  }
}

// The folders of pictures; --chart and --curves may name one, whose names
// then come from one list.
TPictures PictureFolders(const TOptions& options, const std::vector<TTaxon>& taxa) {
  TPictures pictures;
  std::map<fs::path, std::set<std::string>> givenIn;
  const auto given = [&](const std::string& dir) -> std::set<std::string>& {
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(dir, error);
    return givenIn[error ? fs::path(dir) : folder];
  };
  if (!options.ChartDir.empty()) pictures.Charts.emplace("chart", options.ChartDir, taxa, given(options.ChartDir));
  if (!options.CurvesDir.empty()) pictures.Curves.emplace("curves", options.CurvesDir, taxa, given(options.CurvesDir));
  return pictures;
}

int Run(const TOptions& options) {
  CheckFiles(options);
  const TInput input = ReadInput(options);
  const TRedList list = ReadRedList(input, options);
  std::unique_ptr<QGuiApplication> application;
  if (!options.ChartDir.empty() || !options.CurvesDir.empty()) application = ChartApplication();
  const TPictures pictures = PictureFolders(options, list.Taxa);
  const std::vector<TOutcome> outcomes = AssessAll(list.Taxa, options, pictures);
  // The table first: a record that no longer fits on the disk leaves it whole.
  WriteTable(Table(list.Taxa, outcomes, options.Excel), options);
  WriteRecordAndSensitivity(input, list.Taxa, outcomes, options);
  Report(input, list, outcomes, options.Quiet);
  const bool anyFailed = !list.Failures.empty() || std::any_of(outcomes.begin(), outcomes.end(), [](const TOutcome& o) {
    return !o.Assessment.has_value();
  });
  return anyFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  HandleInterrupts();
  try {
    return Run(ParseOptions(argc, argv));
  } catch (const TUsageError& e) {
    std::cerr << "vanterra-batch: " << e.what() << "\n(see vanterra-batch --help)\n";
    return 2;
  } catch (const std::bad_alloc&) {
    std::cerr << "vanterra-batch: not enough memory\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "vanterra-batch: " << e.what() << "\n";
    return 2;
  }
}
