#include "emulator/EmulatedDevice.h"

#include "emulator/EmulatedHidBackend.h"

EmulatedDevice::EmulatedDevice(const HidDeviceInfo &info, QObject *parent) : QObject(parent), m_info(info) {}

EmulatedDevice::~EmulatedDevice()
{
    if (m_backend)
        m_backend->unplug(this);
}

void EmulatedDevice::injectReplyFault(int step, ReplyFault fault, int param,
                                      std::function<QByteArray(const QByteArray &)> mutate)
{
    m_replyFault = PendingReplyFault{step, fault, param, std::move(mutate)};
}

void EmulatedDevice::injectOutputFault(int step, OutputFault fault, int param)
{
    m_outputFault = PendingOutputFault{step, fault, param};
}

void EmulatedDevice::reply(const QByteArray &report)
{
    if (!m_backend || m_silent)
        return;
    ++m_replies;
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
    int latency = m_latencyMs;
    bool twice = false;
    if (m_replyFault && --m_replyFault->step == 0) {
        const PendingReplyFault f = *m_replyFault;
        m_replyFault.reset();
        switch (f.fault) {
        case ReplyFault::Drop:
            return;
        case ReplyFault::Duplicate:
            twice = true;
            break;
        case ReplyFault::Short:
            data.truncate(f.param);
            break;
        case ReplyFault::Late:
            latency += f.param;
            break;
        case ReplyFault::Corrupt:
            if (f.param >= 0 && f.param < data.size())
                data[f.param] = char(~quint8(data[f.param]));
            break;
        case ReplyFault::Mutate:
            if (f.mutate)
                data = f.mutate(data);
            break;
        }
    }
    m_backend->deliverInput(this, data, latency);
    if (twice && m_backend)
        m_backend->deliverInput(this, data, latency);
}

void EmulatedDevice::handleOutputReport(const QByteArray &) {}
void EmulatedDevice::handleSetFeature(const QByteArray &) {}
std::optional<QByteArray> EmulatedDevice::handleGetFeature(quint8, int) { return std::nullopt; }

bool EmulatedDevice::receiveOutput(const QByteArray &incoming)
{
    if (m_writesFail)
        return false;
    QByteArray report = incoming;
    if (m_outputFault && --m_outputFault->step == 0) {
        const PendingOutputFault f = *m_outputFault;
        m_outputFault.reset();
        switch (f.fault) {
        case OutputFault::Silent:
            m_silent = true;
            break;
        case OutputFault::Unplug:
            if (m_backend)
                m_backend->unplug(this);
            return false;
        case OutputFault::Fails:
            return false;
        case OutputFault::Corrupt:
            if (f.param >= 0 && f.param < report.size())
                report[f.param] = char(~quint8(report[f.param]));
            break;
        }
    }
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
