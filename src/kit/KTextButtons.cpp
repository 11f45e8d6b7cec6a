/*
 * Builds a family of text buttons, some with an image, on top of BaseButton. Most constructors
 * follow one order: make a background view, style the base's text field as the title, choose a
 * title colour that suits the background, then centre the content in a stack. Hover handlers later
 * recolour background and title together through the same helper. The underlined button at the end
 * differs: its title fills the button, and hovering touches only the title's own palette. Titles
 * are set either at once or through the event queue, depending on the class.
 */
#include "kit/KTextButtons.h"

#include <QFontMetrics>

#include "kit/ColorUtils.h"

#include <QBoxLayout>
#include <QLayout>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>

namespace {

// The starting image name shared by the button types here that show an image.
const QString kPlaceholderImageKTextButtons = QStringLiteral("蒙版组 -2");

// Background view filling `owner`, coloured and rounded.
KLayerView *makeBackground(BaseButton *owner, const std::optional<QColor> &color, double radius)
{
    auto *bg = new KLayerView(owner);
    bg->setBackgroundColor(color);
    bg->setCornerRadius(radius);
    Kit::pinToEdges(bg, owner);
    return bg;
}

// Sets a button's background and a title colour that reads on it.
void setLook(BaseButton *b, KLayerView *bg, const std::optional<QColor> &color)
{
    bg->setBackgroundColor(color);
    // Without a background colour the title is chosen as for a transparent one. This overwrites
    // the title colour set before, so a caller that wants a different one must set it after
    // setLook.
    Kit::setTextColor(b->textField, readableTitleOn(color.value_or(QColor(Qt::transparent))));
}

// The standard title label in place of the base's text field.
void useTitleLabel(BaseButton *b, int pixelSize = 16)
{
    b->textField->setFont(Kit::systemFont(pixelSize));
    b->textField->setAlignment(Qt::AlignCenter);
    b->textField->setTextInteractionFlags(Qt::NoTextInteraction);
    // White is only a starting value for most buttons, whose constructors call setLook next;
    // KTextLineButton does not and keeps it.
    Kit::setTextColor(b->textField, Qt::white);
}

// A stack of the given views (hidden ones shown), centred in `bg`.
void centreStack(KLayerView *bg, QBoxLayout::Direction dir, int spacing,
                 std::initializer_list<QWidget *> views)
{
    auto *stack = new QWidget(bg);
    // The attribute covers the children too, so a press on the title or image goes to what lies
    // below the stack.
    stack->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *lay = new QBoxLayout(dir, stack);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(spacing);
    for (QWidget *v : views) {
        // Adding a view to the layout makes the stack its parent. applyTitle depends on this when
        // it finds the layout through the title's parent.
        lay->addWidget(v, 0, Qt::AlignCenter);
        v->show();
    }
    Kit::centreIn(stack, bg);
}

void applyTitle(BaseButton *b, KLayerView *bg, const QString &title, int fontSize, float radius)
{
    // Text and font are set before the layouts are activated, because the layouts measure the
    // title with them.
    b->textField->setText(title);
    b->textField->setFont(Kit::systemFont(fontSize));
    bg->setCornerRadius(radius);
    // Let the centred content take the new title's size right away.
    if (QWidget *stack = b->textField->parentWidget(); stack && stack->layout())
        stack->layout()->activate();
    // The background's layout comes after the stack's, so that it places a stack whose size hint
    // already counts the new title.
    if (bg->layout())
        bg->layout()->activate();
    // Tells the layout around the button that its size hint may have changed.
    b->updateGeometry();
    b->update();
}

// Runs `fn` on `owner` after the current event has been handled.
template<class Fn>
void queueOn(QObject *owner, Fn fn)
{
    // The call waits in the owner's event queue. Calls queued for one owner run in the order they
    // were made, so the last of two titles set in a row stays, and Qt drops a call whose owner is
    // destroyed first.
    QMetaObject::invokeMethod(owner, std::move(fn), Qt::QueuedConnection);
}

} // namespace

// --- KKCustomButton -------------------------------------------------------

KKCustomButton::KKCustomButton(QWidget *parent)
    : BaseButton(parent)
    , normalColor(greyLevel(200))
    , hoverColor(greyLevel(150))
{
    btn = makeBackground(this, normalColor, 0);
    useTitleLabel(this);
    // Reads the colour back from the background just made, so that the title colour is derived
    // from what is really shown.
    setLook(this, btn, btn->backgroundColor());
    centreStack(btn, QBoxLayout::LeftToRight, 0, {textField});
}

void KKCustomButton::setTitle(const QString &title, int fontSize, float cornerRadius)
{
    QPointer<KKCustomButton> self(this);
    // The title changes only once control is back in the event loop; code that reads the text
    // field right after this call still finds the old text. The lambda holds its own copy of the
    // string, so the caller's may go away.
    queueOn(this, [self, title, fontSize, cornerRadius] {
        if (self)
            applyTitle(self, self->btn, title, fontSize, cornerRadius);
    });
}

void KKCustomButton::setColors(const QColor &normal, const QColor &hover)
{
    normalColor = normal;
    hoverColor = hover;
    // The normal colour shows at once even with the pointer over the button, and the hover colour
    // comes with the next enter. While disabled, the new colours are only stored.
    if (m_enabled)
        setLook(this, btn, normalColor);
}

void KKCustomButton::hoverEnter()
{
    // A disabled button keeps its look under the pointer. Going through setLook picks the title
    // colour anew, since one that reads on the normal colour may not read on the hover colour.
    if (m_enabled)
        setLook(this, btn, hoverColor);
}

void KKCustomButton::hoverLeave()
{
    if (m_enabled)
        setLook(this, btn, normalColor);
}

// --- KButton --------------------------------------------------------------

KButton::KButton(QWidget *parent)
    : BaseButton(parent)
{
    // Despite its name, deleteButton is the background view that fills the button, here and in the
    // classes below.
    deleteButton = makeBackground(this, greyLevel(200), 10);
    imageView->setImageName(kPlaceholderImageKTextButtons);
    useTitleLabel(this);
    setLook(this, deleteButton, deleteButton->backgroundColor());
    centreStack(deleteButton, QBoxLayout::LeftToRight, 8, {imageView, textField});
}

void KButton::hoverEnter()
{
    setLook(this, deleteButton, greyLevel(150));
}

void KButton::hoverLeave()
{
    setLook(this, deleteButton, greyLevel(200));
}

// --- KTitleButton ---------------------------------------------------------

KTitleButton::KTitleButton(QWidget *parent)
    : BaseButton(parent)
{
    deleteButton = makeBackground(this, greyLevel(200), 0);
    useTitleLabel(this);
    setLook(this, deleteButton, deleteButton->backgroundColor());
    centreStack(deleteButton, QBoxLayout::LeftToRight, 0, {textField});
}

void KTitleButton::setIsEnabled(bool on)
{
    m_enabled = on;
    applyEnabled();
}

void KTitleButton::applyEnabled()
{
    // The title is disabled with the button, so that what reads it (a
    // screen reader, the contrast check) knows the dim grey is a disabled look.
    textField->setEnabled(m_enabled);
    if (m_enabled) {
        setLook(this, deleteButton, greyLevel(150));
    } else {
        setLook(this, deleteButton, greyLevel(100, 0.2));
        // Has to follow setLook, which would otherwise replace this faint white with the colour it
        // picks for the background.
        Kit::setTextColor(textField, withAlpha(Qt::white, 0.4));
    }
}

void KTitleButton::setTitle(const QString &title, int fontSize, float cornerRadius)
{
    QPointer<KTitleButton> self(this);
    // The square corners from the constructor last until this queued call sets the given radius.
    queueOn(this, [self, title, fontSize, cornerRadius] {
        if (self)
            applyTitle(self, self->deleteButton, title, fontSize, cornerRadius);
    });
}

void KTitleButton::hoverEnter()
{
    if (m_enabled)
        setLook(this, deleteButton, greyLevel(150));
}

void KTitleButton::hoverLeave()
{
    if (m_enabled)
        setLook(this, deleteButton, greyLevel(200));
}

// --- KTitleBackGroundButton / KMappingButton ------------------------------

KTitleBackGroundButton::KTitleBackGroundButton(QWidget *parent)
    : BaseButton(parent)
{
    // There is no background colour at first; paintEvent supplies one when it finds that the
    // selection state differs from the one last painted.
    deleteButton = makeBackground(this, std::nullopt, 0);
    useTitleLabel(this);
    setLook(this, deleteButton, deleteButton->backgroundColor());
    centreStack(deleteButton, QBoxLayout::LeftToRight, 0, {textField});
}

QColor KTitleBackGroundButton::selectedColor() const
{
    return colorFromHexString(QStringLiteral("#80D5FF"));
}

void KTitleBackGroundButton::setTitle(const QString &title, int fontSize, float cornerRadius)
{
    deleteButton->setWantsLayer(true);
    // Runs directly instead of through the queue as in KTitleButton, so the new text and size are
    // in place when the call returns.
    applyTitle(this, deleteButton, title, fontSize, cornerRadius);
}

void KTitleBackGroundButton::hoverEnter()
{
    // A selected button keeps its selection colour while the pointer enters and leaves.
    if (!isSelec)
        setLook(this, deleteButton, greyLevel(150));
}

void KTitleBackGroundButton::hoverLeave()
{
    if (!isSelec)
        setLook(this, deleteButton, greyLevel(200));
}

void KTitleBackGroundButton::paintEvent(QPaintEvent *)
{
    // The selection colour follows `isSelec` at the paint after the page
    // changed it; a paint without a change keeps the current hover look.
    if (m_paintedSelec != int(isSelec)) {
        // Recording the state first means that a further paint caused by the recolouring finds no
        // difference and stops there, so painting cannot loop.
        m_paintedSelec = int(isSelec);
        setLook(this, deleteButton, isSelec ? selectedColor() : greyLevel(200));
    }
}

KMappingButton::KMappingButton(QWidget *parent)
    : KTitleBackGroundButton(parent)
{
}

QColor KMappingButton::selectedColor() const
{
    // A darker blue than the base class uses for its selected state.
    return colorFromHexString(QStringLiteral("#296785"));
}

// --- KSettingTitleButton --------------------------------------------------

KSettingTitleButton::KSettingTitleButton(QWidget *parent)
    : BaseButton(parent)
{
    deleteButton = makeBackground(this, greyLevel(160), 0);
    useTitleLabel(this);
    setLook(this, deleteButton, deleteButton->backgroundColor());
    centreStack(deleteButton, QBoxLayout::LeftToRight, 0, {textField});
}

void KSettingTitleButton::setTitle(const QString &title, int fontSize, float cornerRadius)
{
    applyTitle(this, deleteButton, title, fontSize, cornerRadius);
}

void KSettingTitleButton::hoverEnter()
{
    // The same value as KMappingButton's selection colour, but written out separately, so changing
    // one leaves the other as it is.
    setLook(this, deleteButton, colorFromHexString(QStringLiteral("#296785")));
}

void KSettingTitleButton::hoverLeave()
{
    setLook(this, deleteButton, greyLevel(160));
}

// --- KBackTextImgButton ---------------------------------------------------

KBackTextImgButton::KBackTextImgButton(QWidget *parent)
    : BaseButton(parent)
{
    deleteButton = makeBackground(this, std::nullopt, 4);
    imageView->setImageName(kPlaceholderImageKTextButtons);
    useTitleLabel(this);
    setLook(this, deleteButton, deleteButton->backgroundColor());
    centreStack(deleteButton, QBoxLayout::TopToBottom, 8, {imageView, textField});
    // This last step decides the starting look: when enabled, the missing background colour
    // becomes an explicit transparent one.
    applyEnabled();
}

void KBackTextImgButton::applyEnabled()
{
    if (m_enabled) {
        setLook(this, deleteButton, QColor(Qt::transparent));
    } else {
        setLook(this, deleteButton, withAlpha(Qt::white, 0.1));
        // Set after setLook for the same reason as in KTitleButton: the helper writes its own
        // title colour.
        Kit::setTextColor(textField, withAlpha(Qt::white, 0.5));
    }
}

void KBackTextImgButton::hoverEnter()
{
    if (m_enabled)
        setLook(this, deleteButton, greyLevel(180));
}

void KBackTextImgButton::hoverLeave()
{
    // Leaving goes back through applyEnabled, so the transparent resting look is defined in one
    // place.
    if (m_enabled)
        applyEnabled();
}

// --- KTextImgButton -------------------------------------------------------

KTextImgButton::KTextImgButton(QWidget *parent)
    : BaseButton(parent)
{
    deleteButton = makeBackground(this, greyLevel(220), 10);
    imageView->setImageName(kPlaceholderImageKTextButtons);
    useTitleLabel(this);
    setLook(this, deleteButton, deleteButton->backgroundColor());
    centreStack(deleteButton, QBoxLayout::TopToBottom, 8, {imageView, textField});
}

void KTextImgButton::hoverEnter()
{
    setLook(this, deleteButton, greyLevel(180));
}

void KTextImgButton::hoverLeave()
{
    // The resting grey is the constructor's 220; the two must match, or the button would look
    // different after its first hover.
    setLook(this, deleteButton, greyLevel(220));
}

// --- KWendleTextImgButton -------------------------------------------------

KWendleTextImgButton::KWendleTextImgButton(QWidget *parent)
    : BaseButton(parent)
{
    deleteButton = makeBackground(this, colorFromHexString(QStringLiteral("#171717")), 10);
    imageView->setImageName(kPlaceholderImageKTextButtons);
    // Fixes the image area, so the stack's height does not depend on the picture: 24 for the
    // image, 4 for the gap, then the title.
    imageView->setFixedSize(24, 24);
    useTitleLabel(this, 14);
    setLook(this, deleteButton, deleteButton->backgroundColor());
    centreStack(deleteButton, QBoxLayout::TopToBottom, 4, {imageView, textField});
}

void KWendleTextImgButton::hoverEnter()
{
    setLook(this, deleteButton, greyLevel(180));
}

void KWendleTextImgButton::hoverLeave()
{
    // Repeats the constructor's background colour, so both places need the same edit when it
    // changes.
    setLook(this, deleteButton, colorFromHexString(QStringLiteral("#171717")));
}

// --- KTextLineButton ------------------------------------------------------

KTextLineButton::KTextLineButton(QWidget *parent)
    : BaseButton(parent)
{
    btn = new KLayerView(this, /*wantsLayer=*/false);
    Kit::pinToEdges(btn, this);
    useTitleLabel(this, 13);
    // The title is pinned to the edges instead of going into a centred stack; it fills the button,
    // and its centre alignment places the text.
    Kit::pinToEdges(textField, btn);
    lineView = new KLayerView(btn);
    lineView->setBackgroundColor(QColor(Qt::white));
    lineView->setAttribute(Qt::WA_TransparentForMouseEvents);
    lineView->show();
}

void KTextLineButton::resizeEvent(QResizeEvent *)
{
    // Full width, one point high, one point below the centred text's
    // descenders (the bottom row at the latest) so it never crosses a letter.
    const QFontMetrics fm(textField->font());
    // With a height of 30 and a font height of 16 the text ends at 23 and the line lies at 24.
    // With a height of 18 the text ends at 17, and the line is held at the bottom row, 17, instead
    // of 18.
    const int textBottom = (height() + fm.height()) / 2;
    lineView->setGeometry(QRect(0, std::min(height() - 1, textBottom + 1), width(), 1));
    lineView->raise();
}

// The hover colours go to the title's own background, which the button
// shows only where a page gave the title one: the plain underlined title
// keeps its look under the pointer and after it left (a dialog the button
// opened took the pointer away).
void KTextLineButton::hoverEnter()
{
    if (!textField->autoFillBackground())
        return;
    QPalette pal = textField->palette();
    // Works on a copy of the palette and changes only the Window role, so the title's text colour
    // stays as it was.
    pal.setColor(QPalette::Window, greyLevel(150));
    textField->setPalette(pal);
    textField->setAutoFillBackground(true);
}

void KTextLineButton::hoverLeave()
{
    if (!textField->autoFillBackground())
        return;
    QPalette pal = textField->palette();
    pal.setColor(QPalette::Window, greyLevel(200));
    textField->setPalette(pal);
    textField->setAutoFillBackground(true);
}
