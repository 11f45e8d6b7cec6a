#pragma once

#include "models/snorrow/SNorrowKBPages.h"

#include "keyboard/views/KeyboardLightView.h"

class SNorrowKBLightKBDownView;
class SNorrowKBDataManager;

// The per-key light page of the SNorrow keyboard: the keyboard core's
// per-key view on the family's key grid (the SNorrow's 68 keys, 72 LEDs,
// 226-byte block; the Tamsk keyboard's compact layout, 92 LEDs, 286 bytes)
// with the effects off, steady and breathing, and the SNorrow transfers.
//
// For the keyboard's own profile, each show switches key reports off
// (0x08 with 0) and, on its acknowledgement, reads the 226-byte block; a
// block whose colour flag is 1 is adopted, then key reports go on again
// (0x08 with 1): showing the page writes nothing. Every
// applied edit (at most one per 0.3 s; an edit inside the interval is
// written when it ends) writes: key reports off, per-key lighting on
// (A8 00 01 00 F9 05 00 00 01), the block erase (0x0D, len 1), the block in
// 0x0E chunks of at most 54 bytes, key reports on; only once the last of
// these is acknowledged does the edited profile mark per-key lighting on
// (a chain that fails or stops leaves the mark as it was). Each step waits for the keyboard's
// acknowledgement and ends on its error reply, its silence (time-out) or
// its removal; the loading overlay shown meanwhile goes away whichever way
// the transfer ends, and a failure is told once, with its cause (the
// keyboard's refusal, its silence). A chunk refused or unanswered after
// the erase was taken (or the erase unanswered) has the block the keyboard
// held before erased in and written back whole, in the same transaction;
// then the block is read back (0x0F, no key-report switch, in its turn on
// the keyboard's line) and shown.
// The chain belongs to the keyboard: it runs in the write held by the
// family's reply hub and goes on to its end when the page is left or gone.
//
// A stored profile's theme lives in the light-theme store under the
// profile's name, and edits are saved there. GUI thread only.
class SNorrowKBSingleLightView : public KeyboardLightView
{
public:
    explicit SNorrowKBSingleLightView(DeviceHub *hub = nullptr, QWidget *parent = nullptr,
                                      const SNorrowKBPages &pages = SNorrowKBPages::sNorrow());
    ~SNorrowKBSingleLightView() override;

    static QStringList sNorrowEffectKeys();
    QStringList effectNames() const override { return sNorrowEffectKeys(); }

    SNorrowKBLightKBDownView *keyGrid() const { return m_keyGrid; }

protected:
    PavlinType edition() const override { return m_pages.lightEdition; }
    KeyLayoutTable layoutTable() const override { return m_pages.layout; }
    void showEvent(QShowEvent *event) override;
    int readDelay() const override { return 0; }
    int editPause() const override { return 0; }
    void sendKeyReportOff() override {}
    void readCustomColors() override;
    bool canWrite() const override;
    KeyColourWrite::Steps writeSteps() override;
    QObject *colourWriteOwner() const override;
    bool coversWhileWriting() const override { return true; }
    bool readBlockBack(ReadBack done) override;

private:
    // readCustomColors() speaking to the page's keyboard.
    void readCustomColorsOn(SNorrowKBDataManager *d);

    SNorrowKBDataManager *data() const;

    SNorrowKBPages m_pages;
    SNorrowKBLightKBDownView *m_keyGrid = nullptr;
    bool m_reading = false;
};
