#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

#include "models/fenlow/FenlowUpdateVC.h"

#include "app/ModelRegistry.h"
#include "update/ErrorLogManager.h"
#include "update/KNetManager.h"
#include "update/UpdateProgressCenter.h"
#include "update/views/UpdateActionButton.h"
#include "update/views/UpdateLogView.h"
#include "update/views/UpdateTableViewCell.h"

#include "device/GamepadDevice.h"
#include "device/PavlinKBDevice.h"
#include "gamepad/GamepadKeyReporting.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/SDeviceType.h"
#include "device/KData.h"
#include "kit/KLayerView.h"
#include "kit/KScrollBars.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "kit/OverlayView.h"
#include "platform/AppPaths.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QDragEnterEvent>
#include "kit/FitText.h"

#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHideEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kReceiverRowHeight = 52;

// The update pages' label: FenlowUpdateVC's, showing plain text.
QLabel *receiverMakeLabel(QWidget *parent, int fontSize)
{
    QLabel *label = FenlowUpdateVC::makeLabel(fontSize, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The one local file of a drag: a regular file on disk, nothing else.
std::optional<QString> updatePageDroppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return std::nullopt;
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return std::nullopt;
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile())
        return std::nullopt;
    return info.absoluteFilePath();
}

} // namespace

LegacyReceiverUpdatePage::LegacyReceiverUpdatePage(QWidget *parent) : BaseVC(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAcceptDrops(true);
    fileChooser = [](QWidget *page, std::function<void(const QString &)> chosen) {
        auto *updatePage = qobject_cast<LegacyReceiverUpdatePage *>(page);
        const QStringList patterns = updatePage ? updatePage->localFilePatterns() : QStringList();
        QString filter = L(QStringLiteral("固件文件")) + QStringLiteral(" (")
                         + (patterns.isEmpty() ? QStringLiteral("*") : patterns.join(QLatin1Char(' ')))
                         + QStringLiteral(")");
        auto *dialog = new QFileDialog(page, L(QStringLiteral("选择本地固件")), AppPaths::documentsDir(), filter);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QFileDialog::fileSelected, page, [chosen](const QString &path) {
            if (!path.isEmpty())
                chosen(path);
        });
        dialog->open();
    };
    setupUI();
    connect(UpdateProgressCenter::instance(), &UpdateProgressCenter::valueDidChange, this,
            &LegacyReceiverUpdatePage::showWriteProgress);
    retranslate();
}

LegacyReceiverUpdatePage::~LegacyReceiverUpdatePage()
{
    if (m_updating)
        KSaveKeyData::shared().isUpdateStatus = false;
}

void LegacyReceiverUpdatePage::setupUI()
{
    backBtn = new KBackTextImgButton(this);
    backBtn->imageView->setImageName(QStringLiteral("back"));
    bgView = new QWidget(this);
    leftTb = new UpdateLeftTableView(bgView);
    titleLb = receiverMakeLabel(bgView, 24);
    detailLb = receiverMakeLabel(bgView, 16);
    tipLb = receiverMakeLabel(bgView, 12);
    tipLb->setAlignment(Qt::AlignCenter);
    outcomeLb = receiverMakeLabel(bgView, 14);
    outcomeLb->setObjectName(QStringLiteral("updateOutcome"));
    outcomeLb->setAlignment(Qt::AlignCenter);
    outcomeLb->hide();
    scrollView = new QScrollArea(bgView);
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setWidgetResizable(true);
    // One sheet for the list and its scroll bars: a sheet of their own on
    // each bar would be read and applied to it once more on every build.
    scrollView->setStyleSheet(QStringLiteral("* { background: black; border-radius: 4px; }")
                              + KScrollBars::styleSheet());
    tableView = new QWidget;
    m_tableLayout = new QVBoxLayout(tableView);
    m_tableLayout->setContentsMargins(0, 0, 0, 0);
    m_tableLayout->setSpacing(0);
    m_tableLayout->addStretch(1);
    scrollView->setWidget(tableView);
    // Both rounded and clipped to their corners.
    FenlowUpdateVC::roundCorners(scrollView);
    FenlowUpdateVC::roundCorners(tableView);
    // In the accent colour: the button works in every state of the list.
    updateBtn = new UpdateActionButton(bgView);
    localFileBtn = new KTextLineButton(bgView);
    localFileBtn->setObjectName(QStringLiteral("updateLocalFile"));
    localFileBtn->hide();
    noDataView->setParent(bgView);
    noDataView->setAlignment(Qt::AlignCenter);
    // The list's state (a check, a failure, an empty list) reads on the black.
    noDataView->setObjectName(QStringLiteral("updateListState"));
    noDataView->setWordWrap(true);
    Kit::setTextColor(noDataView, QColor(0xD8, 0xD8, 0xD8));
    noDataView->setAutoFillBackground(false);
    {
        QFont f = noDataView->font();
        f.setPixelSize(15);
        noDataView->setFont(f);
    }
    noDataView->hide();
    layoutViews();
}

void LegacyReceiverUpdatePage::layoutViews()
{
    backBtn->setGeometry(0, 0, 80, 80);
    const int w = 800, h = 500;
    bgView->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    leftTb->setGeometry(0, 0, 180, h);
    const int left = 180 + 30;
    titleLb->setGeometry(left, 0, w - left, 30);
    detailLb->setGeometry(left, 30, w - left, 20);
    const int top = 30 + 20 + 21;
    scrollView->setGeometry(left, top, w - left, h - 100 - top);
    noDataView->setGeometry(left, top, w - left, h - 150 - top);
    const int buttonTop = h - 100 + 30;
    updateBtn->setGeometry((w - 160) / 2, buttonTop, 160, 40);
    // Right of the update button, on its line.
    localFileBtn->setGeometry(w - 150, buttonTop + 9, 150, 22);
    tipLb->setGeometry(0, buttonTop + 40 + 10, w, 20);
    outcomeLb->setGeometry(0, buttonTop + 40 + 10, w, 20);
}

void LegacyReceiverUpdatePage::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutViews();
}

void LegacyReceiverUpdatePage::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    showAvailability();
    reloadDeviceRow();
}

void LegacyReceiverUpdatePage::showAvailability()
{
    localFileBtn->setVisible(takesLocalFiles());
    showTip();
}

void LegacyReceiverUpdatePage::showTip()
{
    // A page that cannot write its device's firmware says so in the
    // warning's place, whatever the list; otherwise the warning belongs to
    // an update, not to a check or a failure.
    if (const std::optional<QString> why = updateUnavailable()) {
        tipLb->setText(L(*why));
        tipLb->setVisible(outcomeLb->isHidden());
        return;
    }
    tipLb->setText(L(QStringLiteral("升级过程中请勿退出软件或关闭计算机")));
    const bool listed = !datas.isEmpty() && (m_listState == ListState::Shown || m_listState == ListState::Checking);
    tipLb->setVisible(listed && outcomeLb->isHidden());
}

void LegacyReceiverUpdatePage::dragEnterEvent(QDragEnterEvent *event)
{
    // A page that cannot write takes the file too, to say so.
    if ((takesLocalFiles() || updateUnavailable()) && updatePageDroppedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LegacyReceiverUpdatePage::dropEvent(QDropEvent *event)
{
    const std::optional<QString> path = updatePageDroppedFile(event->mimeData());
    if (!path) {
        event->ignore();
        return;
    }
    if (updateUnavailable()) {
        // Refused with the page's message before anything is read or sent.
        event->acceptProposedAction();
        refusedAsUnavailable();
        return;
    }
    if (!takesLocalFiles()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (m_keyReportsOffFirst && !isUpdating())
        switchKeyReportsOff();
    useLocalFile(*path);
}


void LegacyReceiverUpdatePage::retranslate()
{
    showTip();
    if (!m_outcome.isEmpty())
        outcomeLb->setText(composedText(m_outcome));
    backBtn->textField->setText(L(QStringLiteral("主页")));
    localFileBtn->textField->setText(L(QStringLiteral("选择本地固件")));
    localFileBtn->setAccessibleName(L(QStringLiteral("选择本地固件")));
    if (m_cover) {
        // The percent's title in the new language.
        m_shownPercent = -1;
        showWriteProgress(m_progress);
    } else {
        setListState(m_listState);
    }
    noDataView->setText(L(listStateKey(m_listState)));
}

void LegacyReceiverUpdatePage::showWriteProgress(float fraction)
{
    // The write's progress on the busy button: "Updating 42 %".
    m_progress = std::clamp(fraction, 0.0f, 1.0f);
    if (!m_cover)
        return;
    // Progress arrives with every packet; the title changes with the whole
    // percent shown, and only then is it set (and laid out) again.
    const int percent = int(m_progress * 100.0f + 0.5f);
    if (percent == m_shownPercent && m_shownPercentTitle == m_shownTitle)
        return;
    m_shownPercent = percent;
    m_shownPercentTitle = L(QStringLiteral("更新中")) + QStringLiteral(" %1%").arg(percent);
    showButtonTitle(m_shownPercentTitle);
}

void LegacyReceiverUpdatePage::showButtonTitle(const QString &title)
{
    if (title == m_shownTitle)
        return;
    m_shownTitle = title;
    updateBtn->setTitle(title, 15, 10.0f);
    // The button's own title change waits for the event loop; the words are
    // shown at once, so the percent follows each block as it is written
    // even while the answers come back to back.
    updateBtn->textField->setText(title);
}

void LegacyReceiverUpdatePage::refreshUI()
{
    retranslate();
    reloadTable();
    refreshCurrentDevice();
}

void LegacyReceiverUpdatePage::installHandlers()
{
    QPointer<LegacyReceiverUpdatePage> self(this);
    updateBtn->clickHandle = [self] {
        if (self)
            self->startUpdate();
    };
    backBtn->clickHandle = [self] {
        if (self)
            self->dismiss();
    };
    localFileBtn->clickHandle = [self] {
        if (self)
            self->chooseLocalFirmware();
    };
    leftTb->clickHandle = [self](int) {
        if (self)
            self->leftTb->reloadOnMain();
    };
}

void LegacyReceiverUpdatePage::installKeyReportsOffUpdateButton()
{
    m_keyReportsOffFirst = true;
    QPointer<LegacyReceiverUpdatePage> self(this);
    updateBtn->clickHandle = [self] {
        if (!self)
            return;
        // Live key reports stay off while a file is fetched and written.
        if (!self->isUpdating() && !self->datas.isEmpty())
            self->switchKeyReportsOff();
        self->startUpdate();
    };
}

void LegacyReceiverUpdatePage::switchKeyReportsOff()
{
    // The device the page serves, taken at the click: the switch is framed
    // for it and goes to it in its turn on its line, whichever device the
    // hub addresses by then; nothing goes once it has gone.
    DeviceHub *hub = DeviceHub::shared();
    if (!hub)
        return;
    if (const auto controller = hub->entryObjectAs<GamepadDevice>(currentGDevice.connectedLundenDevice.data())) {
        switchKeyReportingInTurn(true, controller, this);
        return;
    }
    if (const auto keyboard = hub->entryObjectAs<PavlinKBDevice>(currentGDevice.connectedPavlinDevice.data()))
        ModelRegistry::switchKeyboardKeyReporting(*hub, keyboard, currentGDevice.device, true);
}

void LegacyReceiverUpdatePage::installDeviceReplyHandlers()
{
    QPointer<LegacyReceiverUpdatePage> self(this);
    leftTb->clickHandle = [self](int index) {
        if (!self)
            return;
        self->leftTb->reloadOnMain();
        if (index != self->currentIndex) {
            self->currentIndex = index;
            self->refreshCurrentDevice();
        }
    };
    DeviceHub *hub = DeviceHub::shared();
    if (!hub)
        return;
    hub->handlerPavlinReceiverVerisonInfo = [self](const QByteArray &payload) {
        if (!self)
            return;
        // A reply shorter than the record stores one with every field 0.
        KSaveKeyData::shared().keyboardReceiverConfig = KeyboardConfig::fromReply(payload);
        self->reloadDeviceRow();
    };
    hub->handlerFirmSetting = [self] {
        if (!self)
            return;
        self->requestFirmwareList(1);
    };
    // The boot answers of the device on this page alone: those of the
    // device its entry names, never of one the hub addresses beside it
    // (a keyboard shown or plugged since, in its bootloader or answering
    // the same command). The entry set later (the page's first show, a row
    // clicked, the device back under a new id after its restart) takes
    // them over in refreshCurrentDevice().
    m_hearsBootAnswers = true;
    listenToOwnBootAnswers();
}

void LegacyReceiverUpdatePage::followDeviceArrivals()
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub)
        return;
    connect(hub, &DeviceHub::USBConnect, this, &LegacyReceiverUpdatePage::deviceArrived, Qt::UniqueConnection);
    connect(this, &LegacyReceiverUpdatePage::updateEnded, this, &LegacyReceiverUpdatePage::reselectAfterUpdate,
            Qt::UniqueConnection);
}

void LegacyReceiverUpdatePage::deviceArrived()
{
    if (!isCurrent)
        return;
    if (isUpdating()) {
        m_reselectAfterUpdate = true;
        return;
    }
    reloadDeviceRow();
}

void LegacyReceiverUpdatePage::reselectAfterUpdate()
{
    if (!std::exchange(m_reselectAfterUpdate, false) || leavesAfterUpdate())
        return;
    if (isCurrent)
        reloadDeviceRow();
}

void LegacyReceiverUpdatePage::listenToOwnBootAnswers()
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !m_hearsBootAnswers)
        return;
    const qint32 own = DeviceHub::entryDeviceGone(currentGDevice) ? 0 : DeviceHub::entryDeviceId(currentGDevice);
    // The device heard before, when still there and no longer the page's,
    // is heard no more.
    if (m_bootAnswersOf != 0 && m_bootAnswersOf != own)
        hub->setBootAnswerHandler(m_bootAnswersOf, nullptr);
    m_bootAnswersOf = own;
    if (own == 0)
        return;
    QPointer<LegacyReceiverUpdatePage> self(this);
    hub->setBootAnswerHandler(own, [self](int command, quint16 value, const QByteArray &payload) {
        if (self)
            self->handleBootReply(command, value, payload);
    });
}

void LegacyReceiverUpdatePage::askVersion(ControllerAsk::Request request,
                                          std::function<void(const ControllerAsk::Answer &)> answered)
{
    DeviceHub *hub = DeviceHub::shared();
    const auto device = hub ? hub->connectedGamepadDevice : nullptr;
    QPointer<LegacyReceiverUpdatePage> self(this);
    ControllerAsk::ask(device, std::move(request), this,
                       [self, answered = std::move(answered)](const ControllerAsk::Result &r) {
        if (!self || !r)
            return;
        if (answered)
            answered(*r);
        else if (const auto version = readDevVersion(r->payload))
            self->showVersion(*version);
    });
}

// --- Device --------------------------------------------------------------

ImgStatusName LegacyReceiverUpdatePage::pictures(DeviceType kind)
{
    using T = DeviceType;
    const auto same = [](const QString &n, const QString &h, const QString &s) { return ImgStatusName{n, h, s}; };
    switch (kind) {
    case T::ObrinReceiver:
    case T::OmbrelReceiver:
    case T::CorvatReceiver:
        return same(QStringLiteral("JP_USBOutLineNormal"), QStringLiteral("JP_USBOutLine"),
                    QStringLiteral("JP_USBOutLineSelection"));
    case T::ObrinExtense:
        return same(QStringLiteral("ObrinDIY_OutLineNormal"), QStringLiteral("ObrinDIY_OutLine"),
                    QStringLiteral("ObrinDIY_OutLineSelection"));
    case T::Merrow:
    case T::MerrowXbox:
        return same(QStringLiteral("Merrow_OutLineNormal"), QStringLiteral("Merrow_OutLine"),
                    QStringLiteral("Merrow_OutLineSelection"));
    case T::S_WendleBleAdapter:
    case T::S_WendleBleAdapterBoot: {
        const QString n = QStringLiteral("OrletVost_OutLineSelection");
        return same(n, n, n);
    }
    default:
        return {};
    }
}

int LegacyReceiverUpdatePage::firmwareType(DeviceType kind)
{
    // The adapter in its bootloader asks for the adapter's firmware.
    if (kind == DeviceType::S_WendleBleAdapterBoot)
        return rawValue(DeviceType::S_WendleBleAdapter);
    return rawValue(kind);
}

QString LegacyReceiverUpdatePage::titleKey(DeviceType kind)
{
    using T = DeviceType;
    switch (kind) {
    case T::ObrinExtense: return QStringLiteral("Obrin 手柄蓝牙套件");
    case T::ObrinReceiver: return QStringLiteral("Obrin 蓝牙接收器");
    case T::OmbrelReceiver: return QStringLiteral("Ombrel蓝牙接收器");
    case T::Merrow: return QStringLiteral("VexleyMerrow");
    case T::MerrowXbox: return QStringLiteral("VexleyMerrow（Xbox 版）");
    case T::CorvatReceiver: return QStringLiteral("Corvat无线手柄接收器");
    default: return {};
    }
}

QString LegacyReceiverUpdatePage::rowNameKey(DeviceType kind)
{
    using T = DeviceType;
    switch (kind) {
    case T::ObrinExtense:
    case T::ObrinReceiver:
    case T::OmbrelReceiver:
    case T::Merrow:
    case T::CorvatReceiver:
        return titleKey(kind);
    default:
        return {};
    }
}

QString LegacyReceiverUpdatePage::pageTitle(DeviceType kind) const
{
    const QString key = titleKey(kind);
    return key.isEmpty() ? SDeviceType::displayNameFor(kind, 0) : L(key);
}

QString LegacyReceiverUpdatePage::rowTitle(DeviceType kind) const
{
    const QString key = rowNameKey(kind);
    return key.isEmpty() ? QString() : L(key);
}

void LegacyReceiverUpdatePage::reloadDeviceRow()
{
    leftTb->datas = deviceRows();
    leftTb->reloadOnMain();
    refreshCurrentDevice();
}

namespace {

// The serial number of the device an entry names (empty: none, or its
// object is gone).
QString entrySerial(const AllDeviceModel &entry)
{
    for (QObject *o : {entry.connectedLundenDevice.data(), entry.connectedPavlinDevice.data(),
                       entry.connectedMouseDevice.data()})
        if (const auto *d = qobject_cast<const HidDeviceObject *>(o))
            return d->deviceInfo().serialNumber;
    return {};
}

} // namespace

std::optional<AllDeviceModel> LegacyReceiverUpdatePage::entryOfKind(DeviceType kind) const
{
    // The device the page serves: the one it was opened for (the hub's
    // device then) while it is there, else the first device of the kind
    // that was not beside it and does not name another serial number (the
    // device back under a new id after its restart). Another device of the
    // kind listed beside it, or the one the hub addresses once it went, is
    // never taken for it, so nothing the page sends later goes there.
    DeviceHub *hub = DeviceHub::shared();
    const auto present = [hub](const AllDeviceModel &e) {
        return hub && e.connectedLundenDevice ? hub->entryObject(e.connectedLundenDevice.data()) != nullptr
                                              : DeviceHub::entryDeviceId(e) != 0;
    };
    qint32 own = present(currentGDevice) ? DeviceHub::entryDeviceId(currentGDevice) : 0;
    // Until the page has served a device, its device is the hub's.
    if (own == 0 && !m_servedOne && hub && hub->connectedGamepadDevice && !hub->connectedGamepadDevice->isRemoved())
        own = hub->connectedGamepadDevice->deviceId();
    if (own == 0 && !m_servedOne && hub && hub->connectedPavlinKBDevice && !hub->connectedPavlinKBDevice->isRemoved())
        own = hub->connectedPavlinKBDevice->deviceId();
    std::optional<AllDeviceModel> other;
    for (const AllDeviceModel &entry : std::as_const(KDeviceManager::shared().devices)) {
        if (entry.device != kind)
            continue;
        const qint32 id = DeviceHub::entryDeviceId(entry);
        if (own != 0 && id == own) {
            for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
                if (const qint32 besideId = DeviceHub::entryDeviceId(e); besideId != 0 && besideId != own)
                    m_besideIds.insert(besideId);
            m_servedOne = true;
            m_ownSerial = entrySerial(entry);
            return entry;
        }
        const QString serial = entrySerial(entry);
        const bool anotherSerial = !m_ownSerial.isEmpty() && !serial.isEmpty() && serial != m_ownSerial;
        if (!other && !m_besideIds.contains(id) && !anotherSerial)
            other = entry;
    }
    if (other) {
        m_servedOne = true;
        m_ownSerial = entrySerial(*other);
    }
    return other;
}

void LegacyReceiverUpdatePage::refreshCurrentDevice()
{
    const DeviceType kind = pageKind();
    const bool hadOne = m_servedOne;
    const std::optional<AllDeviceModel> entry = entryOfKind(kind);
    if (!entry) {
        // The page's device went and has not come back: said on the page
        // in place of how its last update ended; nothing is asked of
        // another device.
        if (hadOne && !m_updating) {
            showOutcome(false, BlockFirmwareEngine::deviceLostText());
            m_toldGone = true;
        }
        return;
    }
    // Back: the page no longer says it went.
    if (std::exchange(m_toldGone, false) && m_outcome == QStringList{BlockFirmwareEngine::deviceLostText()})
        showOutcome(true, QStringList());
    currentGDevice = *entry;
    listenToOwnBootAnswers();
    // What the page offers follows the device it now serves.
    showAvailability();
    if (DeviceHub *hub = DeviceHub::shared())
        hub->connectedGamepadDevice = hub->entryObjectAs<GamepadDevice>(entry->connectedLundenDevice.data());
    GamepadManager::shared().currentPlatform = entry->platform;
    requestFirmwareList(1);
    showPageTitle(pageTitle(kind));
    queryVersion();
}

void LegacyReceiverUpdatePage::showPageTitle(const QString &title)
{
    QFont font = titleLb->font();
    if (m_titlePixelSize == 0)
        m_titlePixelSize = font.pixelSize() > 0 ? font.pixelSize() : 24;
    const int fitted = fittedPixelSize(title, font, titleLb->width(), m_titlePixelSize, 14);
    font.setPixelSize(fitted > 0 ? fitted : 14);
    titleLb->setFont(font);
    titleLb->setText(title);
}

void LegacyReceiverUpdatePage::showReceiverVersion(const QString &version, const QString &beta)
{
    QString text = L(QStringLiteral("当前固件版本")) + version;
    bool ok = false;
    const qlonglong betaNumber = beta.trimmed() == beta ? beta.toLongLong(&ok) : 0;
    if (ok && betaNumber >= 1)
        text += QStringLiteral(" beta ") + beta;
    detailLb->setText(text);
}

QString LegacyReceiverUpdatePage::versionLabel(const DevVersion &version)
{
    QString text = L(QStringLiteral("当前固件版本")) + QStringLiteral("V")
                   + QString::asprintf("%.2f", version.mainVersion / 100.0);
    const quint8 beta = quint8(version.betaVersion & 0xFF);
    if (beta != 0)
        text += QStringLiteral(" beta ") + QString::number(beta);
    return text;
}

// --- Firmware list -------------------------------------------------------

void LegacyReceiverUpdatePage::requestFirmwareList(int retries)
{
    const DeviceType kind = currentGDevice.device;
    setListState(ListState::Checking);
    QPointer<LegacyReceiverUpdatePage> self(this);
    KNetManager::getFirmwareList(QString::number(serverFirmwareType(kind)))
        .requestUpdateModel([self, retries](ServerResult<UpdateModel> result) {
            if (!self)
                return;
            if (!result) {
                debugLog() << "error " << result.error().message;
                if (retries > 0) {
                    self->requestFirmwareList(retries - 1);
                    return;
                }
                // Said on the page: the server was not reached, or what it
                // answered is not a list; the button tries again. The
                // device's own version stays shown.
                using Kind = FirmwareServerError::Kind;
                const Kind why = result.error().kind;
                self->datas.clear();
                self->reloadTable();
                self->setListState(why == Kind::Http || why == Kind::Decode ? ListState::BadAnswer
                                                                            : ListState::Unreachable);
                return;
            }
            QList<FirmwareListModel> list = result->entries();
            sortFirmwareListNewestFirst(list);
            if (!list.isEmpty())
                list.first().isSelect = true;
            self->setDatas(list);
        });
}

QString LegacyReceiverUpdatePage::listStateKey(ListState state)
{
    switch (state) {
    case ListState::Checking: return QStringLiteral("正在检查固件…");
    case ListState::Unreachable: return QStringLiteral("无法连接固件服务器，请检查网络后点击重试");
    case ListState::BadAnswer: return QStringLiteral("固件服务器的回答无法读取，请稍后点击重试");
    case ListState::Shown: break;
    }
    return QStringLiteral("暂无数据");
}

void LegacyReceiverUpdatePage::setListState(ListState state)
{
    m_listState = state;
    // A check with rows at hand keeps them shown until the answer.
    const bool listed = !datas.isEmpty() && (state == ListState::Shown || state == ListState::Checking);
    noDataView->setText(L(listStateKey(state)));
    noDataView->setVisible(!listed);
    if (!listed)
        noDataView->raise();
    scrollView->setVisible(listed);
    showTip();
    if (m_cover || state == ListState::Checking)
        return;
    showIdleButtonTitle();
}

void LegacyReceiverUpdatePage::showIdleButtonTitle()
{
    const bool listed = !datas.isEmpty() && (m_listState == ListState::Shown || m_listState == ListState::Checking);
    const bool failed = m_listState == ListState::Unreachable || m_listState == ListState::BadAnswer;
    showButtonTitle(L(listed ? QStringLiteral("更新") : failed ? QStringLiteral("重试") : QStringLiteral("刷新")));
    updateBtn->setAccessibleName(updateBtn->textField->text());
}

void LegacyReceiverUpdatePage::setDatas(const QList<FirmwareListModel> &list)
{
    datas = list;
    setListState(ListState::Shown);
    reloadTable();
}

void LegacyReceiverUpdatePage::reloadTable()
{
    // Rows may be reloaded from their own click: the old ones go later.
    for (UpdateTableViewCell *row : std::as_const(m_rows)) {
        m_tableLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const QString rowName = rowTitle(currentGDevice.device);
    QPointer<LegacyReceiverUpdatePage> self(this);
    for (qsizetype i = 0; i < datas.size(); ++i) {
        if (!rowName.isEmpty())
            datas[i].fileName = rowName;
        auto *cell = new UpdateTableViewCell(tableView);
        cell->setFixedHeight(kReceiverRowHeight);
        cell->setModel(datas[i], 2);
        cell->leftLabel2->setText(i == 0 ? QStringLiteral("NEW") : QString());
        const int row = int(i);
        cell->clickLogHandle = [self, row] {
            if (self)
                self->showReleaseNotes(row);
        };
        cell->clickHandle = [self, row] {
            if (self)
                self->selectRow(row);
        };
        m_tableLayout->insertWidget(int(i), cell);
        m_rows.append(cell);
    }
}

void LegacyReceiverUpdatePage::selectRow(int row)
{
    if (row < 0 || row >= datas.size())
        return;
    debugLog() << QStringLiteral("选择%1").arg(row);
    for (qsizetype i = 0; i < datas.size(); ++i)
        datas[i].isSelect = i == row;
    reloadTable();
}

void LegacyReceiverUpdatePage::showReleaseNotes(int row)
{
    if (row < 0 || row >= datas.size())
        return;
    auto *notes = new UpdateLogView(this);
    notes->setGeometry(rect());
    notes->model = datas[row];
    QPointer<UpdateLogView> weak(notes);
    notes->dismissHandler = [weak] {
        if (weak)
            weak->deleteLater();
    };
    notes->show();
    notes->raise();
}

// --- Update ----------------------------------------------------------------

void LegacyReceiverUpdatePage::startUpdate()
{
    debugLog() << QStringLiteral("更新");
    if (m_updating) {
        debugLog() << "An update is already running; the click is ignored";
        return;
    }
    if (showsGuideInstead())
        return;
    // Nothing listed yet and the list asked for: the answer is awaited.
    if (m_listState == ListState::Checking && datas.isEmpty())
        return;
    if (datas.isEmpty()) {
        requestFirmwareList(1);
        return;
    }
    if (refusedAsUnavailable())
        return;
    const auto selected = std::find_if(datas.cbegin(), datas.cend(), [](const auto &e) { return e.isSelect; });
    if (selected == datas.cend())
        return;
    const FirmwareListModel entry = *selected;
    beginUpdate();
    // The device is looked for before anything is downloaded: with it gone
    // the update ends saying so, not as a download that failed meanwhile.
    if (updateDeviceGone())
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    KNetManager::downloadStatistics(entry.firmwareKey.value_or(QString()), 2)
        .requestNullModel([](ServerResult<NullModel>) {});
    Hud::shared()->showLoading(topContentView());
    if (logsUpdateSteps)
        ErrorLogManager::shared().log(QStringLiteral("Firmware download start"));
    downloadStarted(entry);
    downloadEntry(entry);
}

bool LegacyReceiverUpdatePage::startUpdateFromFile(const QString &path)
{
    if (m_updating || refusedAsUnavailable())
        return false;
    beginUpdate();
    if (updateDeviceGone()) {
        finishUpdate(false, BlockFirmwareEngine::deviceLostText());
        return true;
    }
    writeFile(path, false);
    return true;
}

bool LegacyReceiverUpdatePage::useLocalFile(const QString &path)
{
    debugLog() << "本地固件 " << path;
    if (!startUpdateFromFile(path)) {
        if (!updateUnavailable())
            Hud::shared()->showToast(L(QStringLiteral("升级正在进行中")), topContentView());
        return false;
    }
    return true;
}

void LegacyReceiverUpdatePage::chooseLocalFirmware()
{
    if (isUpdating()) {
        Hud::shared()->showToast(L(QStringLiteral("升级正在进行中")), topContentView());
        return;
    }
    if (m_keyReportsOffFirst)
        switchKeyReportsOff();
    if (!fileChooser)
        return;
    QPointer<LegacyReceiverUpdatePage> self(this);
    fileChooser(this, [self](const QString &path) {
        if (self)
            self->useLocalFile(path);
    });
}

bool LegacyReceiverUpdatePage::refusedAsUnavailable()
{
    const std::optional<QString> why = updateUnavailable();
    if (!why)
        return false;
    debugLog() << "Update not available for this device:" << *why;
    Hud::shared()->showToast(L(*why), topContentView());
    showOutcome(false, *why);
    return true;
}

void LegacyReceiverUpdatePage::beginUpdate()
{
    showOutcome(true, QStringList());
    // The update goes to the controller served when it was asked for: the
    // page's own, not one the hub addresses because it was plugged or shown
    // since the page opened.
    m_updateTarget = servedController();
    updateAsked();
    m_updating = true;
    ++m_run;
    KSaveKeyData::shared().isUpdateStatus = true;
}

void LegacyReceiverUpdatePage::downloadEntry(const FirmwareListModel &entry)
{
    QPointer<LegacyReceiverUpdatePage> self(this);
    const quint64 run = m_run;
    KNetManager::downloadFirmware(entry, [self, run](ServerResult<QString> result) {
        if (!self || run != self->m_run || !self->m_updating)
            return;
        if (!result) {
            debugLog() << "error " << result.error().message;
            if (self->logsUpdateSteps)
                ErrorLogManager::shared().log(QStringLiteral("固件下载失败: ") + result.error().message);
            self->downloadEnded({}, result.error().message);
            self->finishUpdate(false, QStringLiteral("固件下载失败，请稍后重试"));
            return;
        }
        debugLog() << "下载地址 " << *result;
        if (self->logsUpdateSteps)
            ErrorLogManager::shared().log(QStringLiteral("Firmware download Address: ")
                                          + QUrl::fromLocalFile(*result).toString());
        self->downloadEnded(*result, {});
        self->writeFile(*result, true);
    });
}

void LegacyReceiverUpdatePage::writeFile(const QString &path, bool downloaded)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog() << "Failed to load file data from URL: " << path << ", error: " << file.errorString();
        return finishUpdate(false, downloaded ? unreadableFileMessage() : unreadableLocalFileMessage());
    }
    // A file over the limit is refused before it is read.
    const qint64 size = file.size();
    if (size > maxFirmwareFileBytes) {
        debugLog() << "Firmware file too large:" << path << size;
        return finishUpdate(false, QStringLiteral("固件文件过大"));
    }
    // The buffer is the size of the file, not of the limit (a read of the
    // limit allocates it whole, 16 MiB for every update); what a file that
    // grew since holds is read on, up to the limit.
    QByteArray data = file.read(size + 1);
    if (data.size() > size)
        data += file.read(maxFirmwareFileBytes + 1 - data.size());
    if (data.size() > maxFirmwareFileBytes)
        return finishUpdate(false, QStringLiteral("固件文件过大"));
    if (data.size() < minimumFileSize()) {
        debugLog() << "File data does not contain enough bytes for firmware header";
        FirmwareParseError tooShort;
        tooShort.required = minimumFileSize();
        tooShort.available = data.size();
        fileRefused(tooShort);
        return finishUpdate(false, QStringLiteral("固件文件无效"));
    }
    auto segments = splitFile(data);
    if (!segments || segments->isEmpty()) {
        if (!segments) {
            debugLog() << segments.error().message();
            fileRefused(segments.error());
        }
        return finishUpdate(false, QStringLiteral("固件文件无效"));
    }
    // Only the file just read is written.
    firmwareArray = *segments;
    totalCount = data.size();

    QPointer<LegacyReceiverUpdatePage> self(this);
    const quint64 run = m_run;
    Scheduler::instance()->schedule(busyDelayMs, [self, run] {
        if (!self || run != self->m_run || !self->m_updating)
            return;
        Hud::shared()->hideLoading();
        self->setUpdateFinished(false);
    }, this);
    if (logsUpdateSteps)
        ErrorLogManager::shared().log(QStringLiteral("Firmware update start"));
    startWriter();
}

DeviceHub *LegacyReceiverUpdatePage::hubWithDeviceFor(DeviceType kind)
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !updateController() || !servesKind(kind)) {
        finishUpdate(false, BlockFirmwareEngine::deviceLostText());
        return nullptr;
    }
    return hub;
}

std::shared_ptr<GamepadDevice> LegacyReceiverUpdatePage::updateController() const
{
    const auto target = m_updateTarget.lock();
    return target && !target->isRemoved() ? target : nullptr;
}

DeviceHub *LegacyReceiverUpdatePage::controllerHub() const { return DeviceHub::shared(); }

std::shared_ptr<GamepadDevice> LegacyReceiverUpdatePage::servedController() const
{
    DeviceHub *hub = controllerHub();
    if (!hub)
        return nullptr;
    if (currentGDevice.connectedLundenDevice)
        return hub->entryObjectAs<GamepadDevice>(currentGDevice.connectedLundenDevice.data());
    return hub->connectedGamepadDevice;
}

void LegacyReceiverUpdatePage::finishUpdate(bool success, const QString &message)
{
    finishUpdate(success, message.isEmpty() ? QStringList() : QStringList{message});
}

void LegacyReceiverUpdatePage::finishUpdate(bool success, const QStringList &parts)
{
    if (!m_updating)
        return;
    m_updating = false;
    KSaveKeyData::shared().isUpdateStatus = false;
    if (DeviceHub *hub = DeviceHub::shared())
        hub->updateStatusEnded();
    Hud::shared()->hideLoading();
    setUpdateFinished(true);
    if (!parts.isEmpty())
        Hud::shared()->showToast(composedText(parts), topContentView());
    // The toast goes after a while; the outcome, success or failure, stays
    // said on the page until the next update starts (a success the writer
    // does not word, in the update's own words).
    showOutcome(success, success && parts.isEmpty() ? QStringList{BlockFirmwareEngine::successText()} : parts);
    emit updateEnded(success, parts.join(QString()));
}

QString LegacyReceiverUpdatePage::composedText(const QStringList &parts)
{
    QString text;
    for (const QString &part : parts)
        text += L(part);
    return text;
}

void LegacyReceiverUpdatePage::showOutcome(bool success, const QString &message)
{
    showOutcome(success, message.isEmpty() ? QStringList() : QStringList{message});
}

void LegacyReceiverUpdatePage::showOutcome(bool success, const QStringList &parts)
{
    m_outcome = parts;
    if (parts.isEmpty()) {
        outcomeLb->hide();
        showTip();
        return;
    }
    outcomeLb->setText(composedText(parts));
    // Restyled only when the colour changes (a sheet set is read again).
    const QString sheet = success ? QStringLiteral("color: #4CD964; background: transparent;")
                                  : QStringLiteral("color: #FF5A5A; background: transparent;");
    if (outcomeLb->styleSheet() != sheet)
        outcomeLb->setStyleSheet(sheet);
    tipLb->hide();
    outcomeLb->show();
    outcomeLb->raise();
}

void LegacyReceiverUpdatePage::setUpdateFinished(bool finished)
{
    if (finished) {
        if (m_cover)
            m_cover->deleteLater();
        m_cover = nullptr;
        // Back to what the list offers: "Update" only for a listed release
        // (a file that was refused or written is not offered again).
        showIdleButtonTitle();
        return;
    }
    if (!m_cover) {
        m_cover = new OverlayView(this);
        m_cover->backgroundColor = QColor(0, 0, 0, 51);
        ParentRectFollower::pin(m_cover, this);
        m_cover->show();
    }
    m_progress = 0;
    showWriteProgress(0);
}

void LegacyReceiverUpdatePage::postProgress(double fraction)
{
    if (!(fraction > 0))
        fraction = 0;
    UpdateProgressCenter::instance()->post(float(std::min(fraction, 1.0)));
}
