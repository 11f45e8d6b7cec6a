/*
 * Runs macro writes and key removals as sequences of write, then save, on a controller, platform
 * and slot fixed when the user asked. An operation first checks that the transfer is idle, then
 * points the link and the transfer at that target with takeOn. Each step starts in the completion
 * of the one before, and a failure skips the rest. Every end after takeOn passes through letGo
 * before the caller hears the outcome.
 */
#include "models/plinket_pro/PlinketProMacroTransfer.h"

#include "models/plinket_pro/PlinketProComboManager.h"
#include "models/plinket_pro/PlinketProDataManager.h"

#include "device/DeviceHub.h"
#include "device/GamepadManager.h"

// The transfer keeps a pointer to the link, so the link must stay declared before it in the class:
// members are built in that order and destroyed in reverse.
PlinketProMacroTransfer::PlinketProMacroTransfer(PlinketProDataManager *transport, QObject *parent)
    : QObject(parent), m_link(transport, PlinketProDataManager::Config), m_transfer(&m_link)
{
}

void PlinketProMacroTransfer::readAll(const QList<RecordMacroContent> &records,
                                      std::function<void(const ControllerMacroTransfer::WalkOutcome &)> completion)
{
    // Sets no target of its own, unlike the writes below.
    m_transfer.readAll(records, std::move(completion));
}

PlinketProMacroTransfer::Asked PlinketProMacroTransfer::askedNow()
{
    DeviceHub *hub = DeviceHub::shared();
    const auto &gm = GamepadManager::shared();
    // The shared pointer keeps the device object alive for as long as the request is carried, even
    // if the hub drops it.
    return {hub ? hub->connectedGamepadDevice : nullptr, gm.currentPlatform, gm.currentSlot};
}

ControllerMacroLayout::Target PlinketProMacroTransfer::Asked::target() const
{
    // The PlinketPro's own layout, whichever kind the carousel shows.
    return {DeviceType::S_PlinketPro, platform, int(slot)};
}

// Call only after the busy check, since it would redirect the remaining requests of a running
// operation.
void PlinketProMacroTransfer::takeOn(const Asked &on)
{
    m_link.address(on.stick);
    m_transfer.setTarget(on.target());
}

void PlinketProMacroTransfer::letGo()
{
    m_link.address(nullptr);
    m_transfer.setTarget(std::nullopt);
}

void PlinketProMacroTransfer::writeMacro(const Asked &on, const RecordMacroContent &macro,
                                         const QList<RecordContent> &steps, bool isNew,
                                         const QList<RecordMacroContent> &records, quint32 key,
                                         std::function<void(const ControllerMacroTransfer::WriteOutcome &)> completion)
{
    // Refused before takeOn and without letGo, so the running operation keeps its target.
    if (m_transfer.isBusy())
        return completion(std::unexpected(ChunkedTransfer::busyText()));
    takeOn(on);
    const auto ended = [this, completion](const ControllerMacroTransfer::WriteOutcome &outcome) {
        // Released before the completion is called; a new operation started from there would
        // otherwise lose its target afterwards.
        letGo();
        completion(outcome);
    };
    RecordMacroContent stored = macro;
    // Platform and step count come from the request and the list, not from the caller's record: 12
    // steps store 12 whatever the macro said.
    stored.gamepadMode = quint8(rawValue(on.platform));
    stored.maxSteps = quint16(steps.size());
    m_transfer.writeMacro(stored, steps, isNew, records, key, false, false,
                          [this, ended](const ControllerMacroTransfer::WriteOutcome &written) {
                              if (!written)
                                  return ended(written);
                              // Copied out because the save reports only success or failure, and
                              // the caller must still get the region once it ends.
                              const quint16 region = *written;
                              m_transfer.save([ended, region](const ControllerMacroTransfer::Done &saved) {
                                  ended(saved ? ControllerMacroTransfer::WriteOutcome(region)
                                              : ControllerMacroTransfer::WriteOutcome(std::unexpected(saved.error())));
                              });
                          });
}

void PlinketProMacroTransfer::unbindKey(const Asked &on, KeyMap key, bool xinput, QList<RecordMacroContent> &records,
                                        std::function<void(const ControllerMacroTransfer::Done &)> completion)
{
    const quint32 mask = PlinketProComboManager::keyValue(key, xinput);
    bool changed = false;
    for (RecordMacroContent &r : records) {
        // Clears just the key's bits in the caller's own list: a key map of 0110 with mask 0010
        // becomes 0100. Other keys bound to the macro stay.
        if (r.keyMap & mask) {
            r.keyMap &= ~mask;
            changed = true;
        }
    }
    // With nothing to remove this counts as success, even while another transfer is running.
    if (!changed)
        return completion({});
    if (m_transfer.isBusy())
        return completion(std::unexpected(ChunkedTransfer::busyText()));
    takeOn(on);
    const auto ended = [this, completion](const ControllerMacroTransfer::Done &outcome) {
        letGo();
        completion(outcome);
    };
    m_transfer.writeBindTable(records, [this, ended](const ControllerMacroTransfer::Done &written) {
        if (!written)
            return ended(written);
        // The save's outcome becomes the operation's outcome.
        m_transfer.save(ended);
    });
}
