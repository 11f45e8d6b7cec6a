/*
 * Runs the home page: it shows the hub's devices one at a time, builds a card for the current one,
 * starts its family's queries and opens its pages. currentIndex picks the entry in devices;
 * reloadDevices reads the list again, closes an open page and queues the new card or the empty
 * state. An opened page is tied to an owner entry, so it stays open through list changes while its
 * device is still found. Two counters guard late work: m_queryGeneration drops answers meant for
 * an earlier card, and m_pageGeneration keeps a delayed close away from a newer page.
 */
#include "app/RootVC.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/UpdateTipView.h"
#include "device/DevVersion.h"
#include "device/GamepadManager.h"
#include "device/SDeviceType.h"
#include "kit/Hud.h"
#include "kit/KImageButtons.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <algorithm>
#include <cmath>

using ModelRegistry::logQueryEnd;

namespace {

// White text at `pixelSize` on whatever lies behind the label. Colours
// and sizes are set on the palette and font rather than by a style sheet:
// a style sheet would make Qt style the whole home page through its
// style-sheet style before the first window could show.
void colourHomeLabel(QLabel *label, int pixelSize)
{
    Kit::setTextColor(label, Qt::white);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    label->setFont(f);
}

} // namespace

RootVC::RootVC(DeviceHubPort *hub, QWidget *parent) : BaseVC(parent), m_hub(hub)
{
    setObjectName(QStringLiteral("RootVC"));
    setFocusPolicy(Qt::ClickFocus);

    tipLb = new QLabel(this);
    tipLb->setObjectName(QStringLiteral("tipLb"));
    tipLb->setAlignment(Qt::AlignCenter);
    colourHomeLabel(tipLb, 20);
    tipLb->setText(L(QStringLiteral("请连接Kestrune设备")));

    permissionLb = new QLabel(this);
    permissionLb->setObjectName(QStringLiteral("permissionLb"));
    permissionLb->setAlignment(Qt::AlignCenter);
    permissionLb->setWordWrap(true);
    // Plain text keeps characters in a product name or path from being read as markup.
    permissionLb->setTextFormat(Qt::PlainText);
    permissionLb->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    permissionLb->setFocusPolicy(Qt::StrongFocus);
    colourHomeLabel(permissionLb, 16);
    permissionLb->hide();

    titleLb = new QLabel(this);
    titleLb->setObjectName(QStringLiteral("titleLb"));
    titleLb->setAlignment(Qt::AlignCenter);
    colourHomeLabel(titleLb, 30);
    QPalette titleColours = titleLb->palette();
    titleColours.setColor(QPalette::Window, Qt::black);
    titleLb->setPalette(titleColours);
    titleLb->setAutoFillBackground(true);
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
    // The keys follow the arrow buttons' visibility, so they stop at the same ends of the list;
    // otherwise the key goes on to the base class.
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

void RootVC::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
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
    // Picture and arrows share a centre 50 px above the middle of the page. At a height of 600 the
    // picture is min(300, 600 - 397) = 203 tall; at 397 or less it has no height at all.
    const int imgCentreY = h / 2 - 50;
    keyImg->setGeometry((w - imgW) / 2, imgCentreY - imgH / 2, imgW, imgH);
    leftBtn->setGeometry(115, imgCentreY - 28, 56, 56);
    rightBtn->setGeometry(w - 115 - 56, imgCentreY - 28, 56, 56);
    if (configView) {
        // The card's place depends on the page size, so it is worked out again from the card's own
        // model and the gap that placeCard stored on it.
        const int n = configView->buttonSet(configView->model).buttons.size();
        placeCard(configView, n, configView->property("gap").toInt());
    }
}

void RootVC::refreshUI()
{
    tipLb->setText(L(QStringLiteral("请连接Kestrune设备")));
    leftBtn->setAccessibleName(L(QStringLiteral("上一个设备")));
    rightBtn->setAccessibleName(L(QStringLiteral("下一个设备")));
    // The message is built again from the stored name and path, since the text already on the
    // label cannot be translated.
    if (!m_deniedPath.isEmpty())
        showPermissionMessage(m_deniedName, m_deniedPath);
    tipView->text = L(QStringLiteral("发现新版本"));
    // The card relabels at once, also behind an open page, so that Home
    // shows it in the new language.
    if (configView)
        configView->resetButtons();
    // Only a title made from a device kind can be rebuilt here. One set through showTitleText has
    // no kind stored and waits for the next query.
    if (m_kindTitle)
        titleLb->setText(SDeviceType::displayNameFor(m_kindTitle->first, m_kindTitle->second));
    // Behind an open page no query is sent; the flag makes the page's dismiss handler send it on
    // return.
    if (isCurrentVC)
        queryCurrentDevice();
    else
        m_relabelOnReturn = true;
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
    // The boot handler: a product-id answer a family claims is its device in
    // its bootloader; a 0xC1 answer asks for the version (whose answer the
    // hub's entries of the controller that gave it take, see
    // DeviceHubPort::applyListVersion).
    m_hub->setAnswerHandler(DeviceHubPort::Answer::BootCallback,
                            [self = QPointer<RootVC>(this)](quint16 command, quint16, const QByteArray &data) {
        if (!self || !self->m_hub)
            return;
        if (command == 8) {
            const auto rec = readDevVersion(data);
            if (!rec)
                return;
            if (const auto boot = ModelRegistry::findBootAnswer(rec->mainVersion)) {
                // The kind has to reach the hub first: showBootCard picks its buttons by the
                // connected kind and sets the boot title only if that kind matches.
                self->m_hub->setConnectedDevice(boot->kind);
                self->showBootCard(*boot);
            }
        } else if (command == 0xC1) {
            self->m_hub->sendControllerHeader({0x100}, logQueryEnd("version"));
        }
    });
}

// With an empty list or an index out of range the hub keeps the kind it had.
void RootVC::syncConnectedDeviceKind()
{
    if (m_hub && currentIndex >= 0 && currentIndex < devices.size())
        m_hub->setConnectedDevice(devices[currentIndex].device);
}

// Receivers are filtered out, so currentIndex counts in this list and must not be used on the
// hub's own. Sorting happens in the hub first, which settles the order of the cards. Without a hub
// the list ends up empty.
void RootVC::takeDeviceList()
{
    QList<HomeEntry> list;
    if (m_hub) {
        m_hub->sortDevices();
        list = m_hub->devices();
    }
    devices.clear();
    for (const HomeEntry &e : list)
        if (e.device != DeviceType::PavlinKeyBoardReceiver)
            devices.append(e);
}

void RootVC::reloadDevices()
{
    isCurrentVC = true;
    takeDeviceList();
    // While the list is empty the wish to return stays pending, so a device that is listed again a
    // moment later still gets its card back instead of the first one.
    if (m_returnTo && !devices.isEmpty()) {
        currentIndex = indexOf(*m_returnTo);
        m_returnTo.reset();
    }
    // The list may have become shorter than the index; the first card is then shown.
    if (currentIndex >= devices.size())
        currentIndex = 0;
    // The home page comes to the front: whatever page was open closes.
    m_pageOwner.reset();
    m_refreshOnReturn = false;
    closePage();
    updateArrows(!devices.isEmpty());
    Scheduler::instance()->schedule(0, [self = QPointer<RootVC>(this)] {
        if (!self)
            return;
        // Tested again because list and index may have changed between queuing and running.
        if (self->currentIndex < self->devices.size())
            self->showCurrentDevice();
        else
            self->showEmptyState();
    }, this);
}

void RootVC::stepLeft()
{
    debugLog() << "step left";
    // The step is taken in the list as it was; reloadDevices then uses the same index on the fresh
    // list and falls back to 0 if it no longer fits.
    currentIndex = std::max(currentIndex - 1, 0);
    syncConnectedDeviceKind();
    reloadDevices();
}

void RootVC::stepRight()
{
    debugLog() << "step right";
    // With three devices, index 2 stays at min(3, 2) = 2. With none, min(1, -1) = -1 is lifted to
    // 0, so the index does not go negative.
    currentIndex = std::max(0, std::min(currentIndex + 1, int(devices.size()) - 1));
    syncConnectedDeviceKind();
    reloadDevices();
}

void RootVC::showPermissionMessage(const QString &productName, const QString &path)
{
    // A path that is not empty marks the message as active. updateArrows and refreshUI go by it,
    // so name and path are stored even while devices are listed and the label stays hidden.
    m_deniedName = productName;
    m_deniedPath = path;
    const QString name = productName.isEmpty() ? L(QStringLiteral("app.permission.device")) : productName;
    // The two-argument arg() fills both places in one pass, so a percent sign with a digit inside
    // the name is not taken for the path's place.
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

// Settles which of the two centre texts shows, the connect tip or the permission message, and none
// of them once there are devices. The arrows use the member list rather than the argument: with
// three devices and index 2 only the left one shows.
void RootVC::updateArrows(bool hasDevices)
{
    tipLb->setVisible(!hasDevices && m_deniedPath.isEmpty());
    permissionLb->setVisible(!hasDevices && !m_deniedPath.isEmpty());
    rightBtn->setVisible(currentIndex < devices.size() - 1);
    debugLog() << "currentIndex =" << currentIndex << ",devices =" << devices.size();
    leftBtn->setVisible(currentIndex != 0);
}

// Makes the hub address the entry on show. It must run before the new card is measured or laid
// out, because the card asks the hub for the connected kind to choose its buttons.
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

// deleteLater lets a handler or queued step of the old card that is still running finish first.
// The new card has no model and no click handlers yet; each caller supplies what it needs.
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
    // Kept on the card so that layoutPage can place it again after a resize. The width below is
    // measured from card->model, so a caller with an entry must call card->update() before this.
    // For three buttons ending in settings 495 beats 480, and on a page 900 wide the card starts
    // at (900 - 495) / 2 = 202.
    card->setProperty("gap", gap);
    // Never narrower than its buttons laid out, or the last one is cut off.
    const int w = std::max(RootConfigView::cardWidth(n, gap),
                           RootConfigView::laidOutWidth(card->buttonSet(card->model)));
    card->setGeometry((width() - w) / 2, height() - 68 - 180, w, 180);
}

void RootVC::wireCard(RootConfigView *card)
{
    // The handlers are stored in the card, which can outlive this page's interest in it, so they
    // hold the page through a QPointer and do nothing once it is gone.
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
    // Without an entry for the index the card goes away, while title and picture are left to
    // showEmptyState.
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
    // update stores the model at once, which placeCard needs; the buttons themselves are laid out
    // a moment later.
    card->update(currentDeviceModel);
    placeCard(card, card->buttonSet(currentDeviceModel).buttons.size(), 30);
    card->show();
    queryCurrentDevice();
    titleLb->show();
    keyImg->show();
    // The local pointer matters: if the query has already put another card in place through
    // showCardFor, that card keeps its own handlers. The old one is only marked for deletion and
    // may still be touched here.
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
    // Title and picture go 100 ms later and only if the list is still empty, so a device that is
    // listed again in between does not make them flicker.
    Scheduler::instance()->schedule(100, [self = QPointer<RootVC>(this)] {
        if (!self || !self->devices.isEmpty())
            return;
        self->keyImg->hide();
        self->titleLb->hide();
    }, this);
}

void RootVC::showDeviceTitleAndImage(DeviceType type, int number)
{
    // Remembered so that refreshUI can build the title again in a new language.
    m_kindTitle = std::make_pair(type, number);
    SDeviceType &s = SDeviceType::shared();
    // SDeviceType is one shared object: type, number and connection have to be set before the
    // calls below, which work on whatever it holds. imgName is read only after imageName() has
    // run.
    s.type = type;
    s.currentNumber = number;
    s.currentWireless = ConnectionType::usb;
    s.imageName();
    titleLb->setText(s.displayName());
    keyImg->setImageName(s.imgName);
}

void RootVC::showTitleText(const QString &title)
{
    // Forgetting the kind keeps refreshUI from replacing this title with the plain name of the
    // device kind.
    m_kindTitle.reset();
    titleLb->setText(title);
}

void RootVC::showUpdateTip()
{
    // A tip already on show is left alone, so its fade does not start again. Without a card there
    // is no badge to place it by.
    if (!tipView->isHidden() || !isCurrentVC || !configView)
        return;
    tipView->text = L(QStringLiteral("发现新版本"));
    QFont f = font();
    f.setPixelSize(15);
    const int w = int(std::ceil(QFontMetricsF(f).horizontalAdvance(tipView->text))) + 16;
    const QPoint badge = configView->newVersion->mapTo(this, QPoint(0, 0));
    // Centred over the badge and 5 px above it. With the badge at x 400 and 35 wide, a tip 100
    // wide starts at 400 + 17 - 50 = 367.
    tipView->setGeometry(badge.x() + configView->newVersion->width() / 2 - w / 2, badge.y() - 5 - 35, w, 35);
    auto *effect = new QGraphicsOpacityEffect(tipView);
    // The view takes ownership of the effect and deletes the one from the previous showing, so
    // they do not pile up.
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
    // Another device arriving leaves an open page (and the hub's state it
    // works with) alone.
    if (takePageOwner())
        return followListUnderPage();
    isCurrentVC = true;
    currentIndex = 0;
    // A device's connect path may have taken the standing answer handlers
    // while it was being recognised: the home page takes them back.
    if (isCurrent)
        installHandlers();
    syncConnectedDeviceKind();
    // This reading only decides between the two branches; reloadDevices takes the sorted and
    // filtered list itself.
    devices = m_hub ? m_hub->devices() : QList<HomeEntry>{};
    if (!devices.isEmpty()) {
        if (m_hub)
            m_hub->setUpdateStatus(false);
        Scheduler::instance()->schedule(0, [self = QPointer<RootVC>(this)] {
            if (self)
                self->reloadDevices();
        }, this);
    } else {
        // The signal came but nothing is listed yet: the page is cleared, and the list is read
        // once more after 200 ms.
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
    if (takePageOwner())
        return followListUnderPage();
    // The card on show stays when its device is still there.
    const std::optional<HomeEntry> shown = shownEntry();
    takeDeviceList();
    // With devices A, B and C and C on show, removing B moves the index from 2 to 1 and C stays.
    // If C itself left, the first card is shown. The entry on show had to be read before
    // takeDeviceList replaced the list.
    currentIndex = shown ? findEntry(*shown, false).value_or(0) : 0;
    syncConnectedDeviceKind();
    reloadDevices();
    // A page that was opening while the device left is closed as well.
    const quint64 generation = m_pageGeneration;
    // An opening begun within these 500 ms raises m_pageGeneration, so the late close does not hit
    // its page.
    Scheduler::instance()->schedule(500, [self = QPointer<RootVC>(this), generation] {
        if (self && self->m_pageGeneration == generation) {
            self->m_pageOwner.reset();
            self->closePage();
        }
    }, this);
}

void RootVC::closePage()
{
    // The child pointer may still name the page while it closes; this mark keeps takePageOwner
    // from counting it as open.
    m_closingPage = currentChildViewController;
    closeChildPage();
}

// Tells whether a list change has to be handled underneath a page. It also repairs the owner: a
// missing one is filled in from the card on show, and a stale one is dropped along with the
// pending refresh.
bool RootVC::takePageOwner()
{
    // A page is open (or a card's button is opening one), not one closing
    // now. One put over the home page by other means belongs to the card
    // it was opened over.
    const bool childShown = currentChildViewController && currentChildViewController != m_closingPage;
    // The second half covers a page still on its way: its owner is noted and the home page has
    // stepped back, but no child page exists yet.
    const bool open = childShown || (m_pageOwner && !isCurrentVC);
    if (open && !m_pageOwner)
        m_pageOwner = shownEntry();
    if (open && m_pageOwner)
        return true;
    m_pageOwner.reset();
    m_refreshOnReturn = false;
    return false;
}

// Handles arrivals and removals while a page is open, without closing it as long as its device is
// found. m_pageOwner must be set, which a true result of takePageOwner guarantees.
void RootVC::followListUnderPage()
{
    const QList<HomeEntry> before = devices;
    takeDeviceList();
    const auto isNew = [&before](const HomeEntry &e) {
        return std::none_of(before.cbegin(), before.cend(), [&e](const HomeEntry &b) {
            return b.device == e.device && b.deviceId == e.deviceId;
        });
    };
    // A device newly listed takes the hub's slots no present device holds,
    // as showing its card would have given it (a mouse behind its receiver
    // is reached through the receiver's object).
    if (m_hub)
        for (const HomeEntry &e : std::as_const(devices))
            if (isNew(e))
                m_hub->applyEntryWhereFree(e);
    // The page's device, or the same kind newly listed while its own entry
    // went: the device back under a new id after its restart (an update).
    std::optional<int> at = findEntry(*m_pageOwner, false);
    // Only an entry that was not listed before may stand in for the owner. If the page belongs to
    // id 3 and that entry went, a new id 7 of the same kind is taken, but an id 5 that was there
    // all along is another device.
    if (!at)
        for (int i = 0; i < devices.size() && !at; ++i)
            if (devices[i].device == m_pageOwner->device && isNew(devices[i]))
                at = i;
    if (!at)
        return closeGonePage();
    currentIndex = *at;
    // The owner takes over the new id, so the next list change compares with that one. The flag
    // makes the page's dismissal rebuild list and card.
    m_pageOwner = devices[*at];
    m_refreshOnReturn = true;
    updateArrows(true);
}

void RootVC::closeGonePage()
{
    // The owner is dropped and the kind sent to the hub before the reload, which closes the page.
    // The delayed second close catches a page whose opening was still under way.
    m_pageOwner.reset();
    currentIndex = 0;
    syncConnectedDeviceKind();
    reloadDevices();
    const quint64 generation = m_pageGeneration;
    Scheduler::instance()->schedule(500, [self = QPointer<RootVC>(this), generation] {
        if (self && self->m_pageGeneration == generation) {
            self->m_pageOwner.reset();
            self->closePage();
        }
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
        // Comes before the early returns, so the loading display also ends when the check failed
        // or its card has been replaced.
        Hud::shared()->hideLoading();
        // No value means the check failed, which differs from "no new version": the badge stays as
        // it is.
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

void RootVC::notePageOpening(const HomeEntry &entry)
{
    ++m_pageGeneration;
    // The card on show wins over the entry passed in, because a boot or state card passes an entry
    // that has a kind but no device id.
    m_pageOwner = shownEntry().value_or(entry);
}

void RootVC::presentDevicePage(const QString &pageClass, Dismiss dismiss)
{
    QPointer<RootVC> self(this);
    // Home goes back to the card of the device whose page it is.
    const std::optional<HomeEntry> opener = shownEntry();
    // An owner already noted means notePageOpening has counted this opening. Counting it again
    // would make the generation kept by its Opening look outdated.
    if (!m_pageOwner)
        ++m_pageGeneration;
    if (opener)
        m_pageOwner = opener;
    presentChildPage(pageClass, {}, [self, dismiss, opener](BaseVC *page) {
        page->dismissHandler = [self, dismiss, opener] {
            if (!self)
                return;
            // On dismissal the order counts: the page is closed and marked as closing, and the
            // home page is in front again, before handleDeviceConnected asks whether a page is
            // open. Otherwise the change would be handled as if underneath one.
            self->closePage();
            self->isCurrentVC = true;
            const std::optional<HomeEntry> owner = std::exchange(self->m_pageOwner, std::nullopt);
            // Devices came or went meanwhile: the list and card are taken
            // again, on the card of the page's device.
            const bool listChanged = std::exchange(self->m_refreshOnReturn, false);
            if (dismiss == Dismiss::ReturnAndRefresh || listChanged) {
                // The owner is preferred because it follows a device that came back under a new
                // id. handleDeviceConnected sets the index to 0, and reloadDevices then finds the
                // right card through this entry.
                self->m_returnTo = owner ? owner : opener;
                self->m_relabelOnReturn = false;
                self->handleDeviceConnected();
            } else if (std::exchange(self->m_relabelOnReturn, false)) {
                // Only the language changed meanwhile, so the card stays and its texts are asked
                // for again.
                self->queryCurrentDevice();
            }
        };
    });
    isCurrentVC = false;
}

// Falls back to the first card when the device is no longer listed.
int RootVC::indexOf(const HomeEntry &entry) const
{
    return findEntry(entry, true).value_or(0);
}

std::optional<int> RootVC::findEntry(const HomeEntry &entry, bool orReturned) const
{
    // An entry without a device object is known by its kind alone.
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].device == entry.device && devices[i].deviceId == entry.deviceId)
            return i;
    // The strict search ends here. Callers that must not confuse two devices of one kind pass
    // false; returning from a page may settle for the looser matches below.
    if (!orReturned)
        return std::nullopt;
    // A device that re-enumerated (an update) comes back under a new id.
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].device == entry.device)
            return i;
    // Last comes the same object listed under another kind. Id 0 means there is no object and
    // would match unrelated entries.
    for (int i = 0; i < devices.size(); ++i)
        if (entry.deviceId != 0 && devices[i].deviceId == entry.deviceId)
            return i;
    return std::nullopt;
}

void RootVC::openDevicePage(const QString &pageClass)
{
    hideUpdateTip();
    presentDevicePage(pageClass, Dismiss::Return);
}

void RootVC::configClicked()
{
    if (m_hub)
        m_hub->setLundenRealPlatform(PlatformCode::none);
    const auto e = shownEntry();
    if (!e)
        return;
    // Only described families have pages.
    if (const ModelDescriptor *d = ModelRegistry::find(e->device))
        openDescribedPage(d->configPage, *e);
}

void RootVC::secondConfigClicked()
{
    if (m_hub)
        m_hub->setLundenRealPlatform(PlatformCode::none);
    const auto e = shownEntry();
    if (!e)
        return;
    // Only described families have a second configuration button.
    if (const ModelDescriptor *d = ModelRegistry::find(e->device))
        openDescribedPage(d->secondConfigPage, *e);
}

class RootVC::Opening : public PageOpening
{
public:
    // Handed to a family's open function, which may answer long after the click. It therefore
    // keeps its own copy of the entry, reaches the home page through a QPointer, and records the
    // generation so that stay() can tell whether another opening has begun since.
    Opening(RootVC *home, HomeEntry entry)
        : m_home(home), m_entry(std::move(entry)), m_generation(home->m_pageGeneration)
    {
    }
    HomeEntry entry() const override { return m_entry; }
    DeviceHubPort *hub() const override { return m_home ? m_home->m_hub.data() : nullptr; }
    bool stillShown() const override
    {
        // Compares the kind only, so a device that came back under a new id still counts as shown.
        return m_home && m_home->isCurrent && m_home->shownEntryIs(m_entry.device);
    }
    void present(const QString &pageClass, bool refreshHomeOnReturn) override
    {
        if (m_home)
            m_home->presentDevicePage(pageClass, refreshHomeOnReturn ? Dismiss::ReturnAndRefresh : Dismiss::Return);
    }
    void stay(const QString &messageKey) override
    {
        if (!m_home)
            return;
        // An opening that ends without a page has to come through here: openDescribedPage set this
        // to false, and list changes would otherwise go on being treated as underneath a page.
        m_home->isCurrentVC = true;
        // No page opens: the home page is in front again, and what came or
        // went meanwhile shows now (unless another opening began since).
        if (m_home->m_pageGeneration == m_generation) {
            const std::optional<HomeEntry> owner = std::exchange(m_home->m_pageOwner, std::nullopt);
            if (std::exchange(m_home->m_refreshOnReturn, false)) {
                m_home->m_returnTo = owner ? owner : m_entry;
                m_home->handleDeviceConnected();
            }
        }
        if (!messageKey.isEmpty())
            m_home->toast(messageKey);
    }
    void cover() override
    {
        if (m_home)
            Hud::shared()->showLoading(topContentView());
    }
    void uncover() override { Hud::shared()->hideLoading(); }

private:
    QPointer<RootVC> m_home;
    HomeEntry m_entry;
    quint64 m_generation;
};

void RootVC::openDescribedPage(const std::function<std::optional<ModelDescriptor::Page>(const HomeEntry &)> &pageFor,
                               const HomeEntry &entry)
{
    const auto page = pageFor ? pageFor(entry) : std::nullopt;
    if (!page || page->pageClass.isEmpty())
        return;
    // Refused before anything is sent to the device or an owner is noted, so there is nothing to
    // undo.
    if (page->usbOnly && !entry.isUSB()) {
        toast(QStringLiteral("请使用 USB 连接"));
        return;
    }
    hideUpdateTip();
    if (m_hub) {
        // Must precede the key-reporting command, whose value depends on how the controller is
        // attached.
        m_hub->setControllerConnection(entry.connectionType);
        if (page->keyReportingOffFirst)
            m_hub->sendKeyReportingSwitch(entry, true, logQueryEnd("key reporting"));
        if (page->prepare)
            page->prepare(*m_hub);
    }
    if (page->open) {
        // The state is set before open() runs, since it may call present() or stay() at once.
        // notePageOpening also has to come before the Opening is made, which copies the generation
        // in its constructor.
        isCurrentVC = false;
        notePageOpening(entry);
        page->open(std::make_shared<Opening>(this, entry));
        return;
    }
    notePageOpening(entry);
    presentDevicePage(page->pageClass, page->refreshHomeOnReturn ? Dismiss::ReturnAndRefresh : Dismiss::Return);
}

void RootVC::settingClicked()
{
    const auto e = shownEntry();
    if (!e)
        return;
    if (const ModelDescriptor *d = ModelRegistry::find(e->device))
        openDescribedPage(d->settingPage, *e);
}

void RootVC::upgradeClicked()
{
    if (const auto e = shownEntry())
        openUpdatePage(e->device, *e);
}

void RootVC::openUpdatePage(DeviceType type, const HomeEntry &model)
{
    if (const ModelDescriptor *d = ModelRegistry::find(type)) {
        // A card shown for a device state (boot, switch mode) passes no
        // entry of its own: the rule sees the kind with a plain entry.
        HomeEntry e = model;
        if (e.device == DeviceType::None)
            e.device = type;
        openDescribedPage(d->updatePage, e);
    }
}

// --- Device queries --------------------------------------------------------

namespace {

// The home page as a family's query sees it.
class RootHomeQuery : public HomeQuery
{
public:
    // The display calls check m_current first, so a late answer for an earlier device cannot
    // change the card now on show. That check also covers the page's existence, which is why they
    // use m_home without a test of their own; the card is tested separately because there may be
    // none.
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
    void showPicture(const QString &imageName) override
    {
        if (isCurrent())
            m_home->keyImg->setImageName(imageName);
    }
    void showTitleAndImageNamed(const QString &title, const QString &image) override
    {
        if (isCurrent()) {
            m_home->showTitleText(title);
            m_home->keyImg->setImageName(image);
        }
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
    void showBatteryIcon(int level, bool isUSB) override
    {
        if (isCurrent() && m_home->configView)
            m_home->configView->showBatteryIcon(level, isUSB);
    }
    void showConnection(bool isUSB) override
    {
        if (isCurrent() && m_home->configView)
            m_home->configView->showConnection(isUSB);
    }
    void later(int ms, std::function<void()> fn) override
    {
        // Copied so that the delayed step does not depend on this query object still being alive.
        auto current = m_current;
        Scheduler::instance()->schedule(ms, [current, fn] {
            if (current())
                fn();
        }, m_home.data());
    }
    void hideIndicators() override
    {
        if (isCurrent() && m_home->configView) {
            m_home->configView->batteryImg->hide();
            m_home->configView->batteryLb->hide();
            m_home->configView->usbImg->hide();
        }
    }
    void showCard(const HomeEntry &entry) override
    {
        if (isCurrent())
            m_home->showCardFor(entry);
    }

private:
    QPointer<RootVC> m_home;
    HomeEntry m_entry;
    std::function<bool()> m_current;
};

} // namespace

void RootVC::queryCurrentDevice()
{
    // Raised before the test for an entry, so answers still under way are dropped even when no
    // device is left to query.
    ++m_queryGeneration;
    const auto entry = shownEntry();
    if (!entry)
        return;
    const quint64 generation = m_queryGeneration;
    QPointer<RootVC> self(this);
    // Answers are taken only while the query that asked is the latest.
    auto current = [self, generation] { return self && self->m_queryGeneration == generation; };
    // A query that brings no title of its own relies on titleStep; without it, the previous title
    // and picture stay until an answer replaces them.
    if (const ModelDescriptor *d = ModelRegistry::find(entry->device)) {
        // A family's own queries, after its plain title and picture.
        if (d->titleStep)
            showDeviceTitleAndImage(entry->device, 0);
        if (d->query) {
            d->query(std::make_shared<RootHomeQuery>(this, *entry, current));
        }
        return;
    }
    // A kind no family describes shows its plain title and picture.
    showDeviceTitleAndImage(entry->device, 0);
}

// Swaps the card for one that shows the device in a particular state, such as another mode,
// without changing the list or the index.
void RootVC::showCardFor(const HomeEntry &entry)
{
    RootConfigView *card = replaceCard();
    card->update(entry);
    placeCard(card, card->buttonSet(entry).buttons.size(), 30);
    card->show();
    // The buttons open the family's pages for the entry in this state,
    // while the hub still addresses its kind.
    QPointer<RootVC> self(this);
    // Checked at the click, not when the card is made: the hub may address another device by then,
    // and the page would work on the wrong one.
    const auto stillAddressed = [self, entry] {
        return self && self->m_hub && self->m_hub->connectedDevice() == entry.device;
    };
    card->configBtn->clickHandle = [self, entry, stillAddressed] {
        if (!stillAddressed())
            return;
        // The state's kind chooses the family, while the page rule gets the listed entry with its
        // real id and connection.
        if (const ModelDescriptor *d = ModelRegistry::find(entry.device))
            if (const auto shown = self->shownEntry())
                self->openDescribedPage(d->configPage, *shown);
    };
    card->upgradeBtn->clickHandle = [self, entry, stillAddressed] {
        if (stillAddressed())
            self->openUpdatePage(entry.device, HomeEntry{});
    };
}

void RootVC::showBootCard(const ModelDescriptor::BootAnswer &boot)
{
    RootConfigView *card = replaceCard();
    // An entry without a kind makes the button set follow the connected kind, which the boot
    // handler has just set.
    placeCard(card, card->buttonSet(HomeEntry{}).buttons.size(), 20);
    // Laid out directly rather than through update(), as the card's empty model is already the
    // right one.
    card->configureButtons();
    card->show();
    titleLb->show();
    keyImg->show();
    QPointer<RootVC> self(this);
    const DeviceType kind = boot.kind;
    card->upgradeBtn->clickHandle = [self, kind] {
        if (self && self->m_hub && self->m_hub->connectedDevice() == kind)
            self->openUpdatePage(kind, HomeEntry{});
    };
    if (m_hub && m_hub->connectedDevice() == kind) {
        // Without this a language switch would replace the boot title with the name of the kind
        // shown before.
        m_kindTitle.reset();
        titleLb->setText(L(boot.title));
        keyImg->setImageName(boot.image);
    }
}
