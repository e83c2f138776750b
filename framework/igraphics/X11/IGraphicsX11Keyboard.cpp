/*
 * Turns X key events into the editor's key presses through xkbcommon. SetKeymap must run first. It
 * keeps a reference to the keymap along with a fresh state, and uses the server's modifier map to
 * work out three things: which keymap modifiers each core bit stands for, which bits lock, and
 * which carry Alt. Translate then loads each event's own modifier bits and group into that state
 * and reads one keysym. Editing and navigation keys become virtual keys, and any other key becomes
 * UTF-8 text.
 */
#include "igraphics/X11/IGraphicsX11Keyboard.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-names.h>
#include <xkbcommon/xkbcommon.h>

#include "igraphics/IGraphics.h"

namespace iplug
{
namespace igraphics
{
namespace
{
constexpr int kCoreModifiers = 8;
constexpr int kShiftBit = 0;
constexpr int kLockBit = 1;
constexpr int kControlBit = 2;
constexpr int kMod1Bit = 3;

// Indexed by core bit. The first three are xkbcommon's names for Shift, Lock and Control, the rest
// are the keymap's real modifiers.
const char* const kCoreModifierNames[kCoreModifiers] = {
    XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_CAPS, XKB_MOD_NAME_CTRL, "Mod1", "Mod2", "Mod3", "Mod4", "Mod5"};

// Modifier keys by their symbol: the keymap's virtual modifier they drive, whether they lock it, and whether
// they are an Alt key.
struct ModifierKey
{
  xkb_keysym_t sym;
  const char* modifier; // null: the core bit's own modifier only
  bool locks;
  bool alt;
};

const ModifierKey kModifierKeys[] = {
    {XKB_KEY_Caps_Lock, nullptr, true, false},
    {XKB_KEY_Shift_Lock, nullptr, true, false},
    {XKB_KEY_Num_Lock, "NumLock", true, false},
    {XKB_KEY_Scroll_Lock, "ScrollLock", true, false},
    {XKB_KEY_ISO_Level3_Lock, "LevelThree", true, false},
    {XKB_KEY_ISO_Level5_Lock, "LevelFive", true, false},
    {XKB_KEY_Alt_L, "Alt", false, true},
    {XKB_KEY_Alt_R, "Alt", false, true},
    {XKB_KEY_Meta_L, "Meta", false, true},
    {XKB_KEY_Meta_R, "Meta", false, true},
    {XKB_KEY_Super_L, "Super", false, false},
    {XKB_KEY_Super_R, "Super", false, false},
    {XKB_KEY_Hyper_L, "Hyper", false, false},
    {XKB_KEY_Hyper_R, "Hyper", false, false},
    {XKB_KEY_ISO_Level3_Shift, "LevelThree", false, false},
    {XKB_KEY_ISO_Level5_Shift, "LevelFive", false, false},
    {XKB_KEY_Mode_switch, "AltGr", false, false},
};

uint32_t ModifierMask(xkb_keymap* keymap, const char* name)
{
  const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
  // An index of 32 or more, which includes the not-found index, gives an empty mask instead of an
  // undefined shift.
  return index < 32 ? 1u << index : 0u;
}
} // namespace

X11Keyboard::~X11Keyboard()
{
  if (mState) xkb_state_unref(mState);
  if (mKeymap) xkb_keymap_unref(mKeymap);
}

bool X11Keyboard::SetKeymap(xkb_keymap* keymap, const ModifierMap& modifiers)
{
  if (!keymap) return false;
  xkb_state* state = xkb_state_new(keymap);
  if (!state) return false;
  // The new state is made before anything is released, so a failure leaves the old keymap and
  // state in place.
  if (mState) xkb_state_unref(mState);
  if (mKeymap) xkb_keymap_unref(mKeymap);
  mKeymap = xkb_keymap_ref(keymap);
  mState = state;

  // The Lock bit always locks, whatever keys sit on it.
  mLockBits = 1u << kLockBit;
  mAltBits = 0;
  for (int bit = 0; bit < kCoreModifiers; ++bit)
  {
    uint32_t mods = ModifierMask(keymap, kCoreModifierNames[bit]);
    for (uint32_t keycode : modifiers[static_cast<size_t>(bit)])
    {
      // The key's first symbol names it, as in the core protocol.
      const xkb_keysym_t* syms = nullptr;
      // Level 0 of layout 0. A keycode with no symbols there gives n = 0 and adds nothing.
      const int n = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &syms);
      for (int i = 0; i < n; ++i)
      {
        for (const ModifierKey& key : kModifierKeys)
        {
          if (key.sym != syms[i]) continue;
          if (key.modifier) mods |= ModifierMask(keymap, key.modifier);
          // For example, Num_Lock on Mod2 (bit 4) adds the NumLock modifier to that bit's mask and
          // sets bit 4 of mLockBits.
          if (key.locks) mLockBits |= static_cast<uint8_t>(1u << bit);
          if (key.alt) mAltBits |= static_cast<uint8_t>(1u << bit);
        }
      }
    }
    mCoreMods[static_cast<size_t>(bit)] = mods;
  }
  // A server that puts Alt on no modifier still reports the key as Mod1.
  if (mAltBits == 0) mAltBits = 1u << kMod1Bit;
  return true;
}

bool X11Keyboard::Translate(uint32_t keycode, uint16_t state, IKeyPress& key)
{
  key = IKeyPress();
  if (!mState) return false;
  xkb_mod_mask_t depressed = 0;
  xkb_mod_mask_t locked = 0;
  for (int bit = 0; bit < kCoreModifiers; ++bit)
  {
    // Bits that lock go to xkb's locked mask and the rest to depressed, so Caps Lock or Num Lock
    // shifts the level as a lock would.
    if (!(state & (1u << bit))) continue;
    if (mLockBits & (1u << bit))
      locked |= mCoreMods[static_cast<size_t>(bit)];
    else
      depressed |= mCoreMods[static_cast<size_t>(bit)];
  }
  // The group is passed as the locked layout. For example, state 0x2001 gives group 1 with Shift
  // down.
  xkb_state_update_mask(mState, depressed, 0, locked, 0, 0, (state >> 13) & 3u);
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(mState, keycode);
  key.S = (state & (1u << kShiftBit)) != 0;
  key.C = (state & (1u << kControlBit)) != 0;
  // Alt is any core bit that carries an Alt or Meta key, not just Mod1.
  key.A = (state & mAltBits) != 0;
  switch (sym)
  {
  case XKB_KEY_BackSpace:
    key.VK = kVK_BACK;
    break;
  case XKB_KEY_Tab:
    key.VK = kVK_TAB;
    break;
  case XKB_KEY_Return:
  case XKB_KEY_KP_Enter:
    key.VK = kVK_RETURN;
    break;
  case XKB_KEY_Escape:
    key.VK = kVK_ESCAPE;
    break;
  case XKB_KEY_Left:
  case XKB_KEY_KP_Left:
    key.VK = kVK_LEFT;
    break;
  case XKB_KEY_Right:
  case XKB_KEY_KP_Right:
    key.VK = kVK_RIGHT;
    break;
  case XKB_KEY_Up:
  case XKB_KEY_KP_Up:
    key.VK = kVK_UP;
    break;
  case XKB_KEY_Down:
  case XKB_KEY_KP_Down:
    key.VK = kVK_DOWN;
    break;
  case XKB_KEY_Home:
  case XKB_KEY_KP_Home:
    key.VK = kVK_HOME;
    break;
  case XKB_KEY_End:
  case XKB_KEY_KP_End:
    key.VK = kVK_END;
    break;
  case XKB_KEY_Delete:
  case XKB_KEY_KP_Delete:
    key.VK = kVK_DELETE;
    break;
  default:
    // Any other key yields its text under the current state, written NUL-terminated and cut to the
    // buffer's size. A key with no text leaves utf8 empty.
    xkb_state_key_get_utf8(mState, keycode, key.utf8, sizeof(key.utf8));
    break;
  }
  return key.VK != kVK_NONE || key.utf8[0] != 0;
}
} // namespace igraphics
} // namespace iplug
