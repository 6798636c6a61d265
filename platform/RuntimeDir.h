#pragma once
// A private runtime folder for a program started without XDG_RUNTIME_DIR (as
// root from a console, say), so that Qt neither warns at every start nor
// shares a fixed folder under /tmp with other users. Where the variable is
// set, nothing is done.
//
// REQUIRES: made before the application object, on the main thread.

#include <string>

class TPrivateRuntimeDir {
 public:
  TPrivateRuntimeDir();
  ~TPrivateRuntimeDir();
  TPrivateRuntimeDir(const TPrivateRuntimeDir&) = delete;
  TPrivateRuntimeDir& operator=(const TPrivateRuntimeDir&) = delete;

 private:
  // The folder made here and removed again at the end; empty when none was.
  std::string FPath;
};
