/*
 * Shows one controller key as a picture or a text title, with a frame under the pointer and a
 * callback on a left press. The constructor settles title or picture once, from a display record
 * that each subclass looks up in its own static table, so a table must be set before its keys are
 * built. Pointer events change currentState and then call updateImage(); a page that changes the
 * state or the names itself has to make that call too.
 */
#include "gamepad/views/CustomImageView.h"

#include "kit/KImageView.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The white 1-point frame shown while the pointer is inside; it lies over
// the picture and lets the mouse through.
class KeyBorder : public QWidget
{
public:
    explicit KeyBorder(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1));
        // The half-pixel inset keeps the whole 1-pixel line inside the widget, as the pen is
        // centred on its path.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
};

// The function title's text size: 14 px, smaller where the title would not
// fit the key's width, 3 px clear of each side ("Turbo" on a 40 x 40 key),
// never under 8 px.
void fitTitle(QLabel *label, int width)
{
    // Sizes 14 down to 9 are measured, and 8 is taken unmeasured as the floor. A key 40 wide
    // leaves 34 for the text.
    int px = 14;
    for (; px > 8; --px) {
        QFont f = label->font();
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(label->text()) <= width - 6)
            break;
    }
    label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: %1px;").arg(px));
}

KeyDisplayRecord lookUp(const std::function<KeyDisplayRecord(quint8)> &table, quint8 key)
{
    // Calling an empty std::function would throw, so a table not yet set gives a blank record.
    return table ? table(key) : KeyDisplayRecord{};
}
} // namespace

KeyImageView::KeyImageView(quint8 key, const KeyDisplayRecord &record, bool showsFunctionTitle, QWidget *parent)
    : QWidget(parent), m_key(key), m_imgView(new KImageView(this)), m_showLb(new QLabel(this)), m_borderView(new KeyBorder(this))
{
    // Only the picture is in the layout; the title and the frame lie over it and get their place
    // in resizeEvent().
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_imgView);
    m_showLb->setAlignment(Qt::AlignCenter);
    m_showLb->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 14px;"));
    // Hidden explicitly, so that showing the key does not show the label as well. showsTitle()
    // reads this same flag to tell a title from a picture.
    m_showLb->hide();
    setAttribute(Qt::WA_Hover);

    if (showsFunctionTitle && isFunctionTitle(record.title)) {
        m_showLb->setText(record.title);
        m_showLb->show();
        return;
    }
    baseImageName = record.imageName;
    // Leaves the stem the state suffixes are added to: "keyNormal" becomes "key", then "keyEnter"
    // under the pointer. Every "Normal" in the name is removed, so a stem must not contain the
    // word.
    baseImageName.remove(QStringLiteral("Normal"));
    updateImage();
}

bool KeyImageView::isFunctionTitle(const QString &title)
{
    // Titles are compared in the language shown, so the record's title must already be in it.
    for (const char *key : {"截图", "连发", "自动连发", "按键交换"})
        if (title == L(QString::fromUtf8(key)))
            return true;
    return false;
}

QString KeyImageView::currentImageName() const
{
    switch (currentState) {
    case Entered:
        return baseImageName + QStringLiteral("Enter");
    case Selected:
        return baseImageName + QStringLiteral("Selection");
    case Macro:
        // The macro picture's name is used whole, without a suffix.
        return baseMacroImageName;
    default:
        return baseImageName + QStringLiteral("Normal");
    }
}

bool KeyImageView::showsTitle() const { return !m_showLb->isHidden(); }
QString KeyImageView::titleText() const { return m_showLb->text(); }

void KeyImageView::updateImage()
{
    if (showsTitle())
        return;
    m_imgView->setImageName(currentImageName());
}

void KeyImageView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_border = true;
    m_borderView->show();
    m_borderView->raise();
    // A macro key keeps its picture under the pointer. For the others isHighlighted decides, here
    // and on leaving, so a Selected state set without that flag is lost the next time the pointer
    // passes.
    if (currentState != Macro)
        currentState = isHighlighted ? Selected : Entered;
    updateImage();
}

void KeyImageView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_border = false;
    m_borderView->hide();
    if (currentState != Macro)
        currentState = isHighlighted ? Selected : Normal;
    updateImage();
}

void KeyImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && clickHandle)
        clickHandle(m_key);
}

void KeyImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_borderView->setGeometry(rect());
    m_showLb->setGeometry(rect());
    // The title is fitted here because the constructor does not know the key's final width yet.
    if (showsTitle())
        fitTitle(m_showLb, width());
}

std::function<KeyDisplayRecord(quint8)> &CustomImageView::keyTable()
{
    // Returned by reference so that the table can be assigned from outside; being local, it exists
    // from the first call on, whoever makes it.
    static std::function<KeyDisplayRecord(quint8)> table;
    return table;
}

CustomImageView::CustomImageView(quint8 keyType, bool showsFunctionTitle, QWidget *parent)
    : KeyImageView(keyType, lookUp(keyTable(), keyType), showsFunctionTitle, parent)
{
}

std::function<KeyDisplayRecord(quint8)> &CorvatCustomImageView::keyTable()
{
    // Separate from the other key table: setting one leaves the other as it is.
    static std::function<KeyDisplayRecord(quint8)> table;
    return table;
}

CorvatCustomImageView::CorvatCustomImageView(quint8 keyType, bool showsFunctionTitle, QWidget *parent)
    : KeyImageView(keyType, lookUp(keyTable(), keyType), showsFunctionTitle, parent)
{
}
