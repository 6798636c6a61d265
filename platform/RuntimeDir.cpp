#include "platform/RuntimeDir.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

TPrivateRuntimeDir::TPrivateRuntimeDir() {
  const char* given = getenv("XDG_RUNTIME_DIR");
  if (given != nullptr && *given != '\0') return;
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "vanterra-runtime-XXXXXX").string();
  if (error) pattern = "/tmp/vanterra-runtime-XXXXXX";
  // mkdtemp makes a new folder only its owner may enter (mode 0700).
  if (mkdtemp(pattern.data()) == nullptr) return;
  FPath = pattern;
  setenv("XDG_RUNTIME_DIR", FPath.c_str(), 1);
}

TPrivateRuntimeDir::~TPrivateRuntimeDir() {
  if (FPath.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}
