// What the editor remembers from its opening to its closing.
#pragma once

namespace kest {

/// Which part of the release date Up and Down change.
enum class DatePart { Month, Year };

/// The editor's own state; set up afresh whenever the editor opens.
struct EditorState {
  int NameEntryColumn = 0;                   ///< 1 when the name field was reached from the right column
  DatePart ReleaseDatePart = DatePart::Month;  ///< kept from one Release Date prompt to the next
};

}  // namespace kest
