#include "models/snorrow/SNorrowKBSingleLightView.h"

#include "keyboard/views/KeyAfterSave.h"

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
    : KeyboardLightView(hub, new SNorrowKBLightKBDownView(hub, nullptr, pages), parent), m_pages(pages.openedOn(hub))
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
void sNorrowShowPerKeyLighting(const QPointer<SNorrowKBDataManager> &d, const QPointer<QWidget> &page,
                               const std::function<bool()> &ownProfile)
{
    const auto failed = [page](const QString &error) {
        Hud::shared()->hideLoading();
        if (page)
            Hud::shared()->showToast(L(QStringLiteral("灯光写入失败")) + u' ' + L(error), page);
    };
    const auto reportsOn = [d, failed, ownProfile](bool mark) {
        if (!d || !d->isConnected())
            return failed(SNorrowKBDataManager::noAnswerText());
        d->switchKeyReports(false, [mark, failed, ownProfile](bool on) {
            if (!on)
                return failed(SNorrowKBDataManager::noAnswerText());
            Hud::shared()->hideLoading();
            // The profile the pages edit, while it is still this keyboard's.
            if (mark && ownProfile())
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
    // What the read asks goes to the keyboard the page was opened for,
    // whichever is shown now.
    SNorrowKBDataManager *d = data();
    m_pages.onKeyboard(d, [this, d] { readCustomColorsOn(d); });
}

void SNorrowKBSingleLightView::readCustomColorsOn(SNorrowKBDataManager *d)
{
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
            sNorrowShowPerKeyLighting(self->data(), QPointer<QWidget>(self.data()),
                                      self->m_pages.ownProfileEdited(self->hub()));
        });
    });
}

bool SNorrowKBSingleLightView::canWrite() const
{
    SNorrowKBDataManager *d = data();
    bool connected = false;
    m_pages.onKeyboard(d, [&] { connected = d && d->isConnected(); });
    return connected;
}

QObject *SNorrowKBSingleLightView::colourWriteOwner() const { return data(); }

namespace {
// The write's end: key reports back on (unless the chain's own last step
// already tried), acknowledged before the outcome is told, so that the
// transaction holds the keyboard's line until its last answer is in.
void sNorrowKeyColourWriteEnd(const QPointer<SNorrowKBDataManager> &d, const KeyColourWrite::Run &run,
                              const QString &error, bool reportsBackOn = true)
{
    debugLog() << QStringLiteral("完成！！！") << error;
    if (reportsBackOn && d && d->isConnected())
        return d->switchKeyReports(false, [run, error](bool) { run.done(error, std::nullopt); });
    run.done(error, std::nullopt);
}

LEDCustomTheme sNorrowFullBlock(LEDCustomTheme block, PavlinType edition)
{
    block.color = block.color.leftJustified(3 * LEDCustomTheme::colourKeyCount(edition), '\0', true);
    return block;
}

// A write cut short after the erase took the block: the block the keyboard
// held before is erased in and written back whole (when it is known), then
// the write ends with the failure that cut it short. What the keyboard
// holds afterwards is read back by the page.
void sNorrowPutBackColourBlock(const QPointer<SNorrowKBDataManager> &d, const std::optional<LEDCustomTheme> &before,
                               PavlinType edition, const KeyColourWrite::Run &run, const QString &error)
{
    if (!before || !d || !d->isConnected())
        return sNorrowKeyColourWriteEnd(d, run, error, d && d->isConnected());
    const QByteArray erase = sNorrowPacket(quint8(PavlinCmd::KEYBOARD_ERASE_CUSTOM_COLOR_4K_CMD), 0, {}, 0, 1);
    d->request(SNorrowKBDataManager::Reply::EraseColour, erase,
               [d, before, edition, run, error](const SNorrowKBDataManager::Result &e) {
                   if (!e || !d || !d->isConnected())
                       return sNorrowKeyColourWriteEnd(d, run, error, d && d->isConnected());
                   auto updater = std::make_shared<SNorrowKBLightDataUpdater>(d, sNorrowFullBlock(*before, edition));
                   updater->write([d, run, error, updater](const QString &putBack) {
                       if (!putBack.isEmpty())
                           debugLog() << "the colour block could not be put back:" << putBack;
                       sNorrowKeyColourWriteEnd(d, run, error, d && d->isConnected());
                   });
               });
}

// The block written whole in chunks once the erase was taken, then key
// reports on again. A chunk refused or unanswered puts back `before`.
void sNorrowWriteColourBlock(const QPointer<SNorrowKBDataManager> &d, const LEDCustomTheme &block,
                             const std::optional<LEDCustomTheme> &before, PavlinType edition,
                             const KeyColourWrite::Run &run)
{
    auto updater = std::make_shared<SNorrowKBLightDataUpdater>(d, sNorrowFullBlock(block, edition));
    updater->write([d, before, edition, run, updater](const QString &error) {
        if (!error.isEmpty())
            return sNorrowPutBackColourBlock(d, before, edition, run, error);
        if (!d || !d->isConnected())
            return sNorrowKeyColourWriteEnd(d, run, SNorrowKBDataManager::deviceLostText(), false);
        // The last step: key reports on again, acknowledged.
        d->switchKeyReports(false, [d, run](bool on) {
            if (!on)
                return sNorrowKeyColourWriteEnd(d, run, SNorrowKBDataManager::noAnswerText(), false);
            // The whole chain succeeded: the keyboard shows per-key lighting
            // (the profile the pages edit marks it as the write ends).
            sNorrowKeyColourWriteEnd(d, run, {}, false);
        });
    });
}
} // namespace

KeyColourWrite::Steps SNorrowKBSingleLightView::writeSteps()
{
    QPointer<SNorrowKBDataManager> data = this->data();
    const PavlinType shown = edition();
    // The block the keyboard holds before the write, as known when the
    // write goes out (the page's, when it is still there).
    QPointer<SNorrowKBSingleLightView> page(this);
    const std::optional<LEDCustomTheme> heldNow = heldTheme();
    const auto heldBefore = [page, heldNow]() -> std::optional<LEDCustomTheme> {
        return page ? page->heldTheme() : heldNow;
    };
    // Per-key lighting marked on in the profile the pages edit once the write
    // succeeded, while that profile is still this keyboard's own.
    const std::function<bool()> own = m_pages.ownProfileEdited(hub());
    // The keyboard the page was opened for, whichever is shown when the
    // write's turn comes; nowhere once it has gone.
    const QPointer<PavlinKBDevice> keyboard(m_pages.device(hub()));
    return [data, keyboard, shown, heldBefore, own](const LEDCustomTheme &theme, const KeyColourWrite::Run &whole) {
        QPointer<SNorrowKBDataManager> d = data;
        bool connected = false;
        if (d)
            d->onKeyboard(keyboard, [&] { connected = d->isConnected(); });
        if (!connected)
            return whole.done(SNorrowKBDataManager::noAnswerText(), std::nullopt);
        // One transaction of the hub: a profile read asked for meanwhile
        // (the profiles shown again after Back) waits for its end.
        const auto body = [d, theme, shown, whole, heldBefore, own](SNorrowKBDataManager::End end) {
            const KeyColourWrite::Run run{.erased = whole.erased,
                                          .done = [end, whole, own](const QString &error, std::optional<quint8> enable) {
                                              if (error.isEmpty() && own())
                                                  KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 1;
                                              end();
                                              whole.done(error, enable);
                                          }};
            if (!d || !d->isConnected())
                return run.done(SNorrowKBDataManager::noAnswerText(), std::nullopt);
            d->switchKeyReports(true, [d, theme, shown, run, heldBefore](bool off) {
                if (!off)
                    return sNorrowKeyColourWriteEnd(d, run, SNorrowKBDataManager::noAnswerText());
                if (!d)
                    return run.done(SNorrowKBDataManager::noAnswerText(), std::nullopt);
                const QByteArray flag = sNorrowPacket(quint8(PavlinCmd::KEYBOARD_WRITE_RESERVE2_DATA_CMD), 0,
                                                      QByteArray(1, '\1'), KeyboardColourBlock::ledCustomEnableOffset);
                d->request(SNorrowKBDataManager::Reply::Reserve2, flag, [d, theme, shown, run, heldBefore](
                                                                            const SNorrowKBDataManager::Result &r) {
                    if (!r)
                        return sNorrowKeyColourWriteEnd(d, run, r.error());
                    if (!d)
                        return run.done(SNorrowKBDataManager::noAnswerText(), std::nullopt);
                    const QByteArray erase = sNorrowPacket(quint8(PavlinCmd::KEYBOARD_ERASE_CUSTOM_COLOR_4K_CMD), 0, {}, 0, 1);
                    // From the erase sent on the block may be erased, answered
                    // or not.
                    run.erased();
                    const std::optional<LEDCustomTheme> before = heldBefore();
                    d->request(SNorrowKBDataManager::Reply::EraseColour, erase,
                               [d, theme, shown, run, before](const SNorrowKBDataManager::Result &e) {
                                   // Refused, the block is as it was; unanswered,
                                   // it may be erased: put back.
                                   if (!e && e.error() == SNorrowKBDataManager::noAnswerText())
                                       return sNorrowPutBackColourBlock(d, before, shown, run, e.error());
                                   if (!e)
                                       return sNorrowKeyColourWriteEnd(d, run, e.error());
                                   // The block is erased: it is written whole now.
                                   sNorrowWriteColourBlock(d, theme, before, shown, run);
                               });
                });
            });
        };
        d->onKeyboard(keyboard, [&] { d->transaction(body); });
    };
}

bool SNorrowKBSingleLightView::readBlockBack(ReadBack done)
{
    SNorrowKBDataManager *d = data();
    bool asked = false;
    // The page's keyboard's block, in line on that keyboard's line (a
    // transaction of its own): a read asked for meanwhile (the profiles
    // shown again) waits for it.
    m_pages.onKeyboard(d, [&] {
        if (!d || !d->isConnected())
            return;
        d->readBlock(sNorrowLightFraming(), quint32(SNorrowKBLightDataReadManager::blockSizeOf(edition())),
                     [done = std::move(done)](const ChunkedTransfer::ReadResult &r) {
                         if (r)
                             done(*r, {});
                         else
                             done(std::nullopt, r.error());
                     });
        asked = true;
    });
    return asked;
}

