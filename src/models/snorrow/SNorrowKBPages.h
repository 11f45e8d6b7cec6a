#pragma once

#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEdition.h"
#include "macro/MacroDataModel.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class DeviceHub;
class KeyboardTarget;
class PavlinKBDevice;
class SNorrowKBDataManager;

// What a keyboard family that speaks the SNorrow keyboard's commands
// changes on the SNorrow pages (function page, left panel, key picture,
// macro list and editor, light tab, settings and accessory pages): the
// reply hub its pages talk through, the macro store kind, the layout table
// that names its keys and the pages' object names. The pages take one of
// these at construction; the default is the SNorrow keyboard's own.
struct SNorrowKBPages {
    // The views' names' stem ("SNorrowKB": "SNorrowKBLeftView", ...) and
    // the page names.
    QString name = QStringLiteral("SNorrowKB");
    QString functionPage = QStringLiteral("SNorrowKBFunctionVC");
    QString settingPage = QStringLiteral("SNorrowKBSettingVC");
    QString accessoryPage = QStringLiteral("SNorrowKBSuperKeyExtenseVC");
    // The family's reply hub on `hub` (nothing without one).
    std::function<SNorrowKBDataManager *(DeviceHub *hub)> data;
    MacroDeviceType macroKind = MacroDeviceType::SNorrowPavlinKb;
    KeyLayoutTable layout = KeyLayoutTable::Default;
    // The family's stored macros in the macro list's order (bound to the
    // selected key first).
    QList<MacroDataModel> (*sortedMacros)() = nullptr;
    // After a key saved on the keyboard's own profile the left panel reads
    // the block's enable byte (36); 0 shows the configuration-key overlay
    // with this picture. Empty: no such read.
    QString openConfigImage;
    // After an accessory key is saved it stays the one selected (false: the
    // selection is cleared and the next click picks afresh).
    bool keepsAccessoryKeyAfterSave = false;
    // A macro bound to a keyboard key marks accessory record 0 valid, as a
    // bind on an accessory key marks its own record (false: only the
    // accessory key's bind writes a record flag).
    bool keyboardKeyBindWritesRecordFlag = true;
    // The keyboard's own effect numbering on the light tab (empty: the
    // keyboard core's eight) and whether it takes no colours.
    QList<int> lightEffects;
    bool fixedLightColours = false;
    // The edition whose per-key light block the keyboard holds (its LED
    // count: the SNorrow's 72 LEDs, 226 bytes, unless said otherwise).
    PavlinType lightEdition = PavlinType::K_NorrowKB;
    // The light tab's preset half shows the keyboard's picture in the
    // effect's colour where no colour is offered.
    bool presetKeyboardPicture = false;
    // The macro editor's hint over an empty step list (a string-table key),
    // and the one it shows while recording before the first key (empty:
    // none). A keyboard that records its own keys says so.
    QString macroRecordHint = QStringLiteral("请点击 录制按键 开始录制");
    QString macroRecordingHint;

    // The keyboard the page set is opened for, shared by its pages and
    // their views (each holds a copy of this record): every request they
    // make, and every read-back after one, goes to it, or ends as the
    // keyboard gone once it has gone, whichever card is shown by then.
    // Taken when the first page is made (openedOn), or by the first step
    // that asks for a request when no keyboard was there then.
    std::shared_ptr<KeyboardTarget> keyboard;

    // The keyboard of the function page that edits the profile the
    // keyboard pages share now (KSaveKeyData's currentPavlinKbConfig):
    // what ends on another keyboard leaves that profile alone. Gone once
    // that page set has closed.
    static std::weak_ptr<KeyboardTarget> &editedKeyboard();
    // `taken` as the step that runs once the pages' keyboard has taken a
    // save: it changes the profile the pages share and the key names they
    // draw, so it runs only while those are this keyboard's -- while a
    // function page is open, when it is this keyboard's; else while this
    // keyboard is the one shown.
    std::function<void()> whileEdited(DeviceHub *hub, std::function<void()> taken) const;
    // The same rule for a mark in the profile the pages share: true at the
    // end of a write while that profile is still this keyboard's own.
    std::function<bool()> ownProfileEdited(DeviceHub *hub) const;

    static SNorrowKBPages sNorrow();
    SNorrowKBDataManager *dataOf(DeviceHub *hub) const;
    // This record for a page made now on `hub`: its keyboard the one the
    // page set was opened for, else the keyboard `hub` speaks to now.
    SNorrowKBPages openedOn(DeviceHub *hub) const;
    // Hands the page set to `keyboard` (a page opened from another page
    // that knows its keyboard): the views made before it speak to it too.
    void openFor(const KeyboardTarget &target) const;
    // The pages' keyboard (taken now on `hub` if none was), and the device
    // while it is there.
    const KeyboardTarget &target(DeviceHub *hub = nullptr) const;
    PavlinKBDevice *device(DeviceHub *hub = nullptr) const;
    // Runs `work` with `data` speaking to the pages' keyboard: what it asks
    // goes to that keyboard (nowhere once it has gone).
    void onKeyboard(SNorrowKBDataManager *data, const std::function<void()> &work) const;
};
