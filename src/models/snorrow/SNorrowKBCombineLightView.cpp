#include "models/snorrow/SNorrowKBCombineLightView.h"

#include "device/ByteReader.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "keyboard/views/KeyLayoutPicture.h"
#include "models/snorrow/SNorrowKBConfigTransfer.h"
#include "models/snorrow/SNorrowKBDataManager.h"

SNorrowKBCombineLightView::SNorrowKBCombineLightView(DeviceHub *hub, QWidget *parent, const SNorrowKBPages &pages)
    : KeyboardLightEffectView(hub, parent), m_hub(hub ? hub : DeviceHub::shared()), m_pages(pages)
{
    setObjectName(pages.name + QStringLiteral("CombineLightView"));
    if (!pages.lightEffects.isEmpty()) {
        QList<LED_THEME_TYPE> effects;
        for (int e : pages.lightEffects)
            effects.append(LED_THEME_TYPE(e));
        setKeyboardEffects(effects, pages.fixedLightColours);
    }
    if (pages.presetKeyboardPicture) {
        auto *picture = new KeyLayoutPicture(pages.layout, LEDCustomTheme::colourKeyCount(pages.lightEdition));
        picture->setObjectName(pages.name + QStringLiteral("PresetPicture"));
        setPresetPicture(picture);
    }
}

void SNorrowKBCombineLightView::readEnableByte(KeyboardColourBlock::ByteDone done)
{
    // The byte of the block, through the family's configuration reads.
    SNorrowKBDataManager *data = m_pages.dataOf(m_hub);
    SPavlinConfigManager *config = data && data->isConnected() ? SPavlinConfigManager::of(data) : nullptr;
    if (!config)
        return done(std::nullopt, SNorrowKBError::deviceNotConnected().domain);
    config->readConfig(int(KeyboardMappingInfo::enableOffset), 1, [done](const SPavlinConfigManager::ReadResult &r) {
        if (!r)
            return done(std::nullopt, r.error().domain);
        if (r->isEmpty())
            return done(std::nullopt, QStringLiteral("ReadFailed"));
        done(quint8(r->at(0)), QString());
    });
}

void SNorrowKBCombineLightView::writeLedPacket(PavlinCmd cmd, const QByteArray &packet)
{
    if (m_pages.dataOf(m_hub)) {
        m_lightPackets.append(packet);
        sendNextLightPacket();
        return;
    }
    KeyboardLightEffectView::writeLedPacket(cmd, packet);
}

void SNorrowKBCombineLightView::sendNextLightPacket()
{
    SNorrowKBDataManager *data = m_pages.dataOf(m_hub);
    if (m_lightPacketOut || m_lightPackets.isEmpty() || !data)
        return;
    const QByteArray packet = m_lightPackets.takeFirst();
    ByteReader r(packet);
    const quint8 cmd = r.u8();
    r.u8();
    const quint8 len = r.u8();
    r.u8();
    const quint32 offset = r.u32();
    const QByteArray payload = packet.mid(8, len);
    using R = SNorrowKBDataManager::Reply;
    m_lightPacketOut = true;
    QPointer<SNorrowKBCombineLightView> self(this);
    data->request(cmd == 0xA8 ? R::Reserve2 : R::LightData, packet,
                  [self, offset, payload](const SNorrowKBDataManager::Result &answer) {
                      if (!self)
                          return;
                      self->m_lightPacketOut = false;
                      if (!answer)
                          self->m_lightPackets.clear();
                      self->lightWriteEnded(offset, payload, answer.has_value());
                      self->sendNextLightPacket();
                  });
}

const KeyboardMappingInfo &SNorrowKBCombineLightView::shownProfile() const
{
    return KSaveKeyData::shared().currentPavlinKbConfig;
}

void SNorrowKBCombineLightView::showEvent(QShowEvent *event)
{
    KeyboardLightEffectView::showEvent(event);
    // Key reports off; nothing waits for the acknowledgement.
    if (SNorrowKBDataManager *data = m_pages.dataOf(m_hub))
        data->send(sNorrowPacket(0x08, 0));
}
