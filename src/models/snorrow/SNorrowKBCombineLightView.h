#pragma once

#include <optional>

#include "models/snorrow/SNorrowKBPages.h"

#include "keyboard/views/KeyboardLightEffectView.h"

// The preset light page of the SNorrow keyboard: the keyboard core's
// light effect view, taking the effect and its values from the profile
// being edited, with SNorrow packets (behind 81 04, or the family's own
// prefix) through the family's reply hub: its light packets go out one at a
// time, each heard to its answer, and a refused or unanswered one is told
// and puts the view back at the effect and values the keyboard holds, the
// packets queued after it dropped.
//
// Each show switches the keyboard's key reports off (0x08 with 0). A value
// change is written at once, at most one write per 0.3 s: a change inside
// the interval is written when it ends. For the keyboard's own profile
// (isNeedSync) a write is per-key lighting off (A8 00 01 00 F9 05 00 00 00)
// and the effect's record (0xA6 at its offset); for a stored profile the
// change stays in the edited profile and nothing is sent. Choosing an
// effect sends one packet, the effect number at 1482, and only for the
// keyboard's own profile. No enable-byte check follows a write. A family
// that asks for it (presetKeyboardPicture) has the keyboard's picture on
// the view, drawn from the layout its key grid reads.
class SNorrowKBCombineLightView : public KeyboardLightEffectView
{
public:
    explicit SNorrowKBCombineLightView(DeviceHub *hub = nullptr, QWidget *parent = nullptr,
                                       const SNorrowKBPages &pages = SNorrowKBPages::sNorrow());

protected:
    void showEvent(QShowEvent *event) override;
    const KeyboardMappingInfo &shownProfile() const override;
    // The record of the keyboard the light writes go to (a copy of the
    // edited profile until that keyboard was read).
    KeyboardMappingInfo &heldProfile() override;
    int editPause() const override { return 0; }
    // Only a family that shows the configuration-key overlay after a saved
    // key checks the enable byte after a light write too.
    bool checksConfigEnabled() const override { return !m_pages.openConfigImage.isEmpty(); }
    void readEnableByte(KeyboardColourBlock::ByteDone done) override;
    // Heard to its answer on the family's hub (the keyboard core's way
    // without one).
    KeyboardLedWrites::Sender ledSender() const override;
    QObject *ledWriteOwner() const override;

private:
    QPointer<DeviceHub> m_hub;
    SNorrowKBPages m_pages;
    std::optional<KeyboardMappingInfo> m_unheld;
};
