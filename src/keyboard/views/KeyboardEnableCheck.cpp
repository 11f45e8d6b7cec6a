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
    if (!device || device->isRemoved())
        return false;
    m_link = new KeyboardConfigLink(device, hub->backend(), true, this);
    const qint32 id = device->deviceId();
    KeyboardConfigLink *link = m_link;
    connect(hub->backend(), &HidBackend::inputReport, link, [link, id](qint32 from, const QByteArray &report) {
        if (from == id)
            link->handleReport(report);
    });
    connect(link, &ConfigTransferLink::answered, this, [this](const QByteArray &payload) { finish(payload); });
    connect(link, &ConfigTransferLink::failed, this,
            [this](const QString &reason) { finish(std::unexpected(reason)); });
    m_completion = std::move(completion);
    if (!link->send(ConfigTransferLink::Request::Read, packet)) {
        // Nothing could be written: the keyboard is as good as gone.
        m_completion = {};
        link->deleteLater();
        m_link = nullptr;
        return false;
    }
    m_timer = hub->scheduler()->schedule(timeoutMs, [this] {
        m_timer.reset();
        finish(std::unexpected(ChunkedTransfer::noAnswerText()));
    }, this);
    return true;
}

void KeyboardRequest::cancel()
{
    if (m_timer && m_hub)
        m_hub->scheduler()->cancel(*m_timer);
    m_timer.reset();
    m_completion = {};
    if (m_link) {
        m_link->release();
        m_link->disconnect(this);
        m_link->deleteLater();
        m_link = nullptr;
    }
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
