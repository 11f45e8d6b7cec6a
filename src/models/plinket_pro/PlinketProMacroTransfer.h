#pragma once

#include "models/plinket_pro/PlinketProConfigManager.h"

#include "gamepad/ControllerMacroTransfer.h"

#include "device/GamepadEnums.h"

#include <QObject>

#include <memory>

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

    // What a write is made on, taken when the user's step asks for it: the
    // stick every request goes to (null, when none was connected then: the
    // controller connected as each of its transfers begins) and the platform
    // and slot its requests name. Carried to the write's end, whatever card
    // the carousel shows by the time each request goes.
    struct Asked {
        std::shared_ptr<GamepadDevice> stick;
        GamepadMode platform = GamepadMode::none;
        ConfigSlotState slot = ConfigSlotState::configSlot1;
        ControllerMacroLayout::Target target() const;
    };
    // The controller connected and the platform and slot shown now.
    static Asked askedNow();

    // Every record's steps (records of 0 steps are not read; one of more
    // than 1000, or answered with the wrong length, is skipped).
    void readAll(const QList<RecordMacroContent> &records,
                 std::function<void(const ControllerMacroTransfer::WalkOutcome &)> completion);
    // Binds `key` for `macro` in the slot's `records`, writes the table, the
    // macro's region and its steps, then saves, all on `on`. The completion
    // hears the region written.
    void writeMacro(const Asked &on, const RecordMacroContent &macro, const QList<RecordContent> &steps, bool isNew,
                    const QList<RecordMacroContent> &records, quint32 key,
                    std::function<void(const ControllerMacroTransfer::WriteOutcome &)> completion);
    // Removes `key` (as the platform `xinput` says names it) from every
    // record and writes the table (and saves) on `on` when one had it.
    void unbindKey(const Asked &on, KeyMap key, bool xinput, QList<RecordMacroContent> &records,
                   std::function<void(const ControllerMacroTransfer::Done &)> completion);
    bool isBusy() const { return m_transfer.isBusy(); }

private:
    // The requests from now to the operation's end go to `on`.
    void takeOn(const Asked &on);
    // Back to the controller connected and the platform and slot shown.
    void letGo();

    PlinketProLink m_link;
    ControllerMacroTransfer m_transfer;
};
