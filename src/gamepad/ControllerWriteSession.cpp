#include "gamepad/ControllerWriteSession.h"

#include "device/ConfigTransferLink.h"
#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "platform/Logging.h"

#include <QCoreApplication>

namespace {

// A writer of the controller before goes once its writes have ended.
template <typename Writer>
void retireSessionWriter(Writer *writer)
{
    if (!writer->isBusy()) {
        writer->deleteLater();
        return;
    }
    debugLog() << "controller writes: the writes to the controller before end on their own";
    QObject::connect(writer, &Writer::idle, writer, &QObject::deleteLater);
}

} // namespace

ControllerWriteSession::ControllerWriteSession(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ControllerWriteSession"));
}

ControllerWriteSession &ControllerWriteSession::shared()
{
    if (DeviceHub *hub = DeviceHub::shared())
        return of(*hub);
    // No hub (tests of a page alone): one session for the application,
    // gone with it.
    static QPointer<ControllerWriteSession> loose;
    if (!loose)
        loose = new ControllerWriteSession(QCoreApplication::instance());
    return *loose;
}

ControllerWriteSession &ControllerWriteSession::of(DeviceHub &hub)
{
    if (auto *s = hub.findChild<ControllerWriteSession *>(QString(), Qt::FindDirectChildrenOnly))
        return *s;
    return *new ControllerWriteSession(&hub);
}

QString ControllerWriteSession::keyOf(const ControllerFieldProfile &p, const QString &linkTag)
{
    QStringList parts;
    const auto num = [&parts](quint64 v) { parts.append(QString::number(v, 16)); };
    num(p.blockLength);
    for (const ControllerFieldProfile::Place &place :
         {p.rumble, p.stickRanges, p.triggerRanges, p.specialFeatures, p.keyMap}) {
        num(place.base);
        num(place.slotStride);
    }
    num(p.featureCrc);
    num(quintptr(p.keys));
    num(quint64(p.resumePollAfterMs));
    num(reinterpret_cast<quintptr>(p.slotRecord));
    num(reinterpret_cast<quintptr>(p.keyMapRecord));
    num(p.squaredRumbleTest);
    num(p.saveAfterWrite);
    num(p.savedFields);
    parts.append(p.keyReportingSource);
    parts.append(linkTag);
    return parts.join(QLatin1Char('|'));
}

void ControllerWriteSession::followDevice()
{
    DeviceHub *hub = qobject_cast<DeviceHub *>(parent());
    const std::shared_ptr<GamepadDevice> now = hub ? hub->connectedGamepadDevice : nullptr;
    const std::shared_ptr<GamepadDevice> before = m_device.lock();
    if (now == before && (now || !m_hasDevice))
        return;
    // Another controller (or none): the writes of the one before are not
    // this one's.
    m_device = now;
    m_hasDevice = now != nullptr;
    m_line = std::make_shared<ControllerWriteLine>();
    const auto writers = std::exchange(m_writers, {});
    for (SlotFieldWriter *w : writers)
        retireSessionWriter(w);
    const auto macroWriters = std::exchange(m_macroWriters, {});
    for (ControllerMacroWriter *w : macroWriters)
        retireSessionWriter(w);
}

SlotFieldWriter &ControllerWriteSession::writer(const ControllerFieldProfile &profile, const QString &linkTag,
                                                const LinkMaker &makeLink)
{
    followDevice();
    const QString key = keyOf(profile, linkTag);
    if (SlotFieldWriter *w = m_writers.value(key))
        return *w;
    ConfigTransferLink *link = makeLink ? makeLink() : nullptr;
    auto *w = new SlotFieldWriter(profile, link, this);
    w->setLine(m_line);
    if (link)
        link->setParent(w); // the link lives as long as the writer that uses it
    m_writers.insert(key, w);
    connect(w, &SlotFieldWriter::idle, this, &ControllerWriteSession::writerIdle, Qt::QueuedConnection);
    return *w;
}

ControllerMacroWriter &ControllerWriteSession::macroWriter(const QString &linkTag,
                                                          const ControllerMacroWriter::LinkMaker &makeLink)
{
    followDevice();
    if (ControllerMacroWriter *w = m_macroWriters.value(linkTag))
        return *w;
    auto *w = new ControllerMacroWriter(makeLink, this);
    w->setLine(m_line);
    m_macroWriters.insert(linkTag, w);
    connect(w, &ControllerMacroWriter::idle, this, &ControllerWriteSession::writerIdle, Qt::QueuedConnection);
    return *w;
}

std::shared_ptr<ControllerWriteLine> ControllerWriteSession::line()
{
    followDevice();
    return m_line;
}

void ControllerWriteSession::afterWrites(std::function<void()> fn)
{
    if (!isBusy()) {
        runInTurn(std::move(fn));
        return;
    }
    m_afterWrites.append(std::move(fn));
}

void ControllerWriteSession::runInTurn(std::function<void()> fn)
{
    // Behind the writes out that are no writer's of this session (the
    // motion tab's): those hold the controller's line, not a writer.
    const std::shared_ptr<ControllerWriteLine> line = this->line();
    line->hold(this, [this, line, fn = std::move(fn)] {
        fn();
        line->letGo(this);
    });
}

void ControllerWriteSession::writerIdle()
{
    if (isBusy() || m_afterWrites.isEmpty())
        return;
    const auto waiting = std::exchange(m_afterWrites, {});
    for (const auto &fn : waiting)
        runInTurn(fn);
}

bool ControllerWriteSession::isBusy() const
{
    for (const SlotFieldWriter *w : m_writers)
        if (w->isBusy())
            return true;
    for (const ControllerMacroWriter *w : m_macroWriters)
        if (w->isBusy())
            return true;
    return false;
}
