#pragma once

class QWidget;

namespace Kit {

// Gives `target` the kit's keyboard focus mark: a blue rounded outline laid
// over it (and over its children) while it has the focus, never in the way
// of the pointer. For widgets whose children cover their own painting.
void addFocusRing(QWidget *target, double radius = 6);

} // namespace Kit
