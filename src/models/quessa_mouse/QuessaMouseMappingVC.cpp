/*
 * Builds and drives the page that maps the mouse's buttons, sets its hand and hosts the
 * sensitivity and performance tabs. A load refreshes the settings, settles the hand, then reads
 * the buttons one after another; each answer is judged against a cached record and drawn on its
 * tile. Selecting a tile opens the key catalogue, and a chosen key, combination or disable goes
 * through sendMappingWrite to handleMappingWriteResult. m_mappingCodes, m_unreadButtons and
 * m_unconfirmed together say what is known of a button and must be kept in step. Reply callbacks
 * hold a QPointer, since the page may be gone by then.
 */
#include "models/quessa_mouse/QuessaMouseMappingVC.h"

#include "models/mouse/MouseUnreadNotice.h"

#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/QuessaMouseMacroLinks.h"
#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"
#include "models/quessa_mouse/views/QuessaMousePerformanceView.h"
#include "models/quessa_mouse/views/QuessaMouseSensitivityView.h"

#include "device/DeviceHub.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Runs during static initialisation, so the page can be made by name through PageFactory without
// its caller including this class. The bool exists just to give the registering lambda something
// to initialise.
const bool registeredQuessaMouseMappingVC = [] {
    PageFactory::registerPage(QStringLiteral("QuessaMouseMappingVC"), [] { return new QuessaMouseMappingVC; });
    return true;
}();

// One load walks this array by index, and its size ends the walk. handleLoadedMapping looks the
// button up again by the same index, so request and answer stay paired.
const MouseButtonID quessaMappingReadOrder[] = {MouseButtonID::left, MouseButtonID::right, MouseButtonID::middle,
                                                MouseButtonID::back, MouseButtonID::forward};

// A mapping without an icon name gives a null pixmap, so no picture is looked up under an empty
// name.
QPixmap quessaMappingIcon(quint8 functionID, const QByteArray &params)
{
    const QString name = QuessaMouseKeys::mappingIconName(functionID, params);
    return name.isEmpty() ? QPixmap() : quessaMouseImage(name, QSize(24, 24));
}

// Two digits with a leading zero, in capitals: 10 becomes "0A" and 255 becomes "FF". Used for the
// log lines.
QString quessaMappingHex(quint8 v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

QString quessaMappingParams(const QByteArray &p) { return QLatin1Char('[') + QuessaMouseKeys::hexList(p) + QLatin1Char(']'); }

QCheckBox *quessaMappingSwitch(QWidget *parent)
{
    auto *s = new QCheckBox(parent);
    s->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator { width: 26px; height: 14px; border-radius: 7px; background: #3A3A3A; }"
        "QCheckBox::indicator:checked { background: #2FA8C8; }"
        "QCheckBox:focus { border: 1px solid #3799B1; border-radius: 8px; }"));
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

const char *const quessaMappingTabKeys[] = {"映射", "灵敏度", "性能"};

// One card of the guide: title, text and a framed picture. The frame has the stretch and the
// picture a minimum of 10 x 10, so in a low panel the picture gives way and the two texts keep
// their room.
QuessaMousePanelView *quessaMappingGuideStep(QWidget *parent, const QString &title, const QString &text, const QString &image)
{
    auto *step = new QuessaMousePanelView(QStringLiteral("#202020"), QStringLiteral("#292929"), 9, parent);
    auto *col = new QVBoxLayout(step);
    col->setContentsMargins(12, 12, 8, 8);
    col->setSpacing(8);
    auto *t = QuessaMousePageLook::label(step, 12, QStringLiteral("#D1D1D1"));
    QuessaMousePageLook::setKeyText(t, title);
    auto *x = QuessaMousePageLook::label(step, 11, QStringLiteral("#898989"));
    QuessaMousePageLook::setKeyText(x, text);
    x->setWordWrap(true);
    auto *frame = new QuessaMousePanelView(QStringLiteral("#111111"), QStringLiteral("#303030"), 5, step);
    auto *fl = new QVBoxLayout(frame);
    fl->setContentsMargins(12, 12, 12, 12);
    auto *pic = new KImageView(image, frame);
    pic->setMinimumSize(10, 10);
    fl->addWidget(pic);
    col->addWidget(t);
    col->addWidget(x);
    col->addWidget(frame, 1);
    return step;
}

} // namespace

// The order matters: the page is bound to its mouse before anything asks store(), the views exist
// before the tab is applied, and the first load comes last, when its answers have tiles to land
// on. setupViews already lays the page out once before the notice is made, which is why layoutPage
// and updateUnreadNotice test m_unread for null.
QuessaMouseMappingVC::QuessaMouseMappingVC(QWidget *parent) : BaseVC(parent)
{
    setObjectName(QStringLiteral("QuessaMouseMappingVC"));
    // The mouse it was opened for, whichever is shown later.
    QuessaMouseDeviceStore::bindPage(this, QuessaMouseDeviceStore::forPage(parent));
    setupViews();
    // While the page does not know what the mouse holds, the tab says so
    // and reads the mouse again on the spot.
    m_unread = new MouseUnreadNotice(this);
    m_unread->readAgain = [this] { readAgain(); };
    setCurrentTab(mappingTab);
    // Without a store the page is still built, but hears of no settings change and tells no write
    // failure of the store. The isVisible test keeps a page that is not shown from raising alerts.
    if (QuessaMouseDeviceStore *s = store()) {
        s->tellFailuresOn(
            this, [this] { return isVisible(); }, [this](const QString &message) { showWriteFailedAlert(message); });
        // A settings change updates the notice and the marks of the hand buttons, since both
        // depend on what has been read. The tiles are not rebuilt here; a changed hand reaches
        // them through applyRemoteHandMode.
        connect(s, &QuessaMouseDeviceStore::settingsChanged, this, [this] {
            updateUnreadNotice();
            showHandPictures();
        });
    }
    // The reads a connection change cuts short end unanswered: that is no
    // failure to tell.
    if (DeviceHub *hub = DeviceHub::shared())
        connect(hub, &DeviceHub::USBConnect, this, [this] { m_loadFailed = false; });
    loadMappingsFromDevice();
}

QuessaMouseMappingVC::~QuessaMouseMappingVC() = default;

// Null when the page has no store, so callers test the result before sending anything.
QuessaMouseDataManager *QuessaMouseMappingVC::engine() const
{
    QuessaMouseDeviceStore *s = store();
    return s ? s->engine() : nullptr;
}

QuessaMouseDeviceStore *QuessaMouseMappingVC::store() const { return QuessaMouseDeviceStore::forPage(this); }

QWidget *QuessaMouseMappingVC::unreadNotice() const { return m_unread; }

QWidget *QuessaMouseMappingVC::readAgainButton() const { return m_unread->readAgainButton(); }

// What counts as unread depends on the tab. On the mapping tab an unread setting, a button whose
// read failed or a write left unconfirmed each suffice; on the other two tabs the settings alone
// decide. Call it after changing any of these sets or the tab.
void QuessaMouseMappingVC::updateUnreadNotice()
{
    const QuessaMouseDeviceStore *s = store();
    const bool settingsUnread = s && s->unreadSettings();
    const bool unread = m_currentTab == mappingTab
                            ? settingsUnread || !m_unreadButtons.isEmpty() || !m_unconfirmed.isEmpty()
                            : settingsUnread;
    // isHidden gives the notice's own state, whereas isVisible would also be false while the whole
    // page is not shown. Returning when nothing changes spares a layout, which is needed otherwise
    // because the notice takes room from the content.
    if (!m_unread || unread == !m_unread->isHidden())
        return;
    m_unread->setVisible(unread);
    layoutPage();
}

// Refreshes the store first, then reloads the tab that is current when the refresh ends, which may
// differ from the one current when the button was pressed.
void QuessaMouseMappingVC::readAgain()
{
    QuessaMouseDeviceStore *s = store();
    if (!s)
        return;
    QPointer<QuessaMouseMappingVC> self(this);
    s->refresh([self] {
        if (!self)
            return;
        self->updateUnreadNotice();
        if (self->m_currentTab == mappingTab)
            self->loadMappingsFromDevice();
        else if (self->m_currentTab == sensitivityTab)
            self->sensitivityView->loadFromDevice();
        else if (self->m_currentTab == performanceTab)
            self->performanceView->loadFromDevice();
    });
}
// Falls back to 0 without a store. It is looked up at each use, so reads, writes and cache records
// follow the profile active at that moment.
quint8 QuessaMouseMappingVC::profile() const { return store() ? store()->activeProfileID : 0; }
// Part of the key of the cached mappings next to profile and button, so that records of different
// owners are not mixed. Empty without an engine.
QString QuessaMouseMappingVC::owner() const
{
    const QuessaMouseDataManager *e = engine();
    return e ? e->storageOwner() : QString();
}

// --- Building ---------------------------------------------------------------------------

void QuessaMouseMappingVC::setupViews()
{
    using namespace QuessaMousePageLook;
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x11, 0x11, 0x11));
    setPalette(pal);

    topBar = new QuessaMousePanelView(QStringLiteral("#151515"), QStringLiteral("#272727"), 20, this);
    allDevicesButton = button(topBar, QString(), 13, QStringLiteral("#D2D2D2"), QStringLiteral("#222222"), 8, QStringLiteral("icon_all"));
    homeButton = button(topBar, QString(), 13, QStringLiteral("#D2D2D2"), QStringLiteral("#222222"), 8, QStringLiteral("icon_home"));
    productTitle = label(topBar, 14, QStringLiteral("#BDBDBD"), true);
    setKeyText(productTitle, QStringLiteral("Quessa Mouse"));
    productTitle->setAlignment(Qt::AlignCenter);
    // The mouse's version is shown once, on the main page under this one.
    versionLabel = label(this, 9, QStringLiteral("#7E7E7E"));
    versionLabel->setAlignment(Qt::AlignRight);
    versionLabel->hide();
    onboardButton = button(topBar, QString(), 13, QStringLiteral("#D2D2D2"), QStringLiteral("#222222"), 8, QStringLiteral("icon_profile"));
    connect(allDevicesButton, &QPushButton::clicked, this, &BaseVC::dismiss);
    connect(homeButton, &QPushButton::clicked, this, &BaseVC::dismiss);
    connect(onboardButton, &QPushButton::clicked, this, &BaseVC::dismiss);

    // The index is the tab's number throughout: it picks the title key, is handed to setCurrentTab
    // and is compared with m_currentTab when the buttons are restyled. Titles, buttons and tab
    // numbers must therefore keep one order.
    for (int i = 0; i < 3; ++i) {
        auto *b = button(this, QString(), 14, QStringLiteral("#999999"), QStringLiteral("#111111"), 10);
        styleQuessaMouseTabButton(b, L(QString::fromUtf8(quessaMappingTabKeys[i])), i == 0);
        connect(b, &QPushButton::clicked, this, [this, i] { setCurrentTab(i); });
        pageTabs << b;
    }
    for (int i = 0; i < 2; ++i) {
        auto *sep = new QuessaMousePanelView(QStringLiteral("#383838"), {}, 0, this);
        // layoutPage finds the separators by this name, as no member holds them. A changed name
        // would leave them at the page's corner.
        sep->setObjectName(QStringLiteral("tabSeparator%1").arg(i));
        sep->setFixedSize(1, 18);
    }

    mouseDiagram = new KImageView(QStringLiteral("rightMode_home"), this);
    mouseTopLabel = label(this, 14, QStringLiteral("#CCCCCC"));
    mouseTopLabel->setText(L(QStringLiteral("鼠标：")) + L(QStringLiteral("主键")));
    mouseTopLabel->setAlignment(Qt::AlignCenter);
    mouseTopLabel->setStyleSheet(QStringLiteral("color: #CCCCCC; background: #414141; border-radius: 4px;"));
    mouseTopLabel->hide();
    // Needs mouseDiagram, which the tiles are placed on, and mouseTopLabel, which it raises.
    // m_built is still false, so it skips applyCurrentTab, which would touch panels that do not
    // exist yet.
    rebuildKeyViews();
    resetButton = button(this, QString(), 12, QStringLiteral("#CCCCCC"), QStringLiteral("#292929"), 8, QStringLiteral("icon_reset"), 12);
    setKeyText(resetButton, QStringLiteral("重置"));
    connect(resetButton, &QPushButton::clicked, this, &QuessaMouseMappingVC::resetMappings);

    // Hand preference.
    preferencePanel = new QuessaMousePanelView(QStringLiteral("#181818"), QStringLiteral("#2A2A2A"), 14, this);
    auto *pref = new QVBoxLayout(preferencePanel);
    pref->setContentsMargins(16, 16, 16, 12);
    pref->setSpacing(10);
    auto *prefTitle = label(preferencePanel, 14, QStringLiteral("#D1D1D1"));
    setKeyText(prefTitle, QStringLiteral("偏好设置"));
    pref->addWidget(prefTitle);
    pref->addSpacing(8);
    auto *segment = new QHBoxLayout;
    segment->setSpacing(0);
    leftHandButton = button(preferencePanel, QString(), 12, QStringLiteral("#CCCCCC"), QStringLiteral("#222222"), 6);
    rightHandButton = button(preferencePanel, QString(), 12, QStringLiteral("#CCCCCC"), QStringLiteral("#222222"), 6);
    setKeyText(leftHandButton, QStringLiteral("左手"));
    setKeyText(rightHandButton, QStringLiteral("右手"));
    leftHandButton->setFixedHeight(26);
    rightHandButton->setFixedHeight(26);
    segment->addWidget(leftHandButton);
    segment->addWidget(rightHandButton);
    pref->addLayout(segment);
    connect(leftHandButton, &QPushButton::clicked, this, [this] { handSwitchChanged(true); });
    connect(rightHandButton, &QPushButton::clicked, this, [this] { handSwitchChanged(false); });
    auto *frame = new QuessaMousePanelView(QStringLiteral("#222222"), QStringLiteral("#252525"), 8, preferencePanel);
    // The frame may range from 56 to 190 high, so a preference panel squeezed by layoutPage takes
    // the height from the picture before the buttons and the hint.
    frame->setMinimumHeight(56);
    frame->setMaximumHeight(190);
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *fl = new QVBoxLayout(frame);
    fl->setContentsMargins(20, 20, 20, 20);
    handImageView = new KImageView(QStringLiteral("rightMode"), frame);
    handImageView->setMinimumSize(10, 10);
    fl->addWidget(handImageView);
    pref->addWidget(frame, 1);
    auto *hint = label(preferencePanel, 11, QStringLiteral("#898989"));
    setKeyText(hint, QStringLiteral("默认右手，切换左/右手仅交换"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    pref->addWidget(hint);
    auto *swap = new QHBoxLayout;
    swap->setSpacing(12);
    swap->addStretch(1);
    auto *leftIcon = new KImageView(QStringLiteral("icon_lefe"), preferencePanel);
    leftIcon->setFixedSize(24, 24);
    auto *arrows = label(preferencePanel, 16, QStringLiteral("#888888"));
    arrows->setText(QStringLiteral("⇆"));
    auto *rightIcon = new KImageView(QStringLiteral("icon_right"), preferencePanel);
    rightIcon->setFixedSize(24, 24);
    swap->addWidget(leftIcon);
    swap->addWidget(arrows);
    swap->addWidget(rightIcon);
    swap->addStretch(1);
    pref->addLayout(swap);
    pref->addStretch();
    // Can run only now: it sets the picture on both mouseDiagram and handImageView and restyles
    // both hand buttons.
    showHandPictures();

    // Guide.
    guidePanel = new QuessaMousePanelView(QStringLiteral("#171717"), QStringLiteral("#262626"), 14, this);
    auto *guide = new QVBoxLayout(guidePanel);
    guide->setContentsMargins(16, 16, 16, 16);
    guide->setSpacing(12);
    auto *guideHead = new QHBoxLayout;
    guideHead->setSpacing(10);
    auto *guideTitle = label(guidePanel, 14, QStringLiteral("#D1D1D1"));
    setKeyText(guideTitle, QStringLiteral("自定义按键"));
    auto *guideSub = label(guidePanel, 11, QStringLiteral("#898989"));
    guideSub->setObjectName(QStringLiteral("guideSubtitle"));
    guideHead->addWidget(guideTitle);
    guideHead->addWidget(guideSub, 1);
    guide->addLayout(guideHead);
    auto *steps = new QHBoxLayout;
    steps->setSpacing(16);
    steps->addWidget(quessaMappingGuideStep(guidePanel, QStringLiteral("步骤一"), QStringLiteral("在上方示意图中选择按键"),
                                            QStringLiteral("step1_mouse")));
    steps->addWidget(quessaMappingGuideStep(guidePanel, QStringLiteral("步骤二"), QStringLiteral("点击需要映射的字符"),
                                            QStringLiteral("step2_mouse")));
    guide->addLayout(steps, 1);

    setupKeyboardPanel();

    sensitivityView = new QuessaMouseSensitivityView(this);
    sensitivityView->hide();
    performanceView = new QuessaMousePerformanceView(this);
    performanceView->hide();
    // From here on rebuildKeyViews may apply the current tab, because every view that
    // applyCurrentTab shows or hides has been made.
    m_built = true;
    refreshUI();
}

// Builds the lower panel shown while a tile is selected: categories and search on the left, the
// tab strip and key grid in the middle, the disable and combination controls on the right. Middle
// and right are positioned in layoutPage, because they depend on the panel's width.
void QuessaMouseMappingVC::setupKeyboardPanel()
{
    using namespace QuessaMousePageLook;
    keyboardPanel = new QuessaMousePanelView(QStringLiteral("#171717"), QStringLiteral("#262626"), 14, this);
    keyboardPanel->hide();
    auto *column = new QuessaMousePanelView(QStringLiteral("#111111"), QStringLiteral("#262626"), 10, keyboardPanel);
    column->setObjectName(QStringLiteral("categoryColumn"));
    column->setGeometry(8, 13, 138, 200);
    auto *magnifier = new KImageView(QStringLiteral("quessa_sym_magnifyingglass"), column);
    magnifier->setGeometry(14, 5, 13, 13);
    searchField = new QLineEdit(column);
    setKeyText(searchField, QStringLiteral("搜索..."));
    searchField->setFrame(false);
    searchField->setStyleSheet(QStringLiteral("QLineEdit { color: #C8C8C8; background: transparent; font-size: 11px; border: none; }"
                                              "QLineEdit:focus { border-bottom: 1px solid #3799B1; }"));
    searchField->setGeometry(32, 2, 98, 18);
    connect(searchField, &QLineEdit::textChanged, this, &QuessaMouseMappingVC::setSearchText);
    auto *sep = new QuessaMousePanelView(QStringLiteral("#262626"), {}, 0, column);
    sep->setGeometry(1, 24, 136, 1);
    const auto &categories = QuessaMouseKeys::catalogue();
    for (int i = 0; i < categories.size(); ++i) {
        auto *b = button(column, QString(), 12, i == 0 ? QStringLiteral("#D2D2D2") : QStringLiteral("#9E9E9E"),
                         i == 0 ? QStringLiteral("#262626") : QStringLiteral("#171717"), 8, categories.at(i).icon);
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { text-align: left; padding-left: 12px; }"));
        setKeyText(b, categories.at(i).name);
        // Rows are 34.5 apart and truncated to whole pixels, giving tops of 28, 62, 97 and 131.
        // With buttons 31 high, the gap between rows is 3 or 4.
        b->setGeometry(3, int(28 + 34.5 * i), 132, 31);
        connect(b, &QPushButton::clicked, this, [this, i] { categoryTapped(i); });
        categoryButtons << b;
    }
    mappedKeyLabel = label(keyboardPanel, 11, QStringLiteral("#E0E0E0"));
    mappedKeyLabel->setAlignment(Qt::AlignCenter);
    mappedKeyLabel->setStyleSheet(QStringLiteral("color: #E0E0E0; background: #414141; border-radius: 6px;"));
    tabStrip = new QWidget(keyboardPanel);
    auto *strip = new QHBoxLayout(tabStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(6);
    // The trailing stretch keeps the tab buttons to the left. rebuildTabButtons inserts each
    // button at its own index, which keeps it in front of this stretch.
    strip->addStretch(1);
    keyGridContainer = new QWidget(keyboardPanel);
    keyGridContainer->setObjectName(QStringLiteral("keyGridContainer"));

    auto *otherTitle = label(keyboardPanel, 12, QStringLiteral("#BDBDBD"));
    otherTitle->setObjectName(QStringLiteral("otherTitle"));
    setKeyText(otherTitle, QStringLiteral("其他"));
    // Makes one icon, name and switch row, and hands the switch back through the reference, so
    // disableSwitch and comboSwitch are set as a side effect of making their rows.
    const auto makeRow = [&](const QString &icon, const QString &text, QCheckBox *&sw) {
        auto *row = new QuessaMousePanelView(QStringLiteral("#1F1F1F"), QStringLiteral("#1A1A1A"), 8, keyboardPanel);
        row->setFixedSize(138, 31);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(8, 0, 6, 0);
        h->setSpacing(4);
        auto *i = new KImageView(icon, row);
        i->setFixedSize(13, 13);
        auto *l = label(row, 11, QStringLiteral("#BDBDBD"));
        // A long name takes a second line.
        l->setWordWrap(true);
        setKeyText(l, text);
        sw = quessaMappingSwitch(row);
        sw->setAccessibleName(L(text));
        // Keeps the untranslated key on the switch, as the switch itself shows no text; refreshUI
        // reads it back to name the switch in the current language.
        sw->setProperty("quessaSwitchKey", text);
        h->addWidget(i);
        h->addWidget(l, 1);
        h->addWidget(sw);
        return row;
    };
    disableRow = makeRow(QStringLiteral("quessa_sym_nosign"), QStringLiteral("禁用"), disableSwitch);
    otherPanel = makeRow(QStringLiteral("quessa_sym_keyboard"), QStringLiteral("组合键"), comboSwitch);
    // clicked, not toggled: setChecked from code does not emit it. handleReadBack can therefore
    // set the disable switch to what the mouse reports without causing another write.
    connect(disableSwitch, &QCheckBox::clicked, this, [this](bool on) { setDisabled(on); });
    connect(comboSwitch, &QCheckBox::clicked, this, [this](bool on) { setComboEnabled(on); });
    comboBox = new QuessaMousePanelView(QStringLiteral("#1F1F1F"), QStringLiteral("#1A1A1A"), 8, keyboardPanel);
    comboBox->setFixedSize(138, 115);
    comboBox->hide();
    comboKeyView = new QuessaMouseComboKeyView(comboBox);
    comboKeyView->setGeometry(0, 8, 138, 50);
    QPointer<QuessaMouseMappingVC> self(this);
    // A changed modifier is written at once when a tile and a main key are both chosen. Modifiers
    // without a main key are just remembered and drawn.
    comboKeyView->onModifiersChanged = [self](quint8 mask) {
        if (!self)
            return;
        self->m_comboModifiers = mask;
        self->updateComboPanel();
        if (self->m_selectedKeyView && self->m_comboMainKey)
            self->writeComboMapping();
    };
    // These come last because rebuildKeyGrid ends in updateComboPanel, which uses otherPanel,
    // comboBox and comboKeyView.
    rebuildTabButtons();
    rebuildKeyGrid();
}

// Renames everything for the current language without reading the mouse: keyed texts first, then
// tile names and mapped values, then the buttons set by hand. The layout must come last because
// several widths are measured from the new texts.
void QuessaMouseMappingVC::refreshUI()
{
    QuessaMousePageLook::relabel(this);
    for (QCheckBox *sw : {disableSwitch, comboSwitch})
        sw->setAccessibleName(L(sw->property("quessaSwitchKey").toString()));
    for (int i = 0; i < pageTabs.size(); ++i)
        styleQuessaMouseTabButton(pageTabs.at(i), L(QString::fromUtf8(quessaMappingTabKeys[i])), i == m_currentTab);
    // The tiles are made in the order of their positions; their values are
    // named again from the mappings last read.
    for (int pos = 0; pos < keyLayoutManager.mouseKeyViews.size(); ++pos)
        keyLayoutManager.mouseKeyViews.at(pos)->displayName = L(QuessaMouseKeyLayout::titleKeyAt(pos));
    // Locked and unmodified tiles are skipped, as they show no mapped value. The text is made
    // again from function and parameters, so macro names are looked up afresh too.
    for (auto it = m_mappingCodes.cbegin(); it != m_mappingCodes.cend(); ++it) {
        QuessaMouseMappingKeyView *tile = keyLayoutManager.tileOf(it.key());
        if (!tile || tile->isLockedButton || !tile->isModified)
            continue;
        tile->mappedValue = QuessaMouseKeys::mappingDisplayText(it->first, it->second, QuessaMouseMacroLinks::slotFinder(this));
        tile->updateMappedDisplay();
    }
    if (m_selectedKeyView)
        mappedKeyLabel->setText(L(QStringLiteral("鼠标：")) + m_selectedKeyView->displayName);
    // The cells hold translated names, and their width and the wrapping of the rows depend on
    // them, so the grid is made again instead of being relabelled.
    rebuildKeyGrid();
    allDevicesButton->setText(L(QStringLiteral("所有设备")));
    allDevicesButton->setAccessibleName(allDevicesButton->text());
    homeButton->setText(L(QStringLiteral("主页")));
    homeButton->setAccessibleName(homeButton->text());
    onboardButton->setText(L(QStringLiteral("板载配置")));
    onboardButton->setAccessibleName(onboardButton->text());
    resetButton->setAccessibleName(resetButton->text());
    if (auto *sub = guidePanel->findChild<QLabel *>(QStringLiteral("guideSubtitle")))
        sub->setText(L(QStringLiteral("重新映射按键将会影响此配置档案下的所有设置")));
    layoutPage();
}

void QuessaMouseMappingVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    layoutPage();
}

// Places everything by hand from the page's size, the measured texts and the notice's state; run
// it again after changing any of these. The lower panels are fixed at 228 high and 12 above the
// bottom, so in a short window the mouse picture and the preference panel give way.
void QuessaMouseMappingVC::layoutPage()
{
    const int w = width(), h = height();
    topBar->setGeometry(15, 22, std::max(0, w - 30), 40);
    const int allWidth = std::max(105, allDevicesButton->sizeHint().width());
    allDevicesButton->setGeometry(8, 4, allWidth, 32);
    homeButton->setGeometry(8 + allWidth + 8, 4, std::max(80, homeButton->sizeHint().width()), 32);
    const int onboardWidth = std::max(100, onboardButton->sizeHint().width());
    onboardButton->setGeometry(topBar->width() - 8 - onboardWidth, 4, onboardWidth, 32);
    productTitle->setGeometry((topBar->width() - 160) / 2, 10, 160, 20);
    versionLabel->setGeometry(15 + topBar->width() - 22 - 80, 14, 80, 12);
    // Page tabs: 290 x 40 centred, 16 under the bar; wider where a title
    // needs it.
    const int tabTop = 22 + 40 + 16;
    // The usual width is (290 - 2) / 3 = 96, and 3 * 96 + 2 gives back 290. If the widest title
    // needs 120, every tab becomes 122 wide and the group 368, still centred.
    int tabWidth = (290 - 2) / 3;
    for (QPushButton *b : std::as_const(pageTabs))
        tabWidth = std::max(tabWidth, b->sizeHint().width() + 2);
    const int tabsWidth = 3 * tabWidth + 2;
    for (int i = 0; i < pageTabs.size(); ++i)
        pageTabs.at(i)->setGeometry((w - tabsWidth) / 2 + i * (tabWidth + 1), tabTop + 4, tabWidth - 2, 32);
    // At the usual width the first button covers offsets 0 to 93 and the second starts at 97, so
    // the separator at 95 stands in the middle of the three free pixels.
    for (int i = 0; i < 2; ++i)
        if (auto *sep = findChild<QWidget *>(QStringLiteral("tabSeparator%1").arg(i), Qt::FindDirectChildrenOnly))
            sep->move((w - tabsWidth) / 2 + (i + 1) * (tabWidth + 1) - 2, tabTop + 11);

    const QRect bottom(12, h - 12 - 228, std::max(0, w - 24), 228);
    // The picture sits 168 down at full size with the reset button 280
    // below its top. Where the lower panel leaves less room (a short
    // window) it moves up under the tabs; where that is not enough the reset
    // button goes beside the last tile row (the right side has no tile
    // there in either hand) and the picture shrinks to the room, tiles and
    // lines with it, no further than where two tile rows would touch.
    const int roomBottom = bottom.top() - 8;
    // The unread notice stands under the tabs, above the picture.
    const int noticeRoom = m_currentTab == mappingTab && m_unread && !m_unread->isHidden() ? 40 + 8 : 0;
    // The button is at least 72 wide and grows with a longer translation.
    const int resetWidth = std::max(72, resetButton->sizeHint().width());
    int pictureTop = 168;
    double scale = 1.0;
    bool resetBeside = false;
    // 308 is the button's offset of 280 plus its height of 28. With roomBottom at h - 248, the
    // full arrangement needs a page at least 724 high. Below that the picture starts at 124, or at
    // 172 with the notice shown, and without the notice the button still fits underneath down to a
    // height of 680.
    if (pictureTop + 308 > roomBottom) {
        pictureTop = tabTop + 40 + 6 + noticeRoom;
        if (pictureTop + 308 > roomBottom) {
            resetBeside = true;
            scale = std::clamp((roomBottom - pictureTop) / QuessaMouseKeyLayout::pictureHeight, 0.72, 1.0);
        }
    }
    // Width and height take the same factor, so the picture keeps its 300 to 260 proportion and
    // stays centred at any scale.
    const QRect picture((w - qRound(300 * scale)) / 2, pictureTop, qRound(300 * scale), qRound(260 * scale));
    mouseDiagram->setGeometry(picture);
    // Tiles and lines are placed after the diagram has its new geometry, so that they follow its
    // position and scale.
    keyLayoutManager.placeTiles();
    keyLayoutManager.updateLines();
    // Beside the picture, the button's middle is put on the scaled offset of the last row, half of
    // its 28 pixels being taken off. Underneath, it starts 280 below the picture's top, 20 clear
    // of the unscaled picture.
    if (resetBeside)
        resetButton->setGeometry(picture.right() + 1 + QuessaMouseKeyLayout::tileGap,
                                 qRound(pictureTop + QuessaMouseKeyLayout::rowOffsets[2] * scale) - 14, resetWidth, 28);
    else
        resetButton->setGeometry((w - resetWidth) / 2, pictureTop + 280, resetWidth, 28);
    // The preference panel ends above the lower panel; its picture yields.
    preferencePanel->setGeometry(w - 15 - 202, 80, 202, std::clamp(roomBottom - 80, 0, 382));
    // Guide and keyboard panel share one rectangle, as they take turns: applyCurrentTab and the
    // selection code show one or the other.
    guidePanel->setGeometry(bottom);
    keyboardPanel->setGeometry(bottom);
    const int kw = keyboardPanel->width();
    const int labelWidth = std::max(69, mappedKeyLabel->sizeHint().width() + 16);
    // The label keeps clear of the tab strip where its titles are long
    // (measured by its buttons: ones just made are not shown yet).
    int stripWidth = 0;
    for (QPushButton *b : std::as_const(tabButtons))
        stripWidth += b->sizeHint().width() + 6;
    // The label prefers x = 514 and moves right for a long tab strip: buttons totalling 400 give
    // 153 + 400 + 12 = 565. The right-hand column wins in the end, since the label may not pass kw
    // - 154 less its own width; the strip is then cut to end 12 before the label.
    const int labelLeft = std::min(std::max(514, 153 + stripWidth + 12), kw - 154 - labelWidth);
    mappedKeyLabel->setGeometry(labelLeft, 6, labelWidth, 23);
    tabStrip->setGeometry(153, 6, std::max(0, mappedKeyLabel->x() - 12 - 153), 23);
    keyGridContainer->setGeometry(152, 32, std::max(0, kw - 154 - 152), 228 - 32 - 6);
    if (auto *other = keyboardPanel->findChild<QLabel *>(QStringLiteral("otherTitle")))
        other->setGeometry(kw - 7 - 138, 13, 138, 16);
    disableRow->move(kw - 7 - 138, 35);
    otherPanel->move(kw - 7 - 138, 72);
    comboBox->move(kw - 7 - 138, 104);
    // The tabs end at 118, so the content starts at 120. With the notice shown, that space holds
    // it from 120 to 160 and the content moves down to 168, which the unscaled mouse picture also
    // starts at.
    int settingsTop = 120;
    if (m_unread && !m_unread->isHidden()) {
        // Over the settings tab's content, which makes room for it.
        m_unread->setGeometry((w - 390) / 2, settingsTop, 390, 40);
        m_unread->raise();
        settingsTop += 40 + 8;
    }
    sensitivityView->setGeometry(0, settingsTop, w, std::max(0, h - settingsTop));
    performanceView->setGeometry(0, settingsTop, w, std::max(0, h - settingsTop));
}

// --- Tabs -------------------------------------------------------------------------------

void QuessaMouseMappingVC::setCurrentTab(int tab)
{
    // The tab is applied even when it is already current, which the constructor relies on to set
    // the first visibility. Reading the mouse happens only on a real change, so pressing the
    // current tab again sends nothing.
    const int previous = m_currentTab;
    m_currentTab = tab;
    applyCurrentTab();
    if (tab == previous)
        return;
    if (tab == mappingTab)
        loadMappingsFromDevice();
    else if (tab == sensitivityTab)
        sensitivityView->loadFromDevice();
    else if (tab == performanceTab)
        performanceView->loadFromDevice();
}

// Brings the visibility of all views in line with m_currentTab and the selection. It reads nothing
// from the mouse, so rebuildKeyViews can call it freely.
void QuessaMouseMappingVC::applyCurrentTab()
{
    const bool mapping = m_currentTab == mappingTab;
    for (QWidget *v : {static_cast<QWidget *>(mouseDiagram), static_cast<QWidget *>(resetButton),
                       static_cast<QWidget *>(preferencePanel), static_cast<QWidget *>(guidePanel),
                       static_cast<QWidget *>(keyboardPanel)})
        v->setVisible(mapping);
    if (!mapping)
        mouseTopLabel->hide();
    for (QuessaMouseMappingKeyView *t : std::as_const(keyLayoutManager.mouseKeyViews)) {
        t->setVisible(mapping);
        t->updateMappedDisplay();
    }
    // The flag is set first and then applied, as the lines are shown or hidden by the layout
    // manager and not by this page.
    keyLayoutManager.isLinesVisible = mapping;
    keyLayoutManager.applyLineVisibility();
    sensitivityView->setVisible(m_currentTab == sensitivityTab);
    performanceView->setVisible(m_currentTab == performanceTab);
    // The loop above showed both lower panels; this leaves one of them, the keyboard with a tile
    // selected and the guide without.
    if (mapping) {
        guidePanel->setVisible(!m_selectedKeyView);
        keyboardPanel->setVisible(bool(m_selectedKeyView));
    }
    for (int i = 0; i < pageTabs.size(); ++i)
        styleQuessaMouseTabButton(pageTabs.at(i), L(QString::fromUtf8(quessaMappingTabKeys[i])), i == m_currentTab);
    layoutPage();
    // Comes after the tab is set, because the tab decides which unread state counts. If the notice
    // appears or goes, the page is laid out once more from there.
    updateUnreadNotice();
}

// --- Catalogue panel ----------------------------------------------------------------------

void QuessaMouseMappingVC::rebuildTabButtons()
{
    // Replaces the strip for the current category and marks m_tab. The old buttons are deleted,
    // which also takes them out of the layout, so pointers to them must not be kept.
    qDeleteAll(tabButtons);
    tabButtons.clear();
    const auto &categories = QuessaMouseKeys::catalogue();
    if (m_category < 0 || m_category >= categories.size())
        return;
    auto *strip = qobject_cast<QHBoxLayout *>(tabStrip->layout());
    const auto &tabs = categories.at(m_category).tabs;
    for (int i = 0; i < tabs.size(); ++i) {
        const bool current = i == m_tab;
        auto *b = QuessaMousePageLook::button(tabStrip, QString(), 10, current ? QStringLiteral("#CCCCCC") : QStringLiteral("#8E8E8E"),
                                              current ? QStringLiteral("#262626") : QStringLiteral("#171717"), 8);
        QuessaMousePageLook::setKeyText(b, tabs.at(i).name);
        b->setFixedHeight(23);
        connect(b, &QPushButton::clicked, this, [this, i] { tabKeyTapped(i); });
        strip->insertWidget(i, b);
        tabButtons << b;
    }
}

// The key flags are a second base of the cells beside QAbstractButton, so a cross cast is needed
// to get from one to the other.
QList<QuessaMouseKeyFlags *> QuessaMouseMappingVC::gridKeys() const
{
    QList<QuessaMouseKeyFlags *> out;
    for (QAbstractButton *b : m_gridKeys)
        if (auto *k = dynamic_cast<QuessaMouseKeyFlags *>(b))
            out << k;
    return out;
}

// Finds by the untranslated label and gives the first match. Null means that the key is not in the
// shown tab or that the search has filtered it out.
QuessaMouseKeyFlags *QuessaMouseMappingVC::gridKey(const QString &label) const
{
    for (QuessaMouseKeyFlags *k : gridKeys())
        if (k->keyLabel == label)
            return k;
    return nullptr;
}

// Deletes and remakes all cells for the current category, tab, search, combination and selected
// button. Anything still needed from a cell has to be copied before calling this. An index outside
// the catalogue leaves the grid empty.
void QuessaMouseMappingVC::rebuildKeyGrid()
{
    qDeleteAll(m_gridKeys);
    m_gridKeys.clear();
    const auto &categories = QuessaMouseKeys::catalogue();
    if (m_category < 0 || m_category >= categories.size() || m_tab < 0 || m_tab >= categories.at(m_category).tabs.size())
        return;
    const bool chips = QuessaMouseKeys::showsChips(m_category, m_tab);
    const auto assigned = assignedKeyCode();
    // Set only while a combination is being built in a tab that takes modifiers. Otherwise it
    // stays empty and no cell is marked as chosen or greyed.
    const std::optional<QuessaMouseCatalogueKey> mainKey =
        m_comboEnabled && QuessaMouseKeys::takesModifiers(m_category, m_tab) ? m_comboMainKey : std::nullopt;
    // Keys run in rows of eleven; one whose name is wider than its cell
    // (a long translation) takes the room it needs and the row wraps sooner.
    constexpr int rowWidth = 11 * 38;
    // A plain key of 36 with its gap of 2 steps by 38, and so does a chip of 32 with its gap of 6.
    // The eleventh key starts at 380 and ends at 416 or 412, inside 418; the twelfth would start
    // at 418 and wraps.
    int x = 0, y = 0;
    for (const QuessaMouseCatalogueKey &key : categories.at(m_category).tabs.at(m_tab).keys) {
        // The search keeps the keys whose label holds the text.
        if (!m_search.isEmpty() && !key.label.contains(m_search, Qt::CaseInsensitive)
            && !L(key.label).contains(m_search, Qt::CaseInsensitive))
            continue;
        // The chip's icon goes by the key's position in the full list, taken from its address, so
        // keys left out by a search do not shift the icons of those that remain.
        const QString icon = m_category == QuessaMouseKeys::macroCategory ? QStringLiteral("icon_macro")
                             : chips ? QuessaMouseKeys::mouseButtonIconName(int(&key - categories.at(m_category).tabs.at(m_tab).keys.data()))
                                     : QString();
        QAbstractButton *button = nullptr;
        QuessaMouseKeyFlags *flags = nullptr;
        int cell = 0;
        if (chips) {
            auto *chip = new QuessaMouseKeyChipCell(key.label, key.code, icon, keyGridContainer);
            cell = std::max(32, chip->nameLabel->sizeHint().width());
            chip->setFixedSize(cell, 51);
            button = chip;
            flags = chip;
        } else {
            auto *plain = new QuessaMouseKeyButton(key.label, key.code, keyGridContainer);
            cell = std::max(36, int(std::ceil(QFontMetricsF(plain->font()).horizontalAdvance(plain->text()))) + 2);
            plain->setFixedSize(cell, 30);
            button = plain;
            flags = plain;
        }
        const int gap = chips ? 6 : 2;
        // Marks the key which the selected button runs now, according to m_mappingCodes; with no
        // selection or an unknown mapping no cell is marked.
        flags->isAssigned = assigned && *assigned == key.code;
        if (mainKey) {
            // With a main key chosen, the other cells are shown as disabled. Code and label are
            // both compared, so a key that shares just one of them is not marked.
            flags->isComboSelected = mainKey->code == key.code && mainKey->label == key.label;
            flags->isComboDisabled = !flags->isComboSelected;
        }
        if (chips)
            static_cast<QuessaMouseKeyChipCell *>(button)->refreshAppearance();
        else
            static_cast<QuessaMouseKeyButton *>(button)->refreshAppearance();
        connect(button, &QAbstractButton::clicked, this, [this, flags] { assignKey(flags); });
        // Testing x > 0 lets a cell wider than the whole row stand alone at its start, where
        // wrapping would not help and would leave an empty row.
        if (x > 0 && x + cell > rowWidth) {
            x = 0;
            y += chips ? 56 : 38;
        }
        button->move(x, y);
        x += cell + gap;
        button->show();
        m_gridKeys << button;
    }
    updateComboPanel();
}

// Spaces around the text are dropped, so typing only spaces shows all keys again. The search is
// kept when category or tab changes and filters those grids as well.
void QuessaMouseMappingVC::setSearchText(const QString &text)
{
    m_search = text.trimmed();
    rebuildKeyGrid();
}

// Starts the category at its first tab. The combination is cleared before the grid is made,
// because a main key from the old tab would otherwise grey the new cells.
void QuessaMouseMappingVC::categoryTapped(int category)
{
    m_category = category;
    m_tab = 0;
    for (int i = 0; i < categoryButtons.size(); ++i)
        QuessaMousePageLook::restyleButton(categoryButtons.at(i), 12, i == category ? QStringLiteral("#D2D2D2") : QStringLiteral("#9E9E9E"),
                                           i == category ? QStringLiteral("#262626") : QStringLiteral("#111111"), 8);
    // The restyling sets the general button look, so the left alignment is appended again, as when
    // the buttons were made.
    for (QPushButton *b : std::as_const(categoryButtons))
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { text-align: left; padding-left: 12px; }"));
    clearCombination();
    rebuildTabButtons();
    rebuildKeyGrid();
}

void QuessaMouseMappingVC::tabKeyTapped(int tab)
{
    m_tab = tab;
    clearCombination();
    rebuildTabButtons();
    rebuildKeyGrid();
}

// Forgets the combination under construction and the last one taken, but leaves the combination
// switch as it is. Nothing is sent, so the mouse keeps its mapping.
void QuessaMouseMappingVC::clearCombination()
{
    m_comboMainKey.reset();
    m_comboModifiers = 0;
    m_comboTaken = {};
    comboKeyView->modifierMask = 0;
    comboKeyView->refreshChips();
    updateComboPanel();
}

// The row with the switch depends on the tab alone, the builder box on the switch too.
// m_comboModifiers is the source and the view's mask a copy, so a changed state has to pass
// through here to be seen.
void QuessaMouseMappingVC::updateComboPanel()
{
    const bool eligible = QuessaMouseKeys::takesModifiers(m_category, m_tab);
    otherPanel->setVisible(eligible);
    comboBox->setVisible(eligible && m_comboEnabled);
    comboKeyView->modifierMask = m_comboModifiers;
    comboKeyView->refreshChips();
    // Each set bit of the mask counts as one modifier. A mask of 0x05 with a main key gives 3 and
    // passes true; a main key alone gives 1 and passes false.
    const int count = std::popcount(m_comboModifiers) + (m_comboMainKey ? 1 : 0);
    comboKeyView->setMainKey(m_comboMainKey ? std::optional<QString>(m_comboMainKey->label) : std::nullopt, count >= 2);
}

// --- Selection and hover ------------------------------------------------------------------

void QuessaMouseMappingVC::selectKeyView(QuessaMouseMappingKeyView *tile)
{
    // Moves the selection, with tile, line and combination starting afresh; null just clears it. A
    // selected tile swaps the guide for the keyboard, which opens on the mouse tab of the basic
    // category whatever was shown before.
    keyLayoutManager.deselectAll();
    m_selectedKeyView = tile;
    m_selectedLineView = tile ? keyLayoutManager.lineView(tile) : nullptr;
    if (tile) {
        tile->isSelected = true;
        tile->applyStateStyle();
    }
    if (m_selectedLineView) {
        m_selectedLineView->isHighlighted = true;
        m_selectedLineView->update();
    }
    clearCombination();
    if (!tile)
        return;
    mouseTopLabel->hide();
    guidePanel->hide();
    keyboardPanel->setVisible(m_currentTab == mappingTab);
    // A new name can change the width of this label, which is why the page is laid out again
    // below.
    mappedKeyLabel->setText(L(QStringLiteral("鼠标：")) + tile->displayName);
    m_category = QuessaMouseKeys::basicCategory;
    m_tab = QuessaMouseKeys::mouseTab;
    for (QPushButton *b : std::as_const(categoryButtons))
        QuessaMousePageLook::restyleButton(b, 12, QStringLiteral("#9E9E9E"), QStringLiteral("#292929"), 8);
    for (QPushButton *b : std::as_const(categoryButtons))
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { text-align: left; padding-left: 12px; }"));
    rebuildTabButtons();
    rebuildKeyGrid();
    layoutPage();
    // The grid first shows the mapping last known; this read then corrects the tile, the marked
    // key and the disable switch if the mouse answers otherwise.
    readBack(quint8(tile->buttonID));
}

// The label is shared by all tiles and hidden on leaving. It adds the mapped value after a dot if
// the tile has one.
void QuessaMouseMappingVC::keyViewHoverChanged(QuessaMouseMappingKeyView *tile, bool hovering)
{
    if (!tile)
        return;
    if (!hovering) {
        mouseTopLabel->hide();
        return;
    }
    QString text = L(QStringLiteral("鼠标：")) + tile->displayName;
    if (!tile->mappedValue.isEmpty())
        text += QStringLiteral(" · ") + tile->mappedValue;
    mouseTopLabel->setText(text);
    const int width = mouseTopLabel->fontMetrics().horizontalAdvance(text) + 24;
    const QRect t = tile->geometry();
    // Centred over the tile, 28 high and 6 above it: for a tile whose top is at 200, the label
    // spans 166 to 194.
    mouseTopLabel->setGeometry(t.center().x() - width / 2, t.top() - 6 - 28, width, 28);
    mouseTopLabel->raise();
    mouseTopLabel->show();
}

// Replaces all tiles, for instance after a change of hand. The selection is therefore remembered
// by button ID and not by pointer, and is taken up again on the new tile of that button.
void QuessaMouseMappingVC::rebuildKeyViews()
{
    const std::optional<quint8> selected = m_selectedKeyView ? std::optional<quint8>(quint8(m_selectedKeyView->buttonID)) : std::nullopt;
    QPointer<QuessaMouseMappingVC> self(this);
    keyLayoutManager.rebuildKeys(this, mouseDiagram, m_isLeftHand ? HandMode::leftHand : HandMode::rightHand,
                                 [self](QuessaMouseMappingKeyView *tile, int what, bool hovering) {
                                     if (!self)
                                         return;
                                     // 0 stands for a selection; other values report a hover,
                                     // whose state is in the last argument.
                                     if (what == 0)
                                         self->selectKeyView(tile);
                                     else
                                         self->keyViewHoverChanged(tile, hovering);
                                 });
    QuessaMouseMappingKeyView *again = selected ? keyLayoutManager.tileOf(*selected) : nullptr;
    if (again) {
        selectKeyView(again);
    } else {
        m_selectedKeyView = nullptr;
        m_selectedLineView = nullptr;
    }
    // False during setupViews, when the panels that applyCurrentTab needs are still missing.
    if (m_built)
        applyCurrentTab();
    // The new tiles were made after the label and would cover it.
    mouseTopLabel->raise();
}

// --- Device load --------------------------------------------------------------------------

void QuessaMouseMappingVC::resetKeySelection()
{
    // Returns the mapping tab to the guide with nothing selected. The pointers are cleared before
    // the manager drops its marks, and a combination in progress goes with them.
    m_selectedKeyView = nullptr;
    m_selectedLineView = nullptr;
    keyLayoutManager.deselectAll();
    mouseTopLabel->hide();
    guidePanel->setVisible(m_currentTab == mappingTab);
    keyboardPanel->hide();
    clearCombination();
}

// The settings have to come first: the hand among them decides which tiles exist, and
// applyDeviceState may rebuild these before the first mapping is drawn.
void QuessaMouseMappingVC::loadMappingsFromDevice()
{
    resetKeySelection();
    QuessaMousePageLook::withFreshSettings(this, [this] { applyDeviceState(); });
}

void QuessaMouseMappingVC::applyDeviceState()
{
    if (QuessaMouseDeviceStore *s = store())
        applyRemoteHandMode(s->settings.leftRightSwitch);
    // A new number makes answers of an earlier run worthless, so two loads started close together
    // do not both walk the buttons and write into the tiles.
    ++m_loadRun;
    m_loadFailed = false;
    readButtonMappings(0);
}

void QuessaMouseMappingVC::showHandPictures()
{
    // Neither hand is marked while the mouse was not read to hold one.
    const QuessaMouseDeviceStore *s = store();
    const bool known = !s || s->knowsSetting(0x00, 0x23);
    const bool left = known && m_isLeftHand, right = known && !m_isLeftHand;
    // The pictures follow m_isLeftHand even while the hand is unknown; just the marks on the two
    // buttons are withheld.
    handImageView->setImageName(m_isLeftHand ? QStringLiteral("leftMode") : QStringLiteral("rightMode"));
    mouseDiagram->setImageName(m_isLeftHand ? QStringLiteral("leftMode_home") : QStringLiteral("rightMode_home"));
    QuessaMousePageLook::restyleButton(leftHandButton, 12, left ? QStringLiteral("#FFFFFF") : QStringLiteral("#999999"),
                                       left ? QStringLiteral("#247F98") : QStringLiteral("#222222"), 6);
    QuessaMousePageLook::restyleButton(rightHandButton, 12, right ? QStringLiteral("#FFFFFF") : QStringLiteral("#999999"),
                                       right ? QStringLiteral("#247F98") : QStringLiteral("#222222"), 6);
}

// Takes over the hand the mouse reports. While this page's own change is still out, the report may
// be older than the choice and is ignored, which keeps the picture from jumping back.
void QuessaMouseMappingVC::applyRemoteHandMode(bool leftHand)
{
    if (m_pendingHandModeChange || leftHand == m_isLeftHand)
        return;
    // While this is set, handSwitchChanged and setDisabled return at once, so showing the mouse's
    // state cannot be taken for a wish to change it.
    m_isApplyingRemote = true;
    m_isLeftHand = leftHand;
    showHandPictures();
    rebuildKeyViews();
    m_isApplyingRemote = false;
}

// Reads one button and leaves the next call to the answer's handler, so one request of the run is
// out at a time. With five buttons, indexes 0 to 4 read, and index 5 ends the run with the notice,
// one alert at most and mappingsLoaded.
void QuessaMouseMappingVC::readButtonMappings(int index)
{
    if (index >= int(std::size(quessaMappingReadOrder))) {
        QStringList changed;
        for (QuessaMouseMappingKeyView *t : std::as_const(keyLayoutManager.mouseKeyViews))
            if (t->isModified)
                changed << t->displayName + QLatin1Char('=') + (t->mappedValue.isEmpty() ? QStringLiteral("图标值") : t->mappedValue);
        debugLog() << QStringLiteral("Quessa 鼠标映射回读完成（profile=%1）：").arg(profile())
                          + (changed.isEmpty() ? QStringLiteral("全部为出厂默认") : QStringLiteral("已改键 → ") + changed.join(QStringLiteral(", ")));
        updateUnreadNotice();
        // Told once for the run, however many of its reads failed.
        if (std::exchange(m_loadFailed, false) && isVisible())
            showWriteFailedAlert(L(QStringLiteral("读取鼠标设置失败")));
        emit mappingsLoaded();
        return;
    }
    QuessaMouseDataManager *e = engine();
    if (!e)
        return;
    QPointer<QuessaMouseMappingVC> self(this);
    // Captured by value and compared on arrival: an answer from a run that has been replaced is
    // dropped, and its chain ends there.
    const quint64 run = m_loadRun;
    e->readButtonMapping(profile(), quint8(quessaMappingReadOrder[index]), [self, index, run](const QuessaMouseReply &r) {
        if (self && run == self->m_loadRun)
            self->handleLoadedMapping(r, index);
    });
}

// Settles one button and then asks for the next on each path, failures included; a path that
// returned without doing so would end the run before mappingsLoaded.
void QuessaMouseMappingVC::handleLoadedMapping(const QuessaMouseReply &answer, int index)
{
    const quint8 button = quint8(quessaMappingReadOrder[index]);
    const QByteArray &reply = answer.payload;
    if (!answer.succeeded()) {
        // Refused or unanswered: what the button runs is not known, whatever
        // was written from here before.
        debugLog() << QStringLiteral("Quessa 鼠标读取映射 button=0x%1 未成功").arg(quessaMappingHex(button));
        // Remembered for the whole run and told at its end. Locked buttons do not enter the unread
        // set, so a failed read of one does not by itself keep the notice up.
        m_loadFailed = true;
        if (QuessaMouseMappingKeyView *t = keyLayoutManager.tileOf(button); t && !t->isLockedButton)
            m_unreadButtons.insert(button);
        showMappingUnknown(button);
        return readButtonMappings(index + 1);
    }
    m_unreadButtons.remove(button);
    const auto decoded = QuessaCodec::decodeMappingReply(reply);
    debugLog() << QStringLiteral("Quessa 鼠标读取映射 button=0x%1").arg(quessaMappingHex(button))
                      + (decoded ? QStringLiteral(" function=%1 size=%2 params=%3 负载=%4")
                                       .arg(decoded->functionID())
                                       .arg(decoded->declaredCount)
                                       .arg(quessaMappingParams(decoded->params), QuessaMouseKeys::hexList(reply))
                                 : QStringLiteral(" 解析失败 负载=") + QuessaMouseKeys::hexList(reply));
    // The record of what was written stands in for a read that gave
    // nothing, but not while a write of the button may have reached it
    // unconfirmed: the tile keeps saying it does not know.
    if (!decoded && m_unconfirmed.contains(button))
        return readButtonMappings(index + 1);
    // Before the record is looked up, since a confirmed write is stored as the new baseline here
    // and the judgement below should compare with that one.
    if (decoded)
        settleUnconfirmed(button, decoded->functionID(), decoded->params);
    const auto judged = QuessaMouseKeys::judgeMappingReply(button, reply, QuessaMouseMappingCache::baseline(profile(), button, owner()));
    if (judged) {
        if (judged->fromCache)
            debugLog() << QStringLiteral("Quessa 映射回读不可用，改用本地记录 button=0x%1 function=%2 params=%3")
                              .arg(quessaMappingHex(button))
                              .arg(judged->functionID)
                              .arg(quessaMappingParams(judged->params));
        applyMapping(button, judged->functionID, judged->params, judged->trusted);
    } else {
        // Neither read nor ever written from here: the tile says it does not
        // know, until a read of the button answers.
        showMappingUnknown(button);
    }
    readButtonMappings(index + 1);
}

// Shows "unknown" in place of a mapping and removes the code, so the grid marks no key for this
// button. Locked tiles are left alone.
void QuessaMouseMappingVC::showMappingUnknown(quint8 button)
{
    QuessaMouseMappingKeyView *t = keyLayoutManager.tileOf(button);
    if (!t || t->isLockedButton)
        return;
    t->isModified = false;
    t->mappedValue = L(QStringLiteral("未知"));
    t->mappedIcon = QPixmap();
    t->updateMappedDisplay();
    m_mappingCodes.remove(button);
}

// Reads a single button outside a load, after a selection, a write or a refusal. It does not carry
// a run number, so its answer is used even if a load has started meanwhile.
void QuessaMouseMappingVC::readBack(quint8 button)
{
    QuessaMouseDataManager *e = engine();
    if (!e)
        return;
    // A code that is no mouse button is replaced by the left one, so the request names a real
    // button.
    if (!isMouseButtonCode(button))
        button = quint8(MouseButtonID::left);
    QPointer<QuessaMouseMappingVC> self(this);
    e->readButtonMapping(profile(), button, [self, button](const QuessaMouseReply &r) {
        if (!self)
            return;
        // An answered read lifts the block that sendMappingWrite puts on unread buttons. A failed
        // one adds none here; that is done by the load alone.
        if (r.succeeded())
            self->m_unreadButtons.remove(button);
        self->handleReadBack(r.payload, button);
        self->updateUnreadNotice();
    });
}

// Resolves a write that was sent but had no answer, using what the mouse reports now. Without such
// a write for the button it does nothing.
void QuessaMouseMappingVC::settleUnconfirmed(quint8 button, quint8 functionID, const QByteArray &params)
{
    const auto it = m_unconfirmed.constFind(button);
    if (it == m_unconfirmed.cend())
        return;
    // The reply may carry more bytes than were written, so a matching start is enough: written 01
    // matches a reported 01 00. Only a match makes the write the new record.
    if (it->first == functionID && params.startsWith(it->second))
        QuessaMouseMappingCache::storeBaseline(profile(), button, it->first, it->second, owner());
    // Dropped on a mismatch as well, because the mouse has now said what it holds and the doubt is
    // over.
    m_unconfirmed.remove(button);
}

// Works like a step of the load, without touching the others: an undecodable reply leaves an
// unconfirmed button as unknown, and a judged one is drawn.
void QuessaMouseMappingVC::handleReadBack(const QByteArray &reply, quint8 button)
{
    const auto decoded = QuessaCodec::decodeMappingReply(reply);
    if (!decoded && m_unconfirmed.contains(button))
        return;
    if (decoded)
        settleUnconfirmed(button, decoded->functionID(), decoded->params);
    const auto judged = QuessaMouseKeys::judgeMappingReply(button, reply, QuessaMouseMappingCache::baseline(profile(), button, owner()));
    if (!judged)
        return;
    applyMapping(button, judged->functionID, judged->params, judged->trusted);
    // The switch belongs to the selected button, so an answer for another one must not move it.
    // Function 0 is the disabled state.
    if (m_selectedKeyView && quint8(m_selectedKeyView->buttonID) == button)
        disableSwitch->setChecked(judged->functionID == 0);
}

// Draws a judged mapping on its tile and records it. A difference from the default is highlighted
// only if the judgement trusts it; an untrusted one is drawn as the default.
void QuessaMouseMappingVC::applyMapping(quint8 button, quint8 functionID, const QByteArray &params, bool trusted)
{
    QuessaMouseMappingKeyView *tile = keyLayoutManager.tileOf(button);
    if (!tile)
        return;
    // A locked tile shows no mapping, whatever was reported, and gets no entry in m_mappingCodes.
    if (tile->isLockedButton) {
        tile->mappedValue.clear();
        tile->mappedIcon = QPixmap();
        tile->isModified = false;
        tile->updateMappedDisplay();
        return;
    }
    bool modified = !QuessaCodec::isDefaultMapping(button, functionID, params);
    if (modified && !trusted) {
        debugLog() << QStringLiteral("Quessa 按键映射回读不可信，不判定「已改键」button=0x%1").arg(quessaMappingHex(button));
        modified = false;
    }
    debugLog() << QStringLiteral("Quessa 按键映射回填 button=0x%1 function=%2 params=%3 → %4")
                      .arg(quessaMappingHex(button))
                      .arg(functionID)
                      .arg(quessaMappingParams(params), modified ? QStringLiteral("已改键（高亮）") : QStringLiteral("出厂默认"));
    tile->isModified = modified;
    tile->mappedValue = modified ? QuessaMouseKeys::mappingDisplayText(functionID, params, QuessaMouseMacroLinks::slotFinder(this)) : QString();
    tile->mappedIcon = modified ? quessaMappingIcon(functionID, params) : QPixmap();
    tile->updateMappedDisplay();
    // Recorded even when it was not trusted enough to highlight, so the grid and the mapping
    // remembered before a disable still go by it.
    m_mappingCodes.insert(button, {functionID, params});
    // The marked key in the grid depends on the code just stored, but only for the button that is
    // selected.
    if (m_selectedKeyView && quint8(m_selectedKeyView->buttonID) == button)
        rebuildKeyGrid();
}

// No value means that nothing is selected or the button's mapping is unknown; the grid then marks
// no key.
std::optional<quint8> QuessaMouseMappingVC::assignedKeyCode() const
{
    if (!m_selectedKeyView || !m_mappingCodes.contains(quint8(m_selectedKeyView->buttonID)))
        return std::nullopt;
    const auto &[fn, params] = m_mappingCodes.value(quint8(m_selectedKeyView->buttonID));
    return QuessaMouseKeys::assignedKeyCode(fn, params, QuessaMouseMacroLinks::slotFinder(this));
}

// --- Assignment ---------------------------------------------------------------------------

void QuessaMouseMappingVC::assignKey(QuessaMouseKeyFlags *cell)
{
    if (!m_selectedKeyView || !cell)
        return;
    // Copied out of the cell before going on: picking a main key rebuilds the grid, which deletes
    // the cell that was clicked.
    const QuessaMouseCatalogueKey key{cell->keyLabel, cell->keyCode};
    if (m_comboEnabled && QuessaMouseKeys::takesModifiers(m_category, m_tab))
        return pickComboMainKey(key);
    quint16 macroID = 0;
    std::optional<QuessaMouseKeys::MacroBinding> binding;
    if (m_category == QuessaMouseKeys::macroCategory) {
        // The slot is held to 1 to 3, so a code of 0 asks for slot 1 and a code of 5 for slot 3.
        macroID = QuessaMouseMacroLinks::macroIDForSlot(this, std::clamp<int>(key.code, 1, 3));
        binding = QuessaMouseMacroLinks::binding(this, macroID);
    }
    const QuessaMouseAssignment value = QuessaMouseKeys::assignmentForKey(m_category, m_tab, key, macroID, binding);
    QPointer<QuessaMouseMappingVC> self(this);
    // The selection ends when the mouse has accepted the key. After a refusal the tile stays
    // selected, so another key can be tried at once.
    writeMapping(value, key.label, [self](bool accepted) {
        if (!self || !accepted)
            return;
        // A single key written ends the selection.
        if (self->m_selectedKeyView) {
            self->m_selectedKeyView->isSelected = false;
            self->m_selectedKeyView->applyStateStyle();
        }
        self->m_selectedKeyView = nullptr;
        self->keyboardPanel->hide();
        self->guidePanel->setVisible(self->m_currentTab == mappingTab);
    });
}

// Encodes an assignment for the selected button and passes it on. The button is fixed here and
// travels in the context, so a later change of selection does not redirect the write.
void QuessaMouseMappingVC::writeMapping(const QuessaMouseAssignment &value, const QString &label, std::function<void(bool)> after)
{
    if (!m_selectedKeyView)
        return;
    const quint8 button = quint8(m_selectedKeyView->buttonID);
    const auto [fn, params] = QuessaCodec::encodeAssignment(value);
    debugLog() << QStringLiteral("Quessa 鼠标按键映射：button=0x%1 function=%2 size=%3 params=%4")
                      .arg(quessaMappingHex(button))
                      .arg(fn)
                      .arg(params.size())
                      .arg(quessaMappingParams(params));
    if (QuessaMouseMappingKeyView *t = keyLayoutManager.tileOf(button); t && t->isLockedButton) {
        debugLog() << QStringLiteral("Quessa 按键映射：button=0x%1 不允许修改，已忽略").arg(quessaMappingHex(button));
        return;
    }
    sendMappingWrite({button, fn, params, label, std::move(after)});
}

// The common way out for keys, combinations, disabling and restoring. It refuses without an engine
// or while the button's mapping is unread, and reports either through the callback with false.
void QuessaMouseMappingVC::sendMappingWrite(WriteContext c)
{
    QuessaMouseDataManager *e = engine();
    if (!e) {
        if (c.after)
            c.after(false);
        return;
    }
    // What the button runs was not read: nothing is written over it until
    // a read of it is answered; it is read again now.
    if (isMappingUnread(c.button)) {
        debugLog() << QStringLiteral("Quessa 鼠标按键映射未读到 button=0x%1，不写入").arg(quessaMappingHex(c.button));
        showWriteFailedAlert(L(notReadText()));
        // If this read is answered, the button leaves the unread set and the next attempt can be
        // written.
        readBack(c.button);
        if (c.after)
            c.after(false);
        return;
    }
    QByteArray payload;
    // Profile, button, a zero byte, function, number of parameter bytes and the parameters. For
    // profile 1, button 0x02, function 1 and the parameter 01 this gives 01 02 00 01 01 01. A
    // disable has no parameters and is five bytes long.
    payload.append(char(profile()));
    payload.append(char(c.button));
    payload.append('\0');
    payload.append(char(c.functionID));
    payload.append(char(c.params.size()));
    payload += c.params;
    QByteArray header(6, '\0');
    header[2] = 0x02;
    // The payload's length in a single byte, taken after the payload is complete: 6 in the example
    // above, 5 for a disable.
    header[3] = char(payload.size());
    header[4] = 0x03;
    header[5] = 0x00;
    QPointer<QuessaMouseMappingVC> self(this);
    e->sendCommand(header, payload, true, false, [self, c](const QuessaMouseReply &reply) {
        if (self)
            self->handleMappingWriteResult(c, reply);
    });
}

// Ends a write in one of four ways: the mouse is gone, the outcome is unknown and gets read back,
// the mouse refused, or it accepted. The unknown case calls this method again with a reply that
// decides it. Each end emits mappingWritten before the caller's callback runs.
void QuessaMouseMappingVC::handleMappingWriteResult(const WriteContext &c, const QuessaMouseReply &reply)
{
    // Sent and never answered, the mouse may hold it: its mapping is read
    // back (from this page's mouse), and that decides.
    QuessaMouseDataManager *e = engine();
    // Its mouse gone before it was answered (its read-back's too): nothing
    // refused it, and the tile keeps what the mouse was last read to hold.
    if (reply.mouseGone) {
        debugLog() << QStringLiteral("Quessa 鼠标按键映射写入：鼠标已断开 button=%1").arg(c.button);
        showWriteFailedAlert(L(QuessaMouseReply::mouseGoneText()));
        emit mappingWritten(c.button, false);
        if (c.after)
            c.after(false);
        return;
    }
    // Reading back makes sense only while the engine still serves its device. Otherwise the reply
    // falls through to the test for success below.
    if (reply.outcomeUnknown() && e && e->device() && e->serves(e->device())) {
        QPointer<QuessaMouseMappingVC> self(this);
        e->readButtonMapping(profile(), c.button, [self, c](const QuessaMouseReply &r) {
            if (!self)
                return;
            if (r.mouseGone)
                return self->handleMappingWriteResult(c, r);
            const auto held = r.succeeded() ? QuessaCodec::decodeMappingReply(r.payload) : std::nullopt;
            // Compared by the start, as in settleUnconfirmed, since the reported parameters may be
            // longer than the written ones.
            if (held && held->functionID() == c.functionID && held->params.startsWith(c.params)) {
                // A reply marked as answered and successful sends the write down the normal path,
                // so record, tile, signal and callback are handled in one place.
                QuessaMouseReply taken;
                taken.timedOut = false;
                taken.status = MouseStatus::success;
                return self->handleMappingWriteResult(c, taken);
            }
            if (held) {
                // The mouse answered with another mapping: the write did not take, and the tile
                // shows what is held instead.
                self->handleReadBack(r.payload, c.button);
            } else {
                // Neither answered: the tile says it does not know, until a
                // read of the mappings is answered.
                debugLog() << QStringLiteral("Quessa 鼠标按键映射写入与回读都无应答 button=%1").arg(c.button);
                // Kept until a decoded read settles it. Meanwhile the button shows "unknown", the
                // notice stays up on the mapping tab, and undecodable replies do not bring back
                // the cached mapping.
                self->m_unconfirmed.insert(c.button, {c.functionID, c.params});
                self->showMappingUnknown(c.button);
            }
            self->updateUnreadNotice();
            self->showWriteFailedAlert(
                held ? QString() : QuessaMouseDeviceStore::unansweredMessage(QStringLiteral("按键映射")));
            emit self->mappingWritten(c.button, false);
            if (c.after)
                c.after(false);
        });
        return;
    }
    // Judged by this write's own reply, not by whatever the queue heard last.
    if (!reply.succeeded()) {
        debugLog() << QStringLiteral("Quessa 鼠标按键映射写入失败 button=%1 function=%2").arg(c.button).arg(c.functionID);
        showWriteFailedAlert();
        emit mappingWritten(c.button, false);
        if (c.after)
            c.after(false);
        return;
    }
    // An accepted write replaces whatever an earlier unanswered one left open. The record is
    // stored before the read-back, so that its answer is judged against the new mapping.
    m_unconfirmed.remove(c.button);
    QuessaMouseMappingCache::storeBaseline(profile(), c.button, c.functionID, c.params, owner());
    // The tile changes at once with the label known here; the read-back then draws it again from
    // what the mouse reports.
    if (QuessaMouseMappingKeyView *t = keyLayoutManager.tileOf(c.button)) {
        t->isModified = !QuessaCodec::isDefaultMapping(c.button, c.functionID, c.params);
        t->mappedValue = t->isModified ? L(c.label) : QString();
        t->mappedIcon = t->isModified ? quessaMappingIcon(c.functionID, c.params) : QPixmap();
        t->updateMappedDisplay();
    }
    readBack(c.button);
    emit mappingWritten(c.button, true);
    if (c.after)
        c.after(true);
}

// --- Combinations ---------------------------------------------------------------------------

void QuessaMouseMappingVC::setComboEnabled(bool on)
{
    // Switching either way starts from an empty combination and sends nothing. The rebuilt grid
    // drops the greying and, through updateComboPanel, shows or hides the builder.
    m_comboEnabled = on;
    comboSwitch->setChecked(on);
    m_comboMainKey.reset();
    m_comboModifiers = 0;
    m_comboTaken = {};
    rebuildKeyGrid();
}

void QuessaMouseMappingVC::pickComboMainKey(const QuessaMouseCatalogueKey &key)
{
    // A second click on the chosen main key takes it back. No write follows, so the mouse keeps
    // the mapping it last accepted.
    if (m_comboMainKey && m_comboMainKey->code == key.code && m_comboMainKey->label == key.label) {
        m_comboMainKey.reset();
        rebuildKeyGrid();
        return;
    }
    m_comboMainKey = key;
    rebuildKeyGrid();
    writeComboMapping();
}

// Writes the combination as it stands each time the main key or a modifier changes; without a main
// key or a selected tile there is nothing to write.
void QuessaMouseMappingVC::writeComboMapping()
{
    if (!m_comboMainKey || !m_selectedKeyView)
        return;
    const QuessaMouseAssignment value = QuessaMouseKeys::comboAssignment(m_tab, *m_comboMainKey, m_comboModifiers);
    const auto [fn, params] = QuessaCodec::encodeAssignment(value);
    const QString display = QuessaMouseKeys::mappingDisplayText(fn, params, QuessaMouseMacroLinks::slotFinder(this));
    debugLog() << QStringLiteral("Quessa 组合键映射：button=0x%1 function=%2 params=%3 display=%4")
                      .arg(quessaMappingHex(quint8(m_selectedKeyView->buttonID)))
                      .arg(fn)
                      .arg(quessaMappingParams(params), display);
    // The tile stays selected so that the combination can be refined. A
    // combination the mouse refuses puts the builder back to the one the
    // mouse last took from here (modifiers chosen before any was taken stay
    // chosen), unless a later one is out already.
    const ComboState written{m_comboModifiers, m_comboMainKey};
    // Raised before the write, because a write that cannot be sent calls back at once and has to
    // find its own number current.
    const quint64 serial = ++m_comboSerial;
    QPointer<QuessaMouseMappingVC> self(this);
    writeMapping(value, display, [self, written, serial](bool accepted) {
        // If a second combination goes out before the first is answered, the first one's reply
        // arrives with 1 while the counter is at 2 and changes nothing; the later reply decides.
        if (!self || serial != self->m_comboSerial)
            return;
        if (accepted) {
            self->m_comboTaken = written;
            return;
        }
        // If mask 0x01 with a key was taken and 0x03 with the same key is refused, the mask goes
        // back to 0x01. With none taken yet, the main key is cleared and the modifiers stay.
        if (self->m_comboTaken.mainKey)
            self->m_comboModifiers = self->m_comboTaken.modifiers;
        self->m_comboMainKey = self->m_comboTaken.mainKey;
        self->rebuildKeyGrid();
    });
}

// --- Disable, hand, reset -------------------------------------------------------------------

QString QuessaMouseMappingVC::preDisableKey(quint8 button) const { return QStringLiteral("p%1-b%2").arg(profile()).arg(button); }

// Notes what a button ran before it is disabled, so that switching it on again can bring it back.
// The last read mapping is preferred and the cached record comes second; function 0 is not stored,
// since restoring it would leave the button disabled.
void QuessaMouseMappingVC::rememberPreDisableMapping(quint8 button)
{
    const QString key = preDisableKey(button);
    // A usable mapping already noted for this profile and button is kept.
    if (m_preDisableMapping.contains(key) && m_preDisableMapping.value(key).first != 0)
        return;
    if (const auto known = m_mappingCodes.constFind(button); known != m_mappingCodes.constEnd() && known->first != 0)
        m_preDisableMapping.insert(key, *known);
    else if (const auto cached = QuessaMouseMappingCache::baseline(profile(), button, owner()); cached && cached->first != 0)
        m_preDisableMapping.insert(key, *cached);
    else
        m_preDisableMapping.remove(key);
}

void QuessaMouseMappingVC::setDisabled(bool disable)
{
    // There is no button to act on without a selection, and a state being taken over from the
    // mouse is not a request to write.
    if (!m_selectedKeyView || m_isApplyingRemote)
        return;
    const quint8 button = quint8(m_selectedKeyView->buttonID);
    QPointer<QuessaMouseMappingVC> self(this);
    // The switch has already moved under the click; after a refusal this read sets it back to what
    // the mouse holds.
    const auto after = [self, button](bool accepted) {
        if (self && !accepted)
            self->readBack(button);
    };
    const bool locked = m_selectedKeyView->isLockedButton;
    if (disable) {
        rememberPreDisableMapping(button);
        // A disabled button runs no combination, so the builder is switched off and emptied before
        // the grid is drawn again.
        m_comboEnabled = false;
        comboSwitch->setChecked(false);
        m_comboMainKey.reset();
        m_comboModifiers = 0;
        rebuildKeyGrid();
        if (locked) {
            debugLog() << QStringLiteral("Quessa 按键映射：button=0x%1 不允许修改，已忽略").arg(quessaMappingHex(button));
            // Nothing is sent for a locked button, but the refusal path still runs, so the switch
            // is corrected by a read.
            return after(false);
        }
        return sendMappingWrite({button, 0, {}, QString(), after});
    }
    // Used when nothing was remembered: function 1 with the button's own code as its one
    // parameter, so button 0x02 gets function 1 and the byte 02.
    std::pair<quint8, QByteArray> restore{1, QByteArray(1, char(button))};
    if (const auto it = m_preDisableMapping.constFind(preDisableKey(button)); it != m_preDisableMapping.constEnd())
        restore = *it;
    m_preDisableMapping.remove(preDisableKey(button));
    const QString display = QuessaMouseKeys::mappingDisplayText(restore.first, restore.second, QuessaMouseMacroLinks::slotFinder(this));
    debugLog() << QStringLiteral("Quessa 取消禁用：button=0x%1 恢复 function=%2 params=%3")
                      .arg(quessaMappingHex(button))
                      .arg(restore.first)
                      .arg(quessaMappingParams(restore.second));
    if (locked) {
        debugLog() << QStringLiteral("Quessa 按键映射：button=0x%1 不允许修改，已忽略").arg(quessaMappingHex(button));
        return after(false);
    }
    sendMappingWrite({button, restore.first, restore.second, display, after});
}

// Shows the new hand at once and writes it through the store. Clicking the hand already shown does
// nothing.
void QuessaMouseMappingVC::handSwitchChanged(bool leftHand)
{
    if (m_isApplyingRemote || leftHand == m_isLeftHand)
        return;
    m_isLeftHand = leftHand;
    // Set before the write, so that a settings report arriving in the meantime cannot turn the
    // page back through applyRemoteHandMode.
    m_pendingHandModeChange = true;
    showHandPictures();
    // The page follows the mouse's hand again once the write has ended: a
    // refused one shows the hand the mouse keeps.
    QPointer<QuessaMouseMappingVC> self(this);
    if (QuessaMouseDeviceStore *s = store())
        s->setLeftRightSwitch(leftHand, [self](bool) {
            if (!self)
                return;
            // Has to be cleared first, because applyRemoteHandMode returns at once while it is
            // set. After an accepted write the hands agree and nothing changes; after a refusal
            // the page turns back.
            self->m_pendingHandModeChange = false;
            if (QuessaMouseDeviceStore *now = self->store())
                self->applyRemoteHandMode(now->settings.leftRightSwitch);
        });
    else
        m_pendingHandModeChange = false;
    // Cleared beforehand so that rebuildKeyViews finds no button to select again; a change of hand
    // thus returns to the guide.
    m_selectedKeyView = nullptr;
    m_selectedLineView = nullptr;
    rebuildKeyViews();
}

// Clears the page first and then asks the store to reset the active profile only. The tiles look
// unmapped until the load afterwards draws what the mouse really holds, which also puts them right
// if the reset failed.
void QuessaMouseMappingVC::resetMappings()
{
    if (m_selectedKeyView) {
        m_selectedKeyView->isSelected = false;
        m_selectedKeyView->applyStateStyle();
    }
    m_selectedKeyView = nullptr;
    guidePanel->show();
    keyboardPanel->hide();
    // Mappings remembered from before the reset must not come back when a button is later enabled
    // again.
    m_preDisableMapping.clear();
    m_comboEnabled = false;
    comboSwitch->setChecked(false);
    m_comboMainKey.reset();
    m_comboModifiers = 0;
    rebuildKeyGrid();
    keyLayoutManager.clearMappedValues();
    keyLayoutManager.deselectAll();
    m_selectedLineView = nullptr;
    QuessaMouseDeviceStore *s = store();
    if (!s)
        return;
    // The profile reset is the store's (it also forgets the profile's
    // cached assignments); the mappings are read again however it ends.
    QPointer<QuessaMouseMappingVC> self(this);
    s->factoryReset({profile()}, [self](QuessaMouseDeviceStore::RunEnd) {
        if (self)
            self->loadMappingsFromDevice();
    });
}

// An empty message stands for the general failure text. The alert has one button, as there is
// nothing to decide.
void QuessaMouseMappingVC::showWriteFailedAlert(const QString &message)
{
    // One alert at a time: a message that comes while another is shown is dropped, so several
    // failures in a row do not stack up windows.
    if (m_writeAlert && m_writeAlert->isVisible())
        return;
    m_writeAlert = new KCustomAlertView(message.isEmpty() ? L(QStringLiteral("设置失败，请重试")) : message, L(QStringLiteral("确定")),
                                        QString(), this);
    m_writeAlert->cancleBtn->hide();
}
