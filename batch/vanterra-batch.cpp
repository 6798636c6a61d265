// vanterra-batch: assesses a whole red list from a CSV file, one taxon a row.
// The program is the batch library's; this only wires it up.
#include <iostream>
#include <memory>
#include <new>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "batch/HalfWritten.h"
#include "batch/PngPictures.h"
#include "redlist/RedListReader.h"
#include "redlist/ShownText.h"

#ifndef VANTERRA_VERSION
#define VANTERRA_VERSION "0"
#endif

int main(int argc, char** argv) {
  HandleInterrupts();
  const auto usageError = [](const std::exception& e) {
    std::cerr << "vanterra-batch: " << ControlsEscaped(e.what()) << "\n(see vanterra-batch --help)\n";
    return 2;
  };
  try {
    const TBatchOptions options = ParseBatchOptions(argc, argv);
    if (options.Action == TBatchOptions::TAction::Help) {
      std::cout << BatchUsageText();
      return 0;
    }
    if (options.Action == TBatchOptions::TAction::Version) {
      std::cout << "vanterra-batch " VANTERRA_VERSION "\n";
      return 0;
    }
    std::unique_ptr<QGuiApplication> application;
    if (!options.ChartDir.empty() || !options.CurvesDir.empty()) application = PictureApplication();
    const TPngPictureWriter pictures;
    return RunBatch(options, &pictures, VANTERRA_VERSION);
  } catch (const TUsageError& e) {
    return usageError(e);
  } catch (const TRedListError& e) {
    return usageError(e);
  } catch (const std::bad_alloc&) {
    std::cerr << "vanterra-batch: not enough memory\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "vanterra-batch: " << ControlsEscaped(e.what()) << "\n";
    return 2;
  }
}
