#pragma once

#include "models/corvat/CorvatKeyCatalogue.h"

// The SGassin controller's 24 keys: the Corvat catalogue's keys, record and
// lookup, with three differences. On the X-input platform the face buttons
// take the Xbox names (A and B, X and Y swap title, picture and bit index
// while their places stay); the Switch platform titles the shoulder keys L,
// ZL, R, ZR; the back keys are titled R4, L4, PR, PL, with the bit indices
// of PR (25) and PL (24) the reverse of the Corvat's.
using SGassinKeyType = CorvatKeyType;

namespace SGassinKeys {

inline constexpr int keyCount = CorvatKeys::keyCount;

CorvatKeyDisplay keyConfig(SGassinKeyType key, GamepadMode platform);
// The same for the platform GamepadManager holds now (asked anew on every
// call).
CorvatKeyDisplay keyConfig(SGassinKeyType key);

// The first key in catalogue order whose bit index on `platform` is
// `index`; 29 (the turbo bit) gives the first key of index 21 or 17
// (Key_Turbo). Nothing for an index no key has.
std::optional<SGassinKeyType> keyIndexLookup(quint8 index, GamepadMode platform);
std::optional<SGassinKeyType> keyIndexLookup(quint8 index);

} // namespace SGassinKeys
