#include "models/snorrow/SNorrowKBSingleLightView.h"

#include "device/KData.h"
#include "keyboard/views/KeyboardColourBlock.h"
#include "kit/Hud.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBLightData.h"
#include "models/snorrow/SNorrowKBLightKBDownView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QPointer>

SNorrowKBSingleLightView::SNorrowKBSingleLightView(DeviceHub *hub, QWidget *parent, const SNorrowKBPages &pages)
    : KeyboardLightView(hub, new SNorrowKBLightKBDownView(hub, nullptr, pages), parent), m_pages(pages)
{
    setObjectName(pages.name + QStringLiteral("SingleLightView"));
    m_keyGrid = static_cast<SNorrowKBLightKBDownView *>(grid());
    m_keyGrid->isBusy = [this] { return m_reading || isWriting(); };
}

SNorrowKBSingleLightView::~SNorrowKBSingleLightView()
{
    if (m_reading || isWriting())
        Hud::shared()->hideLoading();
}

QStringList SNorrowKBSingleLightView::sNorrowEffectKeys()
{
    return {QStringLiteral("关闭"), QStringLiteral("固定"), QStringLiteral("呼吸")};
}

void SNorrowKBSingleLightView::showEvent(QShowEvent *event)
{
    // The grid follows the keyboard's Command key: its key reports count.
    KSaveKeyData::shared().isStopDealKey = false;
    KeyboardLightView::showEvent(event);
}

SNorrowKBDataManager *SNorrowKBSingleLightView::data() const
{
    return m_pages.dataOf(hub());
}

void SNorrowKBSingleLightView::readCustomColors()
{
    SNorrowKBDataManager *d = data();
    if (!d || !d->isConnected() || m_reading || isWriting())
        return;
    m_reading = true;
    Hud::shared()->showLoading(this);
    QPointer<SNorrowKBSingleLightView> self(this);
    auto failed = [self](const QString &what) {
        if (!self)
            return;
        self->m_reading = false;
        Hud::shared()->hideLoading();
        Hud::shared()->showToast(L(QStringLiteral("灯光读取失败")) + u' ' + L(what), self);
    };
    d->request(SNorrowKBDataManager::Reply::KeyReports, sNorrowPacket(0x08, 0), [self, failed](
                                                                                     const SNorrowKBDataManager::Result &off) {
        if (!self)
            return;
        if (!off && off.error() == SNorrowKBDataManager::replacedText()) {
            // The page was left and shown again meanwhile (a language
            // switch): the switch it sent took this one over; read afresh.
            self->m_reading = false;
            Hud::shared()->hideLoading();
            if (self->isSelfShow())
                self->readCustomColors();
            return;
        }
        if (!off)
            return failed(SNorrowKBDataManager::noAnswerText());
        SNorrowKBLightDataReadManager reader(self->data(),
                                             SNorrowKBLightDataReadManager::blockSizeOf(self->edition()));
        reader.readNextChunk([self, failed](bool ok, const QByteArray &block) {
            if (!self)
                return;
            if (!ok)
                return failed(SNorrowKBDataManager::noAnswerText());
            self->m_reading = false;
            Hud::shared()->hideLoading();
            if (block.size() < SNorrowKBLightDataReadManager::blockSizeOf(self->edition()))
                return;
            if (!self->isSelfShow()) {
                // Left meanwhile: nothing to adopt or write back.
                self->data()->switchKeyReports(false, {});
                return;
            }
            const auto theme = parseCustomColorBlock(block, self->edition());
            if (!theme || theme->colorFlag != 1)
                return; // key reports stay off until the next write
            self->adoptTheme(*theme);
            // The keyboard's own block goes back at once, which switches
            // key reports on again.
            self->applyColorToChosenKeys();
        });
    });
}

bool SNorrowKBSingleLightView::startWriteChain()
{
    SNorrowKBDataManager *d = data();
    if (!d || !d->isConnected())
        return false;
    Hud::shared()->showLoading(this);
    QPointer<SNorrowKBSingleLightView> self(this);
    d->switchKeyReports(true, [self](bool off) {
        if (!self)
            return;
        if (!off)
            return self->finishLightDataTransfer(SNorrowKBDataManager::noAnswerText());
        const QByteArray flag = sNorrowPacket(quint8(PavlinCmd::KEYBOARD_WRITE_RESERVE2_DATA_CMD), 0,
                                              QByteArray(1, '\1'), KeyboardColourBlock::ledCustomEnableOffset);
        self->data()->request(SNorrowKBDataManager::Reply::Reserve2, flag, [self](const SNorrowKBDataManager::Result &r) {
            if (!self)
                return;
            if (!r)
                return self->finishLightDataTransfer(r.error());
            if (!self->isSelfShow())
                return self->finishLightDataTransfer({});
            const QByteArray erase = sNorrowPacket(quint8(PavlinCmd::KEYBOARD_ERASE_CUSTOM_COLOR_4K_CMD), 0, {}, 0, 1);
            self->data()->request(SNorrowKBDataManager::Reply::EraseColour, erase,
                                  [self](const SNorrowKBDataManager::Result &e) {
                                      if (!self)
                                          return;
                                      if (!e)
                                          return self->finishLightDataTransfer(e.error());
                                      // The block is erased: it is written whole now,
                                      // also when the page was left meanwhile.
                                      self->blockErased();
                                      self->writeColourBlock();
                                  });
        });
    });
    return true;
}

void SNorrowKBSingleLightView::writeColourBlock()
{
    LEDCustomTheme &theme = editedTheme();
    theme.isDone = 1;
    theme.colorFlag = 1;
    LEDCustomTheme block = theme;
    block.color = theme.color.leftJustified(3 * LEDCustomTheme::colourKeyCount(edition()), '\0', true);
    SNorrowKBLightDataUpdater updater(data(), block);
    QPointer<SNorrowKBSingleLightView> self(this);
    updater.writeNextChunk([self](bool ok) {
        if (!self)
            return;
        if (!ok)
            return self->finishLightDataTransfer(SNorrowKBDataManager::noAnswerText());
        SNorrowKBDataManager *d = self->data();
        if (!d || !d->isConnected())
            return self->finishLightDataTransfer(SNorrowKBDataManager::noAnswerText(), false);
        // The last step: key reports on again, acknowledged.
        d->switchKeyReports(false, [self](bool on) {
            if (!self)
                return;
            if (!on)
                return self->finishLightDataTransfer(SNorrowKBDataManager::noAnswerText(), false);
            // The whole chain succeeded: the keyboard shows per-key lighting.
            KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 1;
            self->finishLightDataTransfer({}, false);
        });
    });
}

bool SNorrowKBSingleLightView::readBlockBack(ReadBack done)
{
    SNorrowKBDataManager *d = data();
    if (!d || !d->isConnected())
        return false;
    SNorrowKBLightDataReadManager reader(d, SNorrowKBLightDataReadManager::blockSizeOf(edition()));
    reader.readNextChunk([done = std::move(done)](bool ok, const QByteArray &block) {
        if (ok)
            done(block, {});
        else
            done(std::nullopt, SNorrowKBDataManager::noAnswerText());
    });
    return true;
}

void SNorrowKBSingleLightView::finishLightDataTransfer(const QString &error, bool reportsBackOn)
{
    debugLog() << QStringLiteral("完成！！！") << error;
    Hud::shared()->hideLoading();
    if (SNorrowKBDataManager *d = data(); reportsBackOn && d && d->isConnected())
        d->switchKeyReports(false, {});
    chainEnded(error);
}
