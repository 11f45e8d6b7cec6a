/*
 * Works out which buttons a home-page card shows, places them side by side and fills the indicator
 * row above them. buttonSet returns three parallel lists, which layoutButtons walks by index, so
 * they must stay equally long. update and the indicator methods queue their work on the Scheduler
 * and check that the card still exists when it runs. The battery and connection images live as
 * long as the card: newRow takes them out of the old row, and the indicator method puts those it
 * needs into the new one.
 */
#include "app/RootConfigView.h"

#include "app/ModelRegistry.h"
#include "kit/KImageButtons.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QSet>

namespace {

constexpr int kButtonWidth = 140;
constexpr int kButtonHeight = 120;
constexpr int kCardHeight = 180;

QWidget *makeDivider(QWidget *parent)
{
    auto *v = new QWidget(parent);
    v->setAttribute(Qt::WA_StyledBackground);
    v->setStyleSheet(QStringLiteral("background: #333333;"));
    v->hide();
    return v;
}

} // namespace

RootConfigView::RootConfigView(DeviceHubPort *hub, QWidget *parent) : QWidget(parent), m_hub(hub)
{
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("RootConfigView"));
    configBtn = new KTextImgButton(this);
    configBtn1 = new KTextImgButton(this);
    upgradeBtn = new KTextImgButton(this);
    setBtn = new KTextImgButton(this);
    configBtn->setObjectName(QStringLiteral("configBtn"));
    configBtn1->setObjectName(QStringLiteral("configBtn1"));
    upgradeBtn->setObjectName(QStringLiteral("upgradeBtn"));
    setBtn->setObjectName(QStringLiteral("setBtn"));
    for (auto *b : {configBtn, configBtn1, upgradeBtn, setBtn})
        b->hide();
    newVersion = new KNewVersionImgButton(this);
    newVersion->hide();
    lineView = makeDivider(this);
    rightLineView = makeDivider(this);
    batteryImg = new KImageView(this);
    usbImg = new KImageView(this);
    batteryLb = new QLabel(batteryImg);
    batteryLb->setAlignment(Qt::AlignCenter);
    batteryLb->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 12px;"));
    batteryLb->hide();
    setBatteryImage(QStringLiteral("batteryBg"));
    setUsbImage(QStringLiteral("USB"), 14, 28);
    batteryImg->hide();
    usbImg->hide();
    resize(kButtonWidth, kCardHeight);
}

// Two kinds play a part here: the hub's connected kind decides which buttons are candidates, while
// the kind of the entry decides whether a click would open a page. The two can differ while a card
// shows a device in a special state.
RootConfigView::ButtonSet RootConfigView::buttonSet(const HomeEntry &entry) const
{
    using T = DeviceType;
    const T k = m_hub ? m_hub->connectedDevice() : T::None;
    auto tr = [](const char *key) { return L(QString::fromUtf8(key)); };
    const QString sw = QStringLiteral("Switch");
    const QString win = QStringLiteral("Windows");
    ButtonSet s;
    auto add = [&s](KTextImgButton *b, const QString &title, const char *image) {
        s.buttons << b;
        s.titles << title;
        s.images << QString::fromLatin1(image);
    };
    using B = ModelDescriptor::Button;
    // The family the home page asks when a button is clicked; a button
    // that would open nothing is not shown.
    HomeEntry clicked = entry;
    // An entry without a kind, such as the one behind a boot card, is judged by the connected
    // kind.
    if (clicked.device == T::None)
        clicked.device = k;
    const ModelDescriptor *opener = ModelRegistry::find(clicked.device);
    const auto opensAPage = [&](B button) {
        // Without a descriptor nothing opens, so a list from cardButtons would be dropped whole.
        // The plain pair at the end tests opener itself and is then shown all the same.
        if (!opener)
            return false;
        const ModelDescriptor::PageFor &pageFor = button == B::Config         ? opener->configPage
                                                  : button == B::SecondConfig ? opener->secondConfigPage
                                                  : button == B::Firmware     ? opener->updatePage
                                                                              : opener->settingPage;
        // Calling an unset std::function throws, so an unset rule counts as "no page".
        const auto page = pageFor ? pageFor(clicked) : std::nullopt;
        return page && !page->pageClass.isEmpty();
    };
    if (const ModelDescriptor *d = ModelRegistry::find(k); d && d->cardButtons) {
        for (const ModelDescriptor::CardButton &c : d->cardButtons(k, entry)) {
            if (!opensAPage(c.button))
                continue;
            KTextImgButton *b = c.button == B::Config         ? configBtn
                                : c.button == B::SecondConfig ? configBtn1
                                : c.button == B::Firmware     ? upgradeBtn
                                                              : setBtn;
            s.buttons << b;
            s.titles << c.title;
            s.images << c.image;
        }
        // Returned even when the filter left it empty: a kind with its own button list does not
        // fall back to the plain pair below.
        return s;
    }
    if (!opener || opensAPage(B::Config))
        add(configBtn, tr("配置"), "JP_Setting");
    if (!opener || opensAPage(B::Firmware))
        add(upgradeBtn, tr("固件"), "firmware_home");
    return s;
}

namespace {

// Space left of the button titled `title` (not the first).
int gapBefore(const QString &title)
{
    // The title is compared with the translation current now. A set built before a language switch
    // would miss the match and get 30, so build the set anew after a switch.
    return (title == L(QStringLiteral("配置")) || title == L(QStringLiteral("设置"))) ? 45 : 30;
}

} // namespace

// Adds up the same steps as layoutButtons and must change together with it. Configuration,
// firmware and settings take 140 + 30 + 140 + 45 + 140 = 495, where cardWidth(3) gives only 480.
int RootConfigView::laidOutWidth(const ButtonSet &set)
{
    int x = 0;
    for (int i = 0; i < set.titles.size(); ++i)
        x += (i > 0 ? gapBefore(set.titles[i]) : 0) + kButtonWidth;
    return x;
}

void RootConfigView::layoutButtons(const ButtonSet &set)
{
    for (auto *b : {configBtn, configBtn1, upgradeBtn, setBtn})
        b->hide();
    lineView->hide();
    rightLineView->hide();
    const QString settingTitle = L(QStringLiteral("设置"));
    const QString superTitle = L(QStringLiteral("超级配件"));
    const QString firmwareTitle = L(QStringLiteral("固件"));
    int x = 0;
    // 180 - 120 = 60: the tiles fill the bottom of the card, and the 60 px above them are left for
    // the indicator row.
    const int y = kCardHeight - kButtonHeight;
    for (int i = 0; i < set.buttons.size(); ++i) {
        KTextImgButton *b = set.buttons[i];
        const QString &title = set.titles[i];
        if (i > 0)
            x += gapBefore(title);
        b->setGeometry(x, y, kButtonWidth, kButtonHeight);
        b->textField->setText(title);
        // A title longer than the tile is set smaller rather than cut off.
        QFont font = b->textField->font();
        // Each layout starts again from 16, so a title that becomes shorter in another language
        // gets its full size back. The loop keeps 12 px free (140 - 12 = 128) and stops at 11 even
        // if the title is still wider.
        font.setPixelSize(16);
        while (font.pixelSize() > 11 && QFontMetrics(font).horizontalAdvance(title) > kButtonWidth - 12)
            font.setPixelSize(font.pixelSize() - 1);
        b->textField->setFont(font);
        // Dark grey titles: a light grey would not read on the light tiles.
        b->textField->setStyleSheet(QStringLiteral("color: #3C3C3C; background: transparent;"));
        b->imageView->setImageName(set.images[i]);
        b->show();
        if (title == superTitle) {
            lineView->setGeometry(x + kButtonWidth + 22, y, 1, kButtonHeight);
            lineView->show();
        }
        // Only a settings button in fourth place or later gets this line. It stands in the middle
        // of the 45 px gap, with 22 px free on either side.
        if (title == settingTitle && i > 2) {
            rightLineView->setGeometry(x - 22 - 1, y, 1, kButtonHeight);
            rightLineView->show();
        }
        // Moving the badge to another parent hides it, so callers settle its visibility after the
        // layout. 140 - 35 = 105 puts it in the tile's top right corner.
        if (title == firmwareTitle) {
            newVersion->setParent(b);
            newVersion->setGeometry(kButtonWidth - 35, 0, 35, 35);
            newVersion->raise();
        }
        x += kButtonWidth;
    }
}

// A fresh layout starts with the badge hidden; it appears only when a firmware check for this card
// reports a new version.
void RootConfigView::configureButtons()
{
    newVersion->needHighlightImg = false;
    newVersion->setImage(QStringLiteral("import"), false);
    newVersion->hide();
    layoutButtons(buttonSet(model));
}

void RootConfigView::resetButtons()
{
    // isHidden() reads the badge's own flag. isVisible() would also be false while the card is
    // covered or hidden, and the badge would be lost on a language switch behind an open page.
    const bool badgeVisible = !newVersion->isHidden();
    layoutButtons(buttonSet(model));
    newVersion->setVisible(badgeVisible);
}

// The model is stored at once, so the owner can measure the card straight after this call; only
// the layout waits. The name hides QWidget::update(), so a repaint has to be asked for with the
// qualified name.
void RootConfigView::update(const HomeEntry &entry)
{
    model = entry;
    QPointer<RootConfigView> self(this);
    Scheduler::instance()->schedule(0, [self] {
        if (self)
            self->configureButtons();
    }, this);
}

void RootConfigView::setBatteryImage(const QString &name)
{
    m_batteryImage = name;
    batteryImg->setImageName(name);
}

void RootConfigView::setUsbImage(const QString &name, int w, int h)
{
    m_usbImage = name;
    usbImg->setImageName(name);
    usbImg->setFixedSize(w, h);
}

// Reparenting must come before the old row is deleted, because a widget destroys its children and
// the two images would go with it. The battery number is a child of the battery image and moves
// along. Both images are left hidden, so a caller shows just those it adds.
void RootConfigView::newRow(int spacing, bool removeOld)
{
    batteryImg->setParent(this);
    usbImg->setParent(this);
    batteryImg->hide();
    usbImg->hide();
    if (indicatorRow && removeOld) {
        indicatorRow->deleteLater();
        indicatorRow = nullptr;
    }
    indicatorRow = new QWidget(this);
    indicatorRow->setObjectName(QStringLiteral("indicatorRow"));
    auto *layout = new QHBoxLayout(indicatorRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
}

void RootConfigView::showBatteryLevel(int level, bool isUSB)
{
    QPointer<RootConfigView> self(this);
    Scheduler::instance()->schedule(0, [self, level, isUSB] {
        if (!self)
            return;
        self->newRow(15, true);
        auto *layout = static_cast<QHBoxLayout *>(self->indicatorRow->layout());
        // A level below 1 counts as unknown: the row then holds the connection image alone.
        if (level >= 1) {
            self->batteryImg->setFixedSize(36, 34);
            layout->addWidget(self->batteryImg);
            self->batteryImg->show();
            self->batteryLb->setText(QString::number(level));
            self->batteryLb->setGeometry(2, 0, 36, 34);
            // Red up to 20, white from 21.
            self->batteryLb->setStyleSheet(level < 21 ? QStringLiteral("color: rgba(255,59,48,166); background: transparent;")
                                                      : QStringLiteral("color: white; background: transparent;"));
            self->batteryLb->show();
        }
        if (isUSB)
            self->setUsbImage(QStringLiteral("USB"), 14, 28);
        else
            self->setUsbImage(QStringLiteral("wireless"), 20, 20);
        layout->addWidget(self->usbImg);
        self->usbImg->show();
        if (isUSB) {
            self->setBatteryImage(QStringLiteral("batteryImg"));
            self->batteryLb->hide();
        }
        // No layout manages the row inside the card, so it must be given its size before its width
        // can be used for centring.
        self->indicatorRow->adjustSize();
        self->indicatorRow->move((self->width() - self->indicatorRow->width()) / 2, 0);
        self->indicatorRow->show();
    }, this);
}

void RootConfigView::showBatteryIcon(int level, bool isUSB)
{
    QPointer<RootConfigView> self(this);
    Scheduler::instance()->schedule(0, [self, level, isUSB] {
        if (!self)
            return;
        self->newRow(8, true);
        self->batteryLb->hide();
        auto *layout = static_cast<QHBoxLayout *>(self->indicatorRow->layout());
        if (level > 0) {
            // Rounds down to a picture step, except near full: 50 gives 25, 51 and 75 give 50, 76
            // and 98 give 75, and 99 gives 100. On USB a level of 80 therefore shows
            // battery_charge_75.
            const int step = level <= 50 ? 25 : level <= 75 ? 50 : level <= 98 ? 75 : 100;
            self->setBatteryImage((isUSB ? QStringLiteral("battery_charge_") : QStringLiteral("battery_"))
                                  + QString::number(step));
            self->batteryImg->setFixedSize(28, 28);
            layout->addWidget(self->batteryImg);
            self->batteryImg->show();
        }
        self->setUsbImage(isUSB ? QStringLiteral("home_usb") : QStringLiteral("home_wireless"), 28, 28);
        layout->addWidget(self->usbImg);
        self->usbImg->show();
        self->indicatorRow->adjustSize();
        // Two 28 px images with 8 px between them make a row of 64, so on a card 310 wide it
        // starts at (310 - 64) / 2 = 123.
        self->indicatorRow->move((self->width() - self->indicatorRow->width()) / 2, 0);
        self->indicatorRow->show();
    }, this);
}

void RootConfigView::showConnection(bool isUSB)
{
    QPointer<RootConfigView> self(this);
    Scheduler::instance()->schedule(0, [self, isUSB] {
        if (!self)
            return;
        // newRow leaves the battery image hidden and outside the row, so only the connection image
        // shows.
        self->newRow(8, true);
        self->batteryLb->hide();
        self->setUsbImage(isUSB ? QStringLiteral("home_usb") : QStringLiteral("home_wireless"), 28, 28);
        self->indicatorRow->layout()->addWidget(self->usbImg);
        self->usbImg->show();
        self->indicatorRow->adjustSize();
        self->indicatorRow->move((self->width() - self->indicatorRow->width()) / 2, 0);
        self->indicatorRow->show();
    }, this);
}
