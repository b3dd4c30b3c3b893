// make_demo's command line: the options every program here takes, then where
// the demo file goes, how many units it holds and the seed of its values.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "equipment/file_system.h"

namespace kest {

/// Runs make_demo with `args` (without the program name) on `files`; returns the exit status.
int RunMakeDemo(FileSystem& files, std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace kest
