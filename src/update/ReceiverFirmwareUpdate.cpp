/*
 * Runs a receiver update from the image checks to the final signal. start() validates the images,
 * binds a new link, sends the mode request and starts the pause, whose callback hands over to the
 * engine. Failures after that point and the engine's own result all meet in end(), which lets only
 * the first of them through by way of m_running.
 */
#include "update/ReceiverFirmwareUpdate.h"

#include "update/ReceiverBootLink.h"
#include "update/ReceiverUpdateFraming.h"

#include "device/DeviceHub.h"
#include "device/KDeviceManager.h"
#include "device/ReceiverManager.h"
#include "platform/Logging.h"

ReceiverFirmwareUpdate::ReceiverFirmwareUpdate(DeviceHub *hub, QObject *parent) : QObject(parent), m_hub(hub)
{
    m_engine.setPolicy(ReceiverUpdateFraming::policy());
    // The engine's fraction is ignored in favour of its byte count. `progress` is looked up at
    // each call, so it may be set after construction.
    m_engine.progressCallback = [this](double) {
        if (progress)
            progress(m_engine.processedBytes());
    };
    m_pause.setSingleShot(true);
    if (hub) {
        m_engine.setScheduler(hub->scheduler());
        m_pause.setScheduler(hub->scheduler());
    }
}

ReceiverFirmwareUpdate::~ReceiverFirmwareUpdate()
{
    m_engine.setLink(nullptr);
}

bool ReceiverFirmwareUpdate::start()
{
    return start(KDeviceManager::shared().connectedDevice, m_hub ? m_hub->connectedGamepadDevice : nullptr);
}

bool ReceiverFirmwareUpdate::start(DeviceType kind, const std::shared_ptr<GamepadDevice> &receiver)
{
    // Only the new request is turned down; the run in progress keeps its state.
    if (m_running) {
        emit finished(false, BlockFirmwareEngine::busyText());
        return false;
    }
    QList<FirmwareModel> written = images;
    // An empty list stays empty here and is caught by the next check.
    if (kind == DeviceType::Merrow)
        written = written.mid(0, 1);
    // A file without images, or one that cannot be written whole, is
    // refused before the receiver is switched into its update mode.
    if (written.isEmpty()) {
        emit finished(false, noHeaderText());
        return false;
    }
    // A file that cannot be written whole is refused before the receiver
    // is switched into its update mode.
    if (const auto problem = BlockFirmwareEngine::imageProblem(written, 0)) {
        emit finished(false, *problem);
        return false;
    }
    // Detached before the assignment destroys the previous run's link, together with its
    // connections.
    m_engine.setLink(nullptr);
    m_link = std::make_unique<ReceiverBootLink>(m_hub.data(), receiver);
    if (!m_link->hasDevice()) {
        emit finished(false, BlockFirmwareEngine::deviceLostText());
        return false;
    }
    m_engine.setFraming(std::make_shared<ReceiverUpdateFraming>(m_hub ? &m_hub->receiverManager() : nullptr, kind));
    m_engine.setLink(m_link.get());
    m_engine.firmwareArray = written;
    // Set before the command goes out, because end() ignores failures while no run is marked as
    // active.
    m_running = true;
    if (m_hub)
        m_hub->receiverManager().setUpdateRunning(true);
    // The receiver is lost during the pause as well.
    connect(m_link.get(), &BlockFirmwareLink::linkLost, this, [this] {
        // Covers the time before the engine runs; from then on its completion callback reports the
        // end.
        if (m_running && !m_engine.isUpdating())
            end(false, BlockFirmwareEngine::deviceLostText());
    });
    connect(m_link.get(), &BlockFirmwareLink::sendFailed, this, [this] {
        if (m_running && !m_engine.isUpdating())
            end(false, BlockFirmwareEngine::sendFailedText());
    });
    // If sendFailed already ended the run during this call, the second end() does nothing and
    // finished() is still emitted once.
    if (!m_link->sendCommand(QByteArray::fromHex("00500100"))) {
        end(false, BlockFirmwareEngine::sendFailedText());
        return false;
    }
    m_pause.setCallback([this] {
        // A failure signalled inside sendCommand() can end the run before the pause even starts.
        if (!m_running)
            return;
        m_engine.startUpdate([this](bool success, const QString &message) { end(success, message); });
    });
    m_pause.start(modePauseMs);
    return true;
}

void ReceiverFirmwareUpdate::end(bool success, const QString &message)
{
    if (!m_running)
        return;
    // Cleared before finished() is emitted, so its listeners see isRunning() as false.
    m_running = false;
    m_pause.stop();
    debugLog() << "Receiver update ended:" << success << message;
    if (m_hub) {
        ReceiverManager &receiver = m_hub->receiverManager();
        receiver.setUpdateRunning(false);
        if (success)
            receiver.finishUpdate(m_link ? m_link->device() : nullptr);
    }
    emit finished(success, message);
}
