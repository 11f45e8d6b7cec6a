/*
 * Moves the mouse's configuration block in and out over the shared reply hub, and says how that
 * hub frames and ends the mouse's requests. A transfer checks its target, waits for a turn on that
 * mouse's line, has key reports switched off and then runs the hub's chunked engine. The result
 * comes back through nested callbacks that end in one finish step, which gives up the turn before
 * telling the caller. Objects can go away between these steps, so the callbacks hold guarded
 * pointers and look again before going on.
 */
#include "models/tamsk_mouse/TamskMouseData.h"

#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyboardConfigLink.h"

SNorrowKBDataManager::Family STamskMouseDataManager::family()
{
    SNorrowKBDataManager::Family f;
    f.family = DataManagerFamily::STamskMouse;
    // Each mouse's own framing (81 44, on its cable or through the adapter;
    // its boot loader's while it is in it), whichever card shows meanwhile:
    // the boot loader known by its product id, also before it is listed.
    f.prefix = [](const QByteArray &, const PavlinKBDevice &mouse) {
        constexpr quint16 mouseBootPid = 0x205C;
        const bool boot = mouse.deviceInfo().productId == mouseBootPid
                          || DeviceHub::entryKinds(mouse.deviceId()).contains(DeviceType::S_TamskMouseBoot);
        return PavlinKBDevice::keyboardReportPrefix(true, boot ? DeviceType::S_TamskMouseBoot : DeviceType::S_TamskMouse);
    };
    f.quorlAckIsDataWrite = true;
    f.queued = true;
    return f;
}

SNorrowKBDataManager *STamskMouseDataManager::of(DeviceHub *hub)
{
    return SNorrowKBDataManager::of(hub, family());
}

STamskMouseInOutManager *STamskMouseInOutManager::of(DeviceHub *hub)
{
    SNorrowKBDataManager *data = STamskMouseDataManager::of(hub);
    if (!data)
        return nullptr;
    // One manager is kept for each data manager: it is looked up among the direct children and,
    // when made below, becomes such a child, so Qt deletes it with its parent.
    if (auto *found = data->findChild<STamskMouseInOutManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new STamskMouseInOutManager(data);
}

STamskMouseInOutManager::STamskMouseInOutManager(SNorrowKBDataManager *data) : QObject(data), m_data(data) {}

PavlinKBDevice *STamskMouseInOutManager::mouseSpokenTo() const
{
    return m_data ? m_data->device() : nullptr;
}

bool STamskMouseInOutManager::unanswered(const SNorrowKBError &error)
{
    // A refused write carries the same error kind, so the detail text has to be compared as well;
    // writeConfig puts the engine's reason there.
    return error.is(SNorrowKBError::writeFailed()) && error.detail == SNorrowKBDataManager::noAnswerText();
}

void STamskMouseInOutManager::onMouseLine(PavlinKBDevice *mouse,
                                          std::function<void(SNorrowKBDataManager::End, bool)> body)
{
    QPointer<SNorrowKBDataManager> data = m_data;
    const auto run = [data, body] {
        // Whether the mouse is there is asked when the turn comes, not when the work is queued, as
        // it may be unplugged while waiting.
        data->transaction([data, body](SNorrowKBDataManager::End end) { body(end, data && data->isConnected()); });
    };
    if (mouse)
        m_data->onKeyboard(mouse, run);
    else
        run();
}

void STamskMouseInOutManager::readConfig(std::function<void(const ReadResult &)> completion,
                                         std::function<void()> started, PavlinKBDevice *mouse)
{
    PavlinKBDevice *target = mouse ? mouse : mouseSpokenTo();
    // This refusal calls the completion before readConfig returns, so a caller must have its own
    // state ready beforehand.
    if (!m_data || !target || target->isRemoved())
        return completion(std::unexpected(SNorrowKBError::deviceNotConnected()));
    QPointer<STamskMouseInOutManager> self(this);
    onMouseLine(target, [self, completion, started](SNorrowKBDataManager::End end, bool there) {
        // The turn ends before the completion runs, so a transfer that the completion asks for
        // does not wait behind this one. Each path out must pass through here, or the line stays
        // taken.
        auto finish = [completion, end](const ReadResult &r) {
            end();
            completion(r);
        };
        if (!self || !self->m_data || !there)
            return finish(std::unexpected(SNorrowKBError::deviceNotConnected()));
        if (started)
            started();
        self->m_data->switchKeyReports(true, [self, finish](bool off) {
            if (!self || !self->m_data || !self->m_data->isConnected())
                return finish(std::unexpected(SNorrowKBError::deviceNotConnected()));
            if (!off)
                return finish(std::unexpected(SNorrowKBError::reportControl()));
            self->m_data->readBlock(KeyboardBlockFraming::configBlock().engineFraming(), totalDataLength,
                                    [finish](const ChunkedTransfer::ReadResult &r) {
                                        if (!r)
                                            return finish(std::unexpected(SNorrowKBError::readFailed(r.error())));
                                        finish(*r);
                                    });
        });
    });
}

void STamskMouseInOutManager::writeConfig(const QByteArray &data, int offset,
                                          std::function<void(const WriteResult &)> completion, PavlinKBDevice *mouse)
{
    PavlinKBDevice *target = mouse ? mouse : mouseSpokenTo();
    if (!m_data || !target || target->isRemoved())
        return completion(std::unexpected(SNorrowKBError::deviceNotConnected()));
    // The end is exclusive: 3 bytes at 137 reach 140 and pass, 3 bytes at 138 reach 141 and are
    // refused. Empty data gets the same error.
    if (data.isEmpty() || offset < 0 || offset + data.size() > totalDataLength)
        return completion(std::unexpected(SNorrowKBError::configDataTooLarge()));
    QPointer<STamskMouseInOutManager> self(this);
    ChunkedTransferFraming framing = KeyboardBlockFraming::configBlock().engineFraming();
    // The engine counts from the start of `data`, so the offset is added as each packet is built.
    // With 100 bytes for offset 38, chunks at 0 and 54 go to 38 and 92. `put` copies the old
    // packet maker before it is replaced, so the wrapper does not call itself.
    framing.writePacket = [base = quint32(offset), put = framing.writePacket](quint32 at, QByteArrayView piece,
                                                                              quint32 total) {
        return put(base + at, piece, total);
    };
    onMouseLine(target, [self, completion, framing, data](SNorrowKBDataManager::End end, bool there) {
        auto finish = [completion, end](const WriteResult &r) {
            end();
            completion(r);
        };
        if (!self || !self->m_data || !there)
            return finish(std::unexpected(SNorrowKBError::deviceNotConnected()));
        self->m_data->switchKeyReports(true, [self, finish, framing, data](bool off) {
            if (!self || !self->m_data || !self->m_data->isConnected())
                return finish(std::unexpected(SNorrowKBError::deviceNotConnected()));
            if (!off)
                return finish(std::unexpected(SNorrowKBError::reportControl()));
            self->m_data->writeBlock(framing, data, [finish](const ChunkedTransfer::WriteResult &r) {
                if (!r)
                    return finish(std::unexpected(SNorrowKBError::writeFailed(r.error())));
                finish({});
            });
        });
    });
}

STamskMouseCacheManager &STamskMouseCacheManager::shared()
{
    static STamskMouseCacheManager cache;
    return cache;
}
