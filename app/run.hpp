// What one run is made of, as far as start-up gets: the model, the files, the
// host's console and keys, and the record of how far the run got.
#pragma once

#include <memory>

#include "app/progress.hpp"
#include "app/session.hpp"
#include "runtime/files/files.hpp"
#include "runtime/host/host.hpp"
#include "runtime/host/host_files.hpp"
#include "runtime/screen/console.hpp"

namespace tavrel {

struct Run {
  Console console;
  FileTable files{HostFolder(".")};
  std::unique_ptr<Host> host = make_host();
  Progress record;

  // What the flow and the closing steps work with: the keys are the ones the
  // host connected, or standard input's when it connected none.
  Session session() { return {console, files, host->keys(), host->display()}; }
};

}  // namespace tavrel
