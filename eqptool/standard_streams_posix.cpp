#include "eqptool/standard_streams.h"

namespace kest {

// POSIX streams are bytes already.
void UseStandardStreamsForBytes() {}

}  // namespace kest
