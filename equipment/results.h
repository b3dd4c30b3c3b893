// Results that are never dropped unseen: the one way to drop one on purpose, and what a file
// operation above the seam gives.
#pragma once

#include <string>

namespace kest {

/// Drops a result on purpose: `why` says, where the call is made, why nothing is lost by it.
template <typename Result>
constexpr void IgnoreResult(const Result& /*result*/, const char* /*why*/) {}

/// What a file operation above the seam gives: nothing when it went well, else its failure.
struct [[nodiscard]] FileResult {
  std::string failure;  ///< "FILE: what failed", the file named first; empty when it went well
  /// True when it went well.
  [[nodiscard]] bool Ok() const { return failure.empty(); }
};

/// The failure of `what` on `fileName`, said as every file failure is: "FILE: what".
[[nodiscard]] inline FileResult FileFailure(const std::string& fileName, const std::string& what) {
  return {.failure = fileName + ": " + what};
}

/// What failed, without `fileName` named in front: for a line or a window that names the file itself.
[[nodiscard]] inline std::string WhatFailed(const FileResult& result, const std::string& fileName) {
  const std::string named = fileName + ": ";
  return result.failure.starts_with(named) ? result.failure.substr(named.size()) : result.failure;
}

}  // namespace kest
