// A history with unsaved changes for the tests that need one.
#pragma once

#include "equipment/unit_history.h"

namespace kest {

/// Leaves `history` unsaved with no unit changed: one step on unit 1 that changed nothing,
/// as a paste of an equal unit makes.
inline void MakeUnsaved(UnitHistory& history, const UnitTable& table) {
  const RawRecord record = BuildRecord(UnitAt(table, 1));
  RecordChange(history, 1, record, record);
}

}  // namespace kest
