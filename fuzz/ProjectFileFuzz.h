#pragma once

// One configuration file of this product as any bytes: its window's loader and the compiler read it, and
// whatever the compiler makes of it, the two images it builds belong together.
#include <cstdlib>
#include <memory>
#include <string_view>

#include "FuzzFiles.h"
#include "compiler/BankInspect.h"
#include "compiler/Compiler.h"

namespace kp::fuzz {

inline void CompileWith(std::string_view fileName, std::string_view bytes) {
  const std::filesystem::path project = Folder() / "project";
  std::error_code error;
  std::filesystem::create_directories(project, error);
  WriteInput(std::string("project/") + std::string(fileName), bytes);
  static const auto state = std::make_unique<CompilerState>();
  const CompileResult result = CompileProject(ProjectFiles::InFolder(project), *state);
  if (!result) {
    if (state->bank1Length != 0 || state->bank2Length != 0) std::abort();  // an abandoned compile builds nothing
    (void)CompileErrorMessage(result.error());
    return;
  }
  if (CheckBankPair(Bank1Image(*state), Bank2Image(*state))) std::abort();
  (void)LeftOutMessage(state->leftOut);
}

}  // namespace kp::fuzz
