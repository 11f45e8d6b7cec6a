#include "macro/KeyboardFlashTransport.h"

#include "platform/HidBackend.h"
#include "platform/Logging.h"

QByteArray KeyboardFlashTransport::buildCommand(quint8 cmd, const QByteArray &data)
{
    QByteArray r;
    r.append(char(0x81));
    r.append(char(0x04));
    switch (cmd) {
    case ERASE_4K:
        r.append(QByteArray::fromHex("05000000"));
        r.append(data);
        break;
    case KEY_REPORT_ENABLE:
        r.append(char(0x08));
        r.append(data.isEmpty() ? char(0) : data.at(0));
        r.append(QByteArray(3, '\0'));
        break;
    default:
        r.append(data);
        break;
    }
    if (r.size() < 64)
        r.append(QByteArray(64 - r.size(), '\0'));
    return r.left(64);
}

HidKeyboardFlashTransport::HidKeyboardFlashTransport(HidBackend *backend, qint32 deviceId, QObject *parent)
    : KeyboardFlashTransport(parent), m_backend(backend), m_id(deviceId)
{
    if (backend)
        connect(backend, &HidBackend::inputReport, this, &HidKeyboardFlashTransport::onInput);
}

bool HidKeyboardFlashTransport::isConnected() const
{
    return m_backend && m_backend->device(m_id).has_value();
}

bool HidKeyboardFlashTransport::sendCommand(quint8 cmd, const QByteArray &data, quint32, quint32)
{
    if (!isConnected())
        return false;
    const QByteArray report = buildCommand(cmd, data);
    debugLog() << hexDump(report);
    return m_backend->writeOutputReport(m_id, report);
}

void HidKeyboardFlashTransport::onInput(qint32 id, const QByteArray &report)
{
    // Keyboard confirmations: 81 00 03 <command>.
    if (id != m_id || report.size() < 4 || quint8(report.at(2)) != 0x03)
        return;
    const quint8 cmd = quint8(report.at(3));
    if (cmd == ERASE_4K)
        emit eraseCompleted();
    else if (cmd == WRITE_FLASH || cmd == WRITE_DATA)
        emit writeAcknowledged();
}
