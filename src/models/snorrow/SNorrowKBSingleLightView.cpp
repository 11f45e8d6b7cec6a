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

namespace {
// The block read and shown: per-key lighting on (A8 00 01 00 F9 05 00 00
// 01) unless the profile has it on already, then key reports on again;
// only once that is acknowledged does the profile mark per-key lighting on.
// A step refused or unanswered is told on the page while it is there.
void sNorrowShowPerKeyLighting(const QPointer<SNorrowKBDataManager> &d, const QPointer<QWidget> &page)
{
    const auto failed = [page](const QString &error) {
        Hud::shared()->hideLoading();
        if (page)
            Hud::shared()->showToast(L(QStringLiteral("灯光写入失败")) + u' ' + L(error), page);
    };
    const auto reportsOn = [d, failed](bool mark) {
        if (!d || !d->isConnected())
            return failed(SNorrowKBDataManager::noAnswerText());
        d->switchKeyReports(false, [mark, failed](bool on) {
            if (!on)
                return failed(SNorrowKBDataManager::noAnswerText());
            Hud::shared()->hideLoading();
            if (mark)
                KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 1;
        });
    };
    if (KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable == 1)
        return reportsOn(false);
    if (!d || !d->isConnected())
        return failed(SNorrowKBDataManager::noAnswerText());
    const QByteArray flag = sNorrowPacket(quint8(PavlinCmd::KEYBOARD_WRITE_RESERVE2_DATA_CMD), 0, QByteArray(1, '\1'),
                                          KeyboardColourBlock::ledCustomEnableOffset);
    d->request(SNorrowKBDataManager::Reply::Reserve2, flag, [d, failed, reportsOn](const SNorrowKBDataManager::Result &r) {
        if (!r) {
            failed(r.error());
            // Key reports go on again all the same.
            if (d && d->isConnected())
                d->switchKeyReports(false, {});
            return;
        }
        reportsOn(true);
    });
}
} // namespace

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
            const auto theme = parseCustomColorBlock(block, self->edition());
            const bool adopted = block.size() >= SNorrowKBLightDataReadManager::blockSizeOf(self->edition())
                                 && self->isSelfShow() && theme && theme->colorFlag == 1;
            // An adopted block keeps the overlay until key reports are on.
            if (!adopted)
                Hud::shared()->hideLoading();
            if (block.size() < SNorrowKBLightDataReadManager::blockSizeOf(self->edition()))
                return;
            if (!self->isSelfShow()) {
                // Left meanwhile: nothing to adopt or write back.
                self->data()->switchKeyReports(false, {});
                return;
            }
            if (!theme || theme->colorFlag != 1) {
                // No theme in the block: when an erase the keyboard took
                // left it so (unplugged during a write), the keys show what
                // it holds; nothing is written back. Key reports stay off
                // until the next write.
                if (theme)
                    self->adoptColours(*theme);
                return;
            }
            self->adoptTheme(*theme);
            // Shown, the block is not written again: key reports go on with
            // their own command, after per-key lighting is switched on when
            // the profile had the effects on (this editor chosen in their
            // place).
            sNorrowShowPerKeyLighting(self->data(), QPointer<QWidget>(self.data()));
        });
    });
}

bool SNorrowKBSingleLightView::canWrite() const
{
    SNorrowKBDataManager *d = data();
    return d && d->isConnected();
}

QObject *SNorrowKBSingleLightView::colourWriteOwner() const { return data(); }

namespace {
// The write's end: key reports back on (unless the chain's own last step
// already tried), then the outcome.
void sNorrowKeyColourWriteEnd(const QPointer<SNorrowKBDataManager> &d, const KeyColourWrite::Run &run,
                              const QString &error, bool reportsBackOn = true)
{
    debugLog() << QStringLiteral("完成！！！") << error;
    if (reportsBackOn && d && d->isConnected())
        d->switchKeyReports(false, {});
    run.done(error, std::nullopt);
}

// The block written whole in chunks once the erase was taken, then key
// reports on again.
void sNorrowWriteColourBlock(const QPointer<SNorrowKBDataManager> &d, LEDCustomTheme block, PavlinType edition,
                             const KeyColourWrite::Run &run)
{
    block.color = block.color.leftJustified(3 * LEDCustomTheme::colourKeyCount(edition), '\0', true);
    SNorrowKBLightDataUpdater updater(d, block);
    updater.writeNextChunk([d, run](bool ok) {
        if (!ok)
            return sNorrowKeyColourWriteEnd(d, run, SNorrowKBDataManager::noAnswerText());
        if (!d || !d->isConnected())
            return sNorrowKeyColourWriteEnd(d, run, SNorrowKBDataManager::noAnswerText(), false);
        // The last step: key reports on again, acknowledged.
        d->switchKeyReports(false, [d, run](bool on) {
            if (!on)
                return sNorrowKeyColourWriteEnd(d, run, SNorrowKBDataManager::noAnswerText(), false);
            // The whole chain succeeded: the keyboard shows per-key lighting.
            KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 1;
            sNorrowKeyColourWriteEnd(d, run, {}, false);
        });
    });
}
} // namespace

KeyColourWrite::Steps SNorrowKBSingleLightView::writeSteps()
{
    QPointer<SNorrowKBDataManager> data = this->data();
    const PavlinType shown = edition();
    return [data, shown](const LEDCustomTheme &theme, const KeyColourWrite::Run &whole) {
        QPointer<SNorrowKBDataManager> d = data;
        if (!d || !d->isConnected())
            return whole.done(SNorrowKBDataManager::noAnswerText(), std::nullopt);
        // One transaction of the hub: a profile read asked for meanwhile
        // (the profiles shown again after Back) waits for its end.
        d->transaction([d, theme, shown, whole](SNorrowKBDataManager::End end) {
            const KeyColourWrite::Run run{.erased = whole.erased,
                                          .done = [end, whole](const QString &error, std::optional<quint8> enable) {
                                              end();
                                              whole.done(error, enable);
                                          }};
            if (!d || !d->isConnected())
                return run.done(SNorrowKBDataManager::noAnswerText(), std::nullopt);
            d->switchKeyReports(true, [d, theme, shown, run](bool off) {
                if (!off)
                    return sNorrowKeyColourWriteEnd(d, run, SNorrowKBDataManager::noAnswerText());
                if (!d)
                    return run.done(SNorrowKBDataManager::noAnswerText(), std::nullopt);
                const QByteArray flag = sNorrowPacket(quint8(PavlinCmd::KEYBOARD_WRITE_RESERVE2_DATA_CMD), 0,
                                                      QByteArray(1, '\1'), KeyboardColourBlock::ledCustomEnableOffset);
                d->request(SNorrowKBDataManager::Reply::Reserve2, flag, [d, theme, shown, run](const SNorrowKBDataManager::Result &r) {
                    if (!r)
                        return sNorrowKeyColourWriteEnd(d, run, r.error());
                    if (!d)
                        return run.done(SNorrowKBDataManager::noAnswerText(), std::nullopt);
                    const QByteArray erase = sNorrowPacket(quint8(PavlinCmd::KEYBOARD_ERASE_CUSTOM_COLOR_4K_CMD), 0, {}, 0, 1);
                    // From the erase sent on the block may be erased, answered
                    // or not.
                    run.erased();
                    d->request(SNorrowKBDataManager::Reply::EraseColour, erase,
                               [d, theme, shown, run](const SNorrowKBDataManager::Result &e) {
                                   if (!e)
                                       return sNorrowKeyColourWriteEnd(d, run, e.error());
                                   // The block is erased: it is written whole now.
                                   sNorrowWriteColourBlock(d, theme, shown, run);
                               });
                });
            });
        });
    };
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

