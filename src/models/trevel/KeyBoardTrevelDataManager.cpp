#include "models/trevel/KeyBoardTrevelDataManager.h"

#include "device/ByteReader.h"
#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"
#include "platform/HidBackend.h"

namespace {

constexpr qsizetype trevelUpdateReplyMin = 19, commandReplyMin = 10, versionReplyMin = 61;
constexpr qsizetype headerAt = 2, payloadAt = 18;

quint8 trevelByteAt(const QByteArray &r, qsizetype i) { return i < r.size() ? quint8(r.at(i)) : 0; }

} // namespace

DeviceHub *KeyBoardTrevelDataManager::hub() const
{
    return m_hub;
}

KeyBoardTrevelDataManager *KeyBoardTrevelDataManager::of(DeviceHub *hub)
{
    if (!hub)
        hub = DeviceHub::shared();
    if (!hub)
        return nullptr;
    if (auto *found = hub->findChild<KeyBoardTrevelDataManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new KeyBoardTrevelDataManager(hub);
}

KeyBoardTrevelDataManager::KeyBoardTrevelDataManager(DeviceHub *hub)
    : QObject(hub), m_hub(hub), m_keyboard(SNorrowKBDataManager::of(hub))
{
    QPointer<KeyBoardTrevelDataManager> self(this);
    hub->registerDataManager(DataManagerFamily::TrevelKB, [self](const QByteArray &report) {
        if (self)
            self->handleInputReport(report);
    });
    if (HidBackend *backend = hub->backend()) {
        connect(backend, &HidBackend::deviceRemoved, this, [this](qint32) {
            // Nothing answers a waiter once its keyboard is gone.
            if (!m_keyboard || !m_keyboard->isConnected())
                failAll(deviceLostText());
        });
    }
}

KeyBoardTrevelDataManager::~KeyBoardTrevelDataManager()
{
    if (m_hub) {
        for (auto &[token, p] : m_pending)
            m_hub->scheduler()->cancel(p.timer);
        if (m_current)
            m_hub->scheduler()->cancel(m_current->timer);
        m_hub->unregisterDataManager(DataManagerFamily::TrevelKB);
    }
}

// --- Input ----------------------------------------------------------------------------

void KeyBoardTrevelDataManager::handleInputReport(const QByteArray &report)
{
    if (report.size() < 3)
        return;
    if (isUpdating)
        parseUpdateReply(report);
    else
        parseCommandReply(report);
}

void KeyBoardTrevelDataManager::parseUpdateReply(const QByteArray &report)
{
    if (report.size() < trevelUpdateReplyMin || trevelByteAt(report, 1) != 5)
        return;
    const auto header = GamepadHeader::fromBytes(QByteArrayView(report).sliced(headerAt, 16));
    if (!header)
        return;
    if (onUpdateResponse)
        onUpdateResponse(*header, report.mid(payloadAt, header->len));
}

void KeyBoardTrevelDataManager::parseCommandReply(const QByteArray &report)
{
    const qsizetype n = report.size();
    if (n < commandReplyMin)
        return;
    const bool longForm = trevelByteAt(report, 1) == 5;
    // The version reply: the keyboard reply hub's version waiter takes it.
    if (longForm && trevelByteAt(report, 4) == 0x21 && n >= versionReplyMin) {
        if (m_keyboard)
            m_keyboard->parseCommandReply(report);
        return;
    }
    // A 16-byte-header answer (packet kind 5 only: an 8-byte reply such as
    // a live key report never reaches these waiters).
    if (longForm && n >= payloadAt && hasWaiters()) {
        ByteReader r(QByteArrayView(report).sliced(headerAt));
        r.skip(2);
        const quint16 cmdParam = r.u16();
        r.skip(8);
        const ResponseToken token{cmdParam, r.u32()};
        const QByteArray payload = report.mid(payloadAt);
        if (auto it = m_pending.find(token); it != m_pending.end()) {
            Pending p = std::move(it->second);
            m_pending.erase(it);
            return end(std::move(p), payload);
        }
        // An answer at another offset still ends the one waiter of its command.
        auto match = m_pending.end();
        int matches = 0;
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
            if (it->first.cmdParam == cmdParam) {
                match = it;
                ++matches;
            }
        if (matches == 1) {
            Pending p = std::move(match->second);
            m_pending.erase(match);
            return end(std::move(p), payload);
        }
        if (m_current) {
            Pending p = std::move(*m_current);
            m_current.reset();
            return end(std::move(p), payload);
        }
    }
    // An answer the keyboard still owes to a request of the keyboard reply
    // hub that has ended (another sending of a packet answered once)
    // answers nothing now: the request out is answered by its own.
    if (m_keyboard && m_keyboard->dropOwed(report))
        return;
    if (m_keyboard)
        m_keyboard->parseCommandReply(report);
}

// --- Waiters ---------------------------------------------------------------------------

void KeyBoardTrevelDataManager::end(Pending p, const Result &result)
{
    if (p.timer && m_hub)
        m_hub->scheduler()->cancel(p.timer);
    if (p.done)
        p.done(result);
}

void KeyBoardTrevelDataManager::failAll(const QString &reason)
{
    std::vector<Pending> ended;
    for (auto &[token, p] : m_pending)
        ended.push_back(std::move(p));
    m_pending.clear();
    if (m_current)
        ended.push_back(std::move(*m_current));
    m_current.reset();
    for (Pending &p : ended)
        end(std::move(p), std::unexpected(reason));
}

quint64 KeyBoardTrevelDataManager::arm(std::optional<ResponseToken> token, int timeoutMs)
{
    const quint64 serial = ++m_serial;
    QPointer<KeyBoardTrevelDataManager> self(this);
    return m_hub->scheduler()->schedule(timeoutMs, [self, token, serial] {
        if (!self)
            return;
        std::optional<Pending> p;
        if (token) {
            auto it = self->m_pending.find(*token);
            if (it != self->m_pending.end() && it->second.serial == serial) {
                p = std::move(it->second);
                self->m_pending.erase(it);
            }
        } else if (self->m_current && self->m_current->serial == serial) {
            p = std::move(*self->m_current);
            self->m_current.reset();
        }
        if (p) {
            p->timer = 0;
            self->end(std::move(*p), std::unexpected(noAnswerText()));
        }
    }, this);
}

void KeyBoardTrevelDataManager::sendPacket(const QByteArray &packet, bool withModeByte, Waiter done, int timeoutMs)
{
    std::optional<ResponseToken> token;
    if (packet.size() == 1) {
        token = ResponseToken{quint8(packet.at(0)), 0};
    } else if (packet.size() >= 16) {
        ByteReader r(packet);
        const quint16 cmd = r.u16();
        r.skip(10);
        token = ResponseToken{cmd, r.u32()};
    }
    Pending p;
    p.done = std::move(done);
    p.timer = arm(token, timeoutMs);
    p.serial = m_serial;
    const quint64 serial = p.serial;
    std::optional<Pending> replaced;
    if (token) {
        if (auto it = m_pending.find(*token); it != m_pending.end()) {
            replaced = std::move(it->second);
            m_pending.erase(it);
        }
        m_pending[*token] = std::move(p);
    } else {
        replaced = std::move(m_current);
        m_current = std::move(p);
    }
    if (replaced)
        end(std::move(*replaced), std::unexpected(replacedText()));

    PavlinKBDevice *d = m_keyboard ? m_keyboard->device() : nullptr;
    if (d && d->writePadded(PavlinKBDevice::trevelPrefix(packet, withModeByte) + packet))
        return;
    // Nothing went out: the waiter ends now.
    std::optional<Pending> unsent;
    if (token) {
        if (auto it = m_pending.find(*token); it != m_pending.end() && it->second.serial == serial) {
            unsent = std::move(it->second);
            m_pending.erase(it);
        }
    } else if (m_current && m_current->serial == serial) {
        unsent = std::move(*m_current);
        m_current.reset();
    }
    if (unsent)
        end(std::move(*unsent), std::unexpected(noDeviceText()));
}
