#include "models/pavlin_keyboard/FunctionLightView.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "keyboard/views/KeyboardLightEffectView.h"
#include "keyboard/views/KeyboardLightView.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "models/pavlin_keyboard/PavlinLightRequests.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QPointer>

namespace {
// The shown mode's view starts this far below the light view's top.
constexpr int viewTop = 20;

} // namespace

namespace {
// The effect view of the Pavlin keyboard: each light packet (0xA6, 0xA8)
// is heard to the keyboard's acknowledgement, an error answer, the
// keyboard's removal or the channel's time-out, in turn with the tab's
// other requests.
class PavlinCombineLightView : public KeyboardLightEffectView
{
public:
    PavlinCombineLightView(DeviceHub *hub, PavlinLightRequests *requests, QWidget *parent)
        : KeyboardLightEffectView(hub, parent), m_hub(hub), m_requests(requests)
    {
    }

protected:
    KeyboardLedWrites::Sender ledSender() const override
    {
        // Taken as the packet is asked for: it goes to this keyboard when
        // its turn comes, whatever is shown by then.
        QPointer<PavlinLightRequests> requests = m_requests;
        const KeyboardTarget keyboard = KeyboardTarget::connectedOn(m_hub);
        return [requests, keyboard](PavlinCmd, const QByteArray &packet, const LedAnswer &done) {
            const bool sent = requests && requests->request(keyboard, packet, [requests, keyboard, packet,
                                                                               done](const ChunkedTransfer::WriteResult &r) {
                if (r)
                    return done(true);
                debugLog() << QStringLiteral("灯光写入失败: ") + r.error();
                // Unanswered, the keyboard may have taken it: what it holds
                // decides (a read that fails too counts as not taken).
                if (r.error() != ChunkedTransfer::noAnswerText() || !requests)
                    return done(false);
                requests->holds(keyboard, packet, done);
            });
            if (!sent)
                done(false);
            return true;
        };
    }

private:
    QPointer<DeviceHub> m_hub;
    QPointer<PavlinLightRequests> m_requests;
};
} // namespace

FunctionLightView::FunctionLightView(DeviceHub *hub, QWidget *parent)
    : QWidget(parent), m_hub(hub ? hub : DeviceHub::shared())
{
    m_channel = m_hub ? PavlinLightRequests::of(m_hub) : new PavlinLightRequests(m_hub, this);
    m_lightView = new PavlinCombineLightView(m_hub, m_channel, this);
    m_singlelightView = new KeyboardLightView(m_hub, this);
    m_lightView->hide();
    m_singlelightView->hide();
    m_config = KSaveKeyData::shared().currentPavlinKbConfig;

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    // The effect view's custom tab shows the per-key colours, the per-key
    // view's preset tab the effects.
    QPointer<FunctionLightView> self(this);
    m_lightView->clickHandle = [self] {
        if (self)
            self->showLightMode(true);
    };
    m_singlelightView->clickHandle = [self] {
        if (self)
            self->showLightMode(false);
    };
    // Shown as the profile has it; nothing is written until the user
    // switches.
    showMode(m_config.led_custom_enable == 1);
}

FunctionLightView::~FunctionLightView()
{
    // A write still waiting runs to its end (the requests are the hub's);
    // its completion finds the view gone.
    ++m_generation;
}

bool FunctionLightView::isWriting() const { return m_channel->isBusy(); }

void FunctionLightView::showLightMode(bool custom)
{
    showMode(custom);
    writeFlag(custom);
}

void FunctionLightView::showMode(bool custom)
{
    m_custom = custom;
    // The effects on screen give way to the per-key colours: shown again,
    // they send their record once more.
    if (custom && m_lightView->isVisible())
        m_lightView->sendEffectWhenShownAgain();
    QWidget *shown = custom ? static_cast<QWidget *>(m_singlelightView) : m_lightView;
    QWidget *other = custom ? static_cast<QWidget *>(m_lightView) : m_singlelightView;
    other->hide();
    placeShownView();
    shown->show();
    shown->raise();
    emit modeChanged(custom);
}

void FunctionLightView::refreshFromModel() { m_config = KSaveKeyData::shared().currentPavlinKbConfig; }

void FunctionLightView::showProfile(const KeyboardMappingInfo &profile)
{
    // Built before the page was given its profile, the view took the one
    // edited last (perhaps another keyboard's).
    m_config = profile;
    showMode(profile.led_custom_enable == 1);
}

QByteArray FunctionLightView::flagPacket(bool custom)
{
    return PavlinWriteConfigManager::makePacket(1, 1, ledCustomEnableOffset, QByteArray(1, custom ? '\1' : '\0'));
}

void FunctionLightView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshFromModel();
}

void FunctionLightView::resizeEvent(QResizeEvent *) { placeShownView(); }

void FunctionLightView::placeShownView()
{
    const QRect area(0, viewTop, width(), std::max(0, height() - viewTop));
    m_lightView->setGeometry(area);
    m_singlelightView->setGeometry(area);
}

void FunctionLightView::writeFlag(bool custom)
{
    if (!m_channel->hasKeyboard())
        return;
    // A newer switch makes the answer to a write still waiting of no
    // interest: only the last flag matters to the user.
    const int generation = ++m_generation;
    QPointer<FunctionLightView> self(this);
    const bool sent = m_channel->request(KeyboardTarget::connectedOn(m_hub), flagPacket(custom),
                                         [self, generation, custom](const ChunkedTransfer::WriteResult &r) {
        if (r) {
            if (self && generation == self->m_generation)
                emit self->flagWritten(custom);
            return;
        }
        // A newer switch went out after it: only that one's end matters.
        if (self && generation != self->m_generation)
            return;
        const QString error = r.error();
        debugLog() << QStringLiteral("灯光模式写入失败: ") + error;
        // The tab gone or left: the page shown tells it.
        Hud::shared()->showToast(L(QStringLiteral("灯光模式写入失败")) + u' ' + L(error), messageHostFor(self));
        if (!self)
            return;
        emit self->writeFailed(error);
    });
    if (!sent) {
        Hud::shared()->showToast(L(QStringLiteral("灯光模式写入失败")), this);
        emit writeFailed(QStringLiteral("设备未连接"));
    }
}
