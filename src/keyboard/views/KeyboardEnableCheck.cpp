#include "keyboard/views/KeyboardEnableCheck.h"

#include "device/HIDManager.h"
#include "device/PavlinKBDevice.h"
#include "gamepad/ChunkedTransfer.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/KeyboardPacket.h"
#include "kit/KOpenConfigView.h"
#include "platform/HidBackend.h"
#include "platform/Logging.h"

#include <QWidget>

// --- KeyboardRequest ----------------------------------------------------------

KeyboardRequest::KeyboardRequest(HIDManager *hub, QObject *parent) : QObject(parent), m_hub(hub) {}

KeyboardRequest::~KeyboardRequest() { cancel(); }

bool KeyboardRequest::send(const QByteArray &packet, Completion completion, int timeoutMs)
{
    cancel();
    HIDManager *hub = m_hub.data();
    PavlinKBDevice *device = hub ? hub->connectedPavlinKBDevice.get() : nullptr;
    if (!device || device->isRemoved() || packet.size() < PavlinHeader::size || !hub->backend())
        return false;
    m_deviceId = device->deviceId();
    m_cmd = quint8(packet.at(0));
    m_completion = std::move(completion);
    m_connections.append(connect(hub->backend(), &HidBackend::inputReport, this, &KeyboardRequest::handleReport));
    m_connections.append(connect(hub->backend(), &HidBackend::deviceRemoved, this, [this](qint32 id) {
        if (id == m_deviceId)
            finish(std::unexpected(KeyboardConfigLink::deviceLostText()));
    }));
    m_timer = hub->scheduler()->schedule(timeoutMs, [this] {
        m_timer.reset();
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

void KeyboardRequest::handleReport(qint32 id, const QByteArray &report)
{
    if (id != m_deviceId || !m_completion)
        return;
    const auto reply = KeyboardReply::parse(report);
    if (!reply)
        return;
    if (reply->isError() && reply->header.cmdParams == m_cmd)
        finish(std::unexpected(KeyboardConfigLink::errorReplyText()));
    else if (reply->acknowledges(PavlinCmd(m_cmd)))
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
    if (done)
        done(result);
}

// --- KeyboardEnableCheck ------------------------------------------------------

KeyboardEnableCheck::KeyboardEnableCheck(HIDManager *hub, QWidget *host)
    : QObject(host), m_hub(hub), m_host(host), m_request(hub, this)
{
}

QByteArray KeyboardEnableCheck::readRequest()
{
    PavlinHeader h = PavlinHeader::command(PavlinCmd::KEYBOARD_READ_DATA_CMD);
    h.len = 1;
    h.offset = enableOffset;
    return h.toBytes();
}

void KeyboardEnableCheck::holdOff()
{
    if (!m_hub)
        return;
    m_canShow = false;
    if (m_holdOff)
        m_hub->scheduler()->cancel(*m_holdOff);
    m_holdOff = m_hub->scheduler()->schedule(holdOffMs, [this] {
        m_holdOff.reset();
        m_canShow = true;
    }, this);
}

void KeyboardEnableCheck::schedule()
{
    if (!m_canShow || !m_hub || m_pendingRead)
        return;
    m_pendingRead = m_hub->scheduler()->schedule(readDelayMs, [this] {
        m_pendingRead.reset();
        read();
    }, this);
}

void KeyboardEnableCheck::read()
{
    if (m_request.isWaiting())
        return;
    m_request.send(readRequest(), [this](const KeyboardRequest::Result &r) {
        if (!r || r->isEmpty()) {
            const QString error = r ? ChunkedTransfer::noAnswerText() : r.error();
            debugLog() << (QStringLiteral("读取失败: ") + error);
            emit checked(std::unexpected(error));
            return;
        }
        const quint8 enable = quint8(r->at(0));
        if (enable == 0)
            showOpenConfigOverlay();
        emit checked(enable);
    });
}

void KeyboardEnableCheck::showOpenConfigOverlay()
{
    if (!m_host || m_overlay)
        return;
    QWidget *window = m_host->window();
    auto *overlay = new KKBOpenConfigView(window);
    overlay->updateKeyboardImage();
    overlay->showOver(window);
    m_overlay = overlay;
}
