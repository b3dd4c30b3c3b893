// What the editor remembers from its opening to its closing.
#pragma once

namespace kest {

/// The ring the name field stands in: the left column's, unless the name was reached from another.
struct NameRing {
  int column = 0;  ///< the form column (0, the left) whose ring Up and Down go round from the name
};

/// Which part of the release date Up and Down change.
enum class DatePart { Month, Year };

/// The editor's own state; set up afresh whenever the editor opens.
struct EditorState {
  NameRing NameEntryRing;                      ///< the ring the name is in while the cursor is on it
  DatePart ReleaseDatePart = DatePart::Month;  ///< kept from one Release Date prompt to the next
};

}  // namespace kest
