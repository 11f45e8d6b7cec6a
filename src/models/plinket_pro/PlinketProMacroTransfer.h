#pragma once

#include "models/plinket_pro/PlinketProConfigManager.h"

#include "gamepad/ControllerMacroTransfer.h"

#include <QObject>

// The PlinketPro's macros on the controllers' macro transfer, over the
// PlinketPro transport: the bind table of slot s at 1136 + 216 s in the
// configuration block (always four records, each piece with its CRC),
// four 4096-byte step regions, steps read 32 bytes at a time and written
// in 32-byte zero-padded pieces after the region's erase; a written macro
// is then saved. One transfer runs at a time; a full table, four used
// regions, an unbound macro, more than 409 steps or a slot other than 0
// and 1 are refused before anything is sent.
class PlinketProMacroTransfer : public QObject
{
    Q_OBJECT
public:
    explicit PlinketProMacroTransfer(PlinketProDataManager *transport = nullptr, QObject *parent = nullptr);

    // Every record's steps (records of 0 steps are not read; one of more
    // than 1000, or answered with the wrong length, is skipped).
    void readAll(const QList<RecordMacroContent> &records,
                 std::function<void(const ControllerMacroTransfer::WalkOutcome &)> completion);
    // Binds `key` for `macro` in the slot's `records`, writes the table, the
    // macro's region and its steps, then saves. The completion hears the
    // region written.
    void writeMacro(const RecordMacroContent &macro, const QList<RecordContent> &steps, bool isNew,
                    const QList<RecordMacroContent> &records, quint32 key,
                    std::function<void(const ControllerMacroTransfer::WriteOutcome &)> completion);
    // Removes `key` (as the platform `xinput` says names it) from every
    // record and writes the table (and saves) when one had it.
    void unbindKey(KeyMap key, bool xinput, QList<RecordMacroContent> &records,
                   std::function<void(const ControllerMacroTransfer::Done &)> completion);
    // Every request goes to `device` from now on (null: to the controller
    // connected at each transfer's first request).
    void address(const std::shared_ptr<GamepadDevice> &device) { m_link.address(device); }
    bool isBusy() const { return m_transfer.isBusy(); }

private:
    PlinketProLink m_link;
    ControllerMacroTransfer m_transfer;
};
