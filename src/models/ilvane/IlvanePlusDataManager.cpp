/*
 * Gives the shared request transport its packet prefixes by role and runs the home card's edition
 * query on top of it. showEditionOnCard lets the two controller kinds through, queryEdition sends
 * the fixed request and waits for the matching reply, and editionOf takes the number out of it. A
 * failed request or a short answer ends the path quietly, so the card then stays as it was.
 */
#include "models/ilvane/IlvanePlusDataManager.h"

#include "app/ModelRegistry.h"
#include "device/DeviceHub.h"

IlvanePlusDataManager::IlvanePlusDataManager(QObject *parent) : HidRequestTransport(rules(), parent) {}

HidRequestRules IlvanePlusDataManager::rules()
{
    const QByteArray controller = QByteArray::fromHex("8105");
    const QByteArray receiver = QByteArray::fromHex("8104");
    const QByteArray boot = QByteArray::fromHex("05");
    HidRequestRules r;
    const auto byKind = HidRequestRules::prefixByDeviceKind({
        {DeviceType::S_IlvanePlus, controller},
        {DeviceType::S_IlvanePlusBoot, boot},
        {DeviceType::S_IlvanePlusReceiver, receiver},
        {DeviceType::S_IlvanePlusReceiverBoot, boot},
        {DeviceType::S_Ilvane, controller},
        {DeviceType::S_IlvaneBoot, boot},
        {DeviceType::S_IlvaneReceiver, receiver},
        {DeviceType::S_IlvaneReceiverBoot, boot},
    });
    // The asGiven test comes first because the edition request brings its own leading bytes; a
    // lookup by kind would put 81 05 in front of 81 00 56.
    r.prefixFor = [byKind](quint8 packetKind, DeviceType kind) {
        return packetKind == asGiven ? QByteArray() : byKind(packetKind, kind);
    };
    r.replyHeaderAt = 2;
    r.awaitedRepliesOnly = true;
    return r;
}

QList<DeviceType> IlvanePlusDataManager::kinds()
{
    return {DeviceType::S_IlvanePlus, DeviceType::S_IlvanePlusBoot, DeviceType::S_IlvanePlusReceiver,
            DeviceType::S_IlvanePlusReceiverBoot, DeviceType::S_Ilvane, DeviceType::S_IlvaneBoot,
            DeviceType::S_IlvaneReceiver, DeviceType::S_IlvaneReceiverBoot};
}

IlvanePlusDataManager &IlvanePlusDataManager::shared()
{
    // Created at the first call and never deleted, so it stays usable while other statics are
    // destroyed at exit.
    static IlvanePlusDataManager *manager = new IlvanePlusDataManager;
    return *manager;
}

QByteArray IlvanePlusDataManager::editionRequest()
{
    return QByteArray::fromHex("810056").leftJustified(64, '\0');
}

std::optional<int> IlvanePlusDataManager::editionOf(const QByteArray &payload)
{
    // Byte 3 exists from 4 bytes up: an answer ending in 02 at byte 3 gives 2, a 3-byte one gives
    // nothing.
    if (payload.size() < 4)
        return std::nullopt;
    return quint8(payload.at(3));
}

quint64 IlvanePlusDataManager::queryEdition(const std::shared_ptr<GamepadDevice> &controller,
                                            std::function<void(int edition)> answered)
{
    return sendAwaiting(editionRequest(), asGiven, editionAnswer,
                        [answered = std::move(answered)](const Result &r) {
                            if (!r)
                                return;
                            if (const auto edition = editionOf(*r))
                                answered(*edition);
                        },
                        controller);
}

void IlvanePlusDataManager::showEditionOnCard(const std::shared_ptr<HomeQuery> &card)
{
    const DeviceType kind = card->entry().device;
    if (kind != DeviceType::S_IlvanePlus && kind != DeviceType::S_Ilvane)
        return;
    DeviceHub *h = hub();
    queryEdition(h ? h->entryController(kind, card->entry().deviceId) : nullptr, [card, kind](int edition) {
        // The callback keeps the card alive until the answer, so whether it is still the shown one
        // must be tested here and not when the request is sent.
        if (card->isCurrent())
            card->showTitleAndImage(kind, edition);
    });
}
