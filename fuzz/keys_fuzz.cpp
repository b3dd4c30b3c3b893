// Arbitrary key sequences through the whole program on the in-memory screen:
// list, editor, prompts, clipboard, and saves into a scratch file kept in
// memory. The keyboard checks the shared state every time the program asks for a key.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/session.h"
#include "console/console.h"
#include "equipment/equipment_file.h"
#include "tools/demo_file.h"
#include "tools/memory_files.h"

namespace {

using kest::Key;

/// Unit counts worth covering: one column, a short last column, the usual
/// range and past it.
constexpr int kUnitCounts[] = {1, 2, 23, 30, 92, 93, 415, 420, 437, 1000};

/// Special keys a low input byte stands for; other bytes are typed as themselves.
constexpr Key kSpecialKeys[] = {
    kest::keys::Up,     kest::keys::Down,      kest::keys::Left,      kest::keys::Right,
    kest::keys::Insert, kest::keys::Enter,     kest::keys::Escape,    kest::keys::Backspace,
    Key::Extended(59),  Key::Extended(83),     Key::Extended(71),     Key::Extended(79),
    Key::Extended(73),  Key::Extended(81),     Key::Ordinary(3),      Key::Ordinary(9)};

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
  void Check() const {
    const kest::ListPosition& p = session_.position;
    const int n = session_.units.UnitCount;
    if (p.CurrentUnit < 1 || p.CurrentUnit > n) Broken("CurrentUnit outside 1..n");
    if (p.CurrentUnit != 23 * (p.FirstVisibleColumn + p.ColumnSlot - 2) + p.RowSlot) Broken("position formula");
    if (session_.FieldCursor < 1 || session_.FieldCursor > 25) Broken("FieldCursor outside 1..25");
    for (int i = 0; i <= n; ++i) {
      if (session_.units.UnitNames[static_cast<std::size_t>(i)].size() > 20) Broken("name longer than 20");
      for (const kest::RecordField& field : kest::kRecordFields) {
        const std::int32_t value = kest::ReadSlot(session_.units.UnitStatsTable[static_cast<std::size_t>(i)], field.slot);
        if (value < 0 || value > kest::SlotMaximum(field.slot)) Broken("value outside its bytes");
      }
    }
  }

  const kest::Session& session_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The file lives in memory behind the file layer: saves cost no disk time.
  const std::string path = "/fuzz/UNITS.EQP";
  const int units = kUnitCounts[data[0] % std::size(kUnitCounts)];
  const std::string original = kest::MakeEquipmentFile({.unitCount = units, .seed = 3, .trailingBytes = "TAIL"});
  auto disk = std::make_shared<kest::MemoryFileSystem>();
  disk->Put(path, original);

  const kest::FileCheck check = kest::CheckEquipmentFile(*disk, path);
  if (check.outcome != kest::FileCheck::Outcome::Ok) Broken("generated file refused");
  kest::Session session;
  session.files = disk;
  session.units = kest::CreateUnitTable(check.recordCount);
  session.EquipmentFileName = path;
  kest::LoadUnits(*disk, session.units, path, session.loaded);

  kest::TextScreen screen;
  CheckingKeyboard keyboard(session);
  for (std::size_t i = 1; i < size; ++i) {
    const std::uint8_t byte = data[i];
    if (byte < std::size(kSpecialKeys)) {
      keyboard.Press({kSpecialKeys[byte]});
    } else if (byte == 0xE0 && i + 1 < size) {
      keyboard.Press({Key::Extended(data[++i])});
    } else {
      keyboard.Press({Key::Ordinary(byte)});
    }
  }
  kest::Console console{screen, keyboard};
  try {
    kest::RunProgram(console, session);
  } catch (const kest::KeyboardClosed&) {
    // the keys ran out
  }

  if (disk->Names() != std::vector<std::string>{path}) Broken("a save left a file beside the equipment file");
  const std::string after = disk->Bytes(path);
  if (after.size() != original.size()) Broken("file length changed");
  if (after.compare(0, 52, original, 0, 52) != 0) Broken("count word or record 0 changed");
  const std::size_t tail = original.size() - 4;
  if (after.compare(tail, 4, original, tail, 4) != 0) Broken("bytes after the last record changed");
  return 0;
}
