/*
 * Hands out fixed key sets by reference, so callers share one copy instead of building their own.
 * The first set holds KeyMap values and the other two PlinketProKeyType values, so a key has to be
 * looked up by its own enum.
 */
#include "models/mouse/ArcadeKeySets.h"

namespace ArcadeKeySets {

const QSet<KeyMap> &comboForbiddenKeys()
{
    static const QSet<KeyMap> keys{KeyMap::K_Up, KeyMap::K_Down,       KeyMap::K_Left, KeyMap::K_Right,
                                   KeyMap::K_N,  KeyMap::K_ScreenShot, KeyMap::K_Turbo};
    return keys;
}

const QSet<PlinketProKeyType> &stickDirectionKeyTypes()
{
    using PK = PlinketProKeyType;
    static const QSet<PK> keys{PK::Key_Joy_L_Up, PK::Key_Joy_L_Down, PK::Key_Joy_L_Left, PK::Key_Joy_L_Right,
                               PK::Key_Joy_R_Up, PK::Key_Joy_R_Down, PK::Key_Joy_R_Left, PK::Key_Joy_R_Right};
    return keys;
}

const QSet<PlinketProKeyType> &pKeyTypes()
{
    using PK = PlinketProKeyType;
    static const QSet<PK> keys{PK::Key_P1, PK::Key_P2, PK::Key_P3, PK::Key_P4, PK::Key_P5};
    return keys;
}

} // namespace ArcadeKeySets
