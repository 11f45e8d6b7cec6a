#pragma once

class QWidget;

namespace Kit {

// Gives `target` the kit's keyboard focus mark: a blue rounded outline laid
// over it (and over its children) while it has the focus, never in the way
// of the pointer. For widgets whose children cover their own painting.
void addFocusRing(QWidget *target, double radius = 6);

// Held while a control acts on a key press (Space or Enter), so that what
// it opens can take the keyboard focus (a menu its first row) where a click
// leaves the focus alone.
class KeyboardPress
{
public:
    KeyboardPress();
    ~KeyboardPress();
    KeyboardPress(const KeyboardPress &) = delete;
    KeyboardPress &operator=(const KeyboardPress &) = delete;
};
// Whether a KeyboardPress is held now (GUI thread).
bool pressedFromKeyboard();

} // namespace Kit
