// Key translation without a display: keymaps compiled from the system's XKB data, the modifier map as an X
// server reports it, and key events' state fields as hosts forward them.
#include "igraphics/IGraphics.h"
#include "igraphics/X11/IGraphicsX11Keyboard.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using iplug::igraphics::IKeyPress;
using iplug::igraphics::X11Keyboard;

constexpr uint16_t kShift = 1 << 0;
constexpr uint16_t kLock = 1 << 1;
constexpr uint16_t kMod2 = 1 << 4;
constexpr uint16_t kMod3 = 1 << 5;
constexpr uint16_t kSecondGroup = 1 << 13;

// What a press gives: its text, or "<vk N>" for a key the text field knows, or "" for nothing.
std::string Typed(X11Keyboard& keyboard, uint32_t code, uint16_t state)
{
  IKeyPress key;
  if (!keyboard.Translate(code, state, key)) return "";
  return key.VK != iplug::igraphics::kVK_NONE ? "<vk " + std::to_string(key.VK) + ">" : key.utf8;
}

class Keyboard : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    ASSERT_NE(mContext, nullptr);
  }
  void TearDown() override
  {
    if (mKeymap) xkb_keymap_unref(mKeymap);
    xkb_context_unref(mContext);
  }

  void Compile(const char* layout)
  {
    const xkb_rule_names names = {"evdev", "pc105", layout, nullptr, nullptr};
    mKeymap = xkb_keymap_new_from_names(mContext, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    ASSERT_NE(mKeymap, nullptr) << "XKB data for " << layout << " (Debian package xkb-data)";
  }

  // The same keymap with the NumLock key on Mod3 instead of Mod2, as a server may have it.
  void MoveNumLockToMod3()
  {
    char* text = xkb_keymap_get_as_string(mKeymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    std::string keymap(text);
    std::free(text);
    const std::string from = "modifier_map Mod2 { <NMLK> };";
    const size_t at = keymap.find(from);
    ASSERT_NE(at, std::string::npos);
    keymap.replace(at, from.size(), "modifier_map Mod3 { <NMLK> };");
    xkb_keymap_unref(mKeymap);
    mKeymap = xkb_keymap_new_from_string(mContext, keymap.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                         XKB_KEYMAP_COMPILE_NO_FLAGS);
    ASSERT_NE(mKeymap, nullptr);
  }

  uint32_t Code(const char* keyName) const { return xkb_keymap_key_by_name(mKeymap, keyName); }

  // The modifier map a common server reports, NumLock's key on numLockBit.
  X11Keyboard::ModifierMap ServerModifiers(int numLockBit = 4) const
  {
    X11Keyboard::ModifierMap map;
    auto put = [&](int bit, std::initializer_list<const char*> keys)
    {
      for (const char* key : keys)
        map[static_cast<size_t>(bit)].push_back(Code(key));
    };
    put(0, {"LFSH", "RTSH"});
    put(1, {"CAPS"});
    put(2, {"LCTL", "RCTL"});
    put(3, {"LALT", "RALT", "META"});
    put(numLockBit, {"NMLK"});
    put(6, {"LWIN", "RWIN", "SUPR", "HYPR"});
    put(7, {"LVL3", "MDSW"});
    return map;
  }

  xkb_context* mContext = nullptr;
  xkb_keymap* mKeymap = nullptr;
};

const std::string kDown = "<vk " + std::to_string(iplug::igraphics::kVK_DOWN) + ">";
const std::string kReturn = "<vk " + std::to_string(iplug::igraphics::kVK_RETURN) + ">";

struct Press
{
  const char* key;
  uint16_t state;
  std::string typed;
};

void ExpectPresses(X11Keyboard& keyboard, xkb_keymap* keymap, const std::vector<Press>& presses)
{
  for (const Press& p : presses)
  {
    const uint32_t code = xkb_keymap_key_by_name(keymap, p.key);
    ASSERT_NE(code, XKB_KEYCODE_INVALID) << p.key;
    EXPECT_EQ(Typed(keyboard, code, p.state), p.typed) << p.key << " with state 0x" << std::hex << p.state;
  }
}

TEST_F(Keyboard, TheKeypadFollowsNumLockOnTheBitTheServerPutsItOn)
{
  for (int numLockBit : {4, 5})
  {
    SCOPED_TRACE(numLockBit);
    Compile("us");
    if (numLockBit == 5) MoveNumLockToMod3();
    X11Keyboard keyboard;
    ASSERT_TRUE(keyboard.SetKeymap(mKeymap, ServerModifiers(numLockBit)));
    const uint16_t numLock = static_cast<uint16_t>(1u << numLockBit);
    const uint16_t otherBit = numLockBit == 4 ? kMod3 : kMod2;
    ExpectPresses(keyboard, mKeymap,
                  {
                      {"KP2", numLock, "2"},
                      {"KP0", numLock, "0"},
                      {"KPDL", numLock, "."},
                      {"KP2", 0, kDown},
                      {"KP2", otherBit, kDown},
                      // Shift undoes NumLock on the keypad.
                      {"KP2", static_cast<uint16_t>(numLock | kShift), kDown},
                      {"KPEN", 0, kReturn},
                      {"KPEN", numLock, kReturn},
                      {"RTRN", numLock, kReturn},
                  });
    xkb_keymap_unref(mKeymap);
    mKeymap = nullptr;
  }
}

TEST_F(Keyboard, TextFollowsTheLayoutTheGroupAndCapsLock)
{
  struct Case
  {
    const char* layout;
    std::vector<Press> presses;
  };
  const Case cases[] = {
      {"us", {{"AE02", 0, "2"}, {"AE02", kShift, "@"}, {"AC01", kLock, "A"}, {"AC01", kLock | kShift, "a"}}},
      // AZERTY: the figures are on the shifted level.
      {"fr", {{"AE02", 0, "\xc3\xa9"}, {"AE02", kShift, "2"}, {"AE05", kShift, "5"}, {"AE10", kShift, "0"}}},
      // Two layouts: the event's group picks the second.
      {"us,fr",
       {{"AE02", kShift, "@"}, {"AE02", kSecondGroup | kShift, "2"}, {"AE02", kSecondGroup, "\xc3\xa9"}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.layout);
    Compile(c.layout);
    X11Keyboard keyboard;
    ASSERT_TRUE(keyboard.SetKeymap(mKeymap, ServerModifiers()));
    ExpectPresses(keyboard, mKeymap, c.presses);
    xkb_keymap_unref(mKeymap);
    mKeymap = nullptr;
  }
}

TEST_F(Keyboard, ANewKeymapReplacesTheOldAndNoKeymapTypesNothing)
{
  X11Keyboard keyboard;
  IKeyPress key;
  EXPECT_FALSE(keyboard.Translate(11, kShift, key));
  EXPECT_FALSE(keyboard.SetKeymap(nullptr, {}));

  Compile("us");
  ASSERT_TRUE(keyboard.SetKeymap(mKeymap, ServerModifiers()));
  EXPECT_EQ(Typed(keyboard, Code("AE02"), kShift), "@");
  xkb_keymap_unref(mKeymap);
  Compile("fr");
  ASSERT_TRUE(keyboard.SetKeymap(mKeymap, ServerModifiers()));
  EXPECT_EQ(Typed(keyboard, Code("AE02"), kShift), "2");
  // A keymap that cannot be had leaves the last one in force.
  EXPECT_FALSE(keyboard.SetKeymap(nullptr, {}));
  EXPECT_EQ(Typed(keyboard, Code("AE02"), kShift), "2");
  // A modifier key alone types nothing.
  EXPECT_EQ(Typed(keyboard, Code("LFSH"), 0), "");
}
} // namespace
