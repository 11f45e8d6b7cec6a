/*
 * Supplies a generic SOCD page with its four rows and turns a click into a write of the slot's
 * feature word. The base page reads the word through one virtual getter, while the click checks
 * the slot, remembers the old record, hands the bits to the shared writer and undoes a failed word
 * in the completion callback.
 */
#include "models/plinket/PlinketXboxSocdView.h"

#include "models/plinket/PlinketXboxProfile.h"

#include "device/ChunkedTransfer.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/Hud.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QPointer>

namespace {

const SOCDTabPage::Rows &plinketXboxRows()
{
    static const SOCDTabPage::Rows table{{
        {"默认", 0, {"Null_Normal", "Null_Selection"}, {"Null_Normal", "Null_Selection"}},
        {"向上优先", 0x10000, {"Up_Normal", "Up_Selection"}, {"Null_Normal", "Null_Selection"}},
        {"后覆盖", 0x40000, {"Down_Normal", "Down_Selection"}, {"Right_Normal", "Right_Selection"}},
        {"前覆盖", 0x20000, {"Up_Normal", "Up_Selection"}, {"Left_Normal", "Left_Selection"}},
    }};
    return table;
}

JoyTriggerSpecialFeatureStruct &record() { return KSaveGamepadData::shared().currentGamepadConfig.specialFeature; }

// The initialiser runs at static initialisation and registers the tab as a side effect.
const bool registeredPlinketXboxSocdView = FunctionTabPages::registerTab(QStringLiteral("plinket"), FunctionType::SOCD,
                                                     [](QWidget *parent) -> FunctionTabPage * {
                                                         return new PlinketXboxSOCDView(nullptr, parent);
                                                     });

} // namespace

PlinketXboxSOCDView::PlinketXboxSOCDView(DeviceHub *hub, QWidget *parent)
    : SOCDTabPage(plinketXboxRows(), parent),
      m_hub(hub)
{
    setObjectName(QStringLiteral("PlinketXboxSOCDView"));
    refreshFromModel();
}

quint32 PlinketXboxSOCDView::featureOfRow(int r) { return SOCDTabPage::featureOfRow(plinketXboxRows(), r); }

int PlinketXboxSOCDView::rowOfFeature(quint32 feature) { return SOCDTabPage::rowOfFeature(plinketXboxRows(), feature); }

quint32 PlinketXboxSOCDView::featureWord() const { return record().feature; }

void PlinketXboxSOCDView::chooseRow(int r)
{
    if (r < 0 || r >= rowCount)
        return;
    // Tests the optional, not the bool inside it: a stored profile holds false and passes, and
    // only a refused slot is empty.
    if (!PlinketXboxProfile::sendsToController()) {
        const QString error = PlinketXboxProfile::badSlotText();
        Hud::shared()->showToast(L(error), window());
        emit writeEnded(std::unexpected(error));
        return;
    }
    // Both records are taken before the writer changes the slot: one to restore, one to recognise.
    // With a previous word of 0x20005, row 1 gives 0x10005, because only the SOCD bits are
    // swapped.
    const JoyTriggerSpecialFeatureStruct previous = record();
    const JoyTriggerSpecialFeatureStruct written{recordTag, (previous.feature & ~socdBits) | featureOfRow(r)};
    debugLog() << "Plinket SOCD mode" << r;
    selectRow = r;
    // The writer can outlive the tab, so the callback holds a guarded pointer. The rollback needs
    // only the shared record and therefore comes before the check for a closed tab.
    QPointer<PlinketXboxSOCDView> self(this);
    // The writer stores the word in the slot at once, then writes it.
    writer().writeFeatureBits(socdBits, featureOfRow(r), [self, previous, written](const SlotFieldWriter::Result &result) {
        // A failed word is taken back unless the slot changed again meanwhile.
        if (!result && record() == written)
            record() = previous;
        if (!self)
            return;
        // The write's session tells a failure.
        if (!result)
            self->refreshFromModel();
        emit self->writeEnded(result);
    });
    reloadCells();
}
