// What `kestedit --help` prints: how to start it, the keys of each screen, the
// file name rules, the copy of unsaved changes and the command-line companion.
#pragma once

#include <string_view>

namespace kest {

/// The whole help text, ending in a newline.
[[nodiscard]] std::string_view HelpText();

}  // namespace kest
