/*
 * Puts stdin and stdout in binary mode, so Ctrl+Z cannot end input early.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "eqptool/standard_streams.h"

namespace kest {

void UseStandardStreamsForBytes() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace kest
