/*
 * Draws one macro step in one of three looks: a name on a tile, a picture, or an editable delay.
 * The child widgets are created once; the configure methods store the step, fill the children and
 * pick the visible ones through showParts(), so a tile can be given another step at any time.
 * setGamepadSelected() works from the step that configureGamepadStep() stored, so it belongs after
 * that call. Edits of the delay are normalised first and then leave through both the signal and
 * the handler.
 */
#include "macro/MacroCollectionCell.h"

#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "macro/CustomTextView.h"
#include "kit/LineView.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// Fills the tile of a press and outlines the tile of a release.
const QString kStepBlue = QStringLiteral("#296785");
// A step's name: its size and its margin on either side of the tile.
constexpr int kNameTextPx = 16;
// gamepadStepWidth() and resizeEvent() both use this margin; if they differed, a measured name
// would no longer fit its box.
constexpr int kNameMargin = 10;

// Sets both text roles because a label draws with WindowText and a line edit with Text. The
// transparent Base lets the tile's colour show behind a field.
void setWhiteText(QWidget *w, int px)
{
    QFont f = w->font();
    f.setPixelSize(px);
    w->setFont(f);
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Base, Qt::transparent);
    w->setPalette(p);
}

} // namespace

MacroCollectionCell::MacroCollectionCell(QWidget *parent) : KLayerView(parent)
{
    setCornerRadius(8);
    lb = new QLabel(this);
    lb->setAlignment(Qt::AlignCenter);
    lb->setWordWrap(true);
    setWhiteText(lb, kNameTextPx);
    upLb = new QLineEdit(this);
    upLb->setFrame(false);
    upLb->setAlignment(Qt::AlignCenter);
    setWhiteText(upLb, 12);
    // A style sheet of its own: a page's style sheet would otherwise give the
    // field the style's white base under its white digits.
    upLb->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: transparent; border: none; }"));
    downLb = new QLabel(L(QStringLiteral("毫秒")), this);
    downLb->setAlignment(Qt::AlignCenter);
    setWhiteText(downLb, 12);
    imgView = new KImageView(this);
    lineView = new LineView(this);
    // Clicks on these children fall through to the tile. The delay field is left out because it
    // has to take the mouse itself to be edited.
    for (QWidget *w : {static_cast<QWidget *>(lb), static_cast<QWidget *>(downLb),
                       static_cast<QWidget *>(imgView), static_cast<QWidget *>(lineView)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // textEdited fires for the user's typing only, not for setText(), so filling the field from
    // code does not come back here as an edit.
    connect(upLb, &QLineEdit::textEdited, this, &MacroCollectionCell::timeTextDidChange);
    showParts(false, false, false);
}

void MacroCollectionCell::resizeEvent(QResizeEvent *event)
{
    KLayerView::resizeEvent(event);
    const int w = width();
    const int h = height();
    imgView->setGeometry(0, 0, w, h);
    // A tile 40 wide leaves the name 20. Below 20 the width is held at 0 instead of turning
    // negative.
    lb->setGeometry(kNameMargin, 0, std::max(0, w - 2 * kNameMargin), h);
    upLb->setGeometry(0, 2, w, 16);
    downLb->setGeometry(0, h - 18, w, 16);
    lineView->setGeometry(5, (h - 2) / 2, std::max(0, w - 10), 2);
}

void MacroCollectionCell::showParts(bool name, bool delay, bool image)
{
    lb->setVisible(name);
    upLb->setVisible(delay);
    downLb->setVisible(delay);
    lineView->setVisible(delay);
    imgView->setVisible(image);
}

// Replaces parts of the text, so the order matters only for "Joy", which goes first: "JoyL2"
// becomes "L2" and then "ZL" on Switch. XInput keeps "L2" and "R2", and Switch keeps "L1" and
// "R1". Other platforms only lose "Joy".
QString MacroCollectionCell::gamepadDisplayName(const QString &name, GamepadMode platform)
{
    QString n = name;
    n.remove(QStringLiteral("Joy"));
    if (platform == GamepadMode::switchMode) {
        n.replace(QStringLiteral("L2"), QStringLiteral("ZL"));
        n.replace(QStringLiteral("R2"), QStringLiteral("ZR"));
    } else if (platform == GamepadMode::xinputMode) {
        n.replace(QStringLiteral("L1"), QStringLiteral("LB"));
        n.replace(QStringLiteral("R1"), QStringLiteral("RB"));
        n.replace(QStringLiteral("Select"), QStringLiteral("View"));
        n.replace(QStringLiteral("Start"), QStringLiteral("Menu"));
    }
    return n;
}

// Looks for the same normal picture that configureGamepadStep() will show, so the width fits what
// is drawn later. Delays and steps with a picture take the least width.
int MacroCollectionCell::gamepadStepWidth(const PavlinMacroKeyModel &item, GamepadMode platform, int least)
{
    if (item.keyState == PavlinKeyStatusEnum::KeyTime)
        return least;
    const QString name = gamepadDisplayName(item.name, platform);
    const QString suffix = item.keyState == PavlinKeyStatusEnum::KeyUp ? QStringLiteral("_Up_Normal")
                                                                       : QStringLiteral("_Down_Normal");
    if (!kitImagePath(name + suffix).isEmpty())
        return least;
    // Measures at the label's own pixel size. A name 50 wide needs 50 + 20 + 2 = 72; in a narrower
    // tile the label could wrap it.
    QFont f = QApplication::font();
    f.setPixelSize(kNameTextPx);
    // The name's box leaves kNameMargin on either side.
    return std::max(least, QFontMetrics(f).horizontalAdvance(name) + 2 * kNameMargin + 2);
}

// Expects the display name in model.name already, since pictures are looked up by that name.
// Callers check imgView->hasImage() afterwards to learn which look was chosen.
void MacroCollectionCell::showGamepadPicture(const QString &suffix)
{
    // A step is drawn as its key's name on a tile of the step's colours;
    // a bundled picture of the step, where there is one, replaces it.
    const QString name = model.name + suffix;
    imgView->setImageName(kitImagePath(name).isEmpty() ? QString() : name);
    const bool picture = imgView->hasImage();
    showParts(!picture, false, picture);
    lb->setText(model.name);
}

// For a delay the step's name is the number of milliseconds as text, so it goes straight into the
// field. For a key the name is replaced by the platform's display name before the picture is
// looked up.
void MacroCollectionCell::configureGamepadStep(const PavlinMacroKeyModel &item, GamepadMode platform)
{
    model = item;
    model.name.remove(QStringLiteral("Joy"));
    if (item.keyState == PavlinKeyStatusEnum::KeyTime) {
        showParts(false, true, false);
        setBackgroundColor(std::nullopt);
        upLb->setText(model.name);
        // Width 0 removes a selection border left from before; the colour is kept as it is.
        setBorder(0, borderColor());
    } else {
        const bool press = item.keyState == PavlinKeyStatusEnum::KeyDown;
        model.name = gamepadDisplayName(item.name, platform);
        setBackgroundColor(press ? std::optional<QColor>(colorFromHexString(kStepBlue)) : std::nullopt);
        setBorder(press ? 0 : 2, colorFromHexString(kStepBlue));
        showGamepadPicture(press ? QStringLiteral("_Down_Normal") : QStringLiteral("_Up_Normal"));
        // Whether there is a picture is known only after showGamepadPicture(). A picture brings
        // its own look, so the fill and outline set above are taken away again.
        if (imgView->hasImage()) {
            setBackgroundColor(std::nullopt);
            setBorder(0, borderColor());
        }
        setCornerRadius(0);
    }
    downLb->setText(L(QStringLiteral("毫秒")));
    update();
}

// Sets the look for both states in full, so it can be called repeatedly. With a picture the
// selection is another picture; without one it is a white border, and deselecting brings back no
// border for a press and the blue outline of 2 for a release.
void MacroCollectionCell::setGamepadSelected(bool selected)
{
    if (model.keyState == PavlinKeyStatusEnum::KeyTime) {
        setBorder(selected ? 2 : 0, Qt::white);
    } else {
        const bool press = model.keyState == PavlinKeyStatusEnum::KeyDown;
        const QString suffix = press ? (selected ? QStringLiteral("_Down_Selection") : QStringLiteral("_Down_Normal"))
                                     : (selected ? QStringLiteral("_Up_Selection") : QStringLiteral("_Up_Normal"));
        showGamepadPicture(suffix);
        if (!imgView->hasImage())
            setBorder(selected ? 2 : (press ? 0 : 2), selected ? QColor(Qt::white) : colorFromHexString(kStepBlue));
    }
    update();
}

// Each case sets fill and border anew, which also wipes a white selection border. MacroCreateView
// relies on this to restore a deselected tile.
void MacroCollectionCell::configureKeyStep(const PavlinMacroKeyModel &item)
{
    pavlinModel = item;
    const QColor blue = colorFromHexString(kStepBlue);
    switch (item.keyState) {
    case PavlinKeyStatusEnum::KeyDown:
        showParts(true, false, false);
        lb->setText(item.name);
        setBackgroundColor(blue);
        setBorder(0, blue);
        break;
    case PavlinKeyStatusEnum::KeyUp:
        showParts(true, false, false);
        lb->setText(item.name);
        setBackgroundColor(std::nullopt);
        setBorder(2, blue);
        break;
    case PavlinKeyStatusEnum::KeyTime:
        showParts(false, true, false);
        upLb->setText(item.name);
        setBackgroundColor(std::nullopt);
        setBorder(0, blue);
        break;
    }
    downLb->setText(L(QStringLiteral("毫秒")));
    update();
}

// Converting to a number and back also tidies the text: "007" becomes "7" and "60000" becomes
// "50000".
QString MacroCollectionCell::delayEditValue(const QString &text)
{
    return QString::number(clampedLeadingNumber(text, kMaxDelay));
}

void MacroCollectionCell::timeTextDidChange(const QString &text)
{
    const QString value = delayEditValue(text);
    // The field is rewritten only when the text changed, because setText() moves the cursor to the
    // end and would disturb typing in the middle of a valid number.
    if (value != text)
        upLb->setText(value);
    emit delayEdited(value);
    if (changeHandler)
        changeHandler(value);
}
