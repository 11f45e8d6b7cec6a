#pragma once

#include "device/KeyboardMapping.h"
#include "keyboard/views/KeyboardMacroListManager.h"
#include "macro/MacroDataModel.h"
#include "macro/PavlinKeyboardFlashTransport.h"
#include "macro/PavlinMacroDataUpdate.h"
#include "models/pavlin_keyboard/PavlinKeyboardChannel.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>
#include <optional>

class DeviceHub;

// The Pavlin keyboard's macros in its flash: one record per 4 KB sector (a
// 64-byte header, then 4 bytes per step), bound to a key by the key's
// 12-byte assignment (mapping = the sector's offset, type 4). Reads back
// every macro the keyboard's profile binds, saves a macro into a free
// sector and binds the key it is given (a firmware key index) to it,
// and releases or clears that key's binding, keeping the macro store, the
// key tables of KeyClass and macroArrs in step once the keyboard has
// acknowledged. A save goes through the macro core's flash writer
// (PavlinMacroDataUpdate over PavlinKeyboardFlashTransport); reads and the
// other assignments through the keyboard channel.
//
// Every operation ends exactly once in its completion: ok, or the reason
// (a refused macro, an error reply, silence, the keyboard's removal, another
// operation running). GUI thread only.
class PavlinMacroManager : public QObject, public KeyboardMacroListManager
{
    Q_OBJECT
public:
    static constexpr quint32 macroFlag = 0x20200902;
    static constexpr int headerSize = 64;
    static constexpr int headerReadLength = 48;
    static constexpr quint32 sectorSize = 4096;
    static constexpr int maxSteps = (int(sectorSize) - headerSize) / 4; // 1008
    static constexpr int maxKeyIndex = 116;
    static constexpr int maxNameUnits = 16;
    static constexpr int maxListedKeys = 20;

    using Completion = KeyboardMacroListManager::Completion;

    explicit PavlinMacroManager(DeviceHub *hub, QObject *parent = nullptr);
    // The manager of `hub`'s keyboard, made on first use and owned by the
    // hub: an operation started on a page runs to its end after the page
    // went (Back), and the store follows the keyboard then too. Null
    // without a hub.
    static PavlinMacroManager *of(DeviceHub *hub);
    ~PavlinMacroManager() override;

    // Macros read by the last readMacros(), plus those saved or released since.
    QList<MacroDataModel> macroArrs;
    // Called after every finished save, release or clear.
    std::function<void()> handleMacroComplete;

    bool isBusy() const { return m_busy; }

    // Reads, in profile order, the record of every macro assignment of
    // the profile record of the keyboard shown (KeyboardHeld::shownProfile)
    // into macroArrs (emptied first). A record
    // whose step count is 0, 0xFFFF (an erased sector) or above 1008 is
    // skipped; a failed read ends the read-back with its reason, the macros
    // before it kept.
    //
    // Each operation goes to the keyboard it is given, taken by the step
    // that asks for it (every read, erase, piece and assignment of it); it
    // fails as that keyboard's loss once it has gone.
    void readMacros(const KeyboardTarget &keyboard, Completion completion);
    // Writes `macro` into a free sector and binds `key` (a firmware key
    // index) to it. `name` is the stored macro's name when it differs
    // (after a rename), else empty.
    void saveMacro(const KeyboardTarget &keyboard, const MacroDataModel &macro, const QString &name, int key,
                   Completion completion);
    // Clears `key`'s binding; the key leaves the stored macro (`name`, or
    // the macro's own), which is unbound when no key is left.
    void releaseKeyMacro(const KeyboardTarget &keyboard, const MacroDataModel &macro, const QString &name, int key,
                         Completion completion);
    // Clears `key`'s binding; with keepMacro the key leaves every stored
    // macro, without it `macro` is removed from the store.
    void clearKeyMacro(const KeyboardTarget &keyboard, const MacroDataModel &macro, bool keepMacro, int key,
                       Completion completion);

    // The macro list's seam: save, release, and clear with removal.
    void enableMacro(const KeyboardTarget &keyboard, const MacroDataModel &macro, int key,
                     Completion completion) override
    {
        saveMacro(keyboard, macro, {}, key, std::move(completion));
    }
    void removeMacroBinding(const KeyboardTarget &keyboard, const MacroDataModel &macro, int key,
                            Completion completion) override
    {
        releaseKeyMacro(keyboard, macro, {}, key, std::move(completion));
    }
    void deleteMacro(const KeyboardTarget &keyboard, const MacroDataModel &macro, int key,
                     Completion completion) override
    {
        clearKeyMacro(keyboard, macro, false, key, std::move(completion));
    }

    // The lowest sector no open stored macro and no macro binding of the
    // profile (read or edited) uses.
    static quint32 nextFreeMacroOffset(DeviceHub *hub = nullptr);
    // Why `macro` cannot be written for `key`, or nothing when it can.
    static std::optional<QString> refusalOf(const MacroDataModel &macro, int key);
    // The record: header (flag, key, name UTF-16BE in 32 bytes, 0, steps,
    // interval, repeat count, 0, the key list) zero-filled to 64 bytes, then
    // 4 bytes per step. The registered encoder of the macro core's writer.
    static QByteArray encodeMacroRecord(const MacroDataModel &macro, const MacroLoopSettings &loop, quint8 key);
    // The step count a record header announces; nothing for fewer than 40 bytes.
    static std::optional<quint16> stepCountOf(QByteArrayView header);
    // The macro of a record read from `mapping`; nothing for fewer than 64
    // bytes. Steps that are not key or delay steps, or name no key, are left out.
    static std::optional<MacroDataModel> parseMacroRecord(const QByteArray &record, quint32 mapping);

    // After a transfer that ended unknown: reads back what `keyboard`
    // holds for `key` (its entry and, where it runs a macro, that record's
    // header) and settles the transfer by it.
    void readBack(const KeyboardTarget &keyboard, const MacroDataModel &macro, int key, Transfer transfer,
                  Completion completion) override;

    // Where `key`'s entry is in the keyboard's profile block.
    static quint32 entryOffset(int key) { return 40 + 12 * quint32(key); }

    static QString busyText() { return QStringLiteral("配置传输正在进行中"); }
    static QString badKeyText() { return QStringLiteral("请先选择按键"); }
    static QString tooLargeText() { return QStringLiteral("宏步骤过多"); }
    static QString nameTooLongText() { return QStringLiteral("文件名过长"); }
    static QString tooManyKeysText() { return QStringLiteral("绑定的按键过多"); }

private:
    void readNext(QList<KeyboardMapping> entries, Completion done);
    // Sends the cleared assignment of `key`; then `applied` on the acknowledgement.
    void unbind(int key, std::function<void()> applied, Completion done);
    // The start of an operation on `keyboard` (false, told, when it cannot).
    bool begin(const KeyboardTarget &keyboard, const Completion &completion);
    // The checks and start of a release or clear of `key`.
    bool beginUnbind(const KeyboardTarget &keyboard, int key, const Completion &completion);
    Completion finisher(Completion completion);
    // The store, the key tables and macroArrs follow a binding of `key` to
    // the record at `offset` (`name`: the stored macro's name when it
    // differs), or a cleared binding (`applied`: what the release or clear
    // changes besides).
    void saved(const MacroDataModel &macro, const QString &name, int key, quint32 offset);
    void unbound(int key, const std::function<void()> &applied);
    std::function<void()> releaseApplied(const MacroDataModel &macro, const QString &name, int key);
    std::function<void()> clearApplied(const MacroDataModel &macro, bool keepMacro, int key);
    // What the keyboard of the operation running holds for `key`, read
    // from it: its entry (its record takes it) and, for a macro entry, the
    // record's header. Ends with unknownText() when a read fails (or the
    // keyboard's loss).
    struct KeyBack {
        KeyboardMapping entry;
        std::optional<MacroDataModel> record;
    };
    void readKeyBack(int key, std::function<void(const std::expected<KeyBack, QString> &)> done);
    // A transfer of `key` the keyboard did not answer in time, settled by
    // what it holds: as acknowledged when it holds what `transfer` wrote,
    // notTakenText() when it does not, unknownText() when it does not
    // answer the read either.
    void settle(int key, Transfer transfer, const MacroDataModel &macro, const QString &name,
                const std::function<void()> &applied, const Completion &done);

    QPointer<DeviceHub> m_hub;
    PavlinKeyboardChannel m_channel;
    PavlinKeyboardFlashTransport m_transport;
    QPointer<PavlinMacroDataUpdate> m_writer;
    // The keyboard of the operation running.
    KeyboardTarget m_keyboard;
    bool m_busy = false;
};
