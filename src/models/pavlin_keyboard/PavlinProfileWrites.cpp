#include "models/pavlin_keyboard/PavlinProfileWrites.h"

#include "device/DeviceHub.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "kit/Hud.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

namespace {

const QString profileWritesName = QStringLiteral("pavlinProfileWrites");
constexpr quint8 kProfileWriteData = 0x01, kProfileReadData = 0x02, kProfileWriteColour = 0x0E, kProfileReadColour = 0x0F;

ChunkedTransfer::WriteCompletion profileWriteEnding(const PavlinProfileWrites::Done &done)
{
    return [done](const ChunkedTransfer::WriteResult &r) { done(r.has_value(), r ? QString() : r.error()); };
}

} // namespace

PavlinProfileWrites::PavlinProfileWrites(DeviceHub *hub) : QObject(hub), m_hub(hub), m_channel(hub)
{
    setObjectName(profileWritesName);
}

PavlinProfileWrites *PavlinProfileWrites::of(DeviceHub *hub)
{
    if (!hub)
        return nullptr;
    if (auto *w = hub->findChild<PavlinProfileWrites *>(profileWritesName, Qt::FindDirectChildrenOnly))
        return w;
    return new PavlinProfileWrites(hub);
}

PavlinProfileWrites::~PavlinProfileWrites()
{
    // The hub ends: no write is left unheard.
    QList<Item> left = std::move(m_waiting);
    m_waiting.clear();
    if (m_running)
        left.prepend(std::move(m_current));
    m_running = false;
    ++m_serial;
    for (Item &item : left)
        if (item.context && item.done)
            item.done(false, ChunkedTransfer::noDeviceText());
}

bool PavlinProfileWrites::writeBlock(const QByteArray &block, int delayMs, QObject *context, Done done,
                                     std::function<void()> taken)
{
    if (block.size() > PavlinConfigManager::totalDataLength)
        return false;
    QPointer<PavlinProfileWrites> self(this);
    const Operation write = [block](PavlinKeyboardChannel &channel, Done end) {
        if (block.isEmpty())
            return end(true, {});
        const auto framing = PavlinKeyboardChannel::framing(kProfileReadData, kProfileWriteData, 0, PavlinConfigManager::supportSize);
        if (!channel.write(framing, block, false, profileWriteEnding(end)))
            end(false, ChunkedTransfer::noDeviceText());
    };
    Operation operation = write;
    if (delayMs > 0) {
        operation = [self, write, delayMs](PavlinKeyboardChannel &channel, Done end) {
            const quint64 serial = self->m_serial;
            self->m_delay = self->m_hub->scheduler()->schedule(delayMs, [self, write, serial, end] {
                if (!self || self->m_serial != serial)
                    return;
                self->m_delay.reset();
                write(self->m_channel, end);
            }, self.data());
            Q_UNUSED(channel);
        };
    }
    return enqueue({std::move(operation), context, std::move(done), std::move(taken)});
}

bool PavlinProfileWrites::writePacket(const QByteArray &packet, QObject *context, Done done,
                                      std::function<void()> taken)
{
    const Operation operation = [packet](PavlinKeyboardChannel &channel, Done end) {
        if (!channel.request(packet, profileWriteEnding(end)))
            end(false, ChunkedTransfer::noDeviceText());
    };
    return enqueue({operation, context, std::move(done), std::move(taken)});
}

bool PavlinProfileWrites::writeLightArea(const QByteArray &erase, const QByteArray &theme, QObject *context, Done done)
{
    QPointer<PavlinProfileWrites> self(this);
    const Operation operation = [self, erase, theme](PavlinKeyboardChannel &channel, Done end) {
        const bool sent = channel.request(erase, [self, theme, end](const ChunkedTransfer::WriteResult &erased) {
            if (!erased)
                return end(false, erased.error());
            if (!self)
                return;
            // The channel is free again once its completion runs.
            const auto framing = PavlinKeyboardChannel::framing(kProfileReadColour, kProfileWriteColour);
            if (!self->m_channel.write(framing, theme, false, profileWriteEnding(end)))
                end(false, ChunkedTransfer::noDeviceText());
        });
        if (!sent)
            end(false, ChunkedTransfer::noDeviceText());
    };
    return enqueue({operation, context, std::move(done), {}});
}

bool PavlinProfileWrites::enqueue(Item item)
{
    if (!m_hub || !m_channel.hasKeyboard())
        return false;
    if (isRunning())
        m_waiting.append(std::move(item));
    else
        begin(std::move(item));
    return true;
}

void PavlinProfileWrites::begin(Item item)
{
    m_running = true;
    m_current = std::move(item);
    const quint64 serial = ++m_serial;
    QPointer<PavlinProfileWrites> self(this);
    // The keyboard's answer slots are shared with the macro operations and
    // the colour write: the write goes out once it has its turn.
    m_turn = PavlinAnswerTurn::of(m_hub)->take(this, [self, serial] {
        if (!self || !self->m_running || self->m_serial != serial)
            return;
        const Operation operation = self->m_current.operation;
        operation(self->m_channel, [self, serial](bool ok, const QString &error) {
            if (self)
                self->finish(serial, ok, error);
        });
    });
}

void PavlinProfileWrites::finish(quint64 serial, bool ok, const QString &error)
{
    if (!m_running || serial != m_serial)
        return;
    m_running = false;
    const std::optional<quint64> turn = std::exchange(m_turn, std::nullopt);
    if (m_delay && m_hub)
        m_hub->scheduler()->cancel(*m_delay);
    m_delay.reset();
    Item item = std::move(m_current);
    m_current = {};
    if (!ok)
        debugLog() << "配置写入失败: " + error;
    if (ok && item.taken)
        item.taken();
    tell(item, ok, error);
    // The turn goes to whoever asked for it first.
    if (turn && m_hub)
        PavlinAnswerTurn::of(m_hub)->giveBack(*turn);
    if (!m_running && !m_waiting.isEmpty())
        begin(m_waiting.takeFirst());
    emit ended();
}

void PavlinProfileWrites::tell(Item &item, bool ok, const QString &error)
{
    if (item.context) {
        if (item.done)
            item.done(ok, error);
        return;
    }
    if (!ok)
        Hud::shared()->showToast(L(writeFailedText()) + QStringLiteral(": ") + L(error), nullptr);
}
