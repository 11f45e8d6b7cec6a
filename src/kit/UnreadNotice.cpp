/*
 * Shows a message with a read-again button in a bar that floats over its parent. tell() stores the
 * text, marks the notice as wanted, then shows and positions it; dismiss() clears the mark and
 * hides it. The text is kept untranslated in m_text, so a language change can translate it again
 * and refit the bar.
 */
#include "kit/UnreadNotice.h"

#include "kit/ColorUtils.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

namespace {

constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 32;
constexpr int kMaxWidth = 520;

} // namespace

UnreadNotice::UnreadNotice(QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this)), m_button(new KTitleButton(this)), m_text(defaultText())
{
    setObjectName(QStringLiteral("unreadNotice"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromHexString(QStringLiteral("#2B2B2B")));
    setPalette(p);
    m_label->setObjectName(QStringLiteral("unreadNoticeText"));
    m_label->setFont(Kit::systemFont(14));
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setStyleSheet(QStringLiteral("background: transparent;"));
    Kit::setTextColor(m_label, Qt::white);
    m_button->setObjectName(QStringLiteral("readAgainButton"));
    m_button->setFixedSize(kButtonWidth, kButtonHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(m_label, 1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    m_button->clickHandle = [this] {
        if (onReadAgain)
            onReadAgain();
    };
    relabel();
    hide();
    if (parent)
        parent->installEventFilter(this);
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] {
        // Relabelled first, because the new text may wrap to a different height.
        relabel();
        if (!isHidden())
            replace();
    });
}

void UnreadNotice::relabel()
{
    m_label->setText(L(m_text));
    m_button->setTitle(L(readAgainText()), 14, 16);
    m_button->setAccessibleName(L(readAgainText()));
}

QString UnreadNotice::shownText() const { return m_label->text(); }

void UnreadNotice::dismiss()
{
    m_wanted = false;
    hide();
}

void UnreadNotice::setVisible(bool visible)
{
    // A show request from elsewhere has no effect until tell() has set the mark, nor after
    // dismiss().
    QWidget::setVisible(visible && m_wanted);
}

void UnreadNotice::tell(const QString &text)
{
    // Must precede show(), which setVisible would otherwise turn into a hide.
    m_wanted = true;
    m_text = text.isEmpty() ? defaultText() : text;
    relabel();
    show();
    replace();
}

void UnreadNotice::replace()
{
    const QWidget *host = parentWidget();
    // Keeps 16 free on each side up to the maximum: a host 400 wide gives 368, one 800 wide gives
    // 520.
    const int width = host ? qMin(kMaxWidth, qMax(0, host->width() - 32)) : kMaxWidth;
    // Resized before the move, since both placements use the new size. sizeHint stands in when no
    // height for this width is given.
    resize(width, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    if (place)
        move(place(size()));
    else if (host)
        move((host->width() - width) / 2, host->height() - height() - 16);
    raise();
}

bool UnreadNotice::eventFilter(QObject *watched, QEvent *event)
{
    // A child gets no event of its own when its parent is resized, so the parent is watched; the
    // event is then passed on.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        replace();
    return QWidget::eventFilter(watched, event);
}
