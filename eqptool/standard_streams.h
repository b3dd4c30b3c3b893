// Standard input and output as eqptool uses them: bytes, whatever the platform.
#pragma once

namespace kest {

/// Makes standard input and output pass bytes unchanged (Windows would turn LF into CR LF).
void UseStandardStreamsForBytes();

}  // namespace kest
