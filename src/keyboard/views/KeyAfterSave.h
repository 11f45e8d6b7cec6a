#pragma once

#include "macro/KeyConfig.h"

#include <QObject>
#include <QString>

#include <functional>

class DeviceHub;

// The step the keyboard left panels run once the keyboard has acknowledged
// a key assignment: the key picture learns the key's new name and the
// accessory-key selection is cleared.
//
// The key is the one of the default layout table whose legend is the
// clicked key's (keyOriginalValue), F24 when no legend matches. By the
// category of keyEndValue: the default category removes the key's name, the
// disabled category names it "disable", any other names it by the chosen
// entry when there is one. The key picture is asked to redraw
// (refreshKeyPicture).
namespace KeyAfterSave {

// What a save changes on the key picture, taken from the assignment being
// saved (KSaveKeyData) when the user presses Save: the saves that follow
// change that selection before this one is answered.
struct NameChange {
    enum class Kind { Keep, Remove, Disable, Name };
    KeyConfig key = KeyConfig::k_F24;
    Kind kind = Kind::Keep;
    QString name = {};
};
NameChange nameChange();
// The key's name changed as `change` says, the key picture redrawn, the
// accessory-key selection cleared.
void apply(const NameChange &change);
// `taken` as the step that runs once the keyboard `hub` shows now (the
// program's hub when null) has acknowledged a save: it changes the profile
// the pages edit and the key names they draw, which are the keyboard
// shown's, so it runs only while that keyboard is still the one shown. A
// save that ends while another is shown changes its own keyboard alone
// (whose pages read it anew).
std::function<void()> whileShown(DeviceHub *hub, std::function<void()> taken);
// Whether the keyboard `hub` shows now (the program's hub when null) is
// still the one it shows when asked: what whileShown asks before it runs.
std::function<bool()> stillShown(DeviceHub *hub);
// Whether the profile the pages edit (KSaveKeyData::currentPavlinKbConfig)
// is still the own profile of the keyboard `hub` shows now: that keyboard
// is still the one shown, and no stored profile is edited in the place of
// its own. What a write that ends later asks before it changes that
// profile.
std::function<bool()> ownProfileEdited(DeviceHub *hub);
}
