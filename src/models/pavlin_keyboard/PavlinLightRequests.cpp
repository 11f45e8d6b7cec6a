/*
 * Queues light packets and profile read-backs for a keyboard and tells each caller how its request
 * ended. request() and holds() work alike: they test the keyboard, count the request in m_pending,
 * wrap the channel call in a PavlinAnswerTurn start, and release the count once the turn's end is
 * heard. The count dropping to zero is what emits idle().
 */
#include "models/pavlin_keyboard/PavlinLightRequests.h"

#include "device/DeviceHub.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/KeyboardPacket.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "models/pavlin_keyboard/PavlinKeyboardChannel.h"

namespace {
constexpr quint8 kProfileWrite = 0x01, kProfileRead = 0x02;
} // namespace

PavlinLightRequests *PavlinLightRequests::of(DeviceHub *hub)
{
    return TurnQueue::childOf<PavlinLightRequests>(hub, QStringLiteral("pavlinLightRequests"),
                                                   [hub] { return new PavlinLightRequests(hub, hub); });
}

PavlinLightRequests::PavlinLightRequests(DeviceHub *hub, QObject *parent)
    : QObject(parent), m_hub(hub), m_channel(new PavlinKeyboardChannel(hub, this))
{
}

bool PavlinLightRequests::hasKeyboard() const { return m_channel->hasKeyboard(); }

bool PavlinLightRequests::request(const KeyboardTarget &keyboard, const QByteArray &packet,
                                  ChunkedTransfer::WriteCompletion done)
{
    // Tested ahead of the count, so a false return leaves m_pending alone and never calls done.
    if (!keyboard.device())
        return false;
    ++m_pending;
    QPointer<PavlinLightRequests> self(this);
    const TurnQueue::Start inTurn = PavlinAnswerTurn::inTurn(m_hub, keyboard, this, [self, keyboard, packet](const TurnQueue::End &end) {
        // Its keyboard gone while it waited: it fails as that loss.
        if (!keyboard.device())
            return end(false, KeyboardConfigLink::deviceLostText());
        const bool sent = self && self->m_channel->request(keyboard, packet, [end](const ChunkedTransfer::WriteResult &r) {
            end(r.has_value(), r ? QString() : r.error());
        });
        if (!sent)
            end(false, ChunkedTransfer::noDeviceText());
    });
    inTurn([self, done](bool ok, const QString &error) {
        if (done)
            done(ok ? ChunkedTransfer::WriteResult{} : std::unexpected(error));
        // done has already run here, so a follow-up request made inside it takes m_pending from 1
        // to 2, and idle() then waits for that one as well.
        if (self && --self->m_pending == 0)
            emit self->idle();
    });
    return true;
}

void PavlinLightRequests::holds(const KeyboardTarget &keyboard, const QByteArray &packet, std::function<void(bool)> done)
{
    const auto header = PavlinHeader::fromBytes(packet.left(PavlinHeader::size));
    // A packet shorter than its header claims yields just the bytes present. A bad header or a
    // zero length gives no bytes, and done hears false at once, without a turn.
    const QByteArray bytes = packet.mid(PavlinHeader::size, header ? header->len : 0);
    if (!header || bytes.isEmpty() || !keyboard.device())
        return done(false);
    ++m_pending;
    QPointer<PavlinLightRequests> self(this);
    const quint32 offset = header->offset;
    const TurnQueue::Start inTurn = PavlinAnswerTurn::inTurn(m_hub, keyboard, this, [self, keyboard, offset, bytes](const TurnQueue::End &end) {
        const auto framing = PavlinKeyboardChannel::framing(kProfileRead, kProfileWrite, offset);
        const bool sent = self && self->m_channel->read(keyboard, framing, quint32(bytes.size()),
                                                         [end, bytes](const ChunkedTransfer::ReadResult &r) {
                                                             // Differing bytes end the turn as false with an
                                                             // empty error; a failed read carries its error text.
                                                             end(r && *r == bytes, r ? QString() : r.error());
                                                         });
        if (!sent)
            end(false, ChunkedTransfer::noDeviceText());
    });
    inTurn([self, done](bool held, const QString &) {
        done(held);
        if (self && --self->m_pending == 0)
            emit self->idle();
    });
}
