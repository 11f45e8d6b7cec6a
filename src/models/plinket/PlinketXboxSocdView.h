#pragma once

#include "gamepad/SlotFieldWriter.h"
#include "models/plinket/PlinketXboxProfile.h"
#include "gamepad/views/SOCDTabPage.h"

class DeviceHub;

// The SOCD tab of the PlinketXbox function page: four rows saying what the
// controller reports when up and down, or left and right, are held
// together: "默认" (none), "向上优先" (0x10000), "后覆盖" (0x40000) and
// "前覆盖" (0x20000). The row in force is the highest SOCD bit of the
// feature word of the slot being edited (KSaveGamepadData's current
// configuration); none gives "默认". The row is read again whenever the
// tab is shown or the profile changes.
//
// Clicking a row (also the one in force) replaces the SOCD bits of the
// slot's feature word with the row's (the other bits are kept) at once and,
// while the controller's own profile is edited (KSaveKeyData::isNeedSync)
// with a slot of 0-2, writes the slot's feature record (flag 0x20200911 and
// the word) at 200 + 8 x slot, followed by the save once the write is
// acknowledged. A failed write is shown and the slot gets its previous word
// back (unless it changed again meanwhile); a slot outside 0-2 refuses the
// click. GUI thread.
class PlinketXboxSOCDView : public SOCDTabPage
{
    Q_OBJECT
public:
    // `hub` nullptr: the program's hub.
    explicit PlinketXboxSOCDView(DeviceHub *hub = nullptr, QWidget *parent = nullptr);

    // The SOCD bit of a row (0 for row 0) and the row a feature word shows.
    static quint32 featureOfRow(int row);
    static int rowOfFeature(quint32 feature);

    // The click on a row.
    void chooseRow(int row) override;
    // The connected controller's writer of the feature word (it outlives
    // the tab).
    SlotFieldWriter &writer() { return PlinketXboxProfile::writer(PlinketXboxProfile::featureFields(), m_hub, this); }

signals:
    // A click's write ended: saved on the controller, kept in memory only,
    // or failed (the error).
    void writeEnded(const SlotFieldWriter::Result &result);

protected:
    quint32 featureWord() const override;

private:
    DeviceHub *m_hub;
};
