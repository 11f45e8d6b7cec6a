#include "models/snorrow/SNorrowKBSuperKeyExtenseVC.h"

#include "kit/KScrollBars.h"
#include "kit/PageFactory.h"
#include "kit/UnreadNotice.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/views/KeySaveQueue.h"
#include "device/ByteWriter.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/views/AccessoryTile.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "keyboard/views/SuperKeyGuideView.h"
#include "kit/AnimatedImageView.h"
#include "kit/ColorUtils.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImgAndTitleButton.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>

namespace {

const bool registeredSNorrowKBSuperKeyExtenseVC = [] {
    PageFactory::registerPage(QStringLiteral("SNorrowKBSuperKeyExtenseVC"),
                              [] { return new SNorrowKBSuperKeyExtenseVC; });
    return true;
}();

constexpr quint8 kIdentifyCmd = 0x17;
constexpr int kSide = 48;
constexpr int kTitleTop = 40;
constexpr int kTitleHeight = 46;
constexpr int kContainerGap = 55;
constexpr int kContainerHeight = 486;
constexpr int kBottomGap = 50;

bool isChinese() { return Localizer::instance()->language() == QLatin1String("zh-Hans"); }

void styleTextButton(KImgAndTitleButton *b)
{
    b->canChangeBg = true;
    b->normalBackgroundColor = colorFromHexString(QStringLiteral("#333333"));
    b->highlightBackgroundColor = colorFromHexString(QStringLiteral("#4C4C4C"));
    b->normalTextColor = Qt::white;
    b->normalBorderColor = Qt::transparent;
    b->highlightBorderColor = Qt::transparent;
    b->updateAppearance();
}

} // namespace

SNorrowKBSuperKeyExtenseVC::SNorrowKBSuperKeyExtenseVC(QWidget *parent, const SNorrowKBPages &pages)
    : BaseVC(parent), m_pages(pages.openedOn(nullptr))
{
    setObjectName(pages.accessoryPage);
    backBtn = new KBackTextImgButton(this);
    backBtn->setObjectName(QStringLiteral("backBtn"));
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // The centred title spans the page over the lower half of the back
    // button: presses go through it, so the whole button takes the click.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    guideLink = new KImgAndTitleButton(this);
    guideLink->setObjectName(QStringLiteral("guideLink"));
    managerBtn = new KImgAndTitleButton(this);
    managerBtn->setObjectName(QStringLiteral("managerBtn"));
    cancelBtn = new KImgAndTitleButton(this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    unbindBtn = new KImgAndTitleButton(this);
    unbindBtn->setObjectName(QStringLiteral("unbindBtn"));
    keysContainerView = KScrollBars::makeArea(this);
    keysContainerView->setObjectName(QStringLiteral("keysContainerView"));
    rowsStackView = new QWidget;
    rowsStackView->setObjectName(QStringLiteral("rowsStackView"));

    m_unread = new UnreadNotice(this);

    setupBackground();
    addSubviews();
    configureButtons();
    setupConstraints();
    bindActions();
    setManageMode(false);
    {
        QPointer<SNorrowKBSuperKeyExtenseVC> page(this);
        m_unread->onReadAgain = [page] {
            if (page)
                page->readAccessories();
        };
    }
    // No accessory known yet: nothing to manage.
    managerBtn->enabled = false;
    managerBtn->updateAppearance();

    QPointer<SNorrowKBSuperKeyExtenseVC> self(this);
    if (SNorrowKBDataManager *d = data())
        connect(d, &SNorrowKBDataManager::quorlInfoReported, this,
                [self](const QByteArray &payload) {
                    if (self)
                        self->handleAccessoryInfo(payload);
                });
    // Read once the page is shown and the event loop runs again.
    Scheduler::instance()->schedule(0, [self] {
        if (self)
            self->readAccessories();
    }, this);
}

SNorrowKBSuperKeyExtenseVC::~SNorrowKBSuperKeyExtenseVC()
{
    if (m_waits > 0)
        Hud::shared()->hideLoading();
}

void SNorrowKBSuperKeyExtenseVC::beginWait()
{
    if (m_waits++ == 0)
        Hud::shared()->showLoading(this);
}

void SNorrowKBSuperKeyExtenseVC::endWait()
{
    if (m_waits > 0 && --m_waits == 0)
        Hud::shared()->hideLoading();
}

void SNorrowKBSuperKeyExtenseVC::toast(const QString &key)
{
    Hud::shared()->showToast(L(key), this);
}

SNorrowKBDataManager *SNorrowKBSuperKeyExtenseVC::data() const { return m_pages.dataOf(nullptr); }

// --- Building -----------------------------------------------------------------------

void SNorrowKBSuperKeyExtenseVC::setupBackground()
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

void SNorrowKBSuperKeyExtenseVC::addSubviews()
{
    keysContainerView->setFrameShape(QFrame::NoFrame);
    // Tab goes to the rows, not to the list's frame (nothing to show a mark on).
    keysContainerView->setFocusPolicy(Qt::NoFocus);
    keysContainerView->setWidgetResizable(false);
    keysContainerView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows sit on the page's black.
    QPalette black = keysContainerView->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    keysContainerView->setPalette(black);
    keysContainerView->viewport()->setPalette(black);
    keysContainerView->viewport()->setAutoFillBackground(true);
    if (keysContainerView->widget() != rowsStackView)
        keysContainerView->setWidget(rowsStackView);
    // The scroll area fills its content; the rows show the black behind.
    rowsStackView->setAutoFillBackground(false);
}

void SNorrowKBSuperKeyExtenseVC::configureButtons()
{
    backBtn->textField->setText(L(QStringLiteral("主页")));
    backBtn->setAccessibleName(L(QStringLiteral("主页")));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    titleLabel->setText(L(QStringLiteral("超级配件title")));
    titleLabel->setFont(Kit::systemFont(32));
    titleLabel->setAlignment(Qt::AlignCenter);
    Kit::setTextColor(titleLabel, Qt::white);
    const struct {
        KImgAndTitleButton *button;
        QString image;
        QString title;
    } buttons[] = {
        {guideLink, QStringLiteral("guideIcon"), QStringLiteral("配对指引")},
        {managerBtn, QString(), QStringLiteral("管理")},
        {cancelBtn, QString(), QStringLiteral("取消")},
        {unbindBtn, QString(), QStringLiteral("解绑")},
    };
    for (const auto &b : buttons) {
        b.button->configure(b.image, L(b.title), true);
        b.button->setAccessibleName(L(b.title));
        styleTextButton(b.button);
    }
    setTabOrder(backBtn, guideLink);
    setTabOrder(guideLink, managerBtn);
    setTabOrder(managerBtn, cancelBtn);
    setTabOrder(cancelBtn, unbindBtn);
}

void SNorrowKBSuperKeyExtenseVC::setupConstraints()
{
    const int w = width();
    backBtn->setGeometry(0, 0, 80, 80);
    titleLabel->setGeometry(0, kTitleTop, w, kTitleHeight);
    // The container keeps its 48-point margins and leaves room for the
    // buttons below it on a short window (its rows scroll then).
    const int top = kTitleTop + kTitleHeight + kContainerGap;
    const int containerWidth = qMax(0, w - 2 * kSide);
    const int room = height() - top - kBottomGap - 32 - 8;
    keysContainerView->setGeometry(kSide, top, containerWidth, qBound(120, room, kContainerHeight));
    const int right = kSide + containerWidth;
    const int guideWidth = isChinese() ? 100 : 140;
    guideLink->setGeometry(right - guideWidth, kTitleTop + (kTitleHeight - 35) / 2, guideWidth, 35);
    const int buttonTop = height() - kBottomGap - 32;
    const int managerWidth = isChinese() ? 60 : 120;
    managerBtn->setGeometry(right - managerWidth, buttonTop, managerWidth, 32);
    unbindBtn->setGeometry(right - 60, buttonTop, 60, 32);
    cancelBtn->setGeometry(right - 60 - 16 - 60, buttonTop, 60, 32);
    placeTiles();
    if (guideView)
        guideView->setGeometry(rect());
}

void SNorrowKBSuperKeyExtenseVC::bindActions()
{
    QPointer<SNorrowKBSuperKeyExtenseVC> self(this);
    backBtn->clickHandle = [self] {
        if (self)
            self->dismiss();
    };
    guideLink->clickHandle = [self] {
        if (self)
            self->openGuide();
    };
    managerBtn->clickHandle = [self] {
        if (self && self->managerBtn->enabled && !self->managerBtn->isHidden())
            self->setManageMode(true);
    };
    cancelBtn->clickHandle = [self] {
        if (self)
            self->setManageMode(false);
    };
    unbindBtn->clickHandle = [self] {
        if (self)
            self->unbindClicked();
    };
    KeyStateManager::shared().handlerQuorlKeyCLickEvent = [self](int accessory, int button, int pressed) {
        if (self)
            self->handleAccessoryKey(accessory, button, pressed);
    };
}

void SNorrowKBSuperKeyExtenseVC::refreshUI()
{
    configureButtons();
    setupConstraints();
}

void SNorrowKBSuperKeyExtenseVC::resizeEvent(QResizeEvent *event)
{
    BaseVC::resizeEvent(event);
    setupConstraints();
}

void SNorrowKBSuperKeyExtenseVC::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (guideView)
            guideView->dismiss();
        else if (m_manageMode)
            setManageMode(false);
        return;
    }
    BaseVC::keyPressEvent(event);
}

// --- Records ---------------------------------------------------------------------------

bool SNorrowKBSuperKeyExtenseVC::isValidAccessory(const QUORL_KEYBOARD_MAPPING_INFO &record)
{
    return record.uuid != 0x00000000 && record.uuid != 0xFFFFFFFF && record.uuid != 0xFFFFFF00;
}

SuperKeyType SNorrowKBSuperKeyExtenseVC::tileKind(const QUORL_KEYBOARD_MAPPING_INFO &record)
{
    return superKeyTypeOfAccessory(record.DeviceType, record.KeyCount);
}

QList<QUORL_KEYBOARD_MAPPING_INFO>
SNorrowKBSuperKeyExtenseVC::tileEntries(const QList<QUORL_KEYBOARD_MAPPING_INFO> &records)
{
    QList<QUORL_KEYBOARD_MAPPING_INFO> entries;
    for (const QUORL_KEYBOARD_MAPPING_INFO &r : records)
        if (isValidAccessory(r))
            entries.append(r);
    const qsizetype n = entries.size();
    const qsizetype padded = n < 4 ? 4 : (n > 4 && n < 8) ? 8 : n;
    while (entries.size() < padded)
        entries.append(QUORL_KEYBOARD_MAPPING_INFO{});
    STrevelKbDownView::sortConnectedFirst(entries);
    return entries;
}

QByteArray SNorrowKBSuperKeyExtenseVC::identifyPacket(quint32 uuid)
{
    ByteWriter w;
    w.u32(uuid);
    // Every header field but the command is 0, the length included.
    return sNorrowPacket(kIdentifyCmd, 0, w.result(), 0, 0);
}

// --- Flows ------------------------------------------------------------------------------

void SNorrowKBSuperKeyExtenseVC::readAccessories()
{
    // The keyboard the page was opened for, whichever is shown now.
    m_pages.onKeyboard(data(), [this] { readAccessoriesOn(); });
}

void SNorrowKBSuperKeyExtenseVC::readAccessoriesOn()
{
    SNorrowQuorlKeyDataManager *reader = SNorrowQuorlKeyDataManager::of(data());
    // Without a keyboard there is nothing to read: the page stays as it is.
    if (!reader || !data()->isConnected())
        return;
    // Both waits (the block, then the indexes) run under the overlay; a
    // failure of either is told and leaves what the page can show.
    beginWait();
    QPointer<SNorrowKBSuperKeyExtenseVC> self(this);
    reader->readAll([self](const SNorrowQuorlKeyDataManager::Result &records) {
        if (!self)
            return;
        SNorrowKBDataManager *d = self->data();
        if (!records || !d) {
            // The page stays as it was.
            debugLog() << "accessory block read failed:" << (records ? QString() : records.error().domain);
            self->m_known = false;
            self->setManageMode(false);
            self->m_unread->tell();
            self->endWait();
            self->toast(accessoryReadFailedText());
            emit self->readEnded(false);
            return;
        }
        SNorrowKBManager::shared().quorlkeyData = *records;
        self->m_known = true;
        self->m_unread->dismiss();
        QList<quint32> uuids;
        for (const QUORL_KEYBOARD_MAPPING_INFO &r : *records)
            uuids.append(r.uuid);
        const QList<QUORL_KEYBOARD_MAPPING_INFO> read = *records;
        d->requestQuorlConfigIndex(uuids, [self, read](std::optional<QByteArray> reply) {
            if (!self)
                return;
            // Without indexes the accessories are shown as read.
            self->handleConfigIndexReply(reply, read);
            self->endWait();
            if (!reply)
                self->toast(accessoryReadFailedText());
            emit self->readEnded(reply.has_value());
        });
    });
}

void SNorrowKBSuperKeyExtenseVC::handleConfigIndexReply(const std::optional<QByteArray> &reply,
                                                        const QList<QUORL_KEYBOARD_MAPPING_INFO> &records)
{
    // Whole 3-byte groups only; a record without a group keeps its values.
    const QList<QUORL_KEYBOARD_MAPPING_INFO> merged =
        STrevelKbDownView::withKeyIndexes(reply.value_or(QByteArray()), records);
    SNorrowKBManager::shared().quorlkeyData = merged;
    // Only a real accessory counts: an empty slot's status byte means nothing.
    const bool anyConnected = std::any_of(merged.begin(), merged.end(), [](const QUORL_KEYBOARD_MAPPING_INFO &r) {
        return isValidAccessory(r) && r.connectStatus == 1;
    });
    managerBtn->enabled = anyConnected;
    managerBtn->updateAppearance();
    refreshAccessoryViews();
}

void SNorrowKBSuperKeyExtenseVC::refreshAccessoryViews()
{
    layoutTiles(tileEntries(SNorrowKBManager::shared().quorlkeyData));
    emit accessoriesShown();
}

void SNorrowKBSuperKeyExtenseVC::layoutTiles(const QList<QUORL_KEYBOARD_MAPPING_INFO> &entries)
{
    // The tiles of the last layout are reused in order; a new tile is made
    // only where none exists, and tiles beyond the new list go.
    const QList<KCustomSuperKeyTypeView *> previous = keyViews;
    keyViews.clear();
    QPointer<SNorrowKBSuperKeyExtenseVC> self(this);
    for (qsizetype n = 0; n < entries.size(); ++n) {
        const QUORL_KEYBOARD_MAPPING_INFO &e = entries.at(n);
        KCustomSuperKeyTypeView *tile = n < previous.size() ? previous.at(n) : new KCustomSuperKeyTypeView(rowsStackView);
        tile->setObjectName(QStringLiteral("superKeyTile%1").arg(n));
        tile->configure(tileKind(e), e.connectStatus, e.bettary, int(n) + 1, e.uuid);
        tile->clickHandle = [self](quint32 uuid) {
            if (self)
                self->identifyAccessory(uuid);
        };
        tile->isSelect = false;
        tile->setEditMode(m_manageMode);
        tile->show();
        keyViews.append(tile);
    }
    for (qsizetype n = entries.size(); n < previous.size(); ++n) {
        m_blinks.remove(previous.at(n));
        previous.at(n)->deleteLater();
    }
    placeTiles();
}

void SNorrowKBSuperKeyExtenseVC::placeTiles()
{
    // Rows of four, centred in the container; tiles shrink on a narrow
    // window rather than leave it.
    const int width = keysContainerView->viewport()->width();
    const int fit = (width - (kTilesPerRow - 1) * kTileSpacing) / kTilesPerRow;
    const int tile = qBound(120, fit, kTileSize);
    const int rows = int((keyViews.size() + kTilesPerRow - 1) / kTilesPerRow);
    const int rowWidth = kTilesPerRow * tile + (kTilesPerRow - 1) * kTileSpacing;
    const int contentHeight = rows > 0 ? rows * tile + (rows - 1) * kTileSpacing : 0;
    const int viewportHeight = keysContainerView->viewport()->height();
    rowsStackView->resize(qMax(width, rowWidth), qMax(viewportHeight, contentHeight));
    const int left = qMax(0, (width - rowWidth) / 2);
    const int top = qMax(0, (viewportHeight - contentHeight) / 2);
    for (qsizetype n = 0; n < keyViews.size(); ++n) {
        const int r = int(n / kTilesPerRow);
        const int c = int(n % kTilesPerRow);
        keyViews.at(n)->setGeometry(left + c * (tile + kTileSpacing), top + r * (tile + kTileSpacing), tile, tile);
    }
}

void SNorrowKBSuperKeyExtenseVC::setManageMode(bool on)
{
    if (on && !m_known) {
        m_unread->tell();
        return;
    }
    m_manageMode = on;
    managerBtn->setVisible(!on);
    cancelBtn->setVisible(on);
    unbindBtn->setVisible(on);
    for (KCustomSuperKeyTypeView *tile : std::as_const(keyViews)) {
        if (!on)
            tile->isSelect = false;
        tile->setEditMode(on);
    }
}

void SNorrowKBSuperKeyExtenseVC::unbindClicked()
{
    // The tiles of a read that failed are not what the keyboard holds.
    if (!m_known) {
        m_unread->tell();
        return;
    }
    QList<quint32> uuids;
    for (KCustomSuperKeyTypeView *tile : std::as_const(keyViews))
        if (tile->isSelect)
            uuids.append(tile->uuid);
    if (uuids.isEmpty())
        return;
    const QString message = uuids.size() == 1 ? QStringLiteral("是否解绑这个设备？") : QStringLiteral("是否解绑这些设备？");
    auto *alert = new KCustomAlertView(L(message), L(QStringLiteral("解绑")), L(QStringLiteral("取消")), this);
    alert->setObjectName(QStringLiteral("unbindAlert"));
    QPointer<SNorrowKBSuperKeyExtenseVC> self(this);
    alert->clickHandle = [self, uuids](bool confirmed) {
        if (!self || !confirmed)
            return;
        SNorrowKBDataManager *d = self->data();
        // The page's keyboard, whichever is shown now.
        KeySaveQueue *saves = nullptr;
        QPointer<PavlinKBDevice> keyboard;
        self->m_pages.onKeyboard(d, [&] {
            if (d && d->isConnected()) {
                saves = KeySaveQueue::of(d->keyboardOwner());
                keyboard = d->device();
            }
        });
        if (!saves) {
            self->toast(unbindFailedText());
            emit self->unbindEnded(false);
            return;
        }
        // The unbinding is the keyboard's, one of its saves: it goes to this
        // keyboard after the page went too, and a refusal then is told on the
        // page shown. Nothing covers the page meanwhile; the tiles show the
        // accessories as they are until the keyboard took the unbinding.
        QPointer<SNorrowKBDataManager> hub(d);
        const auto send = [hub, keyboard, uuids](const KeySaveQueue::Done &done) {
            if (!hub)
                return done(false);
            hub->onKeyboard(keyboard, [&hub, &uuids, &done] { hub->deleteQuorlKeys(false, uuids, done); });
        };
        saves->save(send, {}, self, [self](bool ok) { self->unbindDone(ok); }, unbindFailedText());
    };
}

void SNorrowKBSuperKeyExtenseVC::unbindDone(bool ok)
{
    if (!ok)
        toast(unbindFailedText());
    // The tiles show what the keyboard holds now: read again.
    readAccessories();
    setManageMode(false);
    emit unbindEnded(ok);
}

void SNorrowKBSuperKeyExtenseVC::identifyAccessory(quint32 uuid)
{
    SNorrowKBDataManager *d = data();
    // No answer is awaited and key reports are left as they are.
    m_pages.onKeyboard(d, [d, uuid] {
        if (d && d->isConnected())
            d->send(identifyPacket(uuid));
    });
}

void SNorrowKBSuperKeyExtenseVC::handleAccessoryInfo(const QByteArray &payload)
{
    if (!parseQuorlInfoHeader(payload))
        return;
    readAccessories();
}

void SNorrowKBSuperKeyExtenseVC::handleAccessoryKey(int accessory, int, int pressed)
{
    if (!pressed || accessory < 0 || accessory >= keyViews.size())
        return;
    KCustomSuperKeyTypeView *tile = keyViews.at(accessory);
    if (tile->status < 1)
        return;
    if (tile->type != SuperKeyType::none)
        tile->placeIndicator();
    tile->animationView->stopAnimating();
    tile->animationView->startAnimating(kBlinkFrameMs);
    const int blink = ++m_blinks[tile];
    QPointer<SNorrowKBSuperKeyExtenseVC> self(this);
    QPointer<KCustomSuperKeyTypeView> blinking(tile);
    Scheduler::instance()->schedule(kBlinkMs, [self, blinking, blink] {
        if (!self || !blinking || self->m_blinks.value(blinking.data()) != blink)
            return;
        blinking->animationView->stopAnimating();
    }, this);
}

void SNorrowKBSuperKeyExtenseVC::openGuide()
{
    // Each request makes a new guide; it covers the whole page.
    if (guideView)
        guideView->deleteLater();
    auto *guide = new SuperKeyGuideView(this);
    guideView = guide;
    guide->setGeometry(rect());
    QPointer<SuperKeyGuideView> shown(guide);
    guide->dismissHandler = [shown] {
        if (shown)
            shown->deleteLater();
    };
    guide->show();
    guide->raise();
    guide->sureBtn->setFocus();
}
