/*
 * Checks the translation of console records into keys by feeding hand-built records to the two
 * decoding functions, with no console involved. Two tests walk a table of named cases and compare
 * the optional result with the expected key, where std::nullopt means the event must be ignored. A
 * third test checks the key table itself for the properties the lookup relies on. The mouse test
 * also follows the held-button state that the decoder writes back through its reference argument.
 */
#include "console/windows_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace kest {
namespace {

using namespace control_keys;

// Virtual-key codes and scan codes of a US keyboard, as the console reports them.
constexpr std::uint16_t VkBack = 0x08, VkTab = 0x09, VkReturn = 0x0D, VkShift = 0x10, VkControl = 0x11,
                        VkMenu = 0x12, VkEscape = 0x1B, VkSpace = 0x20, VkPrior = 0x21, VkNext = 0x22,
                        VkEnd = 0x23, VkHome = 0x24, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28,
                        VkInsert = 0x2D, VkDelete = 0x2E, Vk5 = 0x35, VkC = 0x43, VkQ = 0x51, VkX = 0x58,
                        VkNumpad8 = 0x68, VkClear = 0x0C, VkF1 = 0x70, VkF10 = 0x79, VkF11 = 0x7A, VkF12 = 0x7B,
                        VkOem2 = 0xBF, VkCapital = 0x14;

// Runs each case through PcKeyOfKeyEvent on its own; key decoding keeps no state, so the order of
// the cases does not matter. A new rule in the decoder needs a case here for the event it accepts
// and one for the nearest event it must still refuse, as with AltGr+Q beside Alt+c.
TEST(WindowsKeys, KeyEventsBecomePcKeys) {
  struct Case {
    const char* what;
    ConsoleKeyEvent event;
    std::optional<Key> key;
  };
  // Fields left out take the struct's defaults, so a case is a key press unless it sets keyDown to
  // false, and it types nothing unless it gives a character. The lock and Enhanced bits are not
  // modifiers to the decoder: keypad Insert with CapsLock still gives Insert, while Shift+Insert
  // gives nothing. AltGr+Q has RightAlt | LeftCtrl, 0x0009, which sets both alt and ctrl; '@' is
  // 64, not below 32, so it passes, whereas character 3 with the same bits is refused.
  const Case cases[] = {
      // The grey keys carry the enhanced flag; the keypad's, with Num Lock off, do not: both give the PC key.
      {"Up", {.virtualKey = VkUp, .scanCode = 72, .controlKeys = Enhanced}, keys::Up},
      {"Down", {.virtualKey = VkDown, .scanCode = 80, .controlKeys = Enhanced}, keys::Down},
      {"Left", {.virtualKey = VkLeft, .scanCode = 75, .controlKeys = Enhanced}, keys::Left},
      {"Right", {.virtualKey = VkRight, .scanCode = 77, .controlKeys = Enhanced}, keys::Right},
      {"keypad Up", {.virtualKey = VkUp, .scanCode = 72}, keys::Up},
      {"Insert", {.virtualKey = VkInsert, .scanCode = 82, .controlKeys = Enhanced}, keys::Insert},
      {"keypad Insert", {.virtualKey = VkInsert, .scanCode = 82, .controlKeys = CapsLock}, keys::Insert},
      {"Delete", {.virtualKey = VkDelete, .scanCode = 83, .controlKeys = Enhanced}, keys::Delete},
      {"Home", {.virtualKey = VkHome, .scanCode = 71}, keys::Home},
      {"End", {.virtualKey = VkEnd, .scanCode = 79}, keys::End},
      {"Page Up", {.virtualKey = VkPrior, .scanCode = 73}, keys::PageUp},
      {"Page Down", {.virtualKey = VkNext, .scanCode = 81}, keys::PageDown},
      {"keypad 5 without Num Lock", {.virtualKey = VkClear, .scanCode = 76}, keys::KeypadFive},
      {"F1", {.virtualKey = VkF1, .scanCode = 59}, keys::F1},
      {"F10", {.virtualKey = VkF10, .scanCode = 68}, keys::F10},
      {"F11", {.virtualKey = VkF11, .scanCode = 87}, keys::F11},
      {"F12", {.virtualKey = VkF12, .scanCode = 88}, keys::F12},
      // Keys that type a character give its byte.
      {"Enter", {.virtualKey = VkReturn, .scanCode = 28, .character = 13}, keys::Enter},
      {"keypad Enter", {.virtualKey = VkReturn, .scanCode = 28, .character = 13, .controlKeys = Enhanced},
       keys::Enter},
      {"Escape", {.virtualKey = VkEscape, .scanCode = 1, .character = 27}, keys::Escape},
      {"Backspace", {.virtualKey = VkBack, .scanCode = 14, .character = 8}, keys::Backspace},
      {"Tab", {.virtualKey = VkTab, .scanCode = 15, .character = 9}, Key::Ordinary(9)},
      {"Space", {.virtualKey = VkSpace, .scanCode = 57, .character = u' '}, Key::Ordinary(' ')},
      {"c", {.virtualKey = VkC, .scanCode = 46, .character = u'c'}, Key::Ordinary('c')},
      {"Shift+x", {.virtualKey = VkX, .scanCode = 45, .character = u'X', .controlKeys = Shift}, Key::Ordinary('X')},
      {"Caps Lock x", {.virtualKey = VkX, .scanCode = 45, .character = u'X', .controlKeys = CapsLock},
       Key::Ordinary('X')},
      {"keypad 8 with Num Lock", {.virtualKey = VkNumpad8, .scanCode = 72, .character = u'8', .controlKeys = NumLock},
       Key::Ordinary('8')},
      {"Shift+5 on a US keyboard", {.virtualKey = Vk5, .scanCode = 6, .character = u'%', .controlKeys = Shift},
       Key::Ordinary('%')},
      // Characters outside ASCII arrive as Unicode and become their code page 437 code.
      {"e acute", {.virtualKey = VkOem2, .scanCode = 53, .character = u'\u00e9'}, Key::Ordinary(130)},
      {"pound sign", {.virtualKey = Vk5, .scanCode = 6, .character = u'\u00a3', .controlKeys = Shift},
       Key::Ordinary(156)},
      {"euro sign: not in code page 437", {.virtualKey = Vk5, .scanCode = 6, .character = u'\u20ac'}, std::nullopt},
      {"half of a surrogate pair", {.virtualKey = 0, .character = u'\xd83d'}, std::nullopt},
      // Ctrl with a letter is its control byte, as in a raw terminal: Ctrl+C is a key, not an end.
      {"Ctrl+C", {.virtualKey = VkC, .scanCode = 46, .character = 3, .controlKeys = LeftCtrl}, Key::Ordinary(3)},
      {"Ctrl+Enter", {.virtualKey = VkReturn, .scanCode = 28, .character = 10, .controlKeys = RightCtrl},
       keys::Enter},
      {"Ctrl+Backspace", {.virtualKey = VkBack, .scanCode = 14, .character = 127, .controlKeys = LeftCtrl},
       keys::Backspace},
      // AltGr is Ctrl and Alt at once and types a character on many layouts.
      {"AltGr+Q on a German keyboard",
       {.virtualKey = VkQ, .scanCode = 16, .character = u'@', .controlKeys = RightAlt | LeftCtrl},
       Key::Ordinary('@')},
      // Modified keys are ignored, as the terminal ignores them.
      {"Alt+c", {.virtualKey = VkC, .scanCode = 46, .character = u'c', .controlKeys = LeftAlt}, std::nullopt},
      {"Alt+Up", {.virtualKey = VkUp, .scanCode = 72, .controlKeys = LeftAlt | Enhanced}, std::nullopt},
      {"Ctrl+Up", {.virtualKey = VkUp, .scanCode = 72, .controlKeys = LeftCtrl | Enhanced}, std::nullopt},
      {"Shift+Insert", {.virtualKey = VkInsert, .scanCode = 82, .controlKeys = Shift | Enhanced}, std::nullopt},
      {"Shift+F1", {.virtualKey = VkF1, .scanCode = 59, .controlKeys = Shift}, std::nullopt},
      {"Ctrl+Alt+Right", {.virtualKey = VkRight, .scanCode = 77, .controlKeys = LeftCtrl | LeftAlt}, std::nullopt},
      {"AltGr with a control byte", {.virtualKey = VkC, .character = 3, .controlKeys = RightAlt | LeftCtrl},
       std::nullopt},
      // Keys that type nothing, and every release.
      {"Shift alone", {.virtualKey = VkShift, .scanCode = 42, .controlKeys = Shift}, std::nullopt},
      {"Ctrl alone", {.virtualKey = VkControl, .scanCode = 29, .controlKeys = LeftCtrl}, std::nullopt},
      {"Alt alone", {.virtualKey = VkMenu, .scanCode = 56, .controlKeys = LeftAlt}, std::nullopt},
      {"Caps Lock", {.virtualKey = VkCapital, .scanCode = 58, .controlKeys = CapsLock}, std::nullopt},
      {"Up released", {.keyDown = false, .virtualKey = VkUp, .scanCode = 72, .controlKeys = Enhanced}, std::nullopt},
      {"c released", {.keyDown = false, .virtualKey = VkC, .scanCode = 46, .character = u'c'}, std::nullopt},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing case, and the
  // streamed text tells which one it was.
  for (const Case& c : cases) EXPECT_EQ(PcKeyOfKeyEvent(c.event), c.key) << c.what;
}

// Guards the table behind PcKeyOfKeyEvent. The lookup returns at the first row with a matching
// code, so a second row for the same code would be dead and its key could not be produced.
TEST(WindowsKeys, EachVirtualKeyHasOneRowAndAnExtendedKey) {
  std::set<std::uint16_t> seen;
  for (const ConsoleKey& row : ConsoleKeys()) {
    // insert gives false in second when the code is already in the set, so the failure names the
    // later of two rows with the same code.
    EXPECT_TRUE(seen.insert(row.virtualKey).second) << row.name;
    // The table is for keys without a character, so its keys must carry the extended flag; a key
    // that types something gets its result from PcKeyOfCharacter instead.
    EXPECT_TRUE(row.key.extended) << row.name;
  }
}

// Console mouse events: the left button going down is a click, the wheel's
// turn a notch up or down, at the console's cell counted from 1; nothing else is an event.
TEST(WindowsKeys, MouseEventsBecomeClicksAndTheWheel) {
  using namespace mouse_bits;
  // A mouse result depends on the event and on what was held before it, so each case carries both
  // and stands alone instead of relying on the case above it.
  struct Case {
    const char* what;
    ConsoleMouseEvent event;
    std::uint32_t held;  // buttons held before
    std::optional<Key> key;
  };
  // A bit of the buttons field. DoubleClick has the same value but belongs to flags, so the two
  // must not change places in a case.
  constexpr std::uint32_t kRight = 0x0002;
  const Case cases[] = {
      {"left press", {.column = 4, .line = 2, .buttons = LeftButton}, 0, Key::Mouse(MouseAction::Click, 3, 5)},
      {"left press at the first cell", {.buttons = LeftButton}, 0, Key::Mouse(MouseAction::Click, 1, 1)},
      {"the second press of a double click", {.column = 4, .line = 2, .buttons = LeftButton, .flags = DoubleClick},
       0, Key::Mouse(MouseAction::Click, 3, 5)},
      {"release", {.column = 4, .line = 2, .buttons = 0}, LeftButton, std::nullopt},
      {"left held, right pressed", {.buttons = LeftButton | kRight}, LeftButton, std::nullopt},
      {"right press", {.buttons = kRight}, 0, std::nullopt},
      {"dragged", {.column = 9, .buttons = LeftButton, .flags = Moved}, LeftButton, std::nullopt},
      {"moved, no button", {.column = 9, .flags = Moved}, 0, std::nullopt},
      {"wheel away", {.column = 1, .line = 1, .buttons = 120u << 16, .flags = Wheeled}, 0,
       Key::Mouse(MouseAction::WheelUp, 2, 2)},
      {"wheel towards", {.column = 1, .line = 1, .buttons = 0xFF88u << 16, .flags = Wheeled}, 0,
       Key::Mouse(MouseAction::WheelDown, 2, 2)},
      {"wheel sideways", {.buttons = 120u << 16, .flags = Sideways}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // The decoder writes to this argument and the case is const, so it gets a copy that starts
    // from the case's own held buttons.
    std::uint32_t held = c.held;
    EXPECT_EQ(PcKeyOfMouseEvent(c.event, held), c.key) << c.what;
    // Wheel events of both kinds return before the held buttons are stored, so comparing them
    // would fail: held stays 0 while buttons is 120u << 16. The other events must store their
    // buttons even when they give no key; the release leaves 0 and the drag leaves LeftButton,
    // which the next press is judged against.
    if ((c.event.flags & (Wheeled | Sideways)) == 0) {
      EXPECT_EQ(held, c.event.buttons) << c.what;
    }
  }
}

}  // namespace
}  // namespace kest
