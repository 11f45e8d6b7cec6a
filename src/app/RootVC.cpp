#include "app/RootVC.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/UpdateTipView.h"
#include "device/GamepadManager.h"
#include "device/SDeviceType.h"
#include "kit/Hud.h"
#include "kit/KImageButtons.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <cmath>

namespace {

constexpr quint16 kCmdDataUpdated = 0x13;
constexpr quint16 kCmdSetConfigPlatform = 0x14;

// A completion for a query whose answer arrives through the answer
// handlers: only a request that ended without its answer is logged.
DeviceHubPort::Completion logOutcome(const char *what)
{
    return [what](DeviceHubPort::Outcome outcome, const QByteArray &) {
        if (outcome != DeviceHubPort::Outcome::Answered && outcome != DeviceHubPort::Outcome::Written
            && outcome != DeviceHubPort::Outcome::NoDevice)
            debugLog() << "home query" << what << "ended:" << outcome;
    };
}

QString hundredthsText(int versionTimes100)
{
    return QString::number(versionTimes100 / 100.0, 'f', 2);
}

} // namespace

RootVC::RootVC(DeviceHubPort *hub, QWidget *parent) : BaseVC(parent), m_hub(hub)
{
    setObjectName(QStringLiteral("RootVC"));
    setStyleSheet(QStringLiteral("RootVC { background: black; }"));
    setFocusPolicy(Qt::ClickFocus);

    tipLb = new QLabel(this);
    tipLb->setObjectName(QStringLiteral("tipLb"));
    tipLb->setAlignment(Qt::AlignCenter);
    tipLb->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 20px;"));
    tipLb->setText(L(QStringLiteral("请连接Kestrune设备")));

    permissionLb = new QLabel(this);
    permissionLb->setObjectName(QStringLiteral("permissionLb"));
    permissionLb->setAlignment(Qt::AlignCenter);
    permissionLb->setWordWrap(true);
    permissionLb->setTextFormat(Qt::PlainText);
    permissionLb->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    permissionLb->setFocusPolicy(Qt::StrongFocus);
    permissionLb->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 16px;"));
    permissionLb->hide();

    titleLb = new QLabel(this);
    titleLb->setObjectName(QStringLiteral("titleLb"));
    titleLb->setAlignment(Qt::AlignCenter);
    titleLb->setStyleSheet(QStringLiteral("color: white; background: black; font-size: 30px;"));
    titleLb->hide();

    keyImg = new KImageView(this);
    keyImg->setObjectName(QStringLiteral("keyImg"));
    keyImg->hide();

    leftBtn = new KImgButton(this);
    leftBtn->setObjectName(QStringLiteral("leftBtn"));
    leftBtn->setImage(QStringLiteral("left"), true);
    leftBtn->setAccessibleName(L(QStringLiteral("上一个设备")));
    rightBtn = new KImgButton(this);
    rightBtn->setObjectName(QStringLiteral("rightBtn"));
    rightBtn->setImage(QStringLiteral("right"), true);
    rightBtn->setAccessibleName(L(QStringLiteral("下一个设备")));

    tipView = new UpdateTipView(L(QStringLiteral("发现新版本")), this);
    tipView->hide();

    isCurrentVC = true;
    updateArrows(!devices.isEmpty());
    if (m_hub) {
        connect(m_hub, &DeviceHubPort::USBConnect, this, &RootVC::handleDeviceConnected);
        connect(m_hub, &DeviceHubPort::USBDisConnect, this, &RootVC::handleDeviceDisconnected);
    }
    leftBtn->hide();
    rightBtn->hide();
    // The background update check starts once the application has set it.
    Scheduler::instance()->schedule(0, [self = QPointer<RootVC>(this)] {
        if (self && self->backgroundUpdateCheck)
            self->backgroundUpdateCheck();
    }, this);
    layoutPage();
}

void RootVC::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left && leftBtn->isVisible()) {
        stepLeft();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Right && rightBtn->isVisible()) {
        stepRight();
        event->accept();
        return;
    }
    BaseVC::keyPressEvent(event);
}

void RootVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutPage();
}

void RootVC::layoutPage()
{
    const int w = width();
    const int h = height();
    tipLb->setGeometry(0, h / 2 - 50, w, 100);
    permissionLb->setGeometry(40, h / 2 - 120, std::max(0, w - 80), 240);
    // Tall enough for the 30 pt title's descenders.
    titleLb->setGeometry(0, 99, w, 50);
    const int imgW = std::min(516, w);
    // Never reaching into the card (its top is 248 above the bottom).
    const int imgH = std::max(0, std::min(300, h - 106 - 35 - 256));
    const int imgCentreY = h / 2 - 50;
    keyImg->setGeometry((w - imgW) / 2, imgCentreY - imgH / 2, imgW, imgH);
    leftBtn->setGeometry(115, imgCentreY - 28, 56, 56);
    rightBtn->setGeometry(w - 115 - 56, imgCentreY - 28, 56, 56);
    if (configView) {
        const int n = configView->buttonSet(configView->model).buttons.size();
        placeCard(configView, n, configView->property("gap").toInt());
    }
}

void RootVC::refreshUI()
{
    tipLb->setText(L(QStringLiteral("请连接Kestrune设备")));
    leftBtn->setAccessibleName(L(QStringLiteral("上一个设备")));
    rightBtn->setAccessibleName(L(QStringLiteral("下一个设备")));
    if (!m_deniedPath.isEmpty())
        showPermissionMessage(m_deniedName, m_deniedPath);
    tipView->text = L(QStringLiteral("发现新版本"));
    if (isCurrentVC) {
        if (configView)
            configView->resetButtons();
        queryCurrentDevice();
    }
}

void RootVC::installHandlers()
{
    leftBtn->clickHandle = [self = QPointer<RootVC>(this)] {
        if (self)
            self->stepLeft();
    };
    rightBtn->clickHandle = [self = QPointer<RootVC>(this)] {
        if (self)
            self->stepRight();
    };
    if (!m_hub)
        return;
    // The list-version handler: the version answer names the product id of
    // the controller that gave it; the hub's entries of that controller take
    // its version.
    m_hub->setAnswerHandler(DeviceHubPort::Answer::GamepadGetVersion,
                            [self = QPointer<RootVC>(this)](quint16, quint16, const QByteArray &data) {
        if (!self || !self->m_hub)
            return;
        if (const auto rec = readDevVersion(data))
            self->m_hub->applyListVersion(rec->mainVersion, rec->betaVersion, rec->reversion);
    });
    // The boot handler: a product-id answer 0x6009 is a Lunden controller in
    // its bootloader; a 0xC1 answer asks for the version.
    m_hub->setAnswerHandler(DeviceHubPort::Answer::BootCallback,
                            [self = QPointer<RootVC>(this)](quint16 command, quint16, const QByteArray &data) {
        if (!self || !self->m_hub)
            return;
        if (command == 8) {
            const auto rec = readDevVersion(data);
            if (rec && rec->mainVersion == 0x6009) {
                self->m_hub->setConnectedDevice(DeviceType::LundenBoot);
                self->showBootCard();
            }
        } else if (command == 0xC1) {
            self->m_hub->sendControllerHeader({0x100}, logOutcome("version"));
        }
    });
}

void RootVC::syncConnectedDeviceKind()
{
    if (m_hub && currentIndex >= 0 && currentIndex < devices.size())
        m_hub->setConnectedDevice(devices[currentIndex].device);
}

void RootVC::reloadDevices()
{
    isCurrentVC = true;
    QList<HomeEntry> list;
    if (m_hub) {
        m_hub->sortDevices();
        list = m_hub->devices();
    }
    devices.clear();
    for (const HomeEntry &e : list)
        if (e.device != DeviceType::PavlinKeyBoardReceiver)
            devices.append(e);
    if (currentIndex >= devices.size())
        currentIndex = 0;
    closeChildPage();
    updateArrows(!devices.isEmpty());
    Scheduler::instance()->schedule(0, [self = QPointer<RootVC>(this)] {
        if (!self)
            return;
        if (self->currentIndex < self->devices.size())
            self->showCurrentDevice();
        else
            self->showEmptyState();
    }, this);
}

void RootVC::stepLeft()
{
    debugLog() << "step left";
    currentIndex = std::max(currentIndex - 1, 0);
    syncConnectedDeviceKind();
    reloadDevices();
}

void RootVC::stepRight()
{
    debugLog() << "step right";
    currentIndex = std::max(0, std::min(currentIndex + 1, int(devices.size()) - 1));
    syncConnectedDeviceKind();
    reloadDevices();
}

void RootVC::showPermissionMessage(const QString &productName, const QString &path)
{
    m_deniedName = productName;
    m_deniedPath = path;
    const QString name = productName.isEmpty() ? L(QStringLiteral("app.permission.device")) : productName;
    permissionLb->setText(L(QStringLiteral("app.permission.message")).arg(name, path));
    permissionLb->setAccessibleName(permissionLb->text());
    permissionLb->setVisible(devices.isEmpty());
    tipLb->setVisible(false);
}

void RootVC::clearPermissionMessage()
{
    if (m_deniedPath.isEmpty())
        return;
    m_deniedName.clear();
    m_deniedPath.clear();
    permissionLb->clear();
    permissionLb->hide();
    updateArrows(!devices.isEmpty());
}

void RootVC::updateArrows(bool hasDevices)
{
    tipLb->setVisible(!hasDevices && m_deniedPath.isEmpty());
    permissionLb->setVisible(!hasDevices && !m_deniedPath.isEmpty());
    rightBtn->setVisible(currentIndex < devices.size() - 1);
    debugLog() << "currentIndex =" << currentIndex << ",devices =" << devices.size();
    leftBtn->setVisible(currentIndex != 0);
}

void RootVC::applyCurrentDevice()
{
    if (m_hub) {
        m_hub->setConnectedDevice(currentDeviceModel.device);
        m_hub->applyEntry(currentDeviceModel);
        m_hub->setCurrentPlatform(currentDeviceModel.platform);
        // The key-reporting switch's on value depends on how the controller
        // on show is attached.
        m_hub->setControllerConnection(currentDeviceModel.connectionType);
    }
    updateArrows(!devices.isEmpty());
    hideUpdateTip();
}

RootConfigView *RootVC::replaceCard()
{
    if (configView) {
        configView->hide();
        configView->deleteLater();
    }
    auto *card = new RootConfigView(m_hub, this);
    configView = card;
    return card;
}

void RootVC::placeCard(RootConfigView *card, int n, int gap)
{
    card->setProperty("gap", gap);
    // Never narrower than its buttons laid out, or the last one is cut off.
    const int w = std::max(RootConfigView::cardWidth(n, gap),
                           RootConfigView::laidOutWidth(card->buttonSet(card->model)));
    card->setGeometry((width() - w) / 2, height() - 68 - 180, w, 180);
}

void RootVC::wireCard(RootConfigView *card)
{
    QPointer<RootVC> self(this);
    card->newVersion->mousePositionHandle = [self](bool inside) {
        if (!self)
            return;
        if (inside)
            self->showUpdateTip();
        else
            self->hideUpdateTip();
    };
    card->configBtn->clickHandle = [self] { if (self) self->configClicked(); };
    card->configBtn1->clickHandle = [self] { if (self) self->secondConfigClicked(); };
    card->upgradeBtn->clickHandle = [self] { if (self) self->upgradeClicked(); };
    card->setBtn->clickHandle = [self] { if (self) self->settingClicked(); };
}

void RootVC::showCurrentDevice()
{
    if (currentIndex < 0 || currentIndex >= devices.size()) {
        if (configView) {
            configView->deleteLater();
            configView = nullptr;
        }
        return;
    }
    currentDeviceModel = devices[currentIndex];
    applyCurrentDevice();
    RootConfigView *card = replaceCard();
    card->update(currentDeviceModel);
    placeCard(card, card->buttonSet(currentDeviceModel).buttons.size(), 30);
    card->show();
    queryCurrentDevice();
    titleLb->show();
    keyImg->show();
    wireCard(card);
}

void RootVC::showEmptyState()
{
    if (!devices.isEmpty())
        return;
    leftBtn->hide();
    rightBtn->hide();
    if (configView) {
        configView->hide();
        configView->deleteLater();
        configView = nullptr;
    }
    Scheduler::instance()->schedule(100, [self = QPointer<RootVC>(this)] {
        if (!self || !self->devices.isEmpty())
            return;
        self->keyImg->hide();
        self->titleLb->hide();
    }, this);
}

void RootVC::showDeviceTitleAndImage(DeviceType type, int number)
{
    SDeviceType &s = SDeviceType::shared();
    s.type = type;
    s.currentNumber = number;
    s.currentWireless = ConnectionType::usb;
    s.imageName();
    titleLb->setText(s.displayName());
    keyImg->setImageName(s.imgName);
}

void RootVC::showUpdateTip()
{
    if (!tipView->isHidden() || !isCurrentVC || !configView)
        return;
    tipView->text = L(QStringLiteral("发现新版本"));
    QFont f = font();
    f.setPixelSize(15);
    const int w = int(std::ceil(QFontMetricsF(f).horizontalAdvance(tipView->text))) + 16;
    const QPoint badge = configView->newVersion->mapTo(this, QPoint(0, 0));
    tipView->setGeometry(badge.x() + configView->newVersion->width() / 2 - w / 2, badge.y() - 5 - 35, w, 35);
    auto *effect = new QGraphicsOpacityEffect(tipView);
    tipView->setGraphicsEffect(effect);
    tipView->show();
    tipView->raise();
    auto *anim = new QPropertyAnimation(effect, "opacity", tipView);
    anim->setDuration(200);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void RootVC::hideUpdateTip()
{
    tipView->hide();
}

// --- Arrival and removal ----------------------------------------------------

void RootVC::handleDeviceConnected()
{
    isCurrentVC = true;
    currentIndex = 0;
    // A device's connect path may have taken the standing answer handlers
    // while it was being recognised: the home page takes them back.
    if (isCurrent)
        installHandlers();
    syncConnectedDeviceKind();
    devices = m_hub ? m_hub->devices() : QList<HomeEntry>{};
    if (!devices.isEmpty()) {
        if (m_hub)
            m_hub->setUpdateStatus(false);
        Scheduler::instance()->schedule(0, [self = QPointer<RootVC>(this)] {
            if (self)
                self->reloadDevices();
        }, this);
    } else {
        keyImg->hide();
        titleLb->hide();
        Scheduler::instance()->schedule(200, [self = QPointer<RootVC>(this)] {
            if (self)
                self->reloadDevices();
        }, this);
    }
}

void RootVC::handleDeviceDisconnected()
{
    isMouseReceiver = false;
    currentIndex = 0;
    syncConnectedDeviceKind();
    devices = m_hub ? m_hub->devices() : QList<HomeEntry>{};
    reloadDevices();
    Scheduler::instance()->schedule(500, [self = QPointer<RootVC>(this)] {
        if (self)
            self->closeChildPage();
    }, this);
}

void RootVC::checkFirmwareUpdate(const QString &version)
{
    const auto entry = shownEntry();
    if (!entry || !firmwareCheck)
        return;
    debugLog() << "check firmware of" << deviceTypeName(entry->device);
    bool ok = false;
    double v = version.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        v = 0;
    const quint64 generation = m_queryGeneration;
    firmwareCheck(rawValue(entry->device), v, entry->beta,
                  [self = QPointer<RootVC>(this), generation](std::optional<bool> hasNew) {
        if (!self)
            return;
        Hud::shared()->hideLoading();
        if (!hasNew) {
            debugLog() << "error: firmware check failed";
            return;
        }
        if (generation != self->m_queryGeneration || !self->configView)
            return; // the card it was asked for is gone
        self->configView->newVersion->setVisible(*hasNew);
    });
}

// --- Opening pages -------------------------------------------------------

std::optional<HomeEntry> RootVC::shownEntry() const
{
    if (currentIndex < 0 || currentIndex >= devices.size())
        return std::nullopt;
    return devices[currentIndex];
}

bool RootVC::shownEntryIs(DeviceType type) const
{
    const auto e = shownEntry();
    return e && e->device == type;
}

void RootVC::toast(const QString &key)
{
    const QString text = L(key);
    Hud::shared()->showToast(text, topContentView());
    emit toastRequested(text);
}

void RootVC::presentDevicePage(const QString &pageClass, Dismiss dismiss)
{
    QPointer<RootVC> self(this);
    presentChildPage(pageClass, {}, [self, dismiss](BaseVC *page) {
        page->dismissHandler = [self, dismiss] {
            if (!self)
                return;
            self->closeChildPage();
            self->isCurrentVC = true;
            if (dismiss == Dismiss::ReturnAndRefresh)
                self->handleDeviceConnected();
        };
    });
    isCurrentVC = false;
}

void RootVC::openDevicePage(const QString &pageClass)
{
    hideUpdateTip();
    presentDevicePage(pageClass, Dismiss::Return);
}

QString RootVC::configPageFor(DeviceType type)
{
    using T = DeviceType;
    switch (type) {
    case T::PavlinKeyBoard: return QStringLiteral("PavlinConfigVC");
    case T::Mouse: return QStringLiteral("MouseConfigVC");
    case T::Lunden: return QStringLiteral("LundenConfigVC");
    case T::S_Gassin: return QStringLiteral("SGassinConfigVC");
    case T::S_Plinket: return QStringLiteral("PlinketXboxConfigVC");
    case T::S_Orlet: return QStringLiteral("SWendleJoyStickCheckVC");
    case T::S_OrletJoyStick: return QStringLiteral("SOrletSingleJoyCheckVC");
    case T::S_NorrowKeyBoard: return QStringLiteral("SNorrowKBConfigVC");
    case T::S_TamskKB: return QStringLiteral("STamskConfigVC");
    case T::S_TamskMouse: return QStringLiteral("STamskMouseConfigVC");
    case T::S_PlinketPro: return QStringLiteral("PlinketProFunctionVC");
    case T::S_QuessaMouse: return QStringLiteral("QuessaMouseMainVC");
    case T::S_TrevelKeyboard: return QStringLiteral("KeyBoardTrevelConfigVC");
    default: return {};
    }
}

void RootVC::configClicked()
{
    if (m_hub)
        m_hub->setLundenRealPlatform(PlatformCode::none);
    const auto e = shownEntry();
    if (!e)
        return;
    if (const ModelDescriptor *d = ModelRegistry::find(e->device)) {
        openDescribedPage(d->configPage, *e);
        return;
    }
    using T = DeviceType;
    switch (e->device) {
    case T::Lunden:
        if (m_hub) {
            m_hub->setCurrentPlatform(e->platform == PlatformCode::xinputMode ? PlatformCode::switchMode : e->platform);
            m_hub->setLundenRealPlatform(e->platform);
        }
        openConfigPage();
        break;
    case T::S_Gassin:
        if (m_hub)
            m_hub->setCurrentPlatform(PlatformCode::switchMode);
        openConfigPage();
        break;
    case T::S_WendleBleAdapter:
        toast(QStringLiteral("请将固件更新到最新版本"));
        break;
    case T::S_WendleBleAdapterBoot:
        openDevicePage(QStringLiteral("SWendleFileManagerVC"));
        break;
    case T::S_NorrowKeyBoard:
        openDevicePage(QStringLiteral("SNorrowKBSuperKeyExtenseVC"));
        break;
    case T::S_TamskKB:
        openDevicePage(QStringLiteral("STamskKBSuperKeyExtenseVC"));
        break;
    case T::Keyboard: case T::KeyboardAdapter: case T::PavlinKeyBoard: case T::PavlinKeyBoardReceiver:
    case T::Mouse: case T::S_Plinket: case T::S_Orlet:
    case T::S_OrletJoyStick: case T::S_TamskMouse: case T::S_PlinketPro: case T::S_QuessaMouse:
    case T::S_TrevelKeyboard:
        openConfigPage();
        break;
    default:
        break;
    }
}

void RootVC::secondConfigClicked()
{
    if (m_hub)
        m_hub->setLundenRealPlatform(PlatformCode::none);
    const auto e = shownEntry();
    if (!e)
        return;
    if (const ModelDescriptor *d = ModelRegistry::find(e->device)) {
        openDescribedPage(d->secondConfigPage, *e);
        return;
    }
    using T = DeviceType;
    switch (e->device) {
    case T::Keyboard: case T::KeyboardAdapter: case T::S_NorrowKeyBoard: case T::S_TamskKB:
        openConfigPage();
        break;
    case T::Lunden: case T::S_Gassin:
        if (m_hub)
            m_hub->setCurrentPlatform(PlatformCode::xinputMode);
        openConfigPage();
        break;
    default:
        break;
    }
}

void RootVC::openConfigPage()
{
    hideUpdateTip();
    const auto e = shownEntry();
    if (!e)
        return;
    if (m_hub)
        m_hub->setControllerConnection(e->connectionType);
    using T = DeviceType;
    const QString page = configPageFor(e->device);
    switch (e->device) {
    case T::PavlinKeyBoard:
        if (m_hub)
            m_hub->sendKeyReportingSwitch(true, logOutcome("key reporting"));
        presentDevicePage(page, Dismiss::Return);
        break;
    case T::Lunden:
        // The page opens whatever the controller answers; without a
        // controller nothing is sent.
        if (m_hub)
            m_hub->sendControllerCommand(kCmdDataUpdated, 0, {}, logOutcome("data updated"));
        presentDevicePage(page, Dismiss::Return);
        break;
    case T::S_Gassin:
        openGassinConfigPage();
        break;
    case T::S_Plinket:
        if (!e->isUSB()) {
            toast(QStringLiteral("请使用 USB 连接"));
            return;
        }
        presentDevicePage(page, Dismiss::Return);
        break;
    case T::S_Orlet:
        checkOrletFirmwareAndOpen(*e);
        break;
    default:
        if (!page.isEmpty())
            presentDevicePage(page, Dismiss::Return);
        break;
    }
    isCurrentVC = false;
}

void RootVC::openDescribedPage(const std::function<std::optional<ModelDescriptor::Page>(const HomeEntry &)> &pageFor,
                               const HomeEntry &entry)
{
    const auto page = pageFor ? pageFor(entry) : std::nullopt;
    if (!page || page->pageClass.isEmpty())
        return;
    if (page->usbOnly && !entry.isUSB()) {
        toast(QStringLiteral("请使用 USB 连接"));
        return;
    }
    hideUpdateTip();
    if (m_hub) {
        m_hub->setControllerConnection(entry.connectionType);
        if (page->keyReportingOffFirst)
            m_hub->sendKeyReportingSwitch(true, logOutcome("key reporting"));
        if (page->prepare)
            page->prepare(*m_hub);
    }
    presentDevicePage(page->pageClass, page->refreshHomeOnReturn ? Dismiss::ReturnAndRefresh : Dismiss::Return);
}

void RootVC::openGassinConfigPage()
{
    // The controller is switched to its configuration platform first; the
    // page opens on its answer. While it is awaited the home page is
    // covered; any other end uncovers it with a message.
    if (!m_hub)
        return;
    QPointer<RootVC> self(this);
    Hud::shared()->showLoading(topContentView());
    m_hub->sendControllerCommand(kCmdSetConfigPlatform, 0, {},
                                 [self](DeviceHubPort::Outcome outcome, const QByteArray &) {
        Hud::shared()->hideLoading();
        if (!self)
            return;
        using O = DeviceHubPort::Outcome;
        if (outcome == O::Answered || outcome == O::NoDevice) {
            // Without a controller there is nothing to ask: the page opens.
            if (outcome == O::NoDevice || (self->isCurrent && self->shownEntryIs(DeviceType::S_Gassin)))
                self->presentDevicePage(QStringLiteral("SGassinConfigVC"), Dismiss::ReturnAndRefresh);
            return;
        }
        self->isCurrentVC = true;
        self->toast(QStringLiteral("设备没有响应，请重新连接后再试"));
    });
}

void RootVC::checkOrletFirmwareAndOpen(const HomeEntry &entry)
{
    // The stick check needs firmware 1.04 or later; the controller is asked.
    if (!m_hub)
        return;
    QPointer<RootVC> self(this);
    const auto refuse = [self] {
        if (!self)
            return;
        self->toast(QStringLiteral("请将固件更新到最新版本"));
        self->isCurrentVC = true;
    };
    const auto open = [self, entry] {
        if (!self)
            return;
        if (self->m_hub)
            self->m_hub->setCurrentPlatform(entry.platform);
        self->presentDevicePage(QStringLiteral("SWendleJoyStickCheckVC"), Dismiss::Return);
    };
    if (entry.platform != PlatformCode::dinputMode) {
        m_hub->setConnectedDevice(DeviceType::None);
        m_hub->queryBootVersion([self, refuse, open](std::optional<int> version) {
            if (!self)
                return;
            if (self->m_hub)
                self->m_hub->setConnectedDevice(DeviceType::S_Orlet);
            if (!version) {
                self->isCurrentVC = true;
                self->toast(QStringLiteral("设备没有响应，请重新连接后再试"));
                return;
            }
            if (*version > 103)
                open();
            else
                refuse();
        });
        return;
    }
    queryOrletVersion([self, refuse, open](std::optional<DevVersionRecord> rec) {
        if (!self)
            return;
        if (!rec) {
            self->isCurrentVC = true;
            return;
        }
        if (rec->mainVersion < 104)
            refuse();
        else
            open();
    });
}

void RootVC::settingClicked()
{
    const auto e = shownEntry();
    if (!e)
        return;
    if (const ModelDescriptor *d = ModelRegistry::find(e->device)) {
        openDescribedPage(d->settingPage, *e);
        return;
    }
    switch (e->device) {
    case DeviceType::S_PlinketPro: openDevicePage(QStringLiteral("PlinketProSettingVC")); break;
    case DeviceType::S_TamskKB: openDevicePage(QStringLiteral("STamskSettingVC")); break;
    case DeviceType::S_NorrowKeyBoard: openDevicePage(QStringLiteral("SNorrowKBSettingVC")); break;
    default: return;
    }
    isCurrentVC = false;
}

void RootVC::upgradeClicked()
{
    if (const auto e = shownEntry())
        openUpdatePage(e->device, *e);
}

QString RootVC::updatePageFor(DeviceType type)
{
    using T = DeviceType;
    switch (type) {
    case T::Keyboard: case T::KeyboardAdapter: case T::PavlinKeyBoard: case T::PavlinKeyBoardReceiver:
        return QStringLiteral("PavlinUpdateVC");
    case T::Mouse: case T::MouseAdapter:
        return QStringLiteral("MouseUpdateVC");
    case T::Lunden: case T::LundenReceiver: case T::LundenReceiverBoot: case T::LundenBootDock: case T::LundenBoot:
        return QStringLiteral("LundenUpdateVC");
    case T::S_WendleBleAdapter: case T::S_WendleBleAdapterBoot:
        return QStringLiteral("ReceiverUpdateOldFuncVC");
    case T::HarnelBlue: case T::CorvatWirelessBoot:
        return QStringLiteral("HarnelBlueToothVC");
    case T::CorvatWireless: case T::CorvatWire: case T::CorvatWirelessReceiver:
        return QStringLiteral("YorrenVC");
    case T::S_Gassin: case T::S_GassinBoot: case T::S_GassinReceiver:
        return QStringLiteral("SGassinUpdateVC");
    case T::S_Plinket: case T::S_PlinketReceiver: case T::S_PlinketReceiverBoot: case T::S_PlinketBoot:
        return QStringLiteral("PlinketUpdateVC");
    case T::S_Orlet: case T::S_OrletBoot: case T::S_OrletJoyStick: case T::S_OrletJoyStickBoot:
        return QStringLiteral("OrletUpdateVC");
    case T::S_NorrowKeyBoard: case T::S_NorrowKeyBoardBoot: case T::S_NorrowKeyBoardReceiver:
    case T::S_NorrowKeyBoardReceiverBoot: case T::S_WirelessDualQuorl: case T::S_WirelessSingleQuorl:
    case T::S_WirelessStickQuorl:
        return QStringLiteral("SNorrowKBUpdateVC");
    case T::S_Tobren2: case T::S_Tobren2Receiver:
        return QStringLiteral("Tobren2UpdateVC");
    case T::S_Sowden:
        return QStringLiteral("SowdenUpdateVC");
    case T::S_TamskKB: case T::S_TamskKBBoot: case T::S_TamskMouse: case T::S_TamskMouseBoot:
    case T::S_TamskKBAdapter: case T::S_TamskKBAdapterBoot:
        return QStringLiteral("STamskKeyBoardUpdateVC");
    case T::S_QuessaPro: case T::S_QuessaProVost: case T::S_QuessaProBoot:
        return QStringLiteral("QuessaProUpdateVC");
    case T::S_BrindleReceiver: case T::S_BrindleReceiverBoot: case T::S_Brindle: case T::S_BrindleBoot:
        return QStringLiteral("BrindleUpdateVC");
    case T::S_IlvanePlus: case T::S_IlvanePlusBoot: case T::S_IlvanePlusReceiver: case T::S_IlvanePlusReceiverBoot:
    case T::S_Ilvane: case T::S_IlvaneBoot: case T::S_IlvaneReceiver: case T::S_IlvaneReceiverBoot:
        return QStringLiteral("IlvanePlusUpdateVC");
    case T::S_PlinketPro: case T::S_PlinketProBoot: case T::S_PlinketProReceiver: case T::S_PlinketProReceiverBoot:
        return QStringLiteral("PlinketProUpdateVC");
    case T::S_QuessaMouse: case T::S_QuessaMouseDongle:
        return QStringLiteral("QuessaMouseUpdateVC");
    case T::S_TrevelKeyboard:
        return QStringLiteral("KeyBoardTrevelUpdateVC");
    case T::S_Fenlow:
        return QStringLiteral("FenlowUpdateVC");
    case T::None:
        return {};
    default:
        // Kinds a family describes take their pages from its descriptor.
        return {};
    }
}

bool RootVC::updateRefreshesHome(DeviceType type)
{
    static const QStringList refreshing = {
        QStringLiteral("SGassinUpdateVC"), QStringLiteral("PlinketUpdateVC"), QStringLiteral("OrletUpdateVC"),
        QStringLiteral("QuessaProUpdateVC"), QStringLiteral("BrindleUpdateVC"), QStringLiteral("IlvanePlusUpdateVC"),
        QStringLiteral("PlinketProUpdateVC"), QStringLiteral("QuessaMouseUpdateVC"),
        QStringLiteral("KeyBoardTrevelUpdateVC"), QStringLiteral("FenlowUpdateVC"),
    };
    return refreshing.contains(updatePageFor(type));
}

void RootVC::openUpdatePage(DeviceType type, const HomeEntry &model)
{
    if (const ModelDescriptor *d = ModelRegistry::find(type)) {
        openDescribedPage(d->updatePage, model);
        return;
    }
    using T = DeviceType;
    const bool needsUSB = type == T::Mouse || type == T::S_Gassin || type == T::S_GassinBoot
                          || type == T::S_NorrowKeyBoard;
    if (needsUSB && !model.isUSB()) {
        toast(QStringLiteral("请使用 USB 连接"));
        return;
    }
    const QString page = updatePageFor(type);
    if (page.isEmpty())
        return;
    presentDevicePage(page, updateRefreshesHome(type) ? Dismiss::ReturnAndRefresh : Dismiss::Return);
}

// --- Device queries --------------------------------------------------------

std::optional<RootVC::DevVersionRecord> RootVC::readDevVersion(const QByteArray &data)
{
    // Three little-endian 16-bit words: version x 100, beta, product id.
    if (data.size() < 6)
        return std::nullopt;
    const auto w = [&data](int i) { return int(quint8(data[i])) | (int(quint8(data[i + 1])) << 8); };
    DevVersionRecord r;
    r.mainVersion = w(0);
    r.betaVersion = w(2);
    r.reversion = w(4);
    return r;
}

namespace {

// The Orlet controller's answers to its version query (81 05 21): the six
// version bytes, or nothing when the report is not one.
std::optional<QByteArray> orletVersionBytes(const QByteArray &r)
{
    const qsizetype n = r.size();
    if (n < 6)
        return std::nullopt;
    const quint8 b0 = quint8(r.at(0)), b1 = quint8(r.at(1)), b4 = quint8(r.at(4));
    if (b0 == 0x02 && b1 == 0x22)
        return n >= 9 ? std::optional<QByteArray>(r.mid(2, 6)) : std::nullopt;
    if (b0 == 0x00 && b1 == 0x05 && b4 == 0x05)
        return n >= 25 ? std::optional<QByteArray>(r.mid(18, 6)) : std::nullopt;
    if (b0 == 0x02 && b1 == 0x05 && b4 == 0x21)
        return n >= 25 ? std::optional<QByteArray>(r.mid(18, 6)) : std::nullopt;
    return std::nullopt;
}

} // namespace

void RootVC::queryOrletVersion(std::function<void(std::optional<DevVersionRecord>)> done)
{
    if (!m_hub) {
        done(std::nullopt);
        return;
    }
    m_hub->sendControllerPacket(QByteArray(1, 0x21), true, true,
                                [](const QByteArray &r) { return orletVersionBytes(r).has_value(); },
                                [done](DeviceHubPort::Outcome outcome, const QByteArray &answer) {
        if (outcome != DeviceHubPort::Outcome::Answered) {
            done(std::nullopt);
            return;
        }
        const auto bytes = orletVersionBytes(answer);
        done(bytes ? readDevVersion(*bytes) : std::nullopt);
    });
}

namespace {

// The home page as a family's query sees it.
class RootHomeQuery : public HomeQuery
{
public:
    RootHomeQuery(RootVC *home, HomeEntry entry, std::function<bool()> current)
        : m_home(home), m_entry(std::move(entry)), m_current(std::move(current))
    {
    }
    HomeEntry entry() const override { return m_entry; }
    DeviceHubPort *hub() const override { return m_home ? m_home->hub() : nullptr; }
    bool isCurrent() const override { return m_current(); }
    void showTitleAndImage(DeviceType type, int number) override
    {
        if (isCurrent())
            m_home->showDeviceTitleAndImage(type, number);
    }
    void checkFirmwareUpdate(const QString &version) override
    {
        if (isCurrent())
            m_home->checkFirmwareUpdate(version);
    }
    void showBatteryLevel(int level, bool isUSB) override
    {
        if (isCurrent() && m_home->configView)
            m_home->configView->showBatteryLevel(level, isUSB);
    }
    void showConnection(bool isUSB) override
    {
        if (isCurrent() && m_home->configView)
            m_home->configView->showConnection(isUSB);
    }
    void later(int ms, std::function<void()> fn) override
    {
        auto current = m_current;
        Scheduler::instance()->schedule(ms, [current, fn] {
            if (current())
                fn();
        }, m_home.data());
    }

private:
    QPointer<RootVC> m_home;
    HomeEntry m_entry;
    std::function<bool()> m_current;
};

} // namespace

void RootVC::queryCurrentDevice()
{
    ++m_queryGeneration;
    const auto entry = shownEntry();
    if (!entry)
        return;
    const quint64 generation = m_queryGeneration;
    QPointer<RootVC> self(this);
    // Answers are taken only while the query that asked is the latest.
    auto current = [self, generation] { return self && self->m_queryGeneration == generation; };
    if (const ModelDescriptor *d = ModelRegistry::find(entry->device)) {
        // A family's own queries, after its plain title and picture.
        if (d->titleStep)
            showDeviceTitleAndImage(entry->device, 0);
        if (d->query) {
            d->query(std::make_shared<RootHomeQuery>(this, *entry, current));
        }
        return;
    }
    const bool isUSB = entry->isUSB();
    using T = DeviceType;
    using A = DeviceHubPort::Answer;

    switch (entry->device) {
    case T::Lunden: {
        if (!m_hub)
            return;
        m_hub->sendControllerHeader({0xC1}, logOutcome("Lunden version"));
        auto answered = std::make_shared<bool>(false);
        auto handler = [self, current, answered](int index) {
            return [self, current, answered, index](quint16, quint16, const QByteArray &data) {
                if (!current() || data.size() <= index)
                    return;
                *answered = true;
                self->showDeviceTitleAndImage(T::Lunden, quint8(data[index]));
            };
        };
        if (!isUSB) {
            m_hub->setAnswerHandler(A::CustomReadFlash, handler(22));
            Scheduler::instance()->schedule(20, [self, current] {
                if (current() && self->m_hub)
                    self->m_hub->sendControllerHeader({0x0B, 0, 32, 32, 0x01017120}, logOutcome("Lunden edition"));
            }, this);
        } else {
            m_hub->setAnswerHandler(A::BootGamepadInfo, handler(50));
            Scheduler::instance()->schedule(20, [self, current] {
                if (current() && self->m_hub)
                    self->m_hub->sendControllerHeader({0xC0}, logOutcome("Lunden edition"));
            }, this);
        }
        Scheduler::instance()->schedule(1020, [self, current, answered] {
            if (current() && !*answered)
                self->showDeviceTitleAndImage(T::Lunden, 0);
        }, this);
        return;
    }
    default:
        break;
    }

    // Every other kind first shows its plain title and picture.
    showDeviceTitleAndImage(entry->device, 0);
    switch (entry->device) {
    case T::LundenReceiver:
    case T::S_GassinReceiver:
    case T::S_GassinBoot:
        if (m_hub)
            m_hub->sendKeyReportingSwitch(true, logOutcome("key reporting"));
        return;
    case T::S_Gassin: {
        if (!m_hub)
            return;
        const HomeEntry copy = *entry;
        m_hub->setAnswerHandler(A::WorkMode, [self, current, copy](quint16, quint16 mode, const QByteArray &) {
            if (!current())
                return;
            if (mode == 0) {
                HomeEntry jump = copy;
                jump.isSwitchJump = true;
                self->showSwitchCard(jump);
            }
        });
        m_hub->sendControllerPacket(QByteArray::fromHex("04050100"), true, false, {}, logOutcome("work mode"));
        m_hub->setAnswerHandler(A::GamepadGetVersion, [self, current](quint16, quint16, const QByteArray &data) {
            if (!current())
                return;
            if (const auto rec = readDevVersion(data))
                self->checkFirmwareUpdate(hundredthsText(rec->mainVersion));
        });
        if (isUSB) {
            m_hub->sendControllerHeader({0x100}, logOutcome("S_Gassin version"));
            if (configView)
                configView->showBatteryLevel(10, true);
        }
        Scheduler::instance()->schedule(1000, [self, current] {
            if (current() && self->m_hub)
                self->m_hub->sendControllerHeader({8, 0, 4, 4, 0}, logOutcome("product id"));
        }, this);
        return;
    }
    case T::LundenBootDock:
        if (m_hub)
            m_hub->sendControllerHeader({0x21}, logOutcome("dock"));
        return;
    case T::HarnelBlue:
        if (m_hub)
            m_hub->sendControllerHeader({0xC1}, logOutcome("HarnelBlue version"));
        return;
    case T::S_Plinket:
    case T::S_PlinketPro:
        if (configView)
            configView->showConnection(isUSB);
        return;
    case T::S_TamskKB:
    case T::S_TamskMouse:
        if (configView)
            configView->showConnection(isUSB);
        return;
    case T::S_TamskKBAdapter:
        debugLog() << "111";
        if (configView) {
            configView->batteryImg->hide();
            configView->batteryLb->hide();
            configView->usbImg->hide();
        }
        return;
    case T::LundenBoot:
        if (configView)
            configView->showBatteryLevel(10, isUSB);
        if (m_hub)
            m_hub->sendKeyReportingSwitch(true, logOutcome("key reporting"));
        return;
    case T::S_Orlet:
    case T::S_OrletBoot:
        if (entry->platform != PlatformCode::dinputMode) {
            checkFirmwareUpdate(hundredthsText(entry->version));
            // The controller's input-report mode; asked again 2 s later
            // while its card is still shown.
            static const QByteArray mode = QByteArray::fromHex("010C00000000000000003001");
            if (m_hub)
                m_hub->sendControllerShortReport(mode, logOutcome("Orlet report mode"));
            Scheduler::instance()->schedule(2000, [self, current] {
                if (current() && self->m_hub)
                    self->m_hub->sendControllerShortReport(mode, logOutcome("Orlet report mode"));
            }, this);
        } else {
            queryOrletVersion([self, current](std::optional<DevVersionRecord> rec) {
                if (current() && rec)
                    self->checkFirmwareUpdate(hundredthsText(rec->mainVersion));
            });
        }
        if (configView)
            configView->showBatteryLevel(10, isUSB);
        return;
    default:
        return;
    }
}

void RootVC::showSwitchCard(const HomeEntry &entry)
{
    RootConfigView *card = replaceCard();
    card->update(entry);
    placeCard(card, card->buttonSet(entry).buttons.size(), 30);
    card->show();
    QPointer<RootVC> self(this);
    card->configBtn->clickHandle = [self] {
        if (self && self->m_hub && self->m_hub->connectedDevice() == DeviceType::S_Gassin) {
            self->m_hub->setCurrentPlatform(PlatformCode::switchMode);
            self->openConfigPage();
        }
    };
    card->upgradeBtn->clickHandle = [self] {
        if (self && self->m_hub && self->m_hub->connectedDevice() == DeviceType::S_Gassin)
            self->openUpdatePage(DeviceType::S_Gassin, HomeEntry{});
    };
}

void RootVC::showBootCard()
{
    RootConfigView *card = replaceCard();
    placeCard(card, card->buttonSet(HomeEntry{}).buttons.size(), 20);
    card->configureButtons();
    card->show();
    titleLb->show();
    keyImg->show();
    QPointer<RootVC> self(this);
    card->upgradeBtn->clickHandle = [self] {
        if (self && self->m_hub && self->m_hub->connectedDevice() == DeviceType::LundenBoot)
            self->openUpdatePage(DeviceType::LundenBoot, HomeEntry{});
    };
    if (m_hub && m_hub->connectedDevice() == DeviceType::LundenBoot) {
        titleLb->setText(L(QStringLiteral("Lunden")));
        keyImg->setImageName(QStringLiteral("lunden"));
    }
}
