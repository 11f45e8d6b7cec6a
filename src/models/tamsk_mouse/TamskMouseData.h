#pragma once

#include "macro/ProfileStore.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/tamsk_mouse/TamskMouseRecords.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>

class DeviceHub;

// The Tamsk mouse speaks through the keyboard reply hub configured as its
// family: its reports come from the mouse's route, its packets go out once
// behind 81 44 (the keyboard report sender's rule), and an acknowledgement
// of 0x12 ends a configuration write. Every waiter ends once: reply, error
// reply, removal or time-out.
struct STamskMouseDataManager {
    static SNorrowKBDataManager::Family family();
    // The hub of `hub` (made on first use, owned by the hub).
    static SNorrowKBDataManager *of(DeviceHub *hub = nullptr);
};

// Moves the mouse's 140-byte configuration block: key reports off (08 00),
// then reads of 54, 54 and 32 bytes, or a write of any range in checksummed
// chunks of at most 54 bytes, on the hub's chunked engine. A short read
// answer moves the next request on by the bytes it carried; an empty one
// fails the read. A read asked for while another transfer is out waits for
// it in the hub's queue. Every transfer ends once: with the block or
// success, or with a transfer error (-1 no mouse, -2 past the block, -3
// failed read or write, -4 another transfer running -- for a read only on a
// hub that does not queue, -5 key reports not switched off); a refused
// transfer sends nothing. Each mouse's transfers are its own: one mouse's
// write out neither refuses nor holds up another's. GUI thread only.
class STamskMouseInOutManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int totalDataLength = int(STamskMouseStruct::size);

    using ReadResult = std::expected<QByteArray, SNorrowKBError>;
    using WriteResult = std::expected<void, SNorrowKBError>;

    static STamskMouseInOutManager *of(DeviceHub *hub = nullptr);

    // `started` is called as the read goes out (once the transfers before
    // it in the hub's queue have ended).
    void readConfig(std::function<void(const ReadResult &)> completion, std::function<void()> started = {});
    // `data` written from `offset`; nothing (and past the block) refused.
    void writeConfig(const QByteArray &data, int offset, std::function<void(const WriteResult &)> completion);
    // A transfer of the mouse spoken to asked for and not ended yet
    // (running or waiting).
    bool isBusy() const { return m_asked.value(mouseId()) > 0; }

private:
    explicit STamskMouseInOutManager(SNorrowKBDataManager *data);
    bool refusesWhileBusy(bool read) const;
    // The device id of the mouse spoken to (-1: none).
    qint32 mouseId() const;
    // Counts a transfer of the mouse spoken to as asked; the returned
    // call counts it as ended.
    std::function<void()> asked();

    QPointer<SNorrowKBDataManager> m_data;
    // The transfers asked for and not ended, by mouse.
    QHash<qint32, int> m_asked;
};

// The user's Tamsk mouse profiles: one JSON list in the settings under
// "STamskMouseCacheManager", read afresh and written back whole by every
// operation. A profile is known by its name bytes (the first match counts;
// a replaced profile keeps its place). A stored list that does not decode
// is set aside ("<key>.unreadable"), reported and never overwritten.
class STamskMouseCacheManager
{
public:
    static STamskMouseCacheManager &shared();
    static QString key() { return QStringLiteral("STamskMouseCacheManager"); }

    QList<STamskMouseStruct> loadConfigs() const { return m_store.configs(GamepadMode::unKnown); }
    bool save(const QList<STamskMouseStruct> &list) { return m_store.saveConfigs(list, GamepadMode::unKnown); }
    bool addOrUpdate(const STamskMouseStruct &p) { return m_store.addOrUpdateConfig(p, GamepadMode::unKnown); }
    bool contains(const STamskMouseStruct &p) const { return m_store.containsConfig(p, GamepadMode::unKnown); }
    bool update(const STamskMouseStruct &p) { return m_store.updateConfig(p, GamepadMode::unKnown); }
    bool remove(const STamskMouseStruct &p) { return m_store.removeConfig(p, GamepadMode::unKnown); }

private:
    ProfileStore<STamskMouseStruct> m_store{key(), ProfileKeying::Single};
};
