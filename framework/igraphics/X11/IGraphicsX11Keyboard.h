#pragma once

// Keys as the keyboard's layout gives them, through xkbcommon. Hosts forward keys without XKB state events,
// so each key is translated with the modifier bits and group that its own event carries; the X server's
// modifier map says which of the keymap's modifiers each core modifier bit stands for (NumLock sits on
// whichever bit the server put it on), and which of them lock. No window system calls here: the view fetches
// the keymap and the modifier map and hands them in.

#include <array>
#include <cstdint>
#include <vector>

struct xkb_keymap;
struct xkb_state;

namespace iplug
{
namespace igraphics
{
struct IKeyPress;

class X11Keyboard
{
public:
  // The keycodes on each of the eight core modifiers, in the protocol's order: Shift, Lock, Control, Mod1 to
  // Mod5.
  using ModifierMap = std::array<std::vector<uint32_t>, 8>;

  X11Keyboard() = default;
  ~X11Keyboard();
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  // Takes the keymap (with a reference of its own) and the modifier map. False when the keymap is null or no
  // state can be made for it; the keyboard then keeps what it had.
  bool SetKeymap(xkb_keymap* keymap, const ModifierMap& modifiers);

  // A key press: its keycode and its event's state field (modifier bits, the group in bits 13 and 14). False
  // when the key means nothing to the editor (no keymap, a modifier key, no text).
  bool Translate(uint32_t keycode, uint16_t state, IKeyPress& key);

private:
  xkb_keymap* mKeymap = nullptr;
  xkb_state* mState = nullptr;
  // The keymap's modifiers that each core bit stands for, the bits whose modifiers lock (Caps Lock, Num Lock)
  // and the bits that carry Alt.
  std::array<uint32_t, 8> mCoreMods{};
  uint8_t mLockBits = 0;
  uint8_t mAltBits = 0;
};
} // namespace igraphics
} // namespace iplug
