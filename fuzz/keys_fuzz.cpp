// Arbitrary key sequences through the whole program on the in-memory screen:
// list, editor, prompts, clipboard, and saves into a scratch file kept in
// memory. The keyboard checks the shared state every time the program asks for a key.
// The keys are either coded one per input byte, or the input is raw terminal
// bytes that go through the key decoder first (which must give the same keys
// however the bytes are split into reads).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/list_browser.h"
#include "app/run.h"
#include "app/session.h"
#include "console/console.h"
#include "console/key_decoder.h"
#include "equipment/equipment_file.h"
#include "equipment/unit_fields.h"
#include "testing/memory_files.h"
#include "testing/scripted_keyboard.h"
#include "tools/demo_file.h"

namespace {

using kest::Key;

/// Unit counts worth covering: one column, a short last column, the usual
/// range and past it.
constexpr int kUnitCounts[] = {1, 2, 23, 30, 92, 93, 415, 420, 437, 1000};

/// Special keys a low input byte stands for; other bytes are typed as themselves.
constexpr Key kSpecialKeys[] = {
    kest::keys::Up,     kest::keys::Down,      kest::keys::Left,      kest::keys::Right,
    kest::keys::Insert, kest::keys::Enter,     kest::keys::Escape,    kest::keys::Backspace,
    kest::keys::F1,     kest::keys::Delete,    kest::keys::Home,      kest::keys::End,
    kest::keys::PageUp, kest::keys::PageDown,  Key::Ordinary(3),      Key::Ordinary(9)};

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

/// Plays the fuzzer's keys and checks the invariants before handing out each one.
class CheckingKeyboard : public kest::ScriptedKeyboard {
 public:
  explicit CheckingKeyboard(const kest::Session& session) : session_(session) {}

  Key WaitKey() override {
    Check();
    return ScriptedKeyboard::WaitKey();
  }
  std::optional<Key> ReadKey() override {
    Check();
    return ScriptedKeyboard::ReadKey();
  }

 private:
  // The invariants are the fuzzer's own checks, not code under test: no
  // coverage counters in them, which would cost more than the program's run.
  __attribute__((no_sanitize("coverage"))) void Check() {
    const kest::ListPosition& p = session_.position;
    const int n = kest::UnitCount(session_.units);
    if (p.CurrentUnit() < 1 || p.CurrentUnit() > n) Broken("CurrentUnit outside 1..n");
    if (p.FirstVisibleColumn() > kest::LayoutOf(n).lastPage) Broken("list scrolled past its last page");
    if (session_.FieldCursor < 1 || session_.FieldCursor > 25) Broken("FieldCursor outside 1..25");
    if (session_.ClipboardSlot.Name.size() > 20) Broken("clipboard name longer than 20");
    const std::vector<kest::Unit>& units = session_.units.Units;
    // Every unit's values are checked whenever their bytes differ from the
    // last ones found valid, which is every unit at the first key.
    if (verified_.size() != units.size()) verified_.assign(units.size(), kest::UnitStats{});
    for (std::size_t i = 0; i < units.size(); ++i) {
      const kest::Unit& unit = units[i];
      if (unit.Name.size() > 20) Broken("name longer than 20");
      if (checked_ && std::memcmp(&unit.Stats, &verified_[i], sizeof(kest::UnitStats)) == 0) continue;
      for (const kest::RecordField& field : kest::kRecordFields) {
        const std::int32_t value = kest::ReadSlot(unit.Stats, field.slot);
        if (value < 0 || value > kest::SlotMaximum(field.slot)) Broken("value outside its bytes");
      }
      std::memcpy(&verified_[i], &unit.Stats, sizeof(kest::UnitStats));
    }
    checked_ = true;
  }

  const kest::Session& session_;
  std::vector<kest::UnitStats> verified_;  // each unit's values as last found valid
  bool checked_ = false;
};

/// How the input's bytes become keys.
enum class Feed { Coded, TerminalUtf8, TerminalBytes };

void PressCoded(CheckingKeyboard& keyboard, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = data[i];
    if (byte < std::size(kSpecialKeys)) {
      keyboard.Press({kSpecialKeys[byte]});
    } else if (byte == 0xE0 && i + 1 < size) {
      keyboard.Press({Key::Extended(data[++i])});
    } else if (byte == 0xE1 && i + 1 < size) {
      keyboard.Press({Key::Pasted(data[++i])});
    } else if (byte == 0xE2 && i + 2 < size) {
      // A mouse event: its kind, then a screen row and column (0 off the screen).
      const auto action = static_cast<kest::MouseAction>(1 + data[i + 1] % 4);
      keyboard.Press({Key::Mouse(action, data[i + 1] / 4 % 51, data[i + 2] % 81)});
      i += 2;
    } else {
      keyboard.Press({Key::Ordinary(byte)});
    }
  }
}

// Terminal input in reads a NUL apart, the Escape delay running out after each;
// the first byte says where each read is also tried split in two, which must give the same keys.
void PressDecoded(CheckingKeyboard& keyboard, bool utf8, const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  kest::KeyDecoder decoder{.utf8 = utf8};
  std::size_t start = 0;
  while (start <= input.size()) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    const std::string_view read = input.substr(start, end - start);
    kest::KeyDecoder split = decoder;
    std::vector<Key> keys;
    kest::DecodeTerminalBytes(decoder, read, keys);
    kest::EndPendingKey(decoder, keys);
    std::vector<Key> again;
    const std::size_t at = data[0] % (read.size() + 1);
    kest::DecodeTerminalBytes(split, read.substr(0, at), again);
    kest::DecodeTerminalBytes(split, read.substr(at), again);
    kest::EndPendingKey(split, again);
    if (again != keys || split.pasting != decoder.pasting) Broken("a read split in two gave other keys");
    for (const Key& key : keys) keyboard.Press({key});
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The file lives in memory behind the file layer: saves cost no disk time.
  const std::string path = "/fuzz/UNITS.EQP";
  const int units = kUnitCounts[data[0] % std::size(kUnitCounts)];
  const auto feed = static_cast<Feed>(data[0] / std::size(kUnitCounts) % 3);
  // Each unit count's file is generated, checked and loaded once; a fresh
  // in-memory file system holds the same bytes with the same status for every
  // input, so later inputs start from a copy of what was loaded (the loader has
  // a fuzzer of its own).
  struct Loaded {
    std::string bytes;
    kest::UnitTable units;
    kest::LoadedFile file;
  };
  static std::optional<Loaded> cache[std::size(kUnitCounts)];
  std::optional<Loaded>& loaded = cache[data[0] % std::size(kUnitCounts)];
  auto disk = std::make_shared<kest::MemoryFileSystem>();
  if (!loaded) {
    Loaded made{.bytes = kest::MakeEquipmentFile({.unitCount = units, .seed = 3, .trailingBytes = "TAIL"})};
    disk->Put(path, made.bytes);
    const kest::FileCheck check = kest::CheckEquipmentFile(*disk, path);
    if (check.outcome != kest::FileCheck::Outcome::Ok) Broken("generated file refused");
    made.units = kest::CreateUnitTable(check.recordCount);
    if (!kest::LoadUnits(*disk, made.units, path, made.file).Ok()) Broken("generated file not loaded");
    loaded = std::move(made);
  } else {
    disk->Put(path, loaded->bytes);
    kest::FileStatus status;
    if (disk->Status(path, true, status) != 0 || status != loaded->file.status) Broken("the file is not as loaded");
  }
  const std::string& original = loaded->bytes;
  kest::Session session;
  session.files = disk;
  session.units = loaded->units;
  session.loaded = loaded->file;
  session.EquipmentFileName = path;

  kest::TextScreen screen;
  CheckingKeyboard keyboard(session);
  if (feed == Feed::Coded) {
    PressCoded(keyboard, data + 1, size - 1);
  } else {
    PressDecoded(keyboard, feed == Feed::TerminalUtf8, data + 1, size - 1);
  }
  kest::Console console{screen, keyboard};
  bool ranOut = false;
  try {
    kest::RunProgram(console, session);
  } catch (const kest::KeyboardClosed&) {
    ranOut = true;  // the keys ran out: as if the program were killed there
  }

  // A run cut off with unsaved changes leaves its journal, and only then; nothing else is left beside the file.
  std::vector<std::string> names = disk->Names();
  if (ranOut && kest::HasUnsavedChanges(session.history) && session.journal.written.Ok()) {
    if (std::erase(names, session.journal.path) != 1) Broken("unsaved changes without their journal");
  }
  if (names != std::vector<std::string>{path}) Broken("a save left a file beside the equipment file");
  const std::string after = disk->Bytes(path);
  if (after.size() != original.size()) Broken("file length changed");
  if (after.compare(0, 52, original, 0, 52) != 0) Broken("count word or record 0 changed");
  const std::size_t tail = original.size() - 4;
  if (after.compare(tail, 4, original, tail, 4) != 0) Broken("bytes after the last record changed");
  return 0;
}
