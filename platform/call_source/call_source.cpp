#include "platform/call_source/call_source.h"

#include <cstdio>

#include "platform/call_source/none/call_source_none.h"
#include "platform/system/system.h"

namespace platform {

std::unique_ptr<CallSource> make_call_source(std::string_view choice, std::string* warning) {
  if (!choice.empty() && choice != "none") {
    const std::string line =
        "call source \"" + std::string(choice) + "\" is not available (use none); calls are not watched";
    std::fprintf(stderr, "tunewell: %s\n", line.c_str());
    if (warning) *warning = line;
  }
  return std::make_unique<CallSourceNone>();
}

std::unique_ptr<CallSource> make_call_source_from_env(std::string* warning) {
  return make_call_source(sys::env("TUNEWELL_CALLS"), warning);
}

}  // namespace platform
