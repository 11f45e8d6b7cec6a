#include "models/orlet/OrletStickCheckPages.h"

#include "models/orlet/OrletRingViews.h"
#include "models/orlet/SOrletJoyDataManager.h"
#include "models/orlet/SOrletManager.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/GamepadEnums.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "kit/PageFactory.h"
#include "platform/HidBackend.h"
#include "platform/Localizer.h"
#include "update/BlockFirmwareEngine.h"

#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

QLabel *checkPageLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    QFont f = l->font();
    f.setPixelSize(18);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

constexpr int checkButtonFont = 15;

void setButtonTitle(KTitleButton *b, const QString &key)
{
    b->setTitle(L(key), checkButtonFont, 18);
    b->setAccessibleName(L(key));
}

// The buttons' width: 130, or wider for a title that needs it, 20 clear at
// each end ("Start calibration", "Calibrate again").
int checkButtonWidth(std::initializer_list<const KTitleButton *> buttons)
{
    const QFontMetrics fm(Kit::systemFont(checkButtonFont));
    int width = 130;
    for (const KTitleButton *b : buttons)
        width = std::max(width, fm.horizontalAdvance(b->accessibleName()) + 2 * 20);
    return width;
}

} // namespace

OrletStickCheckPage::OrletStickCheckPage(QWidget *parent) : BaseVC(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    demoBgImg = new KImageView(QStringLiteral("demoJoySticks"), this);
    demoBgImg->setStyleSheet(QStringLiteral("background: #232323; border-radius: 8px;"));
    bgImg = new KImageView(QStringLiteral("joyStickBackGround"), this);
    unStartbgImg = new KImageView(QStringLiteral("joyStickBackGround"), this);
    ringView = new FaceIDRingAnimationView(bgImg);
    UnStartRingView = new FaceIDRingView(unStartbgImg);
    checkFinishView = new KImageView(QStringLiteral("checkFinish"), unStartbgImg);
    checkFinishView->hide();
    tipLbFinnish = checkPageLabel(unStartbgImg);
    tipLbFinnish->hide();
    tipLb = checkPageLabel(this);
    backBtn = new KTitleButton(this);
    checkBtn = new KTitleButton(this);
    backBtn->clickHandle = [this] { backButtonClicked(); };
    checkBtn->clickHandle = [this] { checkButtonClicked(); };
    setTabOrder(backBtn, checkBtn);
    demoBgImg->hide();
    bgImg->hide();
    ringView->hide();
    updateStatusViews();

    DeviceHub *hub = DeviceHub::shared();
    if (!hub)
        return;
    if (hub->connectedGamepadDevice && !hub->connectedGamepadDevice->isRemoved())
        m_deviceId = hub->connectedGamepadDevice->deviceId();
    if (hub->backend())
        connect(hub->backend(), &HidBackend::deviceRemoved, this, [this](qint32 id) {
            if (id != m_deviceId || std::exchange(m_toldGone, true))
                return;
            deviceLeft();
            // Said over the window: the page closes with its device.
            Hud::shared()->showToast(L(BlockFirmwareEngine::deviceLostText()), topContentView());
        });
}

void OrletStickCheckPage::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutViews();
}

void OrletStickCheckPage::layoutViews()
{
    const int cx = width() / 2, cy = height() / 2 - 60;
    demoBgImg->setGeometry(cx - 16 - 320, cy - 160, 320, 320);
    bgImg->setGeometry(cx + 16, cy - 160, 320, 320);
    unStartbgImg->setGeometry(cx - 160, cy - 160, 320, 320);
    ringView->setGeometry(0, 0, 320, 320);
    UnStartRingView->setGeometry(0, 0, 320, 320);
    checkFinishView->setGeometry(120, 160 - 30 - 40, 80, 80);
    tipLbFinnish->setGeometry(0, checkFinishView->geometry().bottom() + 24, 320, 26);
    tipLb->setGeometry(0, cy + 160 + 64, width(), 26);
    const int w = checkButtonWidth({backBtn, checkBtn});
    backBtn->setGeometry(cx - 16 - w, tipLb->geometry().bottom() + 64, w, 36);
    checkBtn->setGeometry(cx + 16, tipLb->geometry().bottom() + 64, w, 36);
}

void OrletStickCheckPage::toggleStatus()
{
    joyStatus = joyStatus == JoyStatusEnum::Starting ? JoyStatusEnum::Finish : JoyStatusEnum::Starting;
}

void OrletStickCheckPage::freshRing()
{
    ringView->reset();
    ringView->show();
}

void OrletStickCheckPage::updateStatusViews()
{
    const bool starting = joyStatus == JoyStatusEnum::Starting;
    const bool finished = joyStatus == JoyStatusEnum::Finish;
    switch (joyStatus) {
    case JoyStatusEnum::UnStart: tipLb->setText(L(QStringLiteral("请不要碰触摇杆，点击“开始校准”"))); break;
    case JoyStatusEnum::Starting:
        tipLb->setText(L(QStringLiteral("将摇杆推至上方，并沿顺时针方向缓慢转动 2 圈")));
        break;
    case JoyStatusEnum::Finish: tipLb->clear(); break;
    }
    setButtonTitle(checkBtn, starting ? QStringLiteral("正在校准")
                                      : finished ? QStringLiteral("返回首页") : QStringLiteral("开始校准"));
    setButtonTitle(backBtn, finished ? QStringLiteral("重新校准") : QStringLiteral("取消"));
    layoutViews();
    demoBgImg->setVisible(starting);
    bgImg->setVisible(starting);
    unStartbgImg->setVisible(!starting);
    UnStartRingView->setVisible(!finished);
    if (finished)
        unStartbgImg->setImageName(QStringLiteral("joyStickBackGroundFinish"));
    checkFinishView->setVisible(finished);
    tipLbFinnish->setVisible(finished);
    tipLbFinnish->setText(finished ? L(QStringLiteral("摇杆校准完成")) : QString());
}

void OrletStickCheckPage::refreshUI() { updateStatusViews(); }

void OrletStickCheckPage::showCancelConfirm(std::function<void(bool)> completion)
{
    auto *alert = new KCustomAlertView(L(QStringLiteral("校准未完成，校准数据不会保存，确认取消？")),
                                       L(QStringLiteral("确认")), L(QStringLiteral("取消")), this);
    alert->clickHandle = std::move(completion);
}

// --- The joystick's page --------------------------------------------------------------------

SOrletSingleJoyCheckVC::SOrletSingleJoyCheckVC(QWidget *parent) : OrletStickCheckPage(parent)
{
    DeviceHub *hub = DeviceHub::shared();
    m_timer.setScheduler(hub ? hub->scheduler() : nullptr);
    m_timer.setCallback([this] {
        if (auto *m = SOrletJoyDataManager::of())
            m->pollCheckData();
    });
}

SOrletSingleJoyCheckVC::~SOrletSingleJoyCheckVC()
{
    stopPoll();
    if (auto *m = SOrletJoyDataManager::of())
        m->handlerCheckData = nullptr;
}

void SOrletSingleJoyCheckVC::stopPoll() { m_timer.stop(); }

void SOrletSingleJoyCheckVC::leave()
{
    stopPoll();
    dismiss();
}

void SOrletSingleJoyCheckVC::checkButtonClicked()
{
    switch (joyStatus) {
    case JoyStatusEnum::UnStart: return startRun();
    case JoyStatusEnum::Starting: return;
    case JoyStatusEnum::Finish: return leave();
    }
}

void SOrletSingleJoyCheckVC::backButtonClicked()
{
    switch (joyStatus) {
    case JoyStatusEnum::UnStart: return leave();
    case JoyStatusEnum::Starting: {
        QPointer<SOrletSingleJoyCheckVC> self(this);
        return showCancelConfirm([self](bool confirmed) {
            if (self && confirmed)
                self->leave();
        });
    }
    case JoyStatusEnum::Finish: return startRun();
    }
}

void SOrletSingleJoyCheckVC::startRun()
{
    SOrletJoyDataManager *m = SOrletJoyDataManager::of();
    if (!m)
        return;
    QPointer<SOrletSingleJoyCheckVC> self(this);
    m->handlerCheckData = [self](const QByteArray &r) {
        if (self)
            self->handleCheckData(r);
    };
    ringView->onComplete = [self] {
        if (self)
            self->calibrationCompleted();
    };
    m->startCalibration([self](SOrletJoyDataManager::StartResult result) {
        if (self)
            self->handleStartResult(result);
    });
}

void SOrletSingleJoyCheckVC::handleStartResult(SOrletJoyDataManager::StartResult result)
{
    using Result = SOrletJoyDataManager::StartResult;
    if (result != Result::accepted) {
        // A refusal means the stick is off centre; no answer means the
        // joystick did not take the start at all. Either way the page stays
        // as it was and the user may start again. A joystick that is gone
        // is the shell's to tell, and a replaced start is followed by its
        // own result.
        const QString message = result == Result::refused  ? QStringLiteral("请将摇杆归中后，开始校准")
                                : result == Result::noAnswer ? QStringLiteral("摇杆没有响应，请检查连接后重新开始校准")
                                                             : QString();
        if (message.isEmpty())
            return;
        auto *alert = new KCustomAlertView(L(message), L(QStringLiteral("确认")), L(QStringLiteral("取消")), this);
        alert->clickHandle = [](bool) {};
        return;
    }
    toggleStatus();
    updateStatusViews();
    freshRing();
    m_timer.setSingleShot(false);
    m_timer.setPeriodicPoll(true);
    m_timer.start(pollIntervalMs);
}

void SOrletSingleJoyCheckVC::handleCheckData(const QByteArray &r)
{
    if (r.size() < 5 || joyStatus != JoyStatusEnum::Starting)
        return;
    ringView->updateStickPosition(255 - quint8(r.at(4)), quint8(r.at(3)));
    ringView->handleJoystickData(r);
}

void SOrletSingleJoyCheckVC::calibrationCompleted()
{
    stopPoll();
    toggleStatus();
    updateStatusViews();
}

// --- The controller's page ------------------------------------------------------------------

SWendleJoyStickCheckVC::SWendleJoyStickCheckVC(QWidget *parent) : OrletStickCheckPage(parent) {}

SWendleJoyStickCheckVC::~SWendleJoyStickCheckVC()
{
    if (auto *m = SOrletManager::of())
        m->handlerCheckData = nullptr;
}

void SWendleJoyStickCheckVC::endAndLeave()
{
    if (auto *m = SOrletManager::of())
        m->endCalibration([](bool) {});
    dismiss();
}

void SWendleJoyStickCheckVC::checkButtonClicked()
{
    switch (joyStatus) {
    case JoyStatusEnum::UnStart: return startCalibration();
    case JoyStatusEnum::Starting: return;
    case JoyStatusEnum::Finish: return endAndLeave();
    }
}

void SWendleJoyStickCheckVC::backButtonClicked()
{
    switch (joyStatus) {
    case JoyStatusEnum::UnStart: return endAndLeave();
    case JoyStatusEnum::Starting: {
        QPointer<SWendleJoyStickCheckVC> self(this);
        return showCancelConfirm([self](bool confirmed) {
            if (self && confirmed)
                self->endAndLeave();
        });
    }
    case JoyStatusEnum::Finish: return startCalibration();
    }
}

void SWendleJoyStickCheckVC::startCalibration()
{
    toggleStatus();
    updateStatusViews();
    freshRing();
    SOrletManager *m = SOrletManager::of();
    if (!m)
        return;
    QPointer<SWendleJoyStickCheckVC> self(this);
    m->handlerCheckData = [self](const QByteArray &r) {
        if (self)
            self->handleCheckData(r);
    };
    ringView->onComplete = [self] {
        if (self)
            self->calibrationCompleted();
    };
    // The controller's acknowledgement is not waited for.
    m->startCalibration([](bool) {});
}

void SWendleJoyStickCheckVC::handleCheckData(const QByteArray &r)
{
    if (joyStatus != JoyStatusEnum::Starting)
        return;
    const bool dinput = GamepadManager::shared().currentPlatform == GamepadMode::dinputMode;
    const int xAt = dinput ? 4 : 6, bitmapAt = dinput ? 11 : 13;
    if (r.size() <= xAt + 1)
        return;
    ringView->updateStickPosition(quint8(r.at(xAt)), quint8(r.at(xAt + 1)));
    if (r.size() >= 61)
        ringView->updateHighlights(r.mid(bitmapAt, 45));
}

void SWendleJoyStickCheckVC::calibrationCompleted()
{
    toggleStatus();
    updateStatusViews();
    if (auto *m = SOrletManager::of())
        m->endCalibration([](bool) {});
}
