/*
 * Supplies the SOCD tab with its rows and turns a chosen row into a write of the edited slot's
 * feature record. The shared configuration data is what the tab shows: chooseRow changes it first,
 * then queues the write, and a failure puts the old word back. The packet is built at the click,
 * so a later change of slot does not redirect it. A note beside the rows covers the time when the
 * controller's value is unknown, and its re-read feeds the same shared data.
 */
#include "models/plinket_pro/PlinketProSocdView.h"

#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProFunctionVC.h"
#include "models/plinket_pro/PlinketProRgbWriter.h"
#include "models/plinket_pro/PlinketProUnknownNote.h"

#include "device/GamepadManager.h"
#include "gamepad/views/ControllerWrites.h"
#include "gamepad/views/UnknownValueNote.h"
#include "device/GlobalTool.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/Hud.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QPointer>

namespace {

// A row's position is its number everywhere: chooseRow receives it and featureOfRow looks up its
// bit, so row 2 means 0x20000. The table is static, so the reference stays valid until the program
// ends.
const SOCDTabPage::Rows &plinketProRows()
{
    static const SOCDTabPage::Rows table{{
        {"默认", 0, {"Null_Normal", "Null_Selection"}, {"Null_Normal", "Null_Selection"}},
        {"向上优先", 0x10000, {"Up_Normal", "Up_Selection"}, {"Null_Normal", "Null_Selection"}},
        {"前覆盖", 0x20000, {"Up_Normal", "Up_Selection"}, {"Left_Normal", "Left_Selection"}},
        {"后覆盖", 0x40000, {"Down_Normal", "Down_Selection"}, {"Right_Normal", "Right_Selection"}},
    }};
    return table;
}

// Runs during static initialisation, only to register the tab. The nullptr makes a tab created
// this way use the shared manager.
const bool registeredPlinketProSocdView = FunctionTabPages::registerTab(PlinketProFunctionVC::family(), FunctionType::SOCD,
                                                     [](QWidget *parent) -> FunctionTabPage * {
                                                         return new PlinketProSOCDView(nullptr, parent);
                                                     });

} // namespace

PlinketProSOCDView::PlinketProSOCDView(PlinketProConfigManager *config, QWidget *parent)
    : SOCDTabPage(plinketProRows(), parent), m_config(config)
{
    setObjectName(QStringLiteral("PlinketProSOCDView"));
    // `this->` is needed because the constructor's parameter `config` hides the method of that
    // name.
    m_unknownNote = plinketProUnknownNote(
        this->config(),
        [] {
            // Worked out at each call, so the note follows the slot being edited. A slot without
            // an offset gives no range, and so nothing that could be unknown.
            const auto at = featureOffset();
            return at ? QList<std::pair<quint32, quint32>>{{*at, *at + quint32(JoyTriggerSpecialFeatureStruct::size)}}
                      : QList<std::pair<quint32, quint32>>{};
        },
        takeHeldFeature, [this] { refreshFromModel(); }, this);
    refreshFromModel();
    m_unknownNote->refresh();
}

std::optional<quint32> PlinketProSOCDView::featureOffset()
{
    const auto at = PlinketProConfigManager::offset(PlinketProModel::Field::joyTriggerSpecialFeature,
                                                    int(GamepadManager::shared().currentSlot));
    return at ? std::optional(quint32(*at)) : std::nullopt;
}

void PlinketProSOCDView::takeHeldFeature(quint32 offset, const QByteArray &bytes)
{
    // An answer for another slot is dropped: if the user moves from slot 0 to slot 1 during the
    // read, the bytes from 136 do not match 144. An empty offset differs from every number, so an
    // invalid slot takes nothing either.
    if (featureOffset() != offset)
        return;
    if (const auto held = JoyTriggerSpecialFeatureStruct::fromBytes(bytes))
        PlinketProConfigData::shared().currentPlinketProConfig.specialFeature = *held;
}

PlinketProConfigManager &PlinketProSOCDView::config() const
{
    return m_config ? *m_config : PlinketProConfigManager::shared();
}

quint32 PlinketProSOCDView::featureOfRow(int r) { return SOCDTabPage::featureOfRow(plinketProRows(), r); }

int PlinketProSOCDView::rowOfFeature(quint32 feature) { return SOCDTabPage::rowOfFeature(plinketProRows(), feature); }

quint32 PlinketProSOCDView::featureWord() const
{
    return PlinketProConfigData::shared().currentPlinketProConfig.specialFeature.feature;
}

// The size and the CRC-16 in the header are taken from the serialised record, so the payload must
// be complete before the header is built.
std::optional<QByteArray> PlinketProSOCDView::featureWrite(int slot, quint32 feature)
{
    const auto offset = PlinketProConfigManager::offset(PlinketProModel::Field::joyTriggerSpecialFeature, slot);
    if (!offset)
        return std::nullopt;
    const QByteArray payload = JoyTriggerSpecialFeatureStruct{PlinketProWire::validFlag, feature}.toBytes();
    return PlinketProWire::header(PlinketProWire::writeDataCmd, 0, quint16(payload.size()),
                                  GlobalTool::crc16Modbus(payload), PlinketProWire::blockSize, quint32(*offset))
        + payload;
}

void PlinketProSOCDView::chooseRow(int r)
{
    if (r < 0 || r >= rowCount)
        return;
    JoyTriggerSpecialFeatureStruct &record = PlinketProConfigData::shared().currentPlinketProConfig.specialFeature;
    const JoyTriggerSpecialFeatureStruct previous = record;
    // Only the SOCD bits are replaced: with 0x10001 held, row 2 gives 0x20001. Row 0 adds no bit
    // and so just clears them.
    const JoyTriggerSpecialFeatureStruct written{PlinketProWire::validFlag,
                                                 (previous.feature & ~socdBits) | featureOfRow(r)};
    const int slot = int(GamepadManager::shared().currentSlot);
    const auto packet = featureWrite(slot, written.feature);
    // Refused before the record is touched, so there is nothing to undo.
    if (!packet) {
        Hud::shared()->showToast(L(PlinketProRgbWriter::badSlotText()), window());
        emit writeEnded(PlinketProRgbWriter::badSlotText());
        return;
    }
    debugLog() << "SOCD mode" << r << "slot" << slot;
    // The tab shows the new mode before the write has even started; the failure path below relies
    // on `previous` to go back.
    record = written;
    selectRow = r;
    reloadCells();
    QPointer<PlinketProSOCDView> self(this);
    PlinketProConfigManager *manager = &config();
    const QByteArray write = *packet;
    // The same write carrying the old word. The slot is the one that just gave a packet, so this
    // one exists as well.
    const auto heldPacket = featureWrite(slot, previous.feature);
    const QList<QByteArray> held = heldPacket ? QList<QByteArray>{*heldPacket} : QList<QByteArray>{};
    // The job may run after the tab is gone, so it captures copies, the manager and a guarded
    // pointer, never a bare `this`. Both outcomes call `finished`, which tells the queue that this
    // job is over.
    manager->writeQueue().run([self, manager, write, held, previous, written](std::function<void()> finished) {
        // The stick the change was made on: its slot record takes what its
        // answer puts back, whichever stick's page is shown by then.
        const PlinketProWriteQueue &line = manager->writeQueue();
        const std::shared_ptr<GamepadDevice> to = line.isAddressed() ? line.device().lock() : nullptr;
        manager->commit({write}, std::nullopt,
                        [self, to, previous, written, finished](const std::expected<void, QString> &result) {
                            if (result) {
                                if (self)
                                    emit self->writeEnded(QString());
                                return finished();
                            }
                            JoyTriggerSpecialFeatureStruct &now =
                                PlinketProConfigData::shared().recordOf(to).specialFeature;
                            // Goes back only if the record still holds what this write put there.
                            // If row 1's write fails after row 2 was clicked, the record holds row
                            // 2's word and is left alone.
                            if (now == written)
                                now = previous;
                            // Over the page shown now: the tab may have gone.
                            Hud::shared()->showToast(L(result.error()), ControllerWrites::failureHost(self.data()));
                            if (self) {
                                // Reads the row from the shared data again, so the record must be
                                // corrected before this.
                                self->refreshFromModel();
                                emit self->writeEnded(result.error());
                            }
                            finished();
                        },
                        held, [to](const QList<QByteArray> &kept) {
                            // Kept another mode (the feature record, read
                            // where it was written): the tab shows it.
                            if (kept.isEmpty())
                                return;
                            // Bytes that do not parse as a record leave the slot's word as it is.
                            if (const auto feature = JoyTriggerSpecialFeatureStruct::fromBytes(kept.first()))
                                PlinketProConfigData::shared().recordOf(to).specialFeature = *feature;
                        });
    });
}
