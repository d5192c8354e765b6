/*
 * Gives each compiler test a temporary configuration folder and one CompilerState to compile it
 * with; the bank images that a compile leaves in the state are copied out as byte vectors. The
 * slice helpers read fixed-size entries from Bank 2: 20-byte KNX entries from offset 0 and 48-byte
 * BACnet entries from offset 10240.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "compiler/Compiler.h"
#include "compiler/ProjectFixture.h"
#include "support/TempDir.h"

namespace kp::test {

using Bytes = std::vector<std::uint8_t>;

// A configuration folder in a temporary directory and a compiler state to compile it with.
class CompilerFixture : public testing::Test {
 protected:
  // Every call reuses the same state, so a test can compile several times and see what a later
  // compile leaves in it.
  CompileResult Compile() { return CompileProject(ProjectFiles::InFolder(dir.Path()), *state); }
  // Compiles and expects success.
  void CompileOk() {
    const CompileResult result = Compile();
    ASSERT_TRUE(result.has_value()) << CompileErrorMessage(result.error());
  }

  Bytes Bank1() const {
    const auto image = Bank1Image(*state);
    return {image.begin(), image.end()};
  }
  Bytes Bank2() const {
    const auto image = Bank2Image(*state);
    return {image.begin(), image.end()};
  }
  Bytes Bank1Bytes(std::size_t from, std::size_t count) const { return Slice(Bank1Image(*state), from, count); }
  Bytes KnxEntryBytes(std::size_t i) const { return Slice(Bank2Image(*state), 20 * i, 20); }
  Bytes BacnetEntryBytes(std::size_t j) const { return Slice(Bank2Image(*state), 10240 + 48 * j, 48); }

  static Bytes Slice(std::span<const std::uint8_t> image, std::size_t from, std::size_t count) {
    // A range past the end records a non-fatal failure and returns an empty vector, so the
    // comparison that follows also fails without reading outside the image.
    if (from + count > image.size()) {
      ADD_FAILURE() << "bytes " << from << " to " << from + count << " lie outside an image of " << image.size();
      return {};
    }
    return {image.begin() + static_cast<std::ptrdiff_t>(from),
            image.begin() + static_cast<std::ptrdiff_t>(from + count)};
  }

  TempDir dir;
  std::unique_ptr<CompilerState> state = std::make_unique<CompilerState>();
};

}  // namespace kp::test
