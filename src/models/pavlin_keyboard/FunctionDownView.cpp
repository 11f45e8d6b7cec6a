/*
 * Lays buttons over painted pictures of a keyboard and its super-key ports, and turns hovering,
 * clicks, arrow keys and device reports into marks, tooltips and a chosen key. refresh() rebuilds
 * in a fixed order: texts first because geometry is computed from label sizes, then picture and
 * closures, and tab visibility last because the build shows parts that the tab may have to hide.
 * Pointer closures and keyboard events meet in showKeyTip() and selectKey(). functionType and
 * m_portChosen together decide which parts of the port area are visible. markAssignedKeys() only
 * adds marks, so selectKey(), selectSuperKeyPort() and the refresh closure switch marks off before
 * calling it.
 */
#include "models/pavlin_keyboard/FunctionDownView.h"

#include "gamepad/views/TabScroll.h"

#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "kit/KeyPictureButtons.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace {

// Pixel sizes of the two pictures. Everything below the keyboard picture is placed from them: the
// hint line starts at 110 + 316 + 25 = 451 and the port picture at 451 + 15 + 15 = 481, so the
// panel's content ends at 587, within the 600 of sizeHint().
constexpr int pictureWidth = 700;
constexpr int pictureHeight = 316;
constexpr int pictureTop = 110;
constexpr int portPictureWidth = 196;
constexpr int portPictureHeight = 106;
constexpr int tipWidth = 152;
constexpr int tipHeight = 46;
// The port number that means "none"; 0 to 3 are A, B, X and Y. Loops over the circles run up to
// and including it, which gives five circles.
constexpr int noPort = 4;

const QColor hintOrange(0xDB, 0x9B, 0x34);
const QString superKeyText = QStringLiteral("超级按键");

// A picture drawn here: a dark rounded panel with what the subclass draws
// on it, where the page's buttons meet it. The edition's picture name is
// kept; no bundled picture is loaded (it would not meet the buttons).
class DrawnPicture : public KImageView
{
public:
    DrawnPicture(const QString &image, QWidget *parent) : KImageView(parent)
    {
        setProperty("drawsItself", true);
        setImageName(image);
    }

protected:
    virtual void drawPlaceholder(QPainter &p) = 0;
    // The painter reaches drawPlaceholder() with antialiasing on and the panel's pen and brush
    // still set, so a subclass has to set its own where it needs others.
    void paintEvent(QPaintEvent *event) override
    {
        if (hasImage())
            return KImageView::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x1C, 0x1C, 0x1C));
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
        // The half-pixel inset puts the centre of the 1-pixel pen on pixel centres, so the outline
        // fills the outermost pixels and is not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        drawPlaceholder(p);
    }
};

// The picture of the keys: every key of the layout drawn as an outlined cap
// with its legend.
class KeyPictureView : public DrawnPicture
{
public:
    KeyPictureView(const QString &image, KeyLayoutTable table, QWidget *parent)
        : DrawnPicture(image, parent), m_table(table)
    {
        // The key buttons on the picture take the pointer (a picture lets
        // it through, and with it every click meant for its keys).
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }

protected:
    void drawPlaceholder(QPainter &p) override
    {
        // The predicate singles out the eight pad keys. Their frames are relative to the super-key
        // area, not to this picture, as buildKeyPicture() shows when it picks each button's
        // parent.
        drawKeyCaps(p, m_table, font(), QColor(0x66, 0x66, 0x66),
                    [](KeyConfig key) { return FunctionDownView::quorlCases().contains(key); });
    }

private:
    KeyLayoutTable m_table;
};

// The picture of the four super-key ports: four rings with their letters
// where the port circles sit.
class PortPictureView : public DrawnPicture
{
public:
    PortPictureView(const QString &image, QWidget *parent) : DrawnPicture(image, parent) {}

protected:
    void drawPlaceholder(QPainter &p) override
    {
        const QStringList letters = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("Y")};
        // The same left edges as in buildSuperKeyCircles(); change both together. Each ring is
        // inset by one pixel in its 30-pixel circle: B's button starts at 59 and is 30 wide, its
        // ring starts at 60 and is 28 wide.
        const int lefts[] = {12, 59, 105, 152};
        p.setPen(QPen(QColor(0xE6, 0xE6, 0xE6), 1.5));
        for (int i = 0; i < 4; ++i) {
            const QRectF r(lefts[i] + 1, 67, 28, 28);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r);
            p.drawText(r, Qt::AlignCenter, letters.at(i));
        }
    }
};

// A box outlined by a white dashed line (5 on, 5 off).
class DashedBox : public QWidget
{
public:
    explicit DashedBox(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPen pen(Qt::white, 1);
        // Dash lengths count in pen widths, so they equal pixels only while the pen is 1 wide.
        pen.setDashPattern({5, 5});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// The outline around the key the panel's keyboard focus is on.
class FocusRing : public QWidget
{
public:
    // The ring lies over the focused key, so it has to let the pointer through or that key could
    // not be hovered or clicked.
    explicit FocusRing(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2, Qt::DashLine));
        // The 2-pixel pen reaches one pixel to either side of the path; an inset of 1 keeps the
        // whole stroke inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
};

QLabel *makeHint(QWidget *parent, const QColor &color)
{
    auto *label = new QLabel(parent);
    label->setFont(Kit::systemFont(12));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    Kit::setTextColor(label, color);
    return label;
}

} // namespace

const QList<KeyConfig> &FunctionDownView::quorlCases()
{
    // The order is a rule: the pads of port t stand at 2t and 2t + 1, and selectSuperKeyPort()
    // indexes the list that way. Port X is 2, so it finds its pads at 4 and 5.
    static const QList<KeyConfig> cases = {KeyConfig::k_SuperA_P1, KeyConfig::k_SuperA_P2, KeyConfig::k_SuperB_P1,
                                           KeyConfig::k_SuperB_P2, KeyConfig::k_SuperX_P1, KeyConfig::k_SuperX_P2,
                                           KeyConfig::k_SuperY_P1, KeyConfig::k_SuperY_P2};
    return cases;
}

// Creates the parts that outlive a rebuild: tooltip, hints, covers, port picture and super-key
// area. The keyboard picture, its key buttons and the circles come later from refresh(), because
// virtual calls made here would not reach a derived class's layoutTable() or circleShift().
FunctionDownView::FunctionDownView(PavlinMacroManager *macros, QWidget *parent) : QWidget(parent), m_macros(macros)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    m_ss = new KShowView(this);
    m_ss->resize(tipWidth, tipHeight);
    m_ss->hide();
    m_scroll = new TabScroll(this);
    // The tooltip places itself over its key.
    m_ss->setProperty(TabScroll::followsAnotherWidget(), true);

    m_tipNoChooseLb = makeHint(this, Qt::white);
    m_tipLb = makeHint(this, Qt::white);
    m_bottomShowLb = makeHint(this, hintOrange);
    m_configShowLb = makeHint(this, hintOrange);

    auto *line = new KLayerView(this);
    line->setBackgroundColor(hintOrange);
    m_configLine = line;
    m_configCricle = new KImageView(QStringLiteral("Tisp_Activity"), this);

    auto *volumeCover = new KLayerView(this);
    volumeCover->setBackgroundColor(withAlpha(QColor(0x80, 0xD5, 0xFF), 0.5));
    volumeCover->setCornerRadius(14.5);
    // Both covers lie above key buttons once they are placed, so they pass pointer events on to
    // the keys beneath.
    volumeCover->setAttribute(Qt::WA_TransparentForMouseEvents);
    volumeCover->hide();
    m_volumeCoverView = volumeCover;
    auto *fnCover = new KLayerView(this);
    fnCover->setBackgroundColor(withAlpha(Qt::black, 0.6));
    fnCover->setCornerRadius(4);
    fnCover->setAttribute(Qt::WA_TransparentForMouseEvents);
    fnCover->hide();
    m_fnCoverView = fnCover;

    // Starts as a child of the panel; showSuperKeyArea(false) moves it into the port picture.
    m_noChooseView = new DashedBox(this);
    m_abBgVidw = new DashedBox(this);
    m_abBgVidw->hide();
    m_abxyImg = new PortPictureView(QStringLiteral("Tallowin 113"), this);

    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { retranslate(); });
    setAccessibleName(L(QStringLiteral("键盘按键")));
    // Built by refresh() once the derived panel is complete.
    QMetaObject::invokeMethod(this, [this] {
        if (!m_keyPicture)
            refresh();
    }, Qt::QueuedConnection);
}

FunctionDownView::~FunctionDownView() = default;

// functionType is a public field, and assigning it directly leaves the visible parts as they were.
// This setter also applies the change.
void FunctionDownView::setFunctionType(FunctionType type)
{
    functionType = type;
    applyFunctionType();
}

// Null is accepted: tooltips then name no macro and no completion closure is installed. The
// closures are installed again because the completion slot belongs to the manager passed in.
void FunctionDownView::setMacroManager(PavlinMacroManager *macros)
{
    m_macros = macros;
    installHandlers();
}

// Selections and a chosen port are lost here, while functionType is kept and applied again at the
// end.
void FunctionDownView::refresh()
{
    retranslate();
    buildKeyPicture();
    installHandlers();
    applyFunctionType();
}

void FunctionDownView::retranslate()
{
    m_configShowLb->setText(L(QStringLiteral("按下配置键启用配置")));
    m_bottomShowLb->setText(L(QStringLiteral("按下超级按键，观察高亮识别接口")));
    m_tipLb->setText(QStringLiteral("··· ") + L(QStringLiteral("选择你要配置的超级按键")));
    m_tipNoChooseLb->setText(QStringLiteral("··· ") + L(QStringLiteral("选择超级按键接口")));
    for (QLabel *label : {m_configShowLb, m_bottomShowLb, m_tipLb, m_tipNoChooseLb})
        label->adjustSize();
    setAccessibleName(L(QStringLiteral("键盘按键")));
}

KeyLayoutTable FunctionDownView::layoutTable() const { return KeyLayoutTable::Standard; }

KeyLayoutInfo FunctionDownView::layoutOf(KeyConfig key) const { return keyLayoutInfo(layoutTable(), key); }

// Positions everything from fixed offsets, then creates one button per key. The port picture must
// have its geometry before showSuperKeyArea() runs, since the hint beside it is placed from that
// rectangle.
void FunctionDownView::buildKeyPicture()
{
    const bool pavlin = KDeviceManager::shared().connectedDevice == DeviceType::PavlinKeyBoard;
    if (m_keyPicture) {
        // The covers outlive the picture they sit on; its buttons do not.
        m_volumeCoverView->setParent(this);
        m_fnCoverView->setParent(this);
        // The list holds plain pointers to buttons owned by the picture, so it is emptied before
        // the picture deletes them.
        m_btnArrs.clear();
        delete m_keyPicture;
    }
    m_currentShownButton = nullptr;
    m_ss->hide();
    // Laid out afresh from the top, unscrolled.
    m_scroll->bar()->setValue(0);
    const QString image = pavlin ? KeyBoardType::shared().imgName : QStringLiteral("Saveth kb");
    m_keyPicture = new KeyPictureView(image, layoutTable(), this);
    m_abxyImg->setImageName(pavlin ? KeyBoardType::shared().abxyImg : QStringLiteral("Tallowin 113"));
    m_keyPicture->setGeometry(0, pictureTop, pictureWidth, pictureHeight);
    m_keyPicture->show();

    // The config key's hint: the marker, the label 20 above it and the line
    // between them.
    const QRect marker(172, 23, 32, 32);
    m_configCricle->setGeometry(marker);
    m_configShowLb->adjustSize();
    m_configShowLb->move(marker.center().x() - m_configShowLb->width() / 2, 0);
    // The label may be at most 23 - 5 = 18 high, which keeps it above the marker.
    m_configShowLb->resize(m_configShowLb->width(), std::min(m_configShowLb->height(), marker.top() - 5));
    // Leaves a gap of 5 below the label. A label 12 high ends at row 11, so the line starts at 17
    // and is 6 long; at the full 18 it would start at 23 and have length 0.
    const int lineTop = m_configShowLb->geometry().bottom() + 1 + 5;
    m_configLine->setGeometry(marker.center().x() - 1, lineTop, 3, std::max(0, marker.top() - lineTop));

    // The covers sit on the picture, over the volume knob and the Fn key.
    const bool uk = macroByKeyList();
    // Changing a widget's parent hides it in Qt, so both covers stay hidden until
    // applyFunctionType() shows the one for the current tab.
    m_volumeCoverView->setParent(m_keyPicture);
    // The radius is half the side, 16 of 32 or 14.5 of 29, which makes the cover a full circle.
    static_cast<KLayerView *>(m_volumeCoverView)->setCornerRadius(uk ? 16 : 14.5);
    m_volumeCoverView->setGeometry(uk ? QRect(60, 25, 32, 32) : QRect(61, 25, 29, 29));
    m_fnCoverView->setParent(m_keyPicture);
    // Measured from the right edge: 700 - 27 - 34 puts the cover at x = 639, leaving 27 pixels
    // beside it.
    m_fnCoverView->setGeometry(pictureWidth - 27 - 34, 64, 34, 34);

    const int bottomTop = pictureTop + pictureHeight + 25;
    m_bottomShowLb->adjustSize();
    m_bottomShowLb->setGeometry(0, bottomTop, std::max(m_bottomShowLb->width(), 300), 15);
    m_abxyImg->setGeometry(0, bottomTop + 15 + 15, portPictureWidth, portPictureHeight);
    m_abxyImg->show();

    showSuperKeyArea(false);
    m_ss->raise();

    m_btnArrs.clear();
    m_quorlArrs.clear();
    m_minitorabxyArrs.clear();
    clearStatus(m_abxyArrs);
    // The index refers to the old button list, so it goes back to "no key" and the ring is hidden
    // with it.
    m_focusIndex = -1;
    placeFocusRing();

    // The pad buttons live in the super-key area, which a rebuild keeps.
    for (CustomButton *old : m_abBgVidw->findChildren<CustomButton *>(Qt::FindDirectChildrenOnly))
        delete old;

    // The closures hold both the panel and the button weakly, so a call that arrives after either
    // is gone does nothing.
    QPointer<FunctionDownView> self(this);
    for (int i = 0; i < keyConfigCount; ++i) {
        const auto key = keyConfigAt(i);
        if (!key)
            continue;
        // The key and its layout entry are read with the same index i, so the catalogue and the
        // layout table must list their keys in the same order.
        const KeyLayoutInfo info = keyLayoutInfoAt(layoutTable(), i);
        // Pad keys become children of the super-key area and start hidden until their port is
        // chosen; the others sit on the keyboard picture and show at once. The frame in the table
        // is relative to whichever parent is used.
        const bool pad = quorlCases().contains(*key);
        auto *button = new CustomButton(pad ? m_abBgVidw : m_keyPicture);
        button->type = int(*key);
        button->status = false;
        QString name = info.label;
        // Legends write a space as "VV". A key without a legend is announced by its catalogue name
        // instead.
        name.replace(QStringLiteral("VV"), QStringLiteral(" "));
        button->setAccessibleName(name.isEmpty() ? keyConfigName(*key) : name);
        button->setGeometry(int(info.frame.x), int(info.frame.y), int(info.frame.width), int(info.frame.height));
        if (pad) {
            button->hide();
            m_quorlArrs.append(button);
        } else {
            button->show();
            m_btnArrs.append(button);
        }
        QPointer<CustomButton> guard(button);
        button->showHandle = [self, guard](KeyPicture::KeyCode code, bool entered) {
            if (self && guard)
                self->showKeyTip(KeyConfig(code), entered, guard);
        };
        button->clickHandle = [self, guard](KeyPicture::KeyCode code) {
            if (self && guard)
                self->selectKey(KeyConfig(code), guard);
        };
    }
    // New children are stacked on top of their siblings, so the covers are raised again after the
    // buttons have been added.
    m_fnCoverView->raise();
    m_volumeCoverView->raise();
    markAssignedKeys();
    buildSuperKeyCircles();
    m_scroll->laidOut();
}

void FunctionDownView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize can arrive before the constructor has created the scroller.
    if (!m_scroll)
        return;
    m_scroll->bar()->setValue(0);
    m_scroll->laidOut();
}

// The indicators are created before the port circles, which places the clickable circles above
// them. The dashed no-port box was put into the port picture earlier and therefore stays beneath
// both.
void FunctionDownView::buildSuperKeyCircles()
{
    qDeleteAll(m_abxyArrs);
    qDeleteAll(m_minitorabxyArrs);
    m_abxyArrs.clear();
    m_minitorabxyArrs.clear();
    const int lefts[] = {12, 59, 105, 152, 0};
    const QPoint shift = circleShift();
    const auto place = [&](KCricleButton *c, int t) {
        c->abxytype = t;
        c->status = false;
        // The "none" entry gets an empty rectangle: it exists and can carry a status, but takes no
        // room and cannot be hit by the pointer.
        if (t == noPort)
            c->setGeometry(lefts[t] + shift.x(), shift.y(), 0, 0);
        else
            c->setGeometry(lefts[t] + shift.x(), 66 + shift.y(), 30, 30);
        c->show();
    };
    for (int t = 0; t <= noPort; ++t) {
        auto *indicator = new KCricleButton(m_abxyImg);
        place(indicator, t);
        // The indicators only show live reports; clicks go to the port
        // circles above them.
        indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_minitorabxyArrs.append(indicator);
    }
    QPointer<FunctionDownView> self(this);
    const QStringList names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("Y"), {}};
    for (int t = 0; t <= noPort; ++t) {
        auto *circle = new KCricleButton(m_abxyImg);
        place(circle, t);
        circle->setAccessibleName(L(superKeyText) + u' ' + names.at(t));
        circle->abxyclickHandle = [self](int type) {
            if (self)
                self->selectSuperKeyPort(type);
        };
        m_abxyArrs.append(circle);
    }
}

// Sets visibility from functionType and m_portChosen alone, so it can be called repeatedly. The
// no-port box and the circles need no line of their own, being children of the port picture.
void FunctionDownView::applyFunctionType()
{
    const bool volume = functionType == FunctionType::volume;
    for (QWidget *w : {static_cast<QWidget *>(m_configLine), static_cast<QWidget *>(m_configCricle),
                       static_cast<QWidget *>(m_configShowLb), static_cast<QWidget *>(m_abxyImg),
                       static_cast<QWidget *>(m_bottomShowLb), static_cast<QWidget *>(m_fnCoverView)})
        w->setVisible(!volume);
    // The area and its hints belong to the port state shown.
    m_tipLb->setVisible(!volume && m_portChosen);
    m_abBgVidw->setVisible(!volume && m_portChosen);
    m_tipNoChooseLb->setVisible(!volume && !m_portChosen);
    m_volumeCoverView->setVisible(volume);
    // No tooltip belongs to the volume tab, and showKeyTip() ignores pointer leaves there, so a
    // tooltip still open has to be closed here.
    if (volume) {
        m_ss->hide();
        m_currentShownButton = nullptr;
    }
}

// Records the state and places the matching parts. It can run while the volume tab is active, so
// the parts that are children of the panel check functionType before showing.
void FunctionDownView::showSuperKeyArea(bool portChosen)
{
    m_portChosen = portChosen;
    // Read from the picture as it stands now, so whatever is placed beside it lines up with its
    // current position.
    const QRect port = m_abxyImg->geometry();
    if (!portChosen) {
        m_tipLb->hide();
        m_abBgVidw->hide();
        m_noChooseView->setParent(m_abxyImg);
        m_noChooseView->setGeometry(5, portPictureHeight - 5 - 45, portPictureWidth - 10, 45);
        m_noChooseView->show();
        m_tipNoChooseLb->adjustSize();
        m_tipNoChooseLb->move(port.right() + 1 + 10, port.center().y() - m_tipNoChooseLb->height() / 2);
        m_tipNoChooseLb->setVisible(functionType != FunctionType::volume);
        return;
    }
    m_noChooseView->hide();
    m_tipNoChooseLb->hide();
    // Unscrolled, this gives x = 196 + 15 = 211 and y = 466 + 20 = 486. The 200-wide area holds
    // two 80-pixel pads at 10 and 110, leaving 10 at each side and 20 between them.
    m_abBgVidw->setGeometry(port.right() + 1 + 15, m_bottomShowLb->geometry().bottom() + 1 + 20, 200, 100);
    // The two pads of the accessory, under their buttons.
    if (m_abBgVidw->findChildren<KImageView *>(Qt::FindDirectChildrenOnly).isEmpty()) {
        for (int left : {10, 110}) {
            auto *pad = new KImageView(QStringLiteral("Super_Normal"), m_abBgVidw);
            pad->setGeometry(left, 10, 80, 80);
            // The pad buttons already exist in this area, so each image goes to the bottom of the
            // stack or it would cover them. The images are created at the first port choice and
            // kept across rebuilds.
            pad->lower();
        }
    }
    m_abBgVidw->setVisible(functionType != FunctionType::volume);
    m_tipLb->adjustSize();
    const QRect area = m_abBgVidw->geometry();
    m_tipLb->move(area.right() + 1 + 10, area.center().y() - m_tipLb->height() / 2);
    m_tipLb->setVisible(functionType != FunctionType::volume);
}

void FunctionDownView::applyStatus(const QList<CustomButton *> &buttons, bool on)
{
    for (CustomButton *b : buttons)
        b->applyStatusSoon(on);
}

void FunctionDownView::clearStatus(const QList<KCricleButton *> &circles)
{
    for (KCricleButton *c : circles)
        c->applyStatusSoon(false);
}

// A key counts as assigned when it has an entry in either map, whatever the entry says. Marks are
// switched on here and not off, so a key that lost its assignment keeps its mark until a caller
// clears it.
void FunctionDownView::markAssignedKeys()
{
    const KeyClass &names = KeyClass::shared();
    QSet<int> assigned;
    for (auto it = names.keyValue.cbegin(); it != names.keyValue.cend(); ++it)
        assigned.insert(int(it.key()));
    for (auto it = names.macroKeyValue.cbegin(); it != names.macroKeyValue.cend(); ++it)
        assigned.insert(int(it.key()));
    for (CustomButton *b : m_btnArrs + m_quorlArrs)
        if (assigned.contains(b->type))
            b->applyStatusSoon(true);
}

void FunctionDownView::selectKey(KeyConfig key, CustomButton *button)
{
    if (functionType != FunctionType::key && functionType != FunctionType::macro)
        return;
    if (key == KeyConfig::k_Fn)
        return;
    // The number stored is the key's index in the current layout table, not the KeyConfig value.
    const int index = int(layoutOf(key).mapIndex);
    // Written before the slot is called, so its receiver already finds the index of the new key.
    KData::shared().keyCode = index;
    KData::shared().realKeyCode = index;
    debugLog() << QStringLiteral("按键索引: ") + QString::number(index);
    // The slot runs outside code that may delete the panel, so no member is touched afterwards
    // until the weak pointer has been checked.
    QPointer<FunctionDownView> self(this);
    KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, key);
    if (!self)
        return;
    for (CustomButton *b : m_btnArrs + m_quorlArrs)
        b->applyStatusSoon(b == button);
    markAssignedKeys();
    // Any key off the accessory ends the port choice. A pad key leaves its port open, so the
    // neighbouring pad can be picked next.
    if (!quorlCases().contains(key)) {
        showSuperKeyArea(false);
        clearStatus(m_abxyArrs);
        for (CustomButton *b : std::as_const(m_quorlArrs))
            b->hide();
    }
    emit keyChosen(key);
}

// Choosing a port changes just this panel: KData and the key-click slot stay untouched until a pad
// is clicked. The value for "none" still opens the area, with no pad button in it.
void FunctionDownView::selectSuperKeyPort(int type)
{
    for (CustomButton *b : std::as_const(m_quorlArrs))
        b->hide();
    if (type >= 0 && type < noPort) {
        for (KeyConfig pad : {quorlCases().at(2 * type), quorlCases().at(2 * type + 1)})
            if (CustomButton *b = buttonFor(pad))
                b->show();
    }
    for (KCricleButton *c : std::as_const(m_abxyArrs))
        c->applyStatusSoon(c->abxytype == type);
    // Pad marks are cleared and then restored for assigned pads, which drops a pad selected
    // earlier. A key selected on the keyboard picture keeps its mark.
    applyStatus(m_quorlArrs, false);
    showSuperKeyArea(true);
    markAssignedKeys();
}

// Maps a reported key to one port and one pad: bSlot2 lights indicator 1 and the button of
// k_SuperB_P2. A key not in the table changes nothing. The indicators follow the latest press,
// while a pad lit by an earlier press stays lit until a release arrives.
void FunctionDownView::highlightSuperKey(SuperFunctionKey key)
{
    struct Lit {
        SuperFunctionKey key;
        int port;
        KeyConfig pad;
    };
    static const Lit table[] = {
        {SuperFunctionKey::aSlot1, 0, KeyConfig::k_SuperA_P1}, {SuperFunctionKey::aSlot2, 0, KeyConfig::k_SuperA_P2},
        {SuperFunctionKey::bSlot1, 1, KeyConfig::k_SuperB_P1}, {SuperFunctionKey::bSlot2, 1, KeyConfig::k_SuperB_P2},
        {SuperFunctionKey::xSlot1, 2, KeyConfig::k_SuperX_P1}, {SuperFunctionKey::xSlot2, 2, KeyConfig::k_SuperX_P2},
        {SuperFunctionKey::ySlot1, 3, KeyConfig::k_SuperY_P1}, {SuperFunctionKey::ySlot2, 3, KeyConfig::k_SuperY_P2},
    };
    for (const Lit &lit : table) {
        if (lit.key != key)
            continue;
        for (KCricleButton *c : std::as_const(m_minitorabxyArrs))
            c->applyStatusSoon(c->abxytype == lit.port);
        if (CustomButton *b = buttonFor(lit.pad))
            b->applyStatusSoon(true);
        return;
    }
}

// Safe to repeat is not assumed of the slots' users: each call simply replaces the completion and
// super-key closures with ones that refer to this panel.
void FunctionDownView::installHandlers()
{
    QPointer<FunctionDownView> self(this);
    if (m_macros) {
        m_macros->handleMacroComplete = [self] {
            if (!self)
                return;
            self->applyStatus(self->m_btnArrs, false);
            self->markAssignedKeys();
        };
    }
    KeyManager::shared().handlerSuperKey = [self](SuperFunctionKey key, bool pressed) {
        if (!self)
            return;
        if (pressed) {
            self->highlightSuperKey(key);
            return;
        }
        // The indicators of all ports go dark on any release, whichever key was let go.
        self->clearStatus(self->m_minitorabxyArrs);
        self->applyStatus(self->m_quorlArrs, false);
    };
    KeyboardCallbacks::install(KeyboardCallbacks::refreshKeyPicture, this, [this] {
        applyStatus(m_btnArrs, false);
        applyStatus(m_quorlArrs, false);
        markAssignedKeys();
    });
}

// Returns nothing when the key carries no macro, and tipFor() then tries its next source. The
// symbol flag stays unset in these tips, so showing one leaves KeyClass's flag alone.
std::optional<FunctionDownView::TipLines> FunctionDownView::macroTip(const KeyLayoutInfo &info) const
{
    if (!m_macros)
        return std::nullopt;
    const int index = int(info.mapIndex);
    if (macroByKeyList()) {
        // The range check matters because the cast keeps only the low byte: index 260 would become
        // 4 and match a macro recorded for key 4.
        for (const MacroDataModel &m : std::as_const(m_macros->macroArrs))
            if (m.macroKeyCode.contains(quint8(index)) && index <= 0xFF)
                return TipLines{L(QStringLiteral("宏功能")), m.name, std::nullopt};
        return std::nullopt;
    }
    // The first macro entry for the key decides. Its mapping value is looked up among the
    // manager's macros, and if none has it the search ends without trying later entries.
    for (const KeyboardMapping &entry : KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings) {
        if (entry.mappingType != quint32(KeyboardMappingType::mappingMacro) || entry.keyCode != quint32(index))
            continue;
        for (const MacroDataModel &m : std::as_const(m_macros->macroArrs))
            if (m.mapping == qint64(entry.mapping))
                return TipLines{L(QStringLiteral("宏功能")), m.name, std::nullopt};
        return std::nullopt;
    }
    return std::nullopt;
}

// The order is the precedence: a macro hides an assigned name, and an assigned name hides the
// plain legend of the layout.
FunctionDownView::TipLines FunctionDownView::tipFor(KeyConfig key) const
{
    const KeyLayoutInfo info = layoutOf(key);
    if (auto macro = macroTip(info))
        return *macro;

    const auto named = KeyClass::shared().keyValue.constFind(key);
    if (named != KeyClass::shared().keyValue.cend())
        return KeyTipRules::named(*named, layoutTable());
    return KeyTipRules::plain(info, superKeyText);
}

void FunctionDownView::showKeyTip(KeyConfig key, bool entered, CustomButton *button)
{
    if (functionType != FunctionType::key && functionType != FunctionType::macro)
        return;
    if (!entered) {
        // Arrow keys can move the tooltip to another key while the pointer rests on this one, so a
        // leave from a key that no longer owns the tooltip must not hide it.
        if (m_currentShownButton == button) {
            m_ss->hide();
            m_currentShownButton = nullptr;
        }
        return;
    }
    m_currentShownButton = button;
    // Buttons sit in the picture and the tooltip in the panel, so the key's position is converted
    // to panel coordinates first.
    const QRect at(button->mapTo(this, QPoint(0, 0)), button->size());
    // Centred over the key with a gap of 8. A 40-pixel key at (100, 200) has its centre at x =
    // 119, which puts the tooltip at (43, 146).
    m_ss->setGeometry(at.center().x() - tipWidth / 2, at.top() - 8 - tipHeight, tipWidth, tipHeight);
    const TipLines tip = tipFor(key);
    // The flag is shared beyond this panel and is written only when the tip decides it.
    if (tip.symbol)
        KeyClass::shared().isSymbol = *tip.symbol;
    m_ss->setUpString(tip.upper);
    m_ss->setDownString(tip.lower);
    m_ss->setAccessibleDescription(tip.upper + u'\n' + tip.lower);
    m_ss->raise();
    m_ss->show();
}

// Searches keys and pads alike, including hidden pads. The result is null before the first build
// or when the key has no button, so callers check it.
CustomButton *FunctionDownView::buttonFor(KeyConfig key) const
{
    for (CustomButton *b : m_btnArrs + m_quorlArrs)
        if (b->type == int(key))
            return b;
    return nullptr;
}

// The index covers the keyboard picture's buttons and not the pads, so arrow keys do not reach the
// pads. The value -1 means that no key has been focused yet.
CustomButton *FunctionDownView::focusedButton() const
{
    return m_focusIndex >= 0 && m_focusIndex < m_btnArrs.size() ? m_btnArrs.at(m_focusIndex) : nullptr;
}

// Shows the same tooltip as the pointer would. In the volume tab the ring still moves, but
// showKeyTip() returns without showing anything.
void FunctionDownView::moveFocus(int step)
{
    if (m_btnArrs.isEmpty())
        return;
    m_focusIndex = steppedFocus(m_focusIndex, step, int(m_btnArrs.size()));
    placeFocusRing();
    if (CustomButton *b = focusedButton())
        showKeyTip(KeyConfig(b->type), true, b);
}

void FunctionDownView::placeFocusRing()
{
    // Created on first use as a child of the panel, so it survives the deletion of the picture and
    // can extend past the key's edges.
    if (!m_focusRing) {
        m_focusRing = new FocusRing(this);
        m_focusRing->setProperty(TabScroll::followsAnotherWidget(), true);
    }
    CustomButton *b = focusedButton();
    if (!b || !hasFocus()) {
        m_focusRing->hide();
        return;
    }
    // Two pixels larger on each side: a 40-pixel key gets a 44-pixel ring.
    m_focusRing->setGeometry(QRect(b->mapTo(this, QPoint(0, 0)), b->size()).adjusted(-2, -2, 2, 2));
    m_focusRing->show();
    m_focusRing->raise();
    // Raising the ring put it above the tooltip, so the tooltip is raised again.
    m_ss->raise();
}

void FunctionDownView::keyPressEvent(QKeyEvent *event)
{
    switch (keyPictureAction(event->key())) {
    case KeyPictureKey::next:
        return moveFocus(1);
    case KeyPictureKey::previous:
        return moveFocus(-1);
    case KeyPictureKey::pick:
        // Goes through selectKey() like a click, with the same checks for the tab and the Fn key.
        if (CustomButton *b = focusedButton())
            selectKey(KeyConfig(b->type), b);
        return;
    case KeyPictureKey::dismiss:
        m_ss->hide();
        m_currentShownButton = nullptr;
        return;
    case KeyPictureKey::none:
        // The base class ignores keys it does not use, which lets them travel on to the parent
        // widget.
        QWidget::keyPressEvent(event);
    }
}

void FunctionDownView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    placeFocusRing();
}

void FunctionDownView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // The ring is drawn only while the panel has focus, but m_focusIndex is kept, so it returns to
    // the same key afterwards.
    placeFocusRing();
}

void FunctionDownView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The panel can be shown before the queued call from the constructor runs. Building here makes
    // that later call find the picture and do nothing.
    if (!m_keyPicture)
        refresh();
    // The panel shown last serves the shared slots.
    installHandlers();
}

UKFunctionDownView::UKFunctionDownView(PavlinMacroManager *macros, QWidget *parent) : FunctionDownView(macros, parent)
{
}

// Read from the keyboard type on each call, so a changed edition takes effect on the picture at
// the next refresh().
KeyLayoutTable UKFunctionDownView::layoutTable() const { return layoutTableFor(KeyBoardType::shared().type); }

QPoint UKFunctionDownView::circleShift() const
{
    // The shift applies only while the keyboard is connected, the same condition under which
    // buildKeyPicture() takes the edition's own picture names.
    return KDeviceManager::shared().connectedDevice == DeviceType::PavlinKeyBoard ? QPoint(3, 3) : QPoint();
}
