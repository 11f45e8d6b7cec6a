/*
 * Moves the keyboard's configuration block and custom light area through PavlinKeyboardChannel,
 * and turns a block that was read into the profile the pages show. A read first waits for a turn
 * of its keyboard and holds it until the transfer ends; the two writers start on their channel at
 * once, so their callers arrange the order. Results come back through completions, and the parser
 * is a separate step the caller runs on the bytes.
 */
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "device/KeyboardHeld.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/KData.h"
#include "keyboard/KeyAssignmentNames.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "platform/Logging.h"

namespace {

constexpr quint8 kWriteData = 0x01, kReadData = 0x02, kWriteColour = 0x0E, kReadColour = 0x0F;

} // namespace

// --- PavlinConfigManager -------------------------------------------------------

PavlinConfigManager::PavlinConfigManager(DeviceHub *hub, QObject *parent)
    : QObject(parent), m_hub(hub), m_channel(hub)
{
}

PavlinConfigManager::~PavlinConfigManager()
{
    // A read out ends here unheard: the keyboard's next request goes on.
    if (const auto endTurn = std::exchange(m_endTurn, nullptr))
        endTurn(false, {});
}

bool PavlinConfigManager::readConfig(std::function<void(const ReadResult &)> completion)
{
    // The keyboard shown as the read is asked for, when its turn comes too.
    const KeyboardTarget keyboard = KeyboardTarget::connectedOn(m_hub);
    // isBusy() covers both stages: m_asked while the read waits for its turn, the channel once the
    // transfer runs.
    if (isBusy() || !keyboard.device())
        return false;
    m_asked = true;
    QPointer<PavlinConfigManager> self(this);
    const auto told = [completion](const ReadResult &r) {
        if (!r)
            debugLog() << "读取配置失败: " + r.error();
        if (completion)
            completion(r);
    };
    // In a turn of the keyboard (its answer slots and its line): what is
    // out on it, of any family, ends first, and what is asked meanwhile
    // waits for the read's end.
    PavlinAnswerTurn::inTurn(m_hub, keyboard, this, [self, keyboard, told](const TurnQueue::End &end) {
        // The turn has to be ended even with the manager gone, or requests queued behind it would
        // keep waiting.
        if (!self)
            return end(false, {});
        self->m_asked = false;
        self->m_endTurn = end;
        // Emptying m_endTurn before the call lets the turn end once only, whether the transfer or
        // the destructor gets there first.
        const auto endTurn = [self](bool ok, const QString &error) {
            if (self)
                if (const auto e = std::exchange(self->m_endTurn, nullptr))
                    e(ok, error);
        };
        const auto framing = PavlinKeyboardChannel::framing(kReadData, kWriteData, 0, supportSize);
        const bool sent = self->m_channel.read(keyboard, framing, totalDataLength,
                                               [told, endTurn](const ChunkedTransfer::ReadResult &r) {
                                                   // The completion runs while the turn is still held,
                                                   // so the block is handled before the turn is given
                                                   // up.
                                                   told(r);
                                                   endTurn(bool(r), r ? QString() : r.error());
                                               });
        if (!sent) {
            // Its keyboard gone while the read waited: nothing is read from
            // another.
            told(std::unexpected(KeyboardConfigLink::deviceLostText()));
            endTurn(false, {});
        }
    })([self](bool, const QString &) {
        // Left true, m_asked would make isBusy() refuse every later read.
        if (self)
            self->m_asked = false;
    });
    // True means only that the read was asked for; a keyboard lost during the wait is still
    // reported through the completion.
    return true;
}

bool PavlinConfigManager::parseConfigData(const QByteArray &data, const std::function<void()> &refresh, DeviceHub *hub)
{
    if (data.size() < totalDataLength)
        return false;
    const auto decoded = KeyboardMappingInfo::fromBytes(data);
    KeyboardHeld::shownProfile(hub) = decoded ? *decoded : KeyboardMappingInfo::defaultConfig();
    // The names come from the raw block, and both they and the profile are set before refresh,
    // which may read them.
    KeyNames::rebuildFromBlock(data);
    if (refresh)
        refresh();
    return true;
}

// --- PavlinWriteConfigManager --------------------------------------------------

PavlinWriteConfigManager::PavlinWriteConfigManager(DeviceHub *hub, QObject *parent)
    : QObject(parent), m_channel(hub)
{
}

// The length is given apart from the payload because some commands carry none: makePacket(0x0D, 1,
// 0) gives 0D 00 01 00 00 00 00 00.
QByteArray PavlinWriteConfigManager::makePacket(quint8 cmd, int length, quint32 offset, const QByteArray &payload)
{
    ByteWriter w;
    w.u8(cmd);
    w.u8(0);
    w.u8(quint8(length & 0xFF));
    w.u8(0);
    w.u32(offset);
    w.bytes(payload);
    return w.result();
}

bool PavlinWriteConfigManager::writeConfigData(const KeyboardTarget &keyboard, const QByteArray &data,
                                               Completion completion)
{
    if (data.size() > PavlinConfigManager::totalDataLength)
        return false;
    // Here the completion runs before the function returns, and the keyboard is not looked at.
    if (data.isEmpty()) {
        if (completion)
            completion(true, {});
        return true;
    }
    // A full block takes 29 packets: 28 of 54 bytes make 1512, and the last carries 20.
    const auto framing = PavlinKeyboardChannel::framing(kReadData, kWriteData, 0, PavlinConfigManager::supportSize);
    return m_channel.write(keyboard, framing, data, false, [completion](const ChunkedTransfer::WriteResult &r) {
        if (completion)
            completion(r.has_value(), r ? QString() : r.error());
    });
}

// --- Light area ----------------------------------------------------------------

PavlinLightDataUpdater::PavlinLightDataUpdater(DeviceHub *hub, const LEDCustomTheme &theme, QObject *parent)
    : QObject(parent), themeData(encodeTheme(theme)), m_channel(hub)
{
}

QByteArray PavlinLightDataUpdater::encodeTheme(const LEDCustomTheme &t)
{
    return t.toBytes();
}

// Sends the bytes encoded at construction; later changes to the theme need a new updater.
bool PavlinLightDataUpdater::writeNextChunk(const KeyboardTarget &keyboard, Completion completion)
{
    const auto framing = PavlinKeyboardChannel::framing(kReadColour, kWriteColour);
    return m_channel.write(keyboard, framing, themeData, false, [completion](const ChunkedTransfer::WriteResult &r) {
        if (completion)
            completion(r.has_value(), r ? QString() : r.error());
    });
}

