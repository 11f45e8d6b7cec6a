/*
 * Builds and drives the mouse's main page: five tabs around one device store, with a version
 * label, firmware updates and profile import and export. Reads start from selectTab, showEvent,
 * installHandlers and connection changes. Each holds a shared ShownRead, so overlapping reads show
 * one note and tell one failure. Replies land in members such as m_versionValue and
 * m_firmwareList, which are then pushed to the views. Callbacks that can outlive the page carry a
 * QPointer to it, and m_connectionChanges tells a read cut short by a reconnect from one that
 * failed. The store binding must come before the views, and the views before connectActions and
 * selectTab.
 */
#include "models/quessa_mouse/QuessaMouseMainVC.h"

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"
#include "models/mouse/MouseUnreadNotice.h"
#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/QuessaMouseFirmware.h"
#include "models/quessa_mouse/views/QuessaMouseFirmwareUpdateDialog.h"
#include "models/quessa_mouse/views/QuessaMouseFirmwareView.h"
#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMouseMacroPage.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"
#include "models/quessa_mouse/views/QuessaMouseSettingsView.h"
#include "models/quessa_mouse/views/QuessaMouseTestView.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "kit/PageFactory.h"
#include "kit/ReadingNote.h"
#include "platform/AppPaths.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QThreadPool>
#include <QVBoxLayout>

namespace {

// Calls the macro page's `name` (a slot or invokable) when it has one.
void quessaMainCallMacroPage(QWidget *page, const char *name)
{
    // The signature is looked up with empty parentheses, so it matches just an invokable without
    // arguments. A null page or one lacking the method is passed over silently. The direct
    // connection means the call has finished when this returns.
    if (page && page->metaObject()->indexOfMethod(QByteArray(name) + "()") >= 0)
        QMetaObject::invokeMethod(page, name, Qt::DirectConnection);
}

// The lambda runs during static initialization, so the page can be created by its name without
// other code calling in here. The bool exists to give that call an initializer to run from.
const bool registeredQuessaMouseMainVC = [] {
    PageFactory::registerPage(QStringLiteral("QuessaMouseMainVC"), [] { return new QuessaMouseMainVC; });
    return true;
}();

// Indexed by tab number, in the same order as the views array in selectTab: 0 config, 1 firmware,
// 2 macro, 3 test, 4 settings. Moving an entry here means moving it there and in the tab constants
// too. The strings are translation keys that retitle passes through L().
const char *const quessaMainTabKeys[] = {"配置", "固件", "宏", "测试", "设置"};

// Downloaded images are read off the GUI thread, with a cap well above the
// largest image the flash holds as HEX text.
constexpr qint64 quessaMainImageCap = 8 * 1024 * 1024;

} // namespace

// bindPage comes first because store() finds the mouse through this page, and connectActions and
// selectTab both call store(). The request and file choosers are filled in before any button can
// reach them. selectTab comes after setupViews since it shows, hides and styles what was built
// there.
QuessaMouseMainVC::QuessaMouseMainVC(QWidget *parent) : BaseVC(parent)
{
    setObjectName(QStringLiteral("QuessaMouseMainVC"));
    // The mouse it was opened for: its views read, show and write that one
    // alone, whichever is shown later.
    QuessaMouseDeviceStore::bindPage(this, QuessaMouseDeviceStore::forPage(parent));
    saveChooser = QuessaMousePageLook::chooseSaveFile;
    openChooser = QuessaMousePageLook::chooseOpenFile;
    // The device kind is looked up at each request, not once here, so a list asked for after a
    // switch between cable and dongle is for the kind connected then. Anything other than the
    // dongle counts as the mouse itself.
    listRequest = [this](std::function<void(ServerResult<UpdateModel>)> done) {
        const DeviceType kind = KDeviceManager::shared().connectedDevice == DeviceType::S_QuessaMouseDongle
                                    ? DeviceType::S_QuessaMouseDongle
                                    : DeviceType::S_QuessaMouse;
        KNetManager::getFirmwareList(QString::number(LegacyReceiverUpdatePage::firmwareType(kind)))
            .requestUpdateModel(std::move(done));
    };
    fileDownload = [](const FirmwareListModel &entry, std::function<void(ServerResult<QString>)> done) {
        KNetManager::downloadFirmware(entry, std::move(done));
    };
    setupViews();
    connectActions();
    selectTab(configTab);
    updateFirmwareRedDot();
}

// Once the base destructors run, this class's hideEvent override is no longer reached, so a page
// deleted while shown has to stop the polling here.
QuessaMouseMainVC::~QuessaMouseMainVC()
{
    if (QuessaMouseDeviceStore *s = store())
        s->stopPolling();
}

QuessaMouseDeviceStore *QuessaMouseMainVC::store() const { return QuessaMouseDeviceStore::forPage(this); }

// --- Rules ----------------------------------------------------------------------------

QString QuessaMouseMainVC::versionTextOf(int major, int minor, int patch)
{
    return QStringLiteral("V%1.%2.%3").arg(major).arg(minor).arg(patch);
}

// Puts the three parts on one decimal scale so that they compare with the file versions of the
// firmware list: 1.2.3 gives 1 + 0.2 + 0.03 = 1.23. The sum is a binary fraction and may be off in
// its last digits, hence the tolerance in showsNewVersionDot.
double QuessaMouseMainVC::versionValueOf(int major, int minor, int patch)
{
    return major + minor / 10.0 + patch / 100.0;
}

// With no battery reading the version stands alone and `charging` is ignored. Otherwise the
// translated format is filled by plain text replacement, so a translation has to keep %@, %d and
// %%. "V1.2.3" with 80 and not charging gives "V1.2.3 · 80%".
QString QuessaMouseMainVC::versionLabelText(const QString &version, std::optional<int> battery, bool charging)
{
    if (!battery)
        return version;
    QString format = L(charging ? QStringLiteral("%@ · %d%% 充电中") : QStringLiteral("%@ · %d%%"));
    format.replace(QLatin1String("%@"), version);
    format.replace(QLatin1String("%d"), QString::number(*battery));
    format.replace(QLatin1String("%%"), QLatin1String("%"));
    return format;
}

// The list must be sorted newest first, since the first entry alone is looked at. The dot needs
// that version to be above both the mouse's and the last one acknowledged. With latest 1.24, mouse
// 1.23 and acknowledged 0 it shows; once 1.24 is acknowledged, 1.24 > 1.241 fails and it goes. The
// 0.001 margin absorbs rounding yet stays below the 0.01 a patch step is worth. An unknown device
// version or an unreadable file version gives no dot.
bool QuessaMouseMainVC::showsNewVersionDot(const QList<FirmwareListModel> &list, std::optional<double> deviceVersion,
                                           double acknowledged)
{
    if (list.isEmpty() || !deviceVersion)
        return false;
    const auto latest = parseWholeDecimal(list.first().fileVersion.value_or(QString()));
    return latest && *latest > acknowledged + 0.001 && *latest > *deviceVersion + 0.001;
}

// --- Building ---------------------------------------------------------------------------

void QuessaMouseMainVC::setupViews()
{
    using namespace QuessaMousePageLook;
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QuessaMouseMainVC { background: #111111; }"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x11, 0x11, 0x11));
    setPalette(pal);

    topBar = new QuessaMousePanelView(QStringLiteral("#171717"), QStringLiteral("#262525"), 16, this);
    allDevicesButton = button(topBar, QString(), 14, QStringLiteral("#D2D2D2"), QStringLiteral("#262626"), 8);
    allDevicesButton->setObjectName(QStringLiteral("allDevicesButton"));
    deviceTitle = label(topBar, 16, QStringLiteral("#CCCCCC"));
    deviceTitle->setAlignment(Qt::AlignCenter);
    deviceIcon = new KImageView(topBar);
    deviceIcon->setFixedSize(16, 16);
    updateConnectionIcon();
    // The mouse's version, once on the window: inside the bar, at its right.
    versionLabel = label(topBar, 12, QStringLiteral("#A8A8A8"));
    versionLabel->setObjectName(QStringLiteral("QuessaMouseVersion"));
    versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    versionLabel->setText(m_versionText);
    m_reading = new ReadingNote(topBar);
    // Sets the note 8 pixels left of the version label and centres it on the label's height. For a
    // label at (500, 11) that is 18 high and a note of 60 x 14, that is x = 500 - 8 - 60 = 432 and
    // y = 11 + (18 - 14) / 2 = 13. The label moves with its text, so layoutPage has the note
    // placed again while a read is running.
    m_reading->place = [this](const QSize &note) {
        return QPoint(versionLabel->x() - 8 - note.width(), versionLabel->y() + (versionLabel->height() - note.height()) / 2);
    };

    // While the page does not know what the mouse holds, it says so and
    // reads the shown tab again on the spot.
    m_unread = new MouseUnreadNotice(this);
    m_unread->readAgain = [this] {
        // A tab that does not read the settings when shown has them read
        // here too while a setting is unknown.
        const QuessaMouseDeviceStore *s = store();
        // The settings and config tabs are left out because selectTab refreshes the store for them
        // itself.
        if (s && s->unreadSettings() && m_selectedTab != settingsTab && m_selectedTab != configTab)
            refreshStore();
        // selectTab does not return early for the tab already shown, so calling it with the
        // current one repeats that tab's reads.
        selectTab(m_selectedTab);
    };

    navigationBar = new QWidget(this);
    auto *nav = new QHBoxLayout(navigationBar);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(16);
    for (int n = 0; n < 5; ++n) {
        auto *b = button(navigationBar, QString(), 14, QStringLiteral("#999999"), QStringLiteral("#111111"), 10);
        // The click handler set up in connectActions reads this property back to know which tab to
        // select.
        b->setProperty("tab", n);
        b->setFixedHeight(32);
        tabButtons << b;
        nav->addWidget(b);
        if (n < 4) {
            auto *sep = new QuessaMousePanelView(QStringLiteral("#404040"), {}, 0, navigationBar);
            sep->setFixedSize(1, 16);
            m_separators << sep;
            nav->addWidget(sep);
        }
    }
    // A child of the navigation bar but not part of its layout, so layoutPage has to place it over
    // the firmware button by hand.
    firmwareRedDot = new QuessaMousePanelView(QStringLiteral("#E5534B"), {}, 3, navigationBar);
    firmwareRedDot->setObjectName(QStringLiteral("QuessaMouseFirmwareRedDot"));
    firmwareRedDot->setFixedSize(6, 6);
    firmwareRedDot->hide();

    onboardCard = new QuessaMousePanelView(QStringLiteral("#181818"), QStringLiteral("#2A2A2A"), 14, this);
    auto *card = new QVBoxLayout(onboardCard);
    card->setContentsMargins(7, 14, 7, 14);
    card->setSpacing(16);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(17, 0, 15, 0);
    head->setSpacing(8);
    auto *icon = new KImageView(QStringLiteral("quessaMouse_Home"), onboardCard);
    icon->setFixedSize(16, 16);
    onboardTitle = label(onboardCard, 14, QStringLiteral("#D1D1D1"), true);
    importButton = button(onboardCard, QString(), 13, QStringLiteral("#D2D2D2"), QStringLiteral("#282828"), 8);
    importButton->setMinimumSize(58, 28);
    head->addWidget(icon);
    head->addWidget(onboardTitle, 1);
    head->addWidget(importButton);
    card->addLayout(head);
    profilePreview = new QuessaMousePanelView(QStringLiteral("#222222"), QStringLiteral("#222222"), 10, onboardCard);
    profilePreview->setFixedHeight(230);
    profilePicture = new QuessaMouseClickableImageView(profilePreview);
    profilePicture->setImageName(QStringLiteral("quessaMouse_Home"));
    profilePicture->setObjectName(QStringLiteral("profileImagePlaceholder"));
    profileMenuButton = button(profilePreview, QStringLiteral("···"), 17, QStringLiteral("#D2D2D2"), QStringLiteral("#2B2B2B"), 8);
    profileMenuButton->setFixedSize(32, 32);
    card->addWidget(profilePreview);
    card->addStretch(1);

    exportMenu = new QuessaMousePanelView(QStringLiteral("#1D1D1D"), QStringLiteral("#555555"), 10, this);
    exportMenu->setFixedSize(80, 46);
    auto *menu = new QVBoxLayout(exportMenu);
    menu->setContentsMargins(5, 5, 5, 5);
    exportButton = button(exportMenu, QString(), 13, QStringLiteral("#D2D2D2"), QStringLiteral("#1D1D1D"), 8);
    menu->addWidget(exportButton);
    exportMenu->hide();

    firmwareView = new QuessaMouseFirmwareView(this);
    firmwareView->setDevice(QStringLiteral("鼠标"), QStringLiteral("quessaMouse_Home"));
    firmwareView->hide();
    settingsView = new QuessaMouseSettingsView(this);
    settingsView->hide();
    testView = new QuessaMouseTestView(this);
    testView->hide();
    macroView = makeMacroTab();
    macroView->setParent(this);
    macroView->hide();
    // Comes last because retitle ends in layoutPage, which uses the panels and views built above
    // without checking them for null.
    retitle();
}

QWidget *QuessaMouseMainVC::makeMacroTab()
{
    // The macro page, of this page's mouse: reloaded each time its tab is
    // selected.
    auto *page = new QuessaMouseMacroPage(nullptr, this);
    // Applying macros may change whether the slot list is known, which is one of the two things
    // the unread notice depends on.
    connect(page, &QuessaMouseMacroPage::macrosApplied, this, [this] { updateUnreadNotice(); });
    return page;
}

void QuessaMouseMainVC::connectActions()
{
    connect(allDevicesButton, &QPushButton::clicked, this, &QuessaMouseMainVC::showAllDevices);
    connect(importButton, &QPushButton::clicked, this, &QuessaMouseMainVC::importProfile);
    connect(profileMenuButton, &QPushButton::clicked, this, &QuessaMouseMainVC::toggleExportMenu);
    connect(exportButton, &QPushButton::clicked, this, &QuessaMouseMainVC::exportProfile);
    for (QPushButton *b : tabButtons)
        connect(b, &QPushButton::clicked, this, [this, b] { selectTab(b->property("tab").toInt()); });
    // The handlers below are plain function members, not signal connections, so Qt does not drop
    // them when the page goes. They check this pointer instead.
    QPointer<QuessaMouseMainVC> self(this);
    profilePicture->clickHandler = [self] {
        if (self)
            self->openMappingPage();
    };
    firmwareView->onUpdate = [self](const FirmwareListModel &entry) {
        if (self)
            self->showUpdateDialog(entry);
    };
    firmwareView->setUSBConnected(currentConnectionIsUSB());
    // Observers made once for the page's life: battery and settings redraw
    // the label; a connection change cancels the mouse's requests at once.
    if (QuessaMouseDeviceStore *s = store()) {
        connect(s, &QuessaMouseDeviceStore::batteryChanged, this, [this] { updateVersionLabel(); });
        connect(s, &QuessaMouseDeviceStore::settingsChanged, this, [this] {
            updateVersionLabel();
            updateUnreadNotice();
        });
        // A write the mouse refused (the settings tab's sleep time, a
        // backup's settings) is told over this page while it is on top; the
        // mapping page tells its own; the store tells the rest over the page
        // shown.
        s->tellFailuresOn(
            this, [this] { return isVisible() && !currentChildViewController; },
            [this](const QString &message) { Hud::shared()->showToast(message, this); });
    }
    if (DeviceHub *hub = DeviceHub::shared())
        connect(hub, &DeviceHub::USBConnect, this, [this] {
            // The reads cut short here end unanswered: that is no failure
            // to tell.
            ++m_connectionChanges;
            // The count has to go up before the cancel. A request whose callback runs inside this
            // call compares the count it captured with the current one, and would mark its read as
            // failed if the two still matched.
            if (QuessaMouseDeviceStore *s = store(); s && s->engine())
                s->engine()->cancelAllRequests();
            // Queued, so the new reads start from the event loop after this signal has been
            // delivered, not in the midst of the cancelled requests' callbacks. They capture the
            // raised count, so a failure among them is told as usual.
            QMetaObject::invokeMethod(this, &QuessaMouseMainVC::applyConnectionChange, Qt::QueuedConnection);
        });
}

// Runs at the end of building and again from refreshUI. Translated texts differ in width, so the
// page is laid out afresh at the end.
void QuessaMouseMainVC::retitle()
{
    for (int n = 0; n < tabButtons.size(); ++n)
        styleQuessaMouseTabButton(tabButtons.at(n), L(QString::fromUtf8(quessaMainTabKeys[n])), n == m_selectedTab);
    deviceTitle->setText(L(QStringLiteral("Kestrune Quessa 鼠标")));
    onboardTitle->setText(L(QStringLiteral("板载配置")));
    importButton->setText(L(QStringLiteral("导入")));
    importButton->setAccessibleName(importButton->text());
    exportButton->setText(L(QStringLiteral("导出")));
    exportButton->setAccessibleName(exportButton->text());
    allDevicesButton->setText(L(QStringLiteral("所有设备")));
    allDevicesButton->setAccessibleName(allDevicesButton->text());
    profileMenuButton->setAccessibleName(L(QStringLiteral("导出")));
    profilePicture->setAccessibleName(L(QStringLiteral("按键映射")));
    if (auto *text = macroView ? macroView->findChild<QLabel *>(QStringLiteral("macroPlaceholderText")) : nullptr)
        text->setText(L(QStringLiteral("宏")));
    layoutPage();
}

// Applies new texts to the page and its tabs. The firmware list, version and connection kind
// handed on are the ones already held; no new list is requested here.
void QuessaMouseMainVC::refreshUI()
{
    retitle();
    firmwareView->refreshLocalizedTexts();
    settingsView->applyLanguage();
    testView->relocalize();
    quessaMainCallMacroPage(macroView, "applyLanguage");
    firmwareView->setFirmwareList(m_firmwareList, m_versionValue);
    firmwareView->setUSBConnected(m_isUSB);
}

void QuessaMouseMainVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutPage();
}

void QuessaMouseMainVC::layoutPage()
{
    const int w = width(), h = height();
    topBar->setGeometry(15, 22, std::max(0, w - 30), 40);
    // The button and the version label have minimum widths but grow with a longer text, so a
    // translation is not cut off.
    const int allWidth = std::max(105, allDevicesButton->sizeHint().width());
    allDevicesButton->setGeometry(8, 3, allWidth, 34);
    const int titleWidth = deviceTitle->sizeHint().width();
    deviceTitle->setGeometry((topBar->width() - titleWidth) / 2, 10, titleWidth, 20);
    // QRect::right() is the last pixel inside the rectangle, x + width - 1, so adding 13 leaves a
    // gap of 12 pixels after the title.
    deviceIcon->move(deviceTitle->geometry().right() + 13, 12);
    const int versionWidth = std::max(120, versionLabel->sizeHint().width());
    versionLabel->setGeometry(topBar->width() - 18 - versionWidth, 11, versionWidth, 18);
    if (m_reading->isReading())
        m_reading->replace();

    navigationBar->adjustSize();
    const QSize nav = navigationBar->sizeHint();
    navigationBar->setGeometry((w - nav.width()) / 2, 82, nav.width(), 32);
    if (QPushButton *fw = tabButtons.value(firmwareTab)) {
        const QRect r = fw->geometry();
        // Leaves 12 pixels between the 6-pixel dot and the button's right edge. For a button at x
        // = 0 that is 80 wide, right() is 79 and the dot starts at 79 - 12 - 6 + 1 = 62, covering
        // 62 to 67.
        firmwareRedDot->move(r.right() - 12 - 6 + 1, r.top() + 2);
        firmwareRedDot->raise();
    }
    int top = 82 + 32 + 16;
    // isHidden() reads the notice's own flag. isVisible() would also be false while the page
    // itself is not on screen, and the content would then be laid out without room for the notice.
    if (m_unread && !m_unread->isHidden()) {
        // Above the tab's content, which makes room for it.
        m_unread->setGeometry((w - 390) / 2, top, 390, 40);
        m_unread->raise();
        top += 40 + 8;
    }
    // What is left below `top`, less a margin of 15, but at least 300, so a low window cuts the
    // content off at its edge and does not squash it. At a height of 800 without the notice, top
    // is 130 and room is 655, so the card gets its full 627. With the notice, top is 178, room is
    // 607 and the card shrinks to that.
    const int room = std::max(300, h - top - 15);
    onboardCard->setGeometry((w - 390) / 2, top, 390, std::min(627, room));
    settingsView->setGeometry((w - 390) / 2, top, 390, std::min(627, room));
    firmwareView->setGeometry((w - 405) / 2, top + 4, 405, std::min(654, room - 4));
    testView->setGeometry(15, top, std::max(0, w - 30), room);
    macroView->setGeometry(15, top, std::max(0, w - 30), room);
    const QSize preview = profilePreview->size();
    profilePicture->setGeometry((preview.width() - 250) / 2, (preview.height() - 190) / 2, 250, 190);
    profileMenuButton->move(preview.width() - 8 - 32, 8);
    // The menu is a child of the page while its button sits inside the card, so the button's
    // bottom right corner is mapped to page coordinates. This relies on the card having been
    // placed above. The 80-pixel menu starts 48 left of that corner and reaches 32 past it.
    const QPoint menuAnchor = profileMenuButton->mapTo(this, QPoint(profileMenuButton->width(), profileMenuButton->height()));
    exportMenu->move(menuAnchor.x() - 48, menuAnchor.y() + 8);
}

// --- Tabs -------------------------------------------------------------------------------

// Ends once the last read holding it has ended: "Reading…" goes, and a
// failure among the reads is told.
struct QuessaMouseMainVC::ShownRead
{
    QPointer<QuessaMouseMainVC> page;
    ReadingNote::Hold note;
    // Set by whichever read fails. However many do, the destructor runs once and tells it once.
    bool failed = false;
    ~ShownRead()
    {
        // Dropped before the checks below, so the note is gone by the time a toast appears, and
        // also goes when nothing is told because the page is hidden or no read failed.
        note.reset();
        if (!failed || !page || !page->isVisible())
            return;
        const QString key = QStringLiteral("读取鼠标设置失败");
        Hud::shared()->showToast(L(key), page);
        // The signal carries the untranslated key, so what a listener receives does not depend on
        // the language shown.
        emit page->messageShown(key);
    }
};

void QuessaMouseMainVC::stopTest() { testView->exitTesting(); }

// Switches the visible view and starts the reads the tab needs; an index outside the five tabs is
// ignored. Selecting the current tab again is allowed and serves as a reload. Leaving the config
// tab closes its export menu, and any tab other than the test tab ends a running test.
void QuessaMouseMainVC::selectTab(int tab)
{
    if (tab < 0 || tab > settingsTab)
        return;
    m_selectedTab = tab;
    for (int n = 0; n < tabButtons.size(); ++n)
        styleQuessaMouseTabButton(tabButtons.at(n), tabButtons.at(n)->text(), n == tab);
    // The order must match the tab numbers, as the position in this array decides which view is
    // shown.
    QWidget *views[] = {onboardCard, firmwareView, macroView, testView, settingsView};
    for (int n = 0; n < 5; ++n)
        views[n]->setVisible(n == tab);
    if (tab != configTab) {
        exportMenu->hide();
        m_exportMenuVisible = false;
    }
    if (tab != testTab)
        stopTest();
    QPointer<QuessaMouseMainVC> self(this);
    switch (tab) {
    case settingsTab:
        // The settings view is reloaded when the refresh ends, whether or not the mouse answered,
        // so it shows what the store holds by then.
        refreshStore([self] {
            if (self)
                self->settingsView->reloadFromStore();
        });
        break;
    case configTab:
        settingsView->closePopup();
        refreshStore();
        break;
    case firmwareTab:
        settingsView->closePopup();
        // Opening the firmware tab while the dot is lit counts as having seen the newest version.
        // Its number is saved, so the dot stays away, also after a restart, until the list offers
        // a higher one. With no dot showing, nothing is saved.
        if (firmwareRedDot->isVisible()) {
            firmwareRedDot->hide();
            const QString latest = m_firmwareList.isEmpty() ? QString() : m_firmwareList.first().fileVersion.value_or(QString());
            if (const auto v = parseWholeDecimal(latest))
                Settings::open()->setValue(QString::fromLatin1(acknowledgedVersionKey), *v);
        }
        break;
    case macroTab:
        settingsView->closePopup();
        if (auto *macros = qobject_cast<QuessaMouseMacroPage *>(macroView)) {
            // The slot list is one of the reads the page waits for: not
            // read whole, it is told once and the page says it does not
            // know until a load reads it.
            auto read = std::make_shared<std::shared_ptr<ShownRead>>(shownRead());
            // Remembered so the callback can tell whether the connection changed while the slots
            // were being read; if it did, a failed load is not told.
            const int changes = m_connectionChanges;
            macros->reloadMacros([self, read, changes](bool ok) {
                if (*read && !ok && self && self->m_connectionChanges == changes)
                    (*read)->failed = true;
                read->reset();
            });
        } else {
            quessaMainCallMacroPage(macroView, "reloadMacros");
        }
        break;
    default:
        settingsView->closePopup();
        break;
    }
    updateUnreadNotice();
    layoutPage();
}

void QuessaMouseMainVC::openMappingPage()
{
    QPointer<QuessaMouseMainVC> self(this);
    presentChildPage(QStringLiteral("QuessaMouseMappingVC"), [self](BaseVC *page) {
        page->dismissHandler = [self] {
            if (!self)
                return;
            self->closeChildPage();
            // Queued, so the child page's dismiss call can return before this page redraws its
            // texts. The page is checked again because it may be gone by then.
            QMetaObject::invokeMethod(self, [self] {
                if (self)
                    self->refreshUI();
            }, Qt::QueuedConnection);
        };
    });
}

// --- Appearance -------------------------------------------------------------------------

void QuessaMouseMainVC::installHandlers()
{
    // The flag lets the list and version be requested once per page, however often this is called.
    // After a firmware update finishDFU has the version read again.
    if (!m_didLoadFirmware) {
        m_didLoadFirmware = true;
        requestFirmwareList();
        readDeviceVersion();
    }
}

void QuessaMouseMainVC::showEvent(QShowEvent *event)
{
    BaseVC::showEvent(event);
    m_isUSB = currentConnectionIsUSB();
    updateConnectionIcon();
    firmwareView->setUSBConnected(m_isUSB);
    if (QuessaMouseDeviceStore *s = store()) {
        // Has to come before refreshStore, which looks at isSuspended() to decide whether an
        // unanswered refresh is a failure. startDFU raises isUpdateStatus, so a page shown during
        // an update does not report one.
        s->setSuspended(KSaveKeyData::shared().isUpdateStatus);
        refreshStore();
        s->startPolling(pollIntervalMs);
    }
    layoutPage();
}

void QuessaMouseMainVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    if (QuessaMouseDeviceStore *s = store())
        s->stopPolling();
}

// Takes the first listed device that is of the connected kind. When none is listed the answer is
// USB.
bool QuessaMouseMainVC::currentConnectionIsUSB() const
{
    const KDeviceManager &m = KDeviceManager::shared();
    for (const AllDeviceModel &e : m.devices)
        if (e.device == m.connectedDevice)
            return e.connectionType == ConnectionType::usb;
    return true;
}

void QuessaMouseMainVC::applyConnectionChange()
{
    m_isUSB = currentConnectionIsUSB();
    updateConnectionIcon();
    firmwareView->setUSBConnected(m_isUSB);
    refreshStore();
}

// The label is right-aligned with a width taken from its text, so a change of battery or version
// text needs a new layout.
void QuessaMouseMainVC::updateVersionLabel()
{
    QuessaMouseDeviceStore *s = store();
    versionLabel->setText(versionLabelText(m_versionText, s ? s->batteryPercent : std::nullopt, s && s->isCharging));
    layoutPage();
}

void QuessaMouseMainVC::updateConnectionIcon()
{
    const QString name = m_isUSB ? QStringLiteral("USB") : QStringLiteral("wireless");
    // When the kit has no image of that name, the icon shown so far stays.
    if (!kitImagePath(name).isEmpty())
        deviceIcon->setImageName(name);
}

void QuessaMouseMainVC::updateFirmwareRedDot()
{
    const double acknowledged = Settings::open()->value(QString::fromLatin1(acknowledgedVersionKey), 0.0).toDouble();
    firmwareRedDot->setVisible(showsNewVersionDot(m_firmwareList, m_versionValue, acknowledged));
}

void QuessaMouseMainVC::toggleExportMenu()
{
    // The flag, not the widget, decides what the next click does, so code that hides the menu by
    // another route must clear it as well.
    m_exportMenuVisible = !m_exportMenuVisible;
    exportMenu->setVisible(m_exportMenuVisible);
    if (m_exportMenuVisible) {
        layoutPage();
        exportMenu->raise();
        exportButton->setFocus();
    }
}

// --- Version and firmware list ----------------------------------------------------------

void QuessaMouseMainVC::readDeviceVersion()
{
    // Without a store or an engine nothing is sent, and the version text and value stay as they
    // are.
    QuessaMouseDeviceStore *s = store();
    QuessaMouseDataManager *engine = s ? s->engine() : nullptr;
    if (!engine)
        return;
    QPointer<QuessaMouseMainVC> self(this);
    // The hold sits in an inner pointer so that the callback can drop it the moment the read ends,
    // even if copies of the callback live on. If the callback is destroyed without being called,
    // the hold goes with it.
    auto read = std::make_shared<std::shared_ptr<ShownRead>>(shownRead());
    const int changes = m_connectionChanges;
    engine->sendCommand(QByteArray::fromHex("000000060081"), {}, false, false, [self, read, changes](const QuessaMouseReply &r) {
        if (*read && !r.succeeded() && self && self->m_connectionChanges == changes)
            (*read)->failed = true;
        // Released before the reply is used. If this was the last read running, the note
        // disappears and any failure is told here.
        read->reset();
        if (self && r.succeeded())
            self->handleVersionReply(r.payload);
    });
}

// The page keeps a weak reference, so the reads alone decide how long the object lives. Two reads
// that overlap, such as the refresh in showEvent and the version read, get the same one: one note,
// and one toast even if both fail. A read started after the last has ended gets a new one.
std::shared_ptr<QuessaMouseMainVC::ShownRead> QuessaMouseMainVC::shownRead()
{
    std::shared_ptr<ShownRead> read = m_shownRead.lock();
    if (!read) {
        read = std::make_shared<ShownRead>();
        read->page = this;
        read->note = m_reading->hold();
        m_shownRead = read;
    }
    return read;
}

// `then` runs when the refresh ends, answered or not. Without a store it is not called at all, so
// callers must not depend on it for cleanup.
void QuessaMouseMainVC::refreshStore(std::function<void()> then)
{
    QuessaMouseDeviceStore *s = store();
    if (!s)
        return;
    QPointer<QuessaMouseDeviceStore> held(s);
    QPointer<QuessaMouseMainVC> self(this);
    auto read = std::make_shared<std::shared_ptr<ShownRead>>(shownRead());
    const int changes = m_connectionChanges;
    // A store that is suspended or already refreshing ends this refresh at
    // once, having read nothing: nothing failed.
    const bool reads = !s->isSuspended() && !s->isRefreshing && s->engine();
    // `reads` is worked out before this call because the store's own state changes once it
    // refreshes. A failure is noted when a read was really started, the page is alive, the
    // connection is unchanged, and the store is gone or says it got no answer.
    s->refresh([held, self, read, then, changes, reads] {
        if (*read && reads && (!held || !held->refreshAnswered()) && self && self->m_connectionChanges == changes)
            (*read)->failed = true;
        read->reset();
        if (self)
            self->updateUnreadNotice();
        // Not tied to the page being alive, so a `then` that touches the page has to carry its own
        // guard, as the settings tab's does.
        if (then)
            then();
    });
}

void QuessaMouseMainVC::updateUnreadNotice()
{
    const QuessaMouseDeviceStore *s = store();
    const auto *macros = qobject_cast<const QuessaMouseMacroPage *>(macroView);
    // An unknown setting raises the notice on every tab, an unread macro list just while the macro
    // tab is selected. That is why selectTab calls this on each switch.
    const bool unread = (s && s->unreadSettings())
                        || (m_selectedTab == macroTab && macros && macros->isListUnread());
    // The notice is already in the right state, so the layout is left alone. isHidden() gives its
    // own flag even while the page is off screen.
    if (unread == !m_unread->isHidden())
        return;
    m_unread->setVisible(unread);
    layoutPage();
}

QWidget *QuessaMouseMainVC::unreadNotice() const { return m_unread; }

QWidget *QuessaMouseMainVC::readAgainButton() const { return m_unread->readAgainButton(); }

void QuessaMouseMainVC::handleVersionReply(const QByteArray &payload)
{
    // A shorter payload is dropped and the version known so far stays; bytes past the third are
    // ignored.
    if (payload.size() < 3)
        return;
    // The casts keep bytes of 0x80 and above positive where char is signed. A payload of 01 02 03
    // becomes the text "V1.2.3" and the value 1.23.
    applyDeviceVersion(quint8(payload.at(0)), quint8(payload.at(1)), quint8(payload.at(2)));
}

// The list and the version can arrive in either order. Both this and handleFirmwareList pass on
// the pair and recompute the dot, so whichever comes last brings the page up to date.
void QuessaMouseMainVC::applyDeviceVersion(int major, int minor, int patch)
{
    m_versionText = versionTextOf(major, minor, patch);
    m_versionValue = versionValueOf(major, minor, patch);
    updateVersionLabel();
    firmwareView->setFirmwareList(m_firmwareList, m_versionValue);
    firmwareView->setUSBConnected(m_isUSB);
    updateFirmwareRedDot();
}

void QuessaMouseMainVC::requestFirmwareList()
{
    QPointer<QuessaMouseMainVC> self(this);
    listRequest([self](ServerResult<UpdateModel> result) {
        if (self)
            self->handleFirmwareList(result, true);
    });
}

// A failed request is repeated once: the second answer comes in with canRetry false, which makes
// two requests at most. After the second failure the list held so far stays, and the failure goes
// to the log alone.
void QuessaMouseMainVC::handleFirmwareList(const ServerResult<UpdateModel> &result, bool canRetry)
{
    if (!result) {
        debugLog() << QStringLiteral("获取固件列表失败: ") + result.error().message;
        if (!canRetry)
            return;
        QPointer<QuessaMouseMainVC> self(this);
        listRequest([self](ServerResult<UpdateModel> again) {
            if (self)
                self->handleFirmwareList(again, false);
        });
        return;
    }
    QList<FirmwareListModel> list = result->entries();
    // The sort matters beyond display: showsNewVersionDot and the acknowledgement in selectTab
    // both take the first entry as the newest.
    sortFirmwareListNewestFirst(list);
    m_firmwareList = list;
    firmwareView->setFirmwareList(m_firmwareList, m_versionValue);
    firmwareView->setUSBConnected(m_isUSB);
    updateFirmwareRedDot();
}

// --- Update -----------------------------------------------------------------------------

void QuessaMouseMainVC::showUpdateDialog(const FirmwareListModel &entry)
{
    // One dialog at a time: a second request is ignored until onDismiss or the success callback in
    // finishDFU clears the pointer.
    if (m_dialog)
        return;
    auto *d = new QuessaMouseFirmwareUpdateDialog(entry, m_versionText, this);
    d->setGeometry(rect());
    d->show();
    d->raise();
    m_dialog = d;
    QPointer<QuessaMouseMainVC> self(this);
    d->onDismiss = [self] {
        if (self)
            self->m_dialog = nullptr;
    };
    downloadFirmware(entry, d);
}

// Carries the update from download through reading the file to startDFU. The dialog is checked
// after each wait, and closing it ends the chain quietly. The statistics call is sent alongside;
// its result is ignored and the download does not wait for it.
void QuessaMouseMainVC::downloadFirmware(const FirmwareListModel &entry, QPointer<QuessaMouseFirmwareUpdateDialog> dialog)
{
    KNetManager::downloadStatistics(entry.firmwareKey.value_or(QString()), 2).requestNullModel([](ServerResult<NullModel>) {});
    QPointer<QuessaMouseMainVC> self(this);
    fileDownload(entry, [self, dialog](ServerResult<QString> result) {
        if (!self || !dialog || dialog->isClosing())
            return;
        if (!result) {
            debugLog() << QStringLiteral("固件下载失败: ") + result.error().message;
            dialog->showFailure(L(QStringLiteral("固件下载失败，请稍后重试")));
            return;
        }
        const QString path = *result;
        // Read off the GUI thread; the bytes come back queued.
        QThreadPool::globalInstance()->start([self, dialog, path] {
            auto bytes = QuessaMouseFiles::readFile(path, quessaMainImageCap);
            // Posted to the application object because the page may be gone by now. The worker
            // just carries the guarded pointers along; they are tested and used here, on the GUI
            // thread, where the widgets live.
            QMetaObject::invokeMethod(
                qApp,
                [self, dialog, bytes] {
                    if (!self || !dialog || dialog->isClosing())
                        return;
                    if (!bytes || bytes->isEmpty())
                        return dialog->showFailure(L(QStringLiteral("固件解析失败")));
                    self->startDFU(*bytes, dialog);
                },
                Qt::QueuedConnection);
        });
    });
}

void QuessaMouseMainVC::startDFU(const QByteArray &image, QPointer<QuessaMouseFirmwareUpdateDialog> dialog)
{
    QuessaMouseDFUManager *dfu = QuessaMouseDFUManager::of();
    if (!dfu)
        return dialog->showFailure(L(QStringLiteral("鼠标未连接")));
    // Raised after the check for a manager, so the early return above cannot leave it set. From
    // here on the completion callback is what clears it.
    KSaveKeyData::shared().isUpdateStatus = true;
    // Shared because the completion callback needs the connection after this method has returned.
    auto progress = std::make_shared<QMetaObject::Connection>();
    *progress = connect(dfu, &QuessaMouseDFUManager::progressChanged, dialog, [dialog](double fraction) {
        if (dialog)
            dialog->setFillRatio(std::clamp(fraction, 0.0, 1.0));
    });
    QPointer<QuessaMouseMainVC> self(this);
    dfu->startUpdate(image, defaultLoadAddress, [self, dialog, progress](bool success, const QString &message) {
        // The manager is not owned by this update, so the connection is cut to keep later progress
        // from moving this dialog's bar.
        QObject::disconnect(*progress);
        // The flag goes first, whatever else is gone.
        KSaveKeyData::shared().isUpdateStatus = false;
        if (self)
            self->finishDFU(success, message, dialog);
    });
}

void QuessaMouseMainVC::finishDFU(bool success, const QString &message, QPointer<QuessaMouseFirmwareUpdateDialog> dialog)
{
    // With the dialog gone the result is not shown, and the version is not read again here either.
    if (!dialog)
        return;
    if (!success)
        return dialog->showFailure(QuessaMouseDFUManager::userText(message));
    QPointer<QuessaMouseMainVC> self(this);
    // The version is read again from the callback given to showSuccess, which also frees m_dialog
    // so that another update can be opened.
    dialog->showSuccess([self] {
        if (!self)
            return;
        self->m_dialog = nullptr;
        self->readDeviceVersion();
    });
}

// --- Profile file -----------------------------------------------------------------------

void QuessaMouseMainVC::showMessage(const QString &key)
{
    auto *alert = new KCustomAlertView(L(key), L(QStringLiteral("确定")), QString(), this);
    // With the cancel button hidden, the alert has confirming as its one choice.
    alert->cancleBtn->hide();
    emit messageShown(key);
}

void QuessaMouseMainVC::exportProfile()
{
    exportMenu->hide();
    // Cleared along with hiding the menu; otherwise the next click on the menu button would flip
    // the flag to false and show nothing.
    m_exportMenuVisible = false;
    QPointer<QuessaMouseMainVC> self(this);
    saveChooser(this, QString::fromLatin1(profileFileName), [self](const QString &path) {
        if (self)
            self->exportProfileTo(path);
    });
}

// Writes the file once the store has delivered the data. No store and no data give the same
// message about the connection, while a failed write gives one about file permissions.
void QuessaMouseMainVC::exportProfileTo(const QString &path)
{
    QuessaMouseDeviceStore *s = store();
    if (!s)
        return showMessage(QStringLiteral("导出失败，请检查设备连接"));
    QPointer<QuessaMouseMainVC> self(this);
    s->exportProfile([self, path](std::optional<QByteArray> data) {
        if (!self)
            return;
        if (!data)
            return self->showMessage(QStringLiteral("导出失败，请检查设备连接"));
        if (const auto written = QuessaMouseFiles::writeFile(path, *data); !written) {
            debugLog() << QStringLiteral("导出 Quessa 鼠标板载配置失败：") + written.error();
            return self->showMessage(QStringLiteral("导出失败，请检查文件权限"));
        }
        debugLog() << QStringLiteral("导出 Quessa 鼠标板载配置：") + path;
        self->showMessage(QStringLiteral("板载配置已导出"));
    });
}

void QuessaMouseMainVC::importProfile()
{
    exportMenu->hide();
    m_exportMenuVisible = false;
    QPointer<QuessaMouseMainVC> self(this);
    openChooser(this, [self](const QString &path) {
        if (self)
            self->importProfileFrom(path);
    });
}

// The file is read and decoded in full before the store is asked to write, so an unreadable or
// foreign file changes nothing on the mouse. Each failure has its own message, and the detail goes
// to the log.
void QuessaMouseMainVC::importProfileFrom(const QString &path)
{
    const auto bytes = QuessaMouseFiles::readFile(path);
    if (!bytes) {
        debugLog() << QStringLiteral("导入 Quessa 鼠标板载配置失败：") + bytes.error();
        return showMessage(QStringLiteral("导入失败，文件无法解析"));
    }
    const auto snapshot = QuessaMouseFiles::decodeProfile(*bytes);
    if (!snapshot) {
        debugLog() << QStringLiteral("导入 Quessa 鼠标板载配置失败：") + snapshot.error();
        return showMessage(QStringLiteral("文件格式不正确，请选择本软件导出的板载配置文件"));
    }
    QuessaMouseDeviceStore *s = store();
    if (!s)
        return showMessage(QStringLiteral("导入失败，写入设备时出错"));
    QPointer<QuessaMouseMainVC> self(this);
    s->importOnboardConfig(*snapshot, [self, path](QuessaMouseDeviceStore::RunEnd end) {
        if (!self)
            return;
        debugLog() << QStringLiteral("导入 Quessa 鼠标板载配置：") + path + QStringLiteral(" 成功=")
                          + (end.ok ? QStringLiteral("true") : QStringLiteral("false"));
        // Success is tested first, then a mouse that went away during the writes; anything else is
        // told as a write error.
        self->showMessage(end.ok          ? QStringLiteral("板载配置已导入")
                          : end.mouseGone ? QuessaMouseReply::mouseGoneText()
                                          : QStringLiteral("导入失败，写入设备时出错"));
        // The store refreshes after its writes, so the pages show the mouse.
    }, this);
}
