/*
 * Draws a keyboard from its layout table, lays a clickable button on each key, and keeps tints,
 * tooltips, Fn covers and accessory cards in step with the stored assignments. A click goes
 * through selectKey() or selectAccessoryKey(), which record the choice in the shared KData and
 * KSaveKeyData objects before they call keyClickHandler and redo the tints. Accessory data flows
 * from readAccessoryBlock() through queryIndexes() to refreshAccessoryCards(), by way of a
 * KeyPictureData that may be absent. The constructor makes the fixed parts; build() then adds the
 * buttons and fills the callback slots.
 */
#include "keyboard/views/KeyboardKeyPicture.h"

#include "gamepad/views/TabScroll.h"

#include "device/KData.h"
#include "device/SDeviceType.h"
#include "keyboard/KeyAssignment.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "keyboard/views/SuperKeyEditor.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "kit/KeyPictureButtons.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QFontMetricsF>
#include <QPainter>
#include <QSet>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

constexpr quint32 shiftedSymbolBits = 0xE1;
constexpr int firstLoadMs = 1000;
constexpr int accessorySelectMs = 100;

const QString macroText = QStringLiteral("宏功能");
const QString symbolText = QStringLiteral("符号");
const QString disabledText = QStringLiteral("禁用");
const QString alphanumericText = QStringLiteral("字母数字");
const QString shortcutText = QStringLiteral("快捷键");
const QString lightShortcutText = QStringLiteral("灯光快捷键");

// An empty string counts as all digits, because the loop finds nothing against it.
bool allDigits(const QString &s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// This is a substring match, so a single character is found inside longer legends as well.
bool anyLabelContains(KeyLayoutTable table, const QString &text)
{
    for (int i = 0; i < keyConfigCount; ++i)
        if (keyLayoutInfoAt(table, i).label.contains(text))
            return true;
    return false;
}

QString mappingTypeTitle(KeyboardMappingType type)
{
    const auto key = keyboardMappingTypeTitle(quint32(type));
    return key ? L(*key) : QString();
}

// The key with HID usage `value`; none for values that are no byte.
std::optional<KeyConfig> keyOfUsage(quint32 value)
{
    // Without this check the cast to quint8 would wrap, and 0x104 would pass for the key with
    // usage 0x04.
    if (value > 0xFF)
        return std::nullopt;
    return keyConfigFromRaw(quint8(value));
}

// The keyboard artwork: every key of the 68-key table drawn as an outlined
// cap with its legend, under the key buttons that sit on the caps; the Fn
// layers are marked with their name. The edition's picture name is kept
// (the Fn layers are told by it) but no picture is loaded: a bundled
// drawing would not meet the key buttons.
class KeyboardArtwork : public KImageView
{
public:
    explicit KeyboardArtwork(QWidget *parent) : KImageView(parent)
    {
        setProperty("drawsItself", true);
        // The key buttons on the artwork take the pointer.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }

    void showArtwork(const QString &name)
    {
        setImageName(name);
        update();
    }

    KeyLayoutTable table = KeyLayoutTable::Default;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // A loaded image wins over the drawing below, which is used when only the name is known.
        if (hasImage())
            return KImageView::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x1C, 0x1C, 0x1C));
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
        // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it inside the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QString name = imageName();
        // The names come from artworkFor(), such as norrowkb_Fn_Main and norrowkb_Fn2_Main. The
        // underscore on both sides matters: a search for "_Fn" alone would also match the Fn2
        // name.
        const bool fn2 = name.contains(QStringLiteral("_Fn2_"));
        const bool fn = !fn2 && name.contains(QStringLiteral("_Fn_"));
        const QColor outline = fn || fn2 ? QColor(0x80, 0xD5, 0xFF) : QColor(0x66, 0x66, 0x66);
        drawKeyCaps(p, table, font(), outline);
        if (fn || fn2) {
            QFont big = font();
            big.setPixelSize(14);
            big.setBold(true);
            p.setFont(big);
            p.setPen(QColor(0x80, 0xD5, 0xFF));
            p.drawText(QRectF(rect()).adjusted(0, 4, -12, 0), Qt::AlignRight | Qt::AlignTop,
                       fn2 ? QStringLiteral("Fn2") : QStringLiteral("Fn"));
        }
    }
};

// A closure in a shared slot that serves one picture: it does nothing once
// the picture is gone, and the picture takes it out when it goes while the
// slot still holds it.
template <typename... Args>
struct PictureSlot {
    // guard turns null when the picture is destroyed, which stops calls through a leftover copy of
    // the closure. owner keeps the bare address for removeSlot() to compare and is not
    // dereferenced.
    QPointer<KeyboardKeyPicture> guard;
    const KeyboardKeyPicture *owner = nullptr;
    std::function<void(KeyboardKeyPicture *, Args...)> fn;
    void operator()(Args... args) const
    {
        if (guard)
            fn(guard.data(), args...);
    }
};

// std::type_identity_t keeps fn out of template deduction, so Args come from the slot alone and a
// plain lambda can be passed.
template <typename... Args>
void installSlot(std::function<void(Args...)> &slot, KeyboardKeyPicture *picture,
                 std::type_identity_t<std::function<void(KeyboardKeyPicture *, Args...)>> fn)
{
    slot = PictureSlot<Args...>{picture, picture, std::move(fn)};
}

// Clears the slot only if it still holds the closure this picture put there. If another picture or
// other code has filled it since, the type or the owner differs and the newer closure stays, so an
// old picture can go after its successor was installed.
template <typename... Args>
void removeSlot(std::function<void(Args...)> &slot, const KeyboardKeyPicture *picture)
{
    const auto *held = slot.template target<PictureSlot<Args...>>();
    if (held && held->owner == picture)
        slot = nullptr;
}

// A function-local static is made on first use, so a maker can be registered even during static
// initialisation.
KeyPictureData::Maker &registeredMaker()
{
    static KeyPictureData::Maker maker;
    return maker;
}

} // namespace

// Fits a legend in two steps: wrap it, then shrink the font. A legend whose widest line already
// fits comes back unchanged. Otherwise the wrapped text is taken only if its lines fit the height,
// and the font is then reduced to what the widest remaining line needs.
KeyLegend fitKeyLegend(const QString &legend, const QFont &font, const QSizeF &box)
{
    const QFontMetricsF fm(font);
    const auto widest = [](const QFontMetricsF &m, const QString &text) {
        qreal w = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            w = std::max(w, m.horizontalAdvance(line));
        return w;
    };
    KeyLegend out{legend, font};
    if (widest(fm, legend) > box.width()) {
        // Words go on one line while they fit; Chinese text, which has no
        // spaces, may break between its characters.
        const auto words = [&fm, &box](const QString &line) {
            QStringList out;
            for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const bool han = std::any_of(word.begin(), word.end(),
                                             [](QChar c) { return c.script() == QChar::Script_Han; });
                if (!han || fm.horizontalAdvance(word) <= box.width()) {
                    out << word;
                    continue;
                }
                QString piece;
                for (QChar c : word) {
                    // The isEmpty() test lets a character wider than the box form a piece by
                    // itself; without it an empty piece would be added in front.
                    if (!piece.isEmpty() && fm.horizontalAdvance(piece + c) > box.width()) {
                        out << piece;
                        piece.clear();
                    }
                    piece += c;
                }
                out << piece;
            }
            return out;
        };
        QStringList lines;
        // Each line of the legend is wrapped separately, so line breaks it already has are kept.
        for (const QString &line : legend.split(QLatin1Char('\n'))) {
            QString current;
            for (const QString &word : words(line)) {
                const QString longer = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                // A word too wide for the box still gets a line of its own, and the font step
                // below deals with its width.
                if (!current.isEmpty() && fm.horizontalAdvance(longer) > box.width()) {
                    lines << current;
                    current = word;
                } else {
                    current = longer;
                }
            }
            lines << current;
        }
        // When the wrapped lines are too tall, out.text stays the legend as given and only the
        // font size is left to adjust.
        if (fm.lineSpacing() * lines.size() <= box.height())
            out.text = lines.join(QLatin1Char('\n'));
    }
    const qreal need = widest(fm, out.text);
    // With a 9-pixel font and a box 30 wide, a line needing 40 gives floor(9 * 30 / 40) = 6. One
    // needing 60 would give 4 and is held at the minimum of 6, so it can still overhang. A font
    // set in points reports a pixel size of -1 and is returned at its own size.
    if (need > box.width() && font.pixelSize() > 0)
        out.font.setPixelSize(std::max(6, int(std::floor(font.pixelSize() * box.width() / need))));
    return out;
}

QString keyCapLegend(KeyLayoutTable table, int index)
{
    const KeyLayoutInfo info = keyLayoutInfoAt(table, index);
    // A key with this catalogue label takes its legend from the catalogue, the translated word
    // over its extra text, instead of from the layout table. The range check comes first because
    // the catalogue is indexed directly.
    if (index >= 0 && index < keyConfigCount
        && qstrcmp(keyCatalogue().at(std::size_t(index)).label, "超级按键") == 0)
        return L(QStringLiteral("超级键")) + QLatin1Char('\n') + QString::fromUtf8(keyCatalogue().at(std::size_t(index)).extra);
    // "VV" marks a line break in the layout legends; the button names turn it into a space and the
    // tooltips split at it.
    QString legend = info.label;
    legend.replace(QStringLiteral("VV"), QStringLiteral("\n"));
    return legend;
}

// The margin is 3 at each side and 2 at top and bottom: a 40 by 40 frame at (10, 20) gives a 34 by
// 36 box at (13, 22).
QRectF keyLegendBox(const KeyFrame &frame)
{
    return QRectF(frame.x + 3, frame.y + 2, frame.width - 6, frame.height - 4);
}

void drawKeyCaps(QPainter &p, KeyLayoutTable table, const QFont &font, const QColor &outline,
                 const std::function<bool(KeyConfig)> &skip)
{
    QFont f = font;
    // The size is set in pixels because fitKeyLegend() shrinks only fonts that have a pixel size.
    f.setPixelSize(9);
    p.setFont(f);
    for (int i = 0; i < keyConfigCount; ++i) {
        const auto key = keyConfigAt(i);
        // A key for which skip returns true is left out altogether, cap and legend; an empty skip
        // draws them all.
        if (!key || (skip && skip(*key)))
            continue;
        const KeyLayoutInfo info = keyLayoutInfoAt(table, i);
        if (info.frame.isNull())
            continue;
        const QRectF r(info.frame.x + 2, info.frame.y + 2, info.frame.width - 4, info.frame.height - 4);
        p.setPen(QPen(outline, 1));
        p.setBrush(QColor(0x2B, 0x2B, 0x2B));
        p.drawRoundedRect(r, 4, 4);
        p.setPen(QColor(0xE6, 0xE6, 0xE6));
        const QRectF box = keyLegendBox(info.frame);
        const KeyLegend fitted = fitKeyLegend(keyCapLegend(table, i), f, box.size());
        p.setFont(fitted.font);
        p.drawText(box, Qt::AlignCenter, fitted.text);
        // Goes back to the common size, so a font shrunk for one legend does not stay on the
        // painter.
        p.setFont(f);
    }
}

// The arrows step through the list of buttons, which follows table order, so Down goes to the next
// button and not to the key lying below.
KeyPictureKey keyPictureAction(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        return KeyPictureKey::next;
    case Qt::Key_Left:
    case Qt::Key_Up:
        return KeyPictureKey::previous;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyPictureKey::pick;
    case Qt::Key_Escape:
        return KeyPictureKey::dismiss;
    default:
        return KeyPictureKey::none;
    }
}

// Wraps at both ends: with 5 buttons, index 0 and step -1 give (-1 % 5 + 5) % 5 = 4, and index 4
// and step 1 give 0. Adding count is needed because % keeps the sign in C++. A negative index
// means nothing is focused yet and leads to 0 in either direction; an empty list gives -1.
int steppedFocus(int index, int step, int count)
{
    if (count <= 0)
        return -1;
    return index < 0 ? 0 : ((index + step) % count + count) % count;
}

// --- Hover texts ---------------------------------------------------------------

QString KeyTipRules::lastPart(const QString &text) { return text.split(QStringLiteral("VV")).constLast(); }

// Works out the category line for a key that has a stored name. The tests run from the most
// specific to the loosest and the first hit decides: the two markers, digits, the legends of the
// layout, shortcut titles, light shortcut titles. A name that matches none of them is shown as a
// symbol.
KeyTip KeyTipRules::named(const QString &name, KeyLayoutTable table)
{
    if (name.contains(QStringLiteral("shiftCLick"))) {
        // "shiftCLick!" becomes "!", and the tip asks for symbol mode. The other results leave
        // symbol unset, so showTip() does not touch the shared flag for them.
        QString symbol = name;
        symbol.remove(QStringLiteral("shiftCLick"));
        return {anyLabelContains(table, symbol) ? L(symbolText) : QString(), symbol, true};
    }
    if (name.contains(QStringLiteral("disable")))
        return {L(disabledText), QString(), std::nullopt};
    KeyTip tip{QString(), lastPart(name), std::nullopt};
    // Digits are settled before the legend search, whose substring match would let "1" hit a
    // legend such as "F1".
    if (allDigits(name)) {
        tip.upper = L(alphanumericText);
        return tip;
    }
    for (int i = 0; i < keyConfigCount; ++i) {
        const KeyLayoutInfo other = keyLayoutInfoAt(table, i);
        if (other.label.contains(name)) {
            // Only the first key carrying the name decides.
            tip.upper = KeyPanelRules::categoryTitle(other.keyType);
            break;
        }
    }
    // A match whose category has no title leaves upper empty, so the search goes on with the
    // shortcut tables.
    if (!tip.upper.isEmpty())
        return tip;
    for (int i = 0; i < combineKeyCount; ++i) {
        const QString title = combineKeyTitle(CombineKey(i));
        if (!title.isEmpty() && title == name) {
            tip.upper = L(shortcutText);
            return tip;
        }
    }
    for (int i = 0; i < lightShortKeyCount; ++i) {
        if (lightShortKeyTitle(LightShortKey(i)) == name) {
            tip.upper = L(lightShortcutText);
            return tip;
        }
    }
    tip.upper = L(symbolText);
    return tip;
}

KeyTip KeyTipRules::plain(const KeyLayoutInfo &info, const QString &hiddenWord)
{
    KeyTip tip{QString(), lastPart(info.label), false};
    // keyType is a set of bits, so the order of this list decides: a key with several of them is
    // titled by the one that stands first here.
    for (qint64 bit : {KeyType::defaultKeys, KeyType::alphanumericKeys, KeyType::functionKeys, KeyType::numpadKeys,
                       KeyType::navigationKeys, KeyType::modifierKeys, KeyType::symbolKeys, KeyType::mouseFunctions,
                       KeyType::shortcuts, KeyType::disabledKeys}) {
        if (info.keyType & bit) {
            tip.upper = KeyPanelRules::categoryTitle(bit);
            break;
        }
    }
    // The isEmpty() test is needed because every string contains the empty one, which would clear
    // each legend.
    if (!hiddenWord.isEmpty() && tip.lower.contains(L(hiddenWord)))
        tip.lower.clear();
    return tip;
}

// --- Data layer registry --------------------------------------------------------

void KeyPictureData::registerMaker(Maker maker) { registeredMaker() = std::move(maker); }

// Gives null when no maker was registered; the picture then still draws itself and takes clicks,
// but has no macros or accessory records.
std::unique_ptr<KeyPictureData> KeyPictureData::make(DeviceHub *hub)
{
    const Maker &maker = registeredMaker();
    return maker ? maker(hub) : nullptr;
}

// --- The picture ------------------------------------------------------------------

KeyboardKeyPicture::KeyboardKeyPicture(DeviceHub *hub, QWidget *parent)
    : KeyboardKeyPicture(KeyPictureData::make(hub), KeyLayoutTable::Default, parent)
{
}

KeyboardKeyPicture::KeyboardKeyPicture(std::unique_ptr<KeyPictureData> data, KeyLayoutTable layout, QWidget *parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_layout(layout)
{
    // Lets the picture take the focus by click and by Tab, which keyPressEvent() needs to receive
    // the arrow keys.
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

    m_keyImg = new KeyboardArtwork(this);
    static_cast<KeyboardArtwork *>(m_keyImg)->table = m_layout;
    m_configShowLb = STrevelKbDownView::makeConfigKeyHintLabel();
    m_configShowLb->setParent(this);
    m_configLine = new KLayerView(this);
    m_configLine->setBackgroundColor(QColor(0xDB, 0x9B, 0x34));
    m_configLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The circle is a child of the artwork while the hint label and the line belong to the picture
    // itself, so placeParts() adds the artwork's offset for those two only.
    m_configCricle = new KImageView(QStringLiteral("Tisp_Activity"), m_keyImg);
    m_configCricle->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_volumeCoverView = STrevelKbDownView::makeHighlightView();
    m_volumeCoverView->setParent(m_keyImg);
    m_volumeCoverView->hide();
    m_fnCoverView = STrevelKbDownView::makeCoverView();
    m_fnCoverView->setParent(m_keyImg);
    m_fn2CoverView = STrevelKbDownView::makeCoverView();
    m_fn2CoverView->setParent(m_keyImg);
    // The covers are raised over the key buttons, so they must let the pointer through to any
    // button they overlap.
    for (QWidget *cover : {m_volumeCoverView, m_fnCoverView, m_fn2CoverView})
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { retranslate(); });
}

KeyboardKeyPicture::~KeyboardKeyPicture()
{
    removeSlot(KeyManager::shared().handlerSuperKey, this);
    removeSlot(KeyStateManager::shared().handlerQuorlKeyCLickEvent, this);
    removeSlot(KeyboardCallbacks::refreshKeyPicture, this);
    if (m_data)
        removeSlot(m_data->macroCompleteSlot(), this);
}

void KeyboardKeyPicture::build()
{
    m_keyImg->setGeometry(0, pictureTop, pictureWidth, pictureHeight);
    static_cast<KeyboardArtwork *>(m_keyImg)->showArtwork(KeyBoardType::shared().imgName);
    buildKeyButtons();
    placeParts();
    retranslate();
    installHandlers();
    // Has to follow placeParts(), because the Fn cover is shown only if its geometry is not empty.
    updateForFunctionType();
    markAssignedKeys(true);
}

// Read afresh on each call, so positions and picture names follow the shared device type as it is
// at that moment. Zero selects the norrowkb_ pictures, anything else the dorselkb_ ones.
int KeyboardKeyPicture::edition() const { return SDeviceType::shared().currentNumber; }

QRect KeyboardKeyPicture::fnCoverFrame(KeyLayoutTable table, KeyConfig key)
{
    const KeyFrame frame = keyLayoutInfo(table, key).frame;
    // The empty rectangle tells placeParts() and the visibility checks that this layout has no
    // such key to cover.
    if (frame.isNull())
        return {};
    // The key cap as drawKeyCaps draws it, and a point around it.
    return QRectF(frame.x + 1, frame.y + 1, frame.width - 2, frame.height - 2).toAlignedRect();
}

// Makes the button larger than its key and drops fractions first: a 40 by 40 frame at (10.5, 20)
// gives a 45 by 44 button at (10, 18) for edition 0 and at (9, 17) for the others.
QRect KeyboardKeyPicture::keyButtonFrame(const KeyFrame &frame, int edition)
{
    const int x = int(frame.x) - (edition != 0 ? 1 : 0);
    const int y = int(frame.y) - (edition != 0 ? 3 : 2);
    return {x, y, int(frame.width) + 5, int(frame.height) + 4};
}

void KeyboardKeyPicture::buildKeyButtons()
{
    qDeleteAll(m_btnArrs);
    m_btnArrs.clear();
    // The focus index counts into the list just emptied, so it cannot be carried over to the new
    // buttons.
    m_focusIndex = -1;
    QPointer<KeyboardKeyPicture> self(this);
    for (int i = 0; i < keyConfigCount; ++i) {
        const auto key = keyConfigAt(i);
        // The Fn keys lie under their covers; the pad keys and k_None have
        // no frame in the table.
        if (!key || *key == KeyConfig::k_Fn || *key == KeyConfig::k_Fn2 || *key == KeyConfig::k_None)
            continue;
        const KeyLayoutInfo info = keyLayoutInfoAt(m_layout, i);
        if (info.frame.isNull())
            continue;
        auto *button = new KNorrowKBCustomButton(m_keyImg);
        // type carries the KeyConfig value, which the tints, buttonFor() and the arrow keys use to
        // get from a button back to its key.
        button->type = int(*key);
        button->status = false;
        QString name = info.label;
        name.replace(QStringLiteral("VV"), QStringLiteral(" "));
        button->setAccessibleName(name.isEmpty() ? keyConfigName(*key) : name);
        button->setGeometry(keyButtonFrame(info.frame, edition()));
        button->show();
        QPointer<KNorrowKBCustomButton> guard(button);
        // The handler passes its own button along, so the tooltip can be placed over it and later
        // be hidden only by the button that owns it.
        button->showHandle = [self, guard](KeyPicture::KeyCode code, bool entered) {
            if (self && guard)
                self->showKeyTooltip(KeyConfig(code), entered, guard);
        };
        button->clickHandle = [self](KeyPicture::KeyCode code) {
            if (self)
                self->selectKey(KeyConfig(code));
        };
        m_btnArrs.append(button);
    }
    // New children stack above their older siblings, so the covers have to be raised again after
    // every rebuild.
    for (QWidget *cover : {m_volumeCoverView, m_fnCoverView, m_fn2CoverView})
        cover->raise();
    passWheelsOn();
}

void KeyboardKeyPicture::passWheelsOn()
{
    // A key's button keeps its presses to itself (no propagation), and so
    // its wheel turns too: they are handed to the picture, which scrolls.
    // The artwork's own are handed over too, whoever sends them.
    m_keyImg->installEventFilter(this);
    // Called again after the cards are refreshed, to reach buttons that did not exist before.
    // Installing the same filter twice on a widget does not double it, as Qt only moves it to the
    // front.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->testAttribute(Qt::WA_NoMousePropagation))
            w->installEventFilter(this);
}

bool KeyboardKeyPicture::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && watched != this && watched->isWidgetType()) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // The position is mapped anew because the original event carries coordinates of the widget
        // it was sent to. Returning true afterwards keeps that widget from handling the same turn
        // as well.
        QWheelEvent onPicture(mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                              wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                              wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(this, &onPicture);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void KeyboardKeyPicture::placeParts()
{
    // Centred, but clear of the scroll bar's place at the right edge.
    const int left = centredArtwork()
        ? std::max(0, std::min((width() - pictureWidth) / 2, width() - pictureWidth - scrollBarRoom))
        : 0;
    m_keyImg->move(left, pictureTop);
    const bool dorsel = edition() != 0;
    m_volumeCoverView->setGeometry(74, 27, 32, 32);
    if (m_layout == KeyLayoutTable::Default) {
        // Placed on the 68-key artwork's Fn keys.
        m_fnCoverView->setGeometry(dorsel ? 431 : 433, 234, 39, 39);
        m_fn2CoverView->setGeometry(dorsel ? 636 : 637, dorsel ? 71 : 72, 38, 38);
    } else {
        // Any other picture is drawn from its layout: the cover lies on the
        // Fn key drawn there, and a layout without a second Fn key has no
        // second cover.
        m_fnCoverView->setGeometry(fnCoverFrame(m_layout, KeyConfig::k_Fn));
        m_fn2CoverView->setGeometry(fnCoverFrame(m_layout, KeyConfig::k_Fn2));
        // updateForFunctionType() and showFnLayer() repeat this geometry test before they show a
        // cover, so one without a key stays hidden.
        for (QWidget *cover : {m_fnCoverView, m_fn2CoverView})
            if (cover->geometry().isEmpty())
                cover->hide();
    }

    const QRect circle(191, 28, 29, 29);
    m_configCricle->setGeometry(circle);
    const int centreX = left + circle.x() + circle.width() / 2;
    // The hint's width depends on its text and font, which is why retranslate() and a font change
    // lead back here. Its natural width is needed to centre it over the circle.
    m_configShowLb->adjustSize();
    const int hintWidth = m_configShowLb->width();
    const int hintBottom = pictureTop - 20;
    m_configShowLb->setGeometry(centreX - hintWidth / 2, hintBottom - 20, hintWidth, 20);
    const int lineTop = hintBottom + 5;
    // The line runs from 5 below the hint to the top of the circle: the hint ends at pictureTop -
    // 20 and the circle starts at pictureTop + 28, which leaves a height of 43.
    m_configLine->setGeometry(centreX - 1, lineTop, 3, pictureTop + circle.y() - lineTop);

    const int cardTop = pictureTop + pictureHeight + cardGap;
    // Does nothing until ensureAccessoryCards() has made the cards, which then calls placeParts()
    // itself.
    for (int i = 0; i < m_keyViews.size(); ++i)
        m_keyViews.at(i)->setGeometry(i * cardPitch, cardTop, cardWidth, cardHeight);
    m_scroll->laidOut();
}

void KeyboardKeyPicture::retranslate()
{
    // The text has to be set before placeParts(), which measures the label.
    m_configShowLb->setText(L(QStringLiteral("按下配置键启用配置")));
    setAccessibleName(L(QStringLiteral("键盘按键")));
    placeParts();
}

void KeyboardKeyPicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

void KeyboardKeyPicture::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        placeParts();
}

void KeyboardKeyPicture::updateForFunctionType()
{
    const bool volume = functionType == FunctionType::volume;
    for (QWidget *w : {static_cast<QWidget *>(m_configLine), static_cast<QWidget *>(m_configCricle),
                       static_cast<QWidget *>(m_configShowLb)})
        w->setVisible(!volume);
    m_fnCoverView->setVisible(!volume && !m_fnCoverView->geometry().isEmpty());
    m_volumeCoverView->setVisible(volume);
    // On these tabs showKeyTooltip() returns before it looks at leave events, so a key tooltip
    // still up from the previous tab would not be taken down by its own button.
    if (functionType != FunctionType::key && functionType != FunctionType::macro) {
        m_ss->hide();
        m_tipOwner = nullptr;
    }
}

// The slots are shared by all pictures, so the one that installs last is served. Each closure goes
// through a guarded pointer, since a slot may be called after its picture has gone.
void KeyboardKeyPicture::installHandlers()
{
    using Self = KeyboardKeyPicture;
    installSlot(KeyManager::shared().handlerSuperKey, this,
                                        [](Self *p, SuperFunctionKey key, bool pressed) { p->showFnLayer(key, pressed); });
    installSlot(KeyStateManager::shared().handlerQuorlKeyCLickEvent, this,
                               [](Self *p, int accessory, int number, int state) {
                                   p->showAccessoryPress(accessory, number, state);
                               });
    installSlot(KeyboardCallbacks::refreshKeyPicture, this, [](Self *p) { p->refreshRequested(); });
    if (!m_data)
        return;
    installSlot(m_data->macroCompleteSlot(), this, [](Self *p) {
        p->setButtonsTinted(false);
        p->markAssignedKeys(true);
    });
    QPointer<KeyboardKeyPicture> self(this);
    m_data->onAccessoryNotice(this, [self](const QByteArray &payload) {
        if (!self)
            return;
        // Only the header of the notice is checked; the records themselves are not taken from it
        // but read again as a whole block.
        if (!parseQuorlInfoHeader(payload)) {
            debugLog() << QStringLiteral("Failed ");
            return;
        }
        self->readAccessoryBlock();
    });
}

// --- Tints ----------------------------------------------------------------------------

void KeyboardKeyPicture::setButtonsTinted(bool on)
{
    for (KNorrowKBCustomButton *b : std::as_const(m_btnArrs))
        b->applyStatusSoon(on);
}

// Tints every key that has a stored name or a macro mapping. It only switches tints on, so a
// caller that wants stale ones gone has to clear them first with setButtonsTinted(false) or by
// setting each button.
void KeyboardKeyPicture::markAssignedKeys(bool cards)
{
    QSet<int> codes;
    const KeyClass &names = KeyClass::shared();
    for (auto it = names.keyValue.cbegin(); it != names.keyValue.cend(); ++it)
        codes.insert(int(it.key()));
    for (const KeyboardMapping &entry : KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings)
        if (entry.mappingType == quint32(KeyboardMappingType::mappingMacro))
            codes.insert(int(entry.keyCode));
    for (KNorrowKBCustomButton *b : std::as_const(m_btnArrs))
        if (codes.contains(b->type))
            b->applyStatusSoon(true);
    if (cards) {
        QPointer<KeyboardKeyPicture> self(this);
        // Queued, so the cards are configured again only after the current handler has returned to
        // the event loop.
        QMetaObject::invokeMethod(this, [self] {
            if (self)
                self->refreshAccessoryCards();
        }, Qt::QueuedConnection);
    }
}

void KeyboardKeyPicture::refreshRequested()
{
    setButtonsTinted(false);
    markAssignedKeys(true);
    // While the flag is set a request only redoes tints and cards. The flag falls 1000 ms after
    // the first request, and from then on each request also reads the accessory block.
    if (m_isFirstLoad) {
        QPointer<KeyboardKeyPicture> self(this);
        Scheduler *s = m_data ? m_data->scheduler() : Scheduler::instance();
        s->schedule(firstLoadMs, [self] {
            if (self)
                self->m_isFirstLoad = false;
        }, this);
        return;
    }
    readAccessoryBlock();
}

// --- Keys ---------------------------------------------------------------------------------

KNorrowKBCustomButton *KeyboardKeyPicture::buttonFor(KeyConfig key) const
{
    // Keys that buildKeyButtons() leaves out, such as the Fn keys, have no button and give null.
    for (KNorrowKBCustomButton *b : m_btnArrs)
        if (b->type == int(key))
            return b;
    return nullptr;
}

// A macro mapping comes first, then a stored name, then the plain legend of the layout. Only the
// first macro entry for the key is looked at, and if its macro is not in the store the later texts
// are used.
KeyTip KeyboardKeyPicture::tipFor(KeyConfig key) const
{
    const quint32 usage = quint32(key);
    for (const KeyboardMapping &entry : KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings) {
        if (entry.mappingType != quint32(KeyboardMappingType::mappingMacro) || entry.keyCode != usage)
            continue;
        if (m_data) {
            for (const MacroDataModel &m : m_data->macros())
                if (m.mapping == qint64(entry.mapping))
                    return {L(macroText), m.name, std::nullopt};
        }
        break;
    }
    const auto named = KeyClass::shared().keyValue.constFind(key);
    if (named != KeyClass::shared().keyValue.cend())
        return KeyTipRules::named(*named, m_layout);
    return KeyTipRules::plain(keyLayoutInfo(m_layout, key), hiddenLegendWord());
}

void KeyboardKeyPicture::hideTooltipOf(QWidget *button)
{
    // When the pointer moves to a neighbour, its enter event may have taken the tooltip over
    // before this leave event arrives; the late one must not hide the new tip.
    if (m_tipOwner != button)
        return;
    m_ss->hide();
    m_tipOwner = nullptr;
}

void KeyboardKeyPicture::showTip(const KeyTip &tip)
{
    // Symbol mode is a shared flag with three cases here: true and false set it, while an unset
    // value leaves it as it is.
    if (tip.symbol)
        KeyClass::shared().isSymbol = *tip.symbol;
    if (tip.keepTexts)
        return;
    m_ss->setUpString(tip.upper);
    m_ss->setDownString(tip.lower);
    m_ss->setAccessibleDescription(tip.upper + u'\n' + tip.lower);
}

void KeyboardKeyPicture::placeTooltipOver(QWidget *button)
{
    m_tipOwner = button;
    const QRect at(button->mapTo(this, QPoint(0, 0)), button->size());
    // A tip wider than its key overhangs equally on both sides: if tipWidth were 120, a key 40
    // wide at x = 100 would put it at 100 + (40 - 120) / 2 = 60. Its lower edge is 8 above the
    // key.
    m_ss->setGeometry(at.x() + (at.width() - tipWidth) / 2, at.top() - 8 - tipHeight, tipWidth, tipHeight);
    m_ss->raise();
    m_ss->show();
}

void KeyboardKeyPicture::showKeyTooltip(KeyConfig key, bool entered, QWidget *button)
{
    if (functionType != FunctionType::key && functionType != FunctionType::macro)
        return;
    if (!entered)
        return hideTooltipOf(button);
    placeTooltipOver(button);
    showTip(tipFor(key));
}

void KeyboardKeyPicture::selectKey(KeyConfig key)
{
    if (functionType != FunctionType::key && functionType != FunctionType::macro)
        return;
    const KeyLayoutInfo info = keyLayoutInfo(m_layout, key);
    debugLog() << QStringLiteral("按键值 = ") + QString::number(int(info.mapIndex));
    // keyCode takes the map index from the layout table and realKeyCode the KeyConfig value; the
    // two numberings must not be mixed up.
    KData::shared().keyCode = int(info.mapIndex);
    KData::shared().realKeyCode = int(key);
    // Drops an earlier accessory choice, and does so before keyClickHandler runs, so that code
    // called from there finds a keyboard key selected.
    KSaveKeyData::shared().quorlKeyInfo = {false, 0, 0, QUORL_KEYBOARD_MAPPING_INFO{}};
    QPointer<KeyboardKeyPicture> self(this);
    KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, key);
    // The handler can run arbitrary code, including code that deletes this picture, so no member
    // may be touched before this check.
    if (!self)
        return;
    // This leaves the tint on the picked key alone; markAssignedKeys() below then puts it back on
    // the assigned ones.
    for (KNorrowKBCustomButton *b : std::as_const(m_btnArrs))
        b->applyStatusSoon(b->type == int(key));
    markAssignedKeys(true);
    refreshAccessoryCards();
}

// --- Fn layer -----------------------------------------------------------------------------

QString KeyboardKeyPicture::artworkFor(SuperFunctionKey key, bool pressed, int edition, const QString &normal)
{
    const QString prefix = edition != 0 ? QStringLiteral("dorselkb_") : QStringLiteral("norrowkb_");
    if (pressed && key == SuperFunctionKey::Fn)
        return prefix + QStringLiteral("Fn_Main");
    if (pressed && key == SuperFunctionKey::Fn2)
        return prefix + QStringLiteral("Fn2_Main");
    // Releasing either Fn key ends here with the normal picture, even if the other one is still
    // held.
    return normal;
}

void KeyboardKeyPicture::showFnLayer(SuperFunctionKey key, bool pressed)
{
    const QString normal = KeyBoardType::shared().imgName;
    const QString image = artworkFor(key, pressed, edition(), normal);
    // Without the picture in the resources the artwork draws the layer itself.
    const bool layer = image != normal;
    QPointer<KeyboardKeyPicture> self(this);
    // The picture name is settled at once but applied from the event loop, and the tab and cover
    // geometry are read only then. A tab change in between is therefore respected.
    QMetaObject::invokeMethod(this, [self, image, layer] {
        if (!self)
            return;
        static_cast<KeyboardArtwork *>(self->m_keyImg)->showArtwork(image);
        self->m_fnCoverView->setVisible(!layer && self->functionType != FunctionType::volume
                                        && !self->m_fnCoverView->geometry().isEmpty());
        self->m_fn2CoverView->setVisible(!layer && !self->m_fn2CoverView->geometry().isEmpty());
    }, Qt::QueuedConnection);
}

// --- Accessory cards ------------------------------------------------------------------------

QList<QUORL_KEYBOARD_MAPPING_INFO> KeyboardKeyPicture::cardRecords(const QList<QUORL_KEYBOARD_MAPPING_INFO> &records)
{
    QList<QUORL_KEYBOARD_MAPPING_INFO> bound;
    for (const QUORL_KEYBOARD_MAPPING_INFO &r : records) {
        // Records with one of these four uuids are taken as unused. From uuids 0, 5, 0xFFFFFFFF
        // and 9 only 5 and 9 remain.
        if (r.uuid == 0 || r.uuid == 0xFFFFFFFFu || r.uuid == 0xFFFFFF00u || r.uuid == 0xFFFF00FFu)
            continue;
        bound.append(r);
    }
    // Sorted before the cut below, so when there are more records than cards this order decides
    // which ones are shown.
    STrevelKbDownView::sortConnectedFirst(bound);
    // Blank records fill the rest, so the result has exactly cardCount entries and
    // refreshAccessoryCards() can index it without a check.
    while (bound.size() < cardCount)
        bound.append(QUORL_KEYBOARD_MAPPING_INFO{});
    return bound.mid(0, cardCount);
}

void KeyboardKeyPicture::ensureAccessoryCards()
{
    // The cards are made on the first refresh and reused afterwards, with configure() giving them
    // new contents.
    if (!m_keyViews.isEmpty())
        return;
    QPointer<KeyboardKeyPicture> self(this);
    for (int i = 0; i < cardCount; ++i) {
        auto *card = new CustomSuperKeyView(this);
        card->clickHandle = [self](KeyConfig key, CustomQuorl *b, const QUORL_KEYBOARD_MAPPING_INFO &r, int n) {
            if (self)
                self->selectAccessoryKey(key, b, r, n);
        };
        card->showHandle = [self](KeyConfig, CustomQuorl *b, const QUORL_KEYBOARD_MAPPING_INFO &r, int n,
                                  bool entered) {
            if (self)
                self->showAccessoryKeyTooltip(b, r, n, entered);
        };
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        card->show();
        m_keyViews.append(card);
    }
    placeParts();
    // The new cards stack above the tooltip, which would otherwise disappear behind them.
    m_ss->raise();
}

void KeyboardKeyPicture::refreshAccessoryCards()
{
    ensureAccessoryCards();
    const auto records = cardRecords(m_data ? m_data->accessoryRecords() : KeyPictureData::Records{});
    for (int i = 0; i < cardCount; ++i) {
        const QUORL_KEYBOARD_MAPPING_INFO &r = records.at(i);
        const int kind = quorlDeviceKindForType(r.DeviceType);
        // Kind 8 is shown as an empty card whatever its key count says.
        const SuperKeyType type = kind == 8 ? SuperKeyType::none : superKeyTypeForDevice(r.KeyCount, kind);
        m_keyViews.at(i)->configure(type, r, QString::number(i + 1));
    }
    passWheelsOn();
}

void KeyboardKeyPicture::queryIndexes(const QList<QUORL_KEYBOARD_MAPPING_INFO> &records,
                                      std::function<void(bool)> answered)
{
    // Without a data layer the cards are only redrawn, and answered is not called.
    if (!m_data)
        return refreshAccessoryCards();
    QList<quint32> uuids;
    for (const QUORL_KEYBOARD_MAPPING_INFO &r : records)
        uuids.append(r.uuid);
    QPointer<KeyboardKeyPicture> self(this);
    // The records the question was built from travel with the closure, since the stored list may
    // have been replaced by the time the reply comes. answered hears whether there was a reply
    // before the indexes are applied.
    m_data->requestIndexes(uuids, [self, records, answered](std::optional<QByteArray> reply) {
        if (!self || !self->m_data)
            return;
        if (answered)
            answered(reply.has_value());
        // A failed query answers nothing: the records keep their indexes.
        STrevelKbDownView::applyKeyData(reply.value_or(QByteArray()), records, self->m_data->accessoryRecords(),
                                        self, [self] {
                                            if (self)
                                                self->refreshAccessoryCards();
                                        });
    });
}

void KeyboardKeyPicture::reloadQuorlStates(std::function<void(bool)> answered)
{
    if (!m_data)
        return refreshAccessoryCards();
    QStringList ids;
    for (const QUORL_KEYBOARD_MAPPING_INFO &r : std::as_const(m_data->accessoryRecords()))
        ids.append(QString::number(r.uuid, 16));
    debugLog() << QStringLiteral("Quorl的数据 = ") + ids.join(u',');
    // Asks for the indexes of the records already held; the block itself is not read again.
    queryIndexes(m_data->accessoryRecords(), std::move(answered));
}

void KeyboardKeyPicture::readAccessoryBlock()
{
    if (!m_data)
        return;
    QPointer<KeyboardKeyPicture> self(this);
    m_data->readAccessoryBlock([self](std::optional<KeyPictureData::Records> records, const QString &error) {
        if (!self || !self->m_data)
            return;
        if (!records) {
            // The cards keep what they show.
            debugLog() << QStringLiteral("读取失败: ") + error;
            return;
        }
        // The stored list is replaced before the query, because the reply is applied to that list.
        self->m_data->accessoryRecords() = *records;
        self->queryIndexes(*records);
    });
}

std::optional<KeyTip> KeyboardKeyPicture::accessoryTip(const QUORL_KEYBOARD_MAPPING_INFO &record, int number,
                                                       const QList<MacroDataModel> &macros)
{
    // number counts from 1, so 1 reads keyboard_mappings[0]. Anything outside the array gives no
    // tip, and the tooltip keeps its texts.
    if (number < 1 || number > int(record.keyboard_mappings.size()))
        return std::nullopt;
    const KeyboardMapping &m = record.keyboard_mappings[size_t(number - 1)];
    const auto labelOf = [](std::optional<KeyConfig> key) {
        return key ? keyLayoutInfo(KeyLayoutTable::Default, *key).label : QString();
    };
    switch (m.mappingType) {
    case quint32(KeyboardMappingType::mappingNone):
        return KeyTip{L(disabledText), QString(), std::nullopt};
    case quint32(KeyboardMappingType::mappingMouse):
        return KeyTip{mappingTypeTitle(KeyboardMappingType::mappingMouse), labelOf(keyOfUsage(m.mapping)), std::nullopt};
    case quint32(KeyboardMappingType::mappingMacro): {
        KeyTip tip{mappingTypeTitle(KeyboardMappingType::mappingMacro), QString(), std::nullopt};
        // If no macro in the list has this mapping, the tip shows the type's title with an empty
        // second line.
        for (const MacroDataModel &macro : macros) {
            if (macro.mapping == qint64(m.mapping)) {
                tip.lower = macro.name;
                break;
            }
        }
        return tip;
    }
    case quint32(KeyboardMappingType::mappingCombine): {
        const auto combo = combineKeyFromMapping(m.mapping);
        return KeyTip{mappingTypeTitle(KeyboardMappingType::mappingCombine), combo ? combineKeyTitle(*combo) : QString(),
                      std::nullopt};
    }
    default:
        break;
    }
    // Tested before the range check below, which would catch these values too. For example 0x1FE1
    // masked with 0xE1 gives 0xE1, and 0x1FE1 >> 8 gives 0x1F, the usage that is looked up.
    if ((m.mapping & shiftedSymbolBits) == shiftedSymbolBits) {
        // A shifted key: the key travels in the second byte.
        const auto key = keyOfUsage(m.mapping >> 8);
        // Read in symbol mode, which this card switches on.
        const QString label = key ? keyLayoutInfo(KeyLayoutTable::Compact, *key, {true, 0}).label : QString();
        // Takes the first part of the legend, where the unshifted case further down takes the
        // last.
        return KeyTip{L(symbolText), label.split(QStringLiteral("VV")).constFirst(), true};
    }
    // No single key has such a value, so the tip switches symbol mode off and sets keepTexts,
    // which leaves the texts as they were.
    if (m.mapping > 0xFE)
        return KeyTip{{}, {}, false, true};
    const auto key = keyOfUsage(m.mapping);
    QString upper = key ? KeyPanelRules::categoryTitle(keyLayoutInfo(KeyLayoutTable::Default, *key).keyType) : L(disabledText);
    // When the category has no title, a mapping of 0 is called disabled and any other value
    // alphanumeric.
    if (upper.isEmpty())
        upper = L(m.mapping == 0 ? disabledText : alphanumericText);
    return KeyTip{upper, key ? KeyTipRules::lastPart(labelOf(key)) : QString(), false};
}

void KeyboardKeyPicture::showAccessoryKeyTooltip(CustomQuorl *button, const QUORL_KEYBOARD_MAPPING_INFO &record,
                                                 int number, bool entered)
{
    // Unlike showKeyTooltip(), this does not look at the tab, so the cards have tooltips on every
    // tab.
    if (!entered)
        return hideTooltipOf(button);
    placeTooltipOver(button);
    if (!m_data)
        return;
    // The stored record the accessory's index names (the one the key
    // panel edits); none past the list.
    const KeyPictureData::Records &stored = m_data->accessoryRecords();
    const std::optional<int> at = SetKeyDataModel::accessoryRecordOf(record.realIndex);
    if (!at || *at >= stored.size())
        return;
    const auto tip = accessoryTip(stored.at(*at), number, m_data->macros());
    if (tip)
        showTip(*tip);
}

void KeyboardKeyPicture::selectAccessoryKey(KeyConfig key, CustomQuorl *button,
                                            const QUORL_KEYBOARD_MAPPING_INFO &record, int number)
{
    // Only the block's eight records and their four buttons can be edited;
    // an accessory not indexed yet (255) edits the first record, as the
    // key panel shows it.
    const std::optional<int> slot = SetKeyDataModel::accessoryRecordOf(record.realIndex);
    if (!slot || number < 1 || number > SetKeyDataModel::accessoryKeyCount)
        return;
    for (CustomSuperKeyView *card : std::as_const(m_keyViews))
        card->refreshButtonStates();
    // Recorded before the tab is checked: on other tabs the accessory key still becomes the
    // selected one, but keyClickHandler is not called.
    KSaveKeyData::shared().quorlKeyInfo = {true, *slot, number, record};
    if (functionType != FunctionType::key && functionType != FunctionType::macro)
        return;
    setButtonsTinted(false);
    const KeyLayoutInfo info = keyLayoutInfo(m_layout, key);
    debugLog() << QStringLiteral("按键值 = ") + QString::number(int(info.mapIndex));
    KData::shared().keyCode = int(info.mapIndex);
    QPointer<KeyboardKeyPicture> self(this);
    KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, key);
    if (!self)
        return;
    // Called without a card refresh, which would configure the cards again, including the one
    // whose button is marked below.
    markAssignedKeys(false);
    QPointer<CustomQuorl> guard(button);
    Scheduler *s = m_data ? m_data->scheduler() : Scheduler::instance();
    // The mark comes 100 ms later, and the button may be gone by then, hence the guard.
    s->schedule(accessorySelectMs, [guard] {
        if (guard)
            guard->setStatus(true);
    }, this);
}

// accessory counts connected cards only, not card positions: with statuses 0, 1, 0 and 2,
// accessory 1 is the fourth card. An index past the connected cards or a button number outside 1
// to 4 is dropped.
void KeyboardKeyPicture::showAccessoryPress(int accessory, int number, int state)
{
    QList<CustomSuperKeyView *> connected;
    for (CustomSuperKeyView *card : std::as_const(m_keyViews))
        if (card->status >= 1)
            connected.append(card);
    if (accessory < 0 || accessory >= connected.size() || number < 1 || number > 4)
        return;
    QPointer<CustomSuperKeyView> card(connected.at(accessory));
    QMetaObject::invokeMethod(this, [card, number, state] {
        if (card)
            card->setButtonImage(number, state);
    }, Qt::QueuedConnection);
}

// --- Keyboard habits --------------------------------------------------------------------------

void KeyboardKeyPicture::keyPressEvent(QKeyEvent *event)
{
    const KeyPictureKey action = keyPictureAction(event->key());
    // Null when no arrow key has been used since the buttons were built, so pick then does
    // nothing.
    KNorrowKBCustomButton *focused =
        m_focusIndex >= 0 && m_focusIndex < m_btnArrs.size() ? m_btnArrs.at(m_focusIndex) : nullptr;
    switch (action) {
    case KeyPictureKey::next:
    case KeyPictureKey::previous:
        if (m_btnArrs.isEmpty())
            return;
        m_focusIndex = steppedFocus(m_focusIndex, action == KeyPictureKey::next ? 1 : -1, int(m_btnArrs.size()));
        showKeyTooltip(KeyConfig(m_btnArrs.at(m_focusIndex)->type), true, m_btnArrs.at(m_focusIndex));
        return;
    case KeyPictureKey::pick:
        if (focused)
            selectKey(KeyConfig(focused->type));
        return;
    // m_focusIndex is kept, so the next arrow key goes on from the same place. Returning without
    // the base call leaves the event accepted, and Esc does not reach the parent widget.
    case KeyPictureKey::dismiss:
        m_ss->hide();
        m_tipOwner = nullptr;
        return;
    case KeyPictureKey::none:
        // The base class ignores keys it does not know, which hands them on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}
