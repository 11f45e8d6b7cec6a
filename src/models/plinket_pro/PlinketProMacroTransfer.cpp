#include "models/plinket_pro/PlinketProMacroTransfer.h"

#include "models/plinket_pro/PlinketProComboManager.h"
#include "models/plinket_pro/PlinketProDataManager.h"

PlinketProMacroTransfer::PlinketProMacroTransfer(PlinketProDataManager *transport, QObject *parent)
    : QObject(parent), m_link(transport, PlinketProDataManager::Config), m_transfer(&m_link)
{
}

void PlinketProMacroTransfer::readAll(const QList<RecordMacroContent> &records,
                                      std::function<void(const ControllerMacroTransfer::WalkOutcome &)> completion)
{
    m_transfer.readAll(records, std::move(completion));
}

void PlinketProMacroTransfer::writeMacro(const RecordMacroContent &macro, const QList<RecordContent> &steps,
                                         bool isNew, const QList<RecordMacroContent> &records, quint32 key,
                                         std::function<void(const ControllerMacroTransfer::WriteOutcome &)> completion)
{
    RecordMacroContent stored = macro;
    stored.gamepadMode = quint8(PlinketProWire::currentModeCode());
    stored.maxSteps = quint16(steps.size());
    m_transfer.writeMacro(stored, steps, isNew, records, key, false, false,
                          [this, completion](const ControllerMacroTransfer::WriteOutcome &written) {
                              if (!written)
                                  return completion(written);
                              const quint16 region = *written;
                              m_transfer.save([completion, region](const ControllerMacroTransfer::Done &saved) {
                                  completion(saved ? ControllerMacroTransfer::WriteOutcome(region)
                                                   : ControllerMacroTransfer::WriteOutcome(
                                                         std::unexpected(saved.error())));
                              });
                          });
}

void PlinketProMacroTransfer::unbindKey(KeyMap key, bool xinput, QList<RecordMacroContent> &records,
                                        std::function<void(const ControllerMacroTransfer::Done &)> completion)
{
    const quint32 mask = PlinketProComboManager::keyValue(key, xinput);
    bool changed = false;
    for (RecordMacroContent &r : records) {
        if (r.keyMap & mask) {
            r.keyMap &= ~mask;
            changed = true;
        }
    }
    if (!changed)
        return completion({});
    m_transfer.writeBindTable(records, [this, completion](const ControllerMacroTransfer::Done &written) {
        if (!written)
            return completion(written);
        m_transfer.save(completion);
    });
}
