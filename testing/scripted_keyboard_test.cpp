// The scripted keyboard that the screen tests run on.
#include "testing/scripted_keyboard.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(ScriptedKeyboard, PlaysKeysBackThenEnds) {
  ScriptedKeyboard keyboard{keys::Up};
  keyboard.Type("a");
  EXPECT_TRUE(keyboard.KeyWaitingWithin(1000));
  EXPECT_EQ(keyboard.WaitKey(), keys::Up);
  EXPECT_EQ(keyboard.ReadKey(), Key::Ordinary('a'));
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
  EXPECT_FALSE(keyboard.KeyWaitingWithin(1000));
  EXPECT_EQ(keyboard.PausedMilliseconds(), 1000);
  EXPECT_THROW(keyboard.WaitKey(), ScriptedKeyboard::ScriptEnded);
}

}  // namespace
}  // namespace kest
