#include "keyboard/views/KeyboardRequest.h"

#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"
#include "device/ChunkedTransfer.h"
#include "device/DeviceLine.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/KeyboardPacket.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "platform/HidBackend.h"

KeyboardRequest::KeyboardRequest(DeviceHub *hub, QObject *parent) : QObject(parent), m_hub(hub) {}

KeyboardRequest::~KeyboardRequest() { cancel(); }

KeyboardRequest *KeyboardRequest::ofHub(DeviceHub *hub, const QString &name)
{
    if (!hub)
        return nullptr;
    if (auto *found = hub->findChild<KeyboardRequest *>(name, Qt::FindDirectChildrenOnly))
        return found;
    auto *made = new KeyboardRequest(hub, hub);
    made->setObjectName(name);
    return made;
}

void KeyboardRequest::runInTurn(const KeyboardTarget &keyboard, TurnStart start, TurnFinished finished)
{
    const quint64 ask = ++m_asked;
    ++m_turnsOpen;
    QPointer<KeyboardRequest> self(this);
    PavlinAnswerTurn::inTurn(m_hub, keyboard, this, [ask, start = std::move(start)](const TurnQueue::End &end) {
        start(ask, end);
    })([self, finished = std::move(finished)](bool ok, const QString &error) {
        if (self) {
            --self->m_turnsOpen;
            emit self->ended();
        }
        if (finished)
            finished(ok, error);
    });
}

bool KeyboardRequest::send(const KeyboardTarget &keyboard, const QByteArray &packet, Completion completion,
                           int timeoutMs)
{
    cancel();
    DeviceHub *hub = m_hub.data();
    PavlinKBDevice *device = keyboard.device();
    if (!hub || !device || packet.size() < PavlinHeader::size || !hub->backend())
        return false;
    m_deviceId = device->deviceId();
    m_cmd = quint8(packet.at(0));
    // A read is answered with the place it read from; a write's
    // acknowledgement names only its command.
    m_readAt.reset();
    if (isRead(m_cmd))
        if (const auto header = PavlinHeader::fromBytes(packet.first(PavlinHeader::size)))
            m_readAt = header->offset;
    m_completion = std::move(completion);
    m_connections.append(connect(hub->backend(), &HidBackend::inputReport, this, &KeyboardRequest::handleReport));
    m_connections.append(connect(hub->backend(), &HidBackend::deviceRemoved, this, [this](qint32 id) {
        if (id == m_deviceId)
            finish(std::unexpected(KeyboardConfigLink::deviceLostText()));
    }));
    m_timer = hub->scheduler()->schedule(timeoutMs, [this] {
        m_timer.reset();
        oweLateAnswer();
        finish(std::unexpected(ChunkedTransfer::noAnswerText()));
    }, this);
    if (!device->writePadded(QByteArray::fromHex("8104") + packet)) {
        // Nothing could be written: the keyboard is as good as gone.
        m_completion = {};
        cancel();
        return false;
    }
    return true;
}

namespace {

// Whether `report` answers command `cmd`: its acknowledgement, or an error
// naming it.
bool answersCommand(const QByteArray &report, quint8 cmd)
{
    const auto reply = KeyboardReply::parse(report);
    return reply && ((reply->isError() && reply->header.cmdParams == cmd) || reply->acknowledges(PavlinCmd(cmd)));
}

} // namespace

bool KeyboardRequest::isRead(quint8 cmd)
{
    switch (PavlinCmd(cmd)) {
    case PavlinCmd::KEYBOARD_READ_DATA_CMD:
    case PavlinCmd::KEYBOARD_READ_FLASH_CMD:
    case PavlinCmd::KEYBOARD_RF_READ_KB_CONFIG_CMD:
    case PavlinCmd::KEYBOARD_READ_CUSTOM_COLOR_CMD:
    case PavlinCmd::KEYBOARD_READ_DYNAMIC_LIGHTING_STATE:
    case PavlinCmd::KEYBOARD_READ_QUORL_BUTTON_CMD:
        return true;
    default:
        return false;
    }
}

void KeyboardRequest::oweLateAnswer()
{
    // A read's late answer tells what the keyboard held at that place; a
    // later read of the same place may take it as its own (the keyboard
    // answers in order, so nothing was taken in between), a read of another
    // place never does. Only a write's late acknowledgement must never be
    // taken as another write's.
    if (!m_hub || m_deviceId < 0 || m_readAt)
        return;
    const quint8 cmd = m_cmd;
    m_owedOn = m_hub->line(m_deviceId);
    m_owedOn->owe([cmd](const QByteArray &report) { return answersCommand(report, cmd); },
                  m_hub->scheduler()->now() + lateAnswerMs);
}

void KeyboardRequest::handleReport(qint32 id, const QByteArray &report)
{
    if (id != m_deviceId || !m_completion)
        return;
    const auto reply = KeyboardReply::parse(report);
    if (!reply)
        return;
    // The answer of a request that timed out is nobody's.
    if (answersCommand(report, m_cmd) && m_hub && m_hub->takeOwedAnswer(id, report))
        return;
    if (reply->isError() && reply->header.cmdParams == m_cmd)
        finish(std::unexpected(KeyboardConfigLink::errorReplyText()));
    else if (reply->acknowledges(PavlinCmd(m_cmd)) && (!m_readAt || reply->header.offset == *m_readAt))
        finish(reply->payload);
}

void KeyboardRequest::cancel()
{
    if (m_timer && m_hub)
        m_hub->scheduler()->cancel(*m_timer);
    m_timer.reset();
    m_completion = {};
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

void KeyboardRequest::finish(const Result &result)
{
    Completion done = std::move(m_completion);
    cancel();
    if (!done)
        return;
    QPointer<KeyboardRequest> self(this);
    done(result);
    if (self)
        emit self->ended();
}

bool switchKeyReportsInTurn(DeviceHub *hub, const KeyboardTarget &keyboard, quint8 state,
                            KeyboardRequest::TurnFinished done)
{
    KeyboardRequest *request = KeyboardRequest::ofHub(hub, QStringLiteral("keyboardKeyReports"));
    if (!request || !keyboard.device())
        return false;
    QPointer<DeviceHub> h(hub);
    const KeyboardRequest::TurnStart start = [h, keyboard, state](quint64, const TurnQueue::End &end) {
        // A request of its own: two keyboards' switches, each in a turn of
        // its own line, may be out at once.
        auto *switchOut = h ? new KeyboardRequest(h, h) : nullptr;
        QByteArray packet(PavlinHeader::size, '\0');
        packet[0] = char(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD);
        packet[1] = char(state);
        const auto answered = [switchOut, end](const KeyboardRequest::Result &r) {
            switchOut->deleteLater();
            end(bool(r), r ? QString() : r.error());
        };
        const bool sent = switchOut && switchOut->send(keyboard, packet, answered);
        if (!sent) {
            delete switchOut;
            end(false, KeyboardConfigLink::deviceLostText());
        }
    };
    request->runInTurn(keyboard, start, std::move(done));
    return true;
}
