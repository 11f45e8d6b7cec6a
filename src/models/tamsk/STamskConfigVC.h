#pragma once

#include "models/snorrow/SNorrowKBConfigVC.h"

#include <array>

// The Tamsk keyboard's profile page: the SNorrow keyboard's profile page on
// the Tamsk hub. Each show reads the keyboard's configuration block (with
// its key reports switched back on after the read); the profiles kept on
// the computer are those of "STamskConfigManager" (placeholder names never
// enter it); a profile opens the Tamsk function page ("STamskFunctionVC")
// after the keyboard's Quorl key block was read.
//
// A new profile takes the Tamsk key list (each firmware index the HID
// usage of the compact layout's last key there, 0xF3 under 116). Every
// profile written to the keyboard (new, used, or the blank one of remove
// and delete) keeps the keyboard's own sleep time, lamp sleep time and
// volume (bytes 38, 39 and 1481 of the block read from that keyboard, as
// it took writes since; nothing is written before it was read). Once the keyboard
// took another profile the paired accessories' key assignments are zeroed
// (48 bytes at 16 + 64 x record of the Quorl key block, each record in
// turn after the block was read again): the keyboard's reset, run to its
// end whatever becomes of the page, a failure told once (over the page
// while it is shown, else on the page shown). A profile write that fails
// reads the keyboard again so the rows show what it holds.
class STamskConfigVC : public SNorrowKBConfigVC
{
    Q_OBJECT
public:
    explicit STamskConfigVC(QWidget *parent = nullptr);

    static QString tamskFunctionPageClass() { return QStringLiteral("STamskFunctionVC"); }
    static void registerPage();

    static std::array<KeyboardMapping, KeyboardMappingInfo::keyCount> defaultKeyMappings();
    // A new Tamsk profile named `name` (no settings carried over yet).
    static KeyboardMappingInfo newTamskProfile(const QString &name);
    // `profile` with the keyboard settings of `held` (sleep, lamp sleep,
    // volume).
    static KeyboardMappingInfo withSettingsOf(KeyboardMappingInfo profile, const KeyboardMappingInfo &held);

    // Told when the accessories' key assignments could not all be zeroed.
    static QString accessoryResetFailedText() { return QStringLiteral("配件按键未能全部重置，请重试"); }

signals:
    // The accessories' key assignments were zeroed after a switch (false:
    // the block read or a write failed, the later records were left).
    void accessoryKeysReset(bool ok);

protected:
    SNorrowKBDataManager *data() const override;
    SPavlinConfigManager *configTransfer() const override;
    QString functionPageName() const override { return tamskFunctionPageClass(); }
    KeyboardMappingInfo makeProfile(const QString &name) const override { return newTamskProfile(name); }
    KeyboardMappingInfo forKeyboard(const KeyboardMappingInfo &profile, const KeyboardMappingInfo &held) const override;
    std::function<void()> afterProfileSwitch() override;
};
