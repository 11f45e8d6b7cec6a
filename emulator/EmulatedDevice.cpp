#include "emulator/EmulatedDevice.h"

#include "emulator/EmulatedHidBackend.h"

EmulatedDevice::EmulatedDevice(const HidDeviceInfo &info, QObject *parent) : QObject(parent), m_info(info) {}

EmulatedDevice::~EmulatedDevice()
{
    if (m_backend)
        m_backend->unplug(this);
}

void EmulatedDevice::reply(const QByteArray &report)
{
    if (!m_backend || m_silent)
        return;
    if (m_dropCount > 0) {
        --m_dropCount;
        return;
    }
    QByteArray data = report;
    if (m_corruptCount > 0) {
        --m_corruptCount;
        if (m_corruptIndex >= 0 && m_corruptIndex < data.size())
            data[m_corruptIndex] = char(~quint8(data[m_corruptIndex]));
    }
    m_backend->deliverInput(this, data, m_latencyMs);
}

void EmulatedDevice::handleOutputReport(const QByteArray &) {}
void EmulatedDevice::handleSetFeature(const QByteArray &) {}
std::optional<QByteArray> EmulatedDevice::handleGetFeature(quint8, int) { return std::nullopt; }

bool EmulatedDevice::receiveOutput(const QByteArray &report)
{
    if (m_writesFail)
        return false;
    m_outputs.append(report);
    if (onOutput)
        onOutput(report);
    handleOutputReport(report);
    if (m_unplugAfter > 0 && --m_unplugAfter == 0 && m_backend) {
        m_unplugAfter = -1;
        m_backend->unplug(this);
    }
    return true;
}

bool EmulatedDevice::receiveSetFeature(const QByteArray &report)
{
    if (m_writesFail)
        return false;
    m_features.append(report);
    handleSetFeature(report);
    return true;
}

std::optional<QByteArray> EmulatedDevice::receiveGetFeature(quint8 reportId, int length)
{
    if (m_writesFail || m_silent)
        return std::nullopt;
    return handleGetFeature(reportId, length);
}
