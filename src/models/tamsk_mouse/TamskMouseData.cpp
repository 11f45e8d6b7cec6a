#include "models/tamsk_mouse/TamskMouseData.h"

#include "device/DeviceHub.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyboardConfigLink.h"

SNorrowKBDataManager::Family STamskMouseDataManager::family()
{
    SNorrowKBDataManager::Family f;
    f.family = DataManagerFamily::STamskMouse;
    // Each mouse's own framing (81 44, on its cable or through the adapter;
    // its boot loader's while it is in it), whichever card shows meanwhile.
    f.prefix = [](const QByteArray &, const PavlinKBDevice &mouse) {
        const QList<DeviceType> listed = DeviceHub::entryKinds(mouse.deviceId());
        const bool boot = listed.isEmpty() ? KDeviceManager::shared().connectedDevice == DeviceType::S_TamskMouseBoot
                                           : listed.contains(DeviceType::S_TamskMouseBoot);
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
    if (auto *found = data->findChild<STamskMouseInOutManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new STamskMouseInOutManager(data);
}

STamskMouseInOutManager::STamskMouseInOutManager(SNorrowKBDataManager *data) : QObject(data), m_data(data) {}

bool STamskMouseInOutManager::refusesWhileBusy(bool read) const
{
    // The hub's transactions run one after another: a read asked for while
    // a transfer is out (a write running on after its page was left) waits
    // for it there and reads what the mouse holds at its end. A write is
    // refused then: it would be built on what the page showed before.
    if (read && m_data->family().queued)
        return false;
    return isBusy() || m_data->isBlockBusy();
}

qint32 STamskMouseInOutManager::mouseId() const
{
    const PavlinKBDevice *mouse = m_data ? m_data->device() : nullptr;
    return mouse ? mouse->deviceId() : -1;
}

std::function<void()> STamskMouseInOutManager::asked()
{
    const qint32 id = mouseId();
    ++m_asked[id];
    QPointer<STamskMouseInOutManager> self(this);
    return [self, id] {
        if (self && --self->m_asked[id] <= 0)
            self->m_asked.remove(id);
    };
}

void STamskMouseInOutManager::readConfig(std::function<void(const ReadResult &)> completion,
                                         std::function<void()> started)
{
    if (!m_data || !m_data->isConnected())
        return completion(std::unexpected(SNorrowKBError::deviceNotConnected()));
    if (refusesWhileBusy(true))
        return completion(std::unexpected(SNorrowKBError::operationInProgress()));
    const std::function<void()> ended = asked();
    QPointer<STamskMouseInOutManager> self(this);
    m_data->transaction([self, completion, started, ended](SNorrowKBDataManager::End end) {
        auto finish = [ended, completion, end](const ReadResult &r) {
            end();
            ended();
            completion(r);
        };
        if (!self || !self->m_data)
            return finish(std::unexpected(SNorrowKBError::deviceNotConnected()));
        if (started)
            started();
        self->m_data->switchKeyReports(true, [self, finish](bool off) {
            if (!self || !self->m_data)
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
                                          std::function<void(const WriteResult &)> completion)
{
    if (!m_data || !m_data->isConnected())
        return completion(std::unexpected(SNorrowKBError::deviceNotConnected()));
    if (data.isEmpty() || offset < 0 || offset + data.size() > totalDataLength)
        return completion(std::unexpected(SNorrowKBError::configDataTooLarge()));
    if (refusesWhileBusy(false))
        return completion(std::unexpected(SNorrowKBError::operationInProgress()));
    const std::function<void()> ended = asked();
    QPointer<STamskMouseInOutManager> self(this);
    ChunkedTransferFraming framing = KeyboardBlockFraming::configBlock().engineFraming();
    framing.writePacket = [base = quint32(offset), put = framing.writePacket](quint32 at, QByteArrayView piece,
                                                                              quint32 total) {
        return put(base + at, piece, total);
    };
    m_data->transaction([self, completion, framing, data, ended](SNorrowKBDataManager::End end) {
        auto finish = [ended, completion, end](const WriteResult &r) {
            end();
            ended();
            completion(r);
        };
        if (!self || !self->m_data)
            return finish(std::unexpected(SNorrowKBError::deviceNotConnected()));
        self->m_data->switchKeyReports(true, [self, finish, framing, data](bool off) {
            if (!self || !self->m_data)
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
