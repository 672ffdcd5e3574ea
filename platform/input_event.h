#pragma once
// What happened to a saver's window, for the host to decide whether it ends the saver.
#include <string>

struct InputEvent {
    enum class Kind { Key, Button, Motion, Close, Destroyed };
    Kind kind = Kind::Key;
    std::string key;   // Key: the key's name as XKB spells it ("Escape", "q", "space")
    int x = 0, y = 0;  // Motion, Button: the pointer on the desktop (X11) or the surface (Wayland)
};
