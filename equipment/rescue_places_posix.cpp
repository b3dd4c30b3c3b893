#include <cstdlib>

#include "equipment/rescue.h"

namespace kest {

RescuePlaces RescuePlacesFromEnvironment() {
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  const std::string temporary = variable("TMPDIR");
  return {.stateHome = variable("XDG_STATE_HOME"), .home = variable("HOME"),
          .temporary = temporary.empty() ? "/tmp" : temporary};
}

}  // namespace kest
