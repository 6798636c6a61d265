#pragma once
// A run of vanterra-batch once its options are read: the file read as a red
// list, every taxon assessed on the workers with its pictures, the table,
// record and sensitivity written, and the failures and the summary said on
// standard error. The file is read slice by slice and each row written, in
// the file's order, once it and the rows above it are done, so that a run
// holds the rows in flight (a few a worker), not the list or the table.
// POSIX only; the pictures' Qt part comes from outside.

#include <filesystem>
#include <functional>
#include <string>

#include "batch/BatchOptions.h"

class TRaster;

// Makes a picture's raster and writes it as a PNG file. Qt renders the
// pictures' texts, so the program hands in its own (PngPictures.h).
class TPictureWriter {
 public:
  virtual ~TPictureWriter() = default;
  // Makes a raster, has `draw` draw on it and writes it whole to `path`.
  // Throws std::runtime_error naming `what` ("chart") and the path; what
  // `draw` throws goes through, and nothing is written then.
  virtual void Write(const std::filesystem::path& path, const std::string& what,
                     const std::function<void(TRaster&)>& draw) const = 0;
};

// The exit status: 0 when every row was assessed, 1 when any failed.
// `pictures` is needed where the options ask for charts or curves; `version`
// goes into the record. Throws TUsageError or TRedListError for a file that
// cannot be read or written, std::runtime_error for other faults.
int RunBatch(const TBatchOptions& options, const TPictureWriter* pictures, const std::string& version);
