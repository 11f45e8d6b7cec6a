/*
 * Adapts the shared keyboard light view to one keyboard family: the constructor fills in its
 * effects and picture, and the overrides tell the base class which profile is shown, which record
 * the keyboard holds, and how a packet is sent and answered. Hub traffic is wrapped in onKeyboard,
 * so that it goes to the page's keyboard even while another one is shown. The edited profile is
 * shared through KSaveKeyData.
 */
#include "models/snorrow/SNorrowKBCombineLightView.h"

#include "device/KeyboardHeld.h"

#include "device/PavlinKBDevice.h"

#include "device/ByteReader.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "keyboard/views/KeyLayoutPicture.h"
#include "models/snorrow/SNorrowKBConfigTransfer.h"
#include "models/snorrow/SNorrowKBDataManager.h"

SNorrowKBCombineLightView::SNorrowKBCombineLightView(DeviceHub *hub, QWidget *parent, const SNorrowKBPages &pages)
    : KeyboardLightEffectView(hub, parent), m_hub(hub ? hub : DeviceHub::shared()), m_pages(pages.openedOn(hub))
{
    setObjectName(pages.name + QStringLiteral("CombineLightView"));
    // With no effects listed by the family, the base class keeps its own choice.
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
    // The page's keyboard, whichever is shown now.
    SNorrowKBDataManager *data = m_pages.dataOf(m_hub);
    // done is called once on whichever path is taken: no connection, a failed read, an empty block
    // or the byte itself.
    m_pages.onKeyboard(data, [&] {
        SPavlinConfigManager *config = data && data->isConnected() ? SPavlinConfigManager::of(data) : nullptr;
        if (!config)
            return done(std::nullopt, SNorrowKBError::deviceNotConnected().domain);
        const auto read = [done](const SPavlinConfigManager::ReadResult &r) {
            if (!r)
                return done(std::nullopt, r.error().domain);
            // A read can succeed with no bytes; at(0) below needs at least one.
            if (r->isEmpty())
                return done(std::nullopt, QStringLiteral("ReadFailed"));
            done(quint8(r->at(0)), QString());
        };
        config->readConfig(int(KeyboardMappingInfo::enableOffset), 1, read);
    });
}

QObject *SNorrowKBCombineLightView::ledWriteOwner() const
{
    // The light packets of the page's keyboard: another keyboard's packets
    // out do not hold these up.
    if (SNorrowKBDataManager *data = m_pages.dataOf(m_hub)) {
        QObject *owner = nullptr;
        // The owner is returned right after this call, so this relies on onKeyboard running the
        // work before it returns.
        m_pages.onKeyboard(data, [&] { owner = data->keyboardOwner(); });
        return owner;
    }
    return KeyboardLightEffectView::ledWriteOwner();
}

KeyboardLedWrites::Sender SNorrowKBCombineLightView::ledSender() const
{
    // The sender may be called after the hub or the keyboard has gone, so both are captured as
    // guarded pointers.
    QPointer<SNorrowKBDataManager> data = m_pages.dataOf(m_hub);
    if (!data)
        return KeyboardLightEffectView::ledSender();
    // To the page's keyboard, whichever is shown when the packet's turn
    // comes.
    QPointer<PavlinKBDevice> keyboard(m_pages.device(m_hub));
    return [data, keyboard](PavlinCmd cmd, const QByteArray &packet, const LedAnswer &done) {
        // With the hub gone the packet is answered as failed, so that whoever waits for done is
        // not left hanging.
        if (!data) {
            done(false);
            return true;
        }
        using R = SNorrowKBDataManager::Reply;
        data->onKeyboard(keyboard, [&] {
            // The reply kind has to match the command: the reserve2 write is paired with Reserve2,
            // every other command with LightData.
            data->request(cmd == PavlinCmd::KEYBOARD_WRITE_RESERVE2_DATA_CMD ? R::Reserve2 : R::LightData, packet,
                          [done](const SNorrowKBDataManager::Result &answer) { done(answer.has_value()); });
        });
        return true;
    };
}

const KeyboardMappingInfo &SNorrowKBCombineLightView::shownProfile() const
{
    return KSaveKeyData::shared().currentPavlinKbConfig;
}

// Returns a reference, so the fallback copy lives in a member. It is taken once; later edits of
// the shared profile do not reach it.
KeyboardMappingInfo &SNorrowKBCombineLightView::heldProfile()
{
    SNorrowKBDataManager *data = m_pages.dataOf(m_hub);
    if (KeyboardHeld *held = KeyboardHeld::find(data ? m_pages.device(m_hub) : nullptr); held && held->profile)
        return *held->profile;
    // Not read yet (the page opened on its own): what the page edits.
    if (!m_unheld)
        m_unheld = KSaveKeyData::shared().currentPavlinKbConfig;
    return *m_unheld;
}

void SNorrowKBCombineLightView::showEvent(QShowEvent *event)
{
    KeyboardLightEffectView::showEvent(event);
    // Key reports off; nothing waits for the acknowledgement.
    if (SNorrowKBDataManager *data = m_pages.dataOf(m_hub))
        m_pages.onKeyboard(data, [data] { data->send(sNorrowPacket(0x08, 0)); });
}
