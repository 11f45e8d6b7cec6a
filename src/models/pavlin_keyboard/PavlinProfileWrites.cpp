/*
 * Each public write packs its bytes into an Operation, a closure that does the sending and must
 * call its end callback once, and hands it to enqueue. There the target keyboard is fixed and the
 * operation joins m_queue, behind the answer turn it shares with other users of that keyboard.
 * Operations run later on the single m_channel, so their callbacks check a QPointer to this object
 * before touching it. Whatever the outcome, settle then clears a pending delay and runs the
 * store's callback on success.
 */
#include "models/pavlin_keyboard/PavlinProfileWrites.h"

#include "device/DeviceHub.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "kit/Hud.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

namespace {

const QString profileWritesName = QStringLiteral("pavlinProfileWrites");
// Read and write commands are used in pairs: the data pair frames the configuration block, the
// colour pair the light area.
constexpr quint8 kProfileWriteData = 0x01, kProfileReadData = 0x02, kProfileWriteColour = 0x0E, kProfileReadColour = 0x0F;

// Turns the channel's result into the (ok, error) form of Done; the error text is empty on
// success.
ChunkedTransfer::WriteCompletion profileWriteEnding(const PavlinProfileWrites::Done &done)
{
    return [done](const ChunkedTransfer::WriteResult &r) { done(r.has_value(), r ? QString() : r.error()); };
}

} // namespace

PavlinProfileWrites::PavlinProfileWrites(DeviceHub *hub)
    : QObject(hub), m_hub(hub), m_channel(hub), m_queue(ChunkedTransfer::noDeviceText())
{
    connect(&m_queue, &TurnQueue::ended, this, &PavlinProfileWrites::ended);
}

PavlinProfileWrites *PavlinProfileWrites::of(DeviceHub *hub)
{
    return TurnQueue::childOf<PavlinProfileWrites>(hub, profileWritesName,
                                                   [hub] { return new PavlinProfileWrites(hub); });
}

bool PavlinProfileWrites::writeBlock(const QByteArray &block, int delayMs, QObject *context, Done done,
                                     std::function<void()> taken)
{
    // A block of exactly the limit is accepted, one byte more is not. On false, done is never
    // called, so the caller has to handle the refusal itself.
    if (block.size() > PavlinConfigManager::totalDataLength)
        return false;
    QPointer<PavlinProfileWrites> self(this);
    const Operation write = [block](PavlinKeyboardChannel &channel, const KeyboardTarget &keyboard, Done end) {
        // An empty block sends nothing yet ends as a success, so taken still runs. It waits for
        // its turn and the delay like any other block.
        if (block.isEmpty())
            return end(true, {});
        const auto framing = PavlinKeyboardChannel::framing(kProfileReadData, kProfileWriteData, 0, PavlinConfigManager::supportSize);
        // A false return is taken to mean the write never started, so the end is reported here;
        // otherwise the queue would wait for it indefinitely.
        if (!channel.write(keyboard, framing, block, false, profileWriteEnding(end)))
            end(false, ChunkedTransfer::noDeviceText());
    };
    Operation operation = write;
    // The delay is part of the operation, so it starts counting when the turn comes, not when the
    // write is asked for, and later writes wait behind it. The timer's id stays in m_delay so that
    // settle can cancel it.
    if (delayMs > 0) {
        operation = [self, write, delayMs](PavlinKeyboardChannel &channel, const KeyboardTarget &keyboard, Done end) {
            self->m_delay = self->m_hub->scheduler()->schedule(delayMs, [self, write, keyboard, end] {
                if (!self)
                    return;
                // Forgotten before the write starts: the timer has fired, and an empty block ends
                // at once, which must not find a spent id to cancel.
                self->m_delay.reset();
                write(self->m_channel, keyboard, end);
            }, self.data());
            Q_UNUSED(channel);
        };
    }
    return enqueue(std::move(operation), context, std::move(done), std::move(taken));
}

bool PavlinProfileWrites::writePacket(const QByteArray &packet, QObject *context, Done done,
                                      std::function<void()> taken)
{
    const Operation operation = [packet](PavlinKeyboardChannel &channel, const KeyboardTarget &keyboard, Done end) {
        if (!channel.request(keyboard, packet, profileWriteEnding(end)))
            end(false, ChunkedTransfer::noDeviceText());
    };
    return enqueue(operation, context, std::move(done), std::move(taken));
}

bool PavlinProfileWrites::writeLightArea(const QByteArray &erase, const QByteArray &theme, QObject *context, Done done,
                                         const KeyboardTarget &keyboard)
{
    QPointer<PavlinProfileWrites> self(this);
    const auto framing = PavlinKeyboardChannel::framing(kProfileReadColour, kProfileWriteColour);
    // The area as the keyboard holds it is read first; when the theme is
    // not taken after the erase, that is written back (erased again, then
    // its bytes), and the theme's failure is what is told. An area that
    // could not be read is cleared all the same: nothing is put back then.
    const Operation operation = [self, erase, theme, framing](PavlinKeyboardChannel &channel,
                                                              const KeyboardTarget &keyboard, Done end) {
        // Used for both the theme and the restore, so bytes go out only after an acknowledged
        // erase. A failed erase ends the step with its own error and writes nothing.
        const auto eraseThen = [self, keyboard, erase](const QByteArray &bytes, Done then) {
            if (!self)
                return then(false, ChunkedTransfer::noDeviceText());
            const bool sent = self->m_channel.request(keyboard, erase, [self, keyboard, bytes, then](
                                                                           const ChunkedTransfer::WriteResult &erased) {
                if (!erased)
                    return then(false, erased.error());
                if (!self)
                    return then(false, ChunkedTransfer::noDeviceText());
                // The channel is free again once its completion runs.
                const auto framing = PavlinKeyboardChannel::framing(kProfileReadColour, kProfileWriteColour);
                if (!self->m_channel.write(keyboard, framing, bytes, false, profileWriteEnding(then)))
                    then(false, ChunkedTransfer::noDeviceText());
            });
            if (!sent)
                then(false, ChunkedTransfer::noDeviceText());
        };
        const auto cleared = [eraseThen, theme, end](const std::optional<QByteArray> &before) {
            // Example: the old bytes were read, the erase succeeds and the theme fails with error
            // E. The area is erased again, the old bytes are written, and end gets (false, E) even
            // if the restore succeeds. A failed first erase takes the same path.
            eraseThen(theme, [eraseThen, before, end](bool ok, const QString &error) {
                if (ok || !before)
                    return end(ok, error);
                eraseThen(*before, [end, error](bool, const QString &) { end(false, error); });
            });
        };
        // Reads as many bytes as the theme will overwrite. A failed read passes nullopt, which
        // turns the restore off but does not stop the write.
        const bool reading = channel.read(keyboard, framing, quint32(theme.size()),
                                          [cleared](const ChunkedTransfer::ReadResult &r) {
                                              cleared(r ? std::optional(*r) : std::nullopt);
                                          });
        if (!reading)
            end(false, ChunkedTransfer::noDeviceText());
    };
    return enqueue(operation, context, std::move(done), {}, keyboard);
}

bool PavlinProfileWrites::enqueue(Operation operation, QObject *context, Done done, std::function<void()> taken,
                                  const KeyboardTarget &to)
{
    // The write goes to the keyboard named (else the one shown as it is
    // asked for), when its turn comes too (or fails as that keyboard's
    // loss).
    const KeyboardTarget keyboard = to.isTaken() ? to : KeyboardTarget::connectedOn(m_hub);
    // Nothing is queued here and done is not called; false is the only notice.
    if (!m_hub || !keyboard.device())
        return false;
    QPointer<PavlinProfileWrites> self(this);
    // The keyboard's answer slots are shared with the macro operations and
    // the colour write: the write goes out once it has its turn.
    const TurnQueue::Start start = [self, keyboard, operation = std::move(operation)](const TurnQueue::End &end) {
        if (!self)
            return end(false, ChunkedTransfer::noDeviceText());
        // Checked again because the keyboard may have gone while the write waited. This time the
        // write is already queued, so the loss is reported through end.
        if (!keyboard.device())
            return end(false, KeyboardConfigLink::deviceLostText());
        operation(self->m_channel, keyboard, end);
    };
    m_queue.run({
        .start = PavlinAnswerTurn::inTurn(m_hub, keyboard, this, start),
        .settle = [self, taken = std::move(taken)](bool ok, const QString &error) {
            if (self)
                self->settle(ok, error, taken);
        },
        .context = context,
        .done = std::move(done),
        .unheardFailure = [](const QString &error) {
            Hud::shared()->showToast(L(writeFailedText()) + QStringLiteral(": ") + L(error), nullptr);
        },
    });
    return true;
}

void PavlinProfileWrites::settle(bool ok, const QString &error, const std::function<void()> &taken)
{
    // m_delay is still set only when the write ended before its timer fired. Without the cancel,
    // the block would go out after its end had been told, during another write's turn.
    if (m_delay && m_hub)
        m_hub->scheduler()->cancel(*m_delay);
    m_delay.reset();
    if (!ok)
        debugLog() << "配置写入失败: " + error;
    if (ok && taken)
        taken();
}
