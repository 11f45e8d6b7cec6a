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
// fails the read. Each transfer goes to the mouse taken when it is asked
// for (`mouse`, else the mouse spoken to then) and takes its turn on that
// mouse's line (behind what the mouse, or the keyboard behind the same
// adapter, has out or waiting): none is refused for another's being out.
// Every transfer ends once: with the block or success, or with a transfer
// error (-1 no mouse, or it has gone; -2 past the block; -3 failed read or
// write, its detail the engine's reason; -5 key reports not switched off);
// a refused transfer sends nothing. GUI thread only.
class STamskMouseInOutManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int totalDataLength = int(STamskMouseStruct::size);

    using ReadResult = std::expected<QByteArray, SNorrowKBError>;
    using WriteResult = std::expected<void, SNorrowKBError>;

    static STamskMouseInOutManager *of(DeviceHub *hub = nullptr);

    // The mouse spoken to now (inside the work of a mouse's line that
    // mouse, else the one shown); null when none.
    PavlinKBDevice *mouseSpokenTo() const;

    // `started` is called as the read goes out (once the transfers before
    // it on the mouse's line have ended).
    void readConfig(std::function<void(const ReadResult &)> completion, std::function<void()> started = {},
                    PavlinKBDevice *mouse = nullptr);
    // `data` written from `offset`; nothing (and past the block) refused.
    void writeConfig(const QByteArray &data, int offset, std::function<void(const WriteResult &)> completion,
                     PavlinKBDevice *mouse = nullptr);
    // Whether a failed write's outcome is unknown: the mouse did not answer
    // (it may have taken the write), rather than refusing it.
    static bool unanswered(const SNorrowKBError &error);

private:
    explicit STamskMouseInOutManager(SNorrowKBDataManager *data);
    // Runs `body` as a transaction on `mouse`'s line (the one spoken to
    // when null); `body` gets no mouse when it has gone.
    void onMouseLine(PavlinKBDevice *mouse, std::function<void(SNorrowKBDataManager::End end, bool there)> body);

    QPointer<SNorrowKBDataManager> m_data;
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
