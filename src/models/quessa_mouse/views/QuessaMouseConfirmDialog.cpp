/*
 * Builds a fixed card on a dark veil and turns one choice into one callback. The constructor lays
 * everything out without a parent, and the dialog appears once present() pins it over a window.
 * Both buttons and Esc end in close(), where m_closed makes sure that one dialog answers at most
 * once and cannot be presented again. The key, focus and mouse handlers keep input on the dialog
 * while it is up.
 */
#include "models/quessa_mouse/views/QuessaMouseConfirmDialog.h"

#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "kit/ColorUtils.h"
#include "kit/OverlayView.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace {

// Takes the text's key, not the text, so the same key can be looked up again when the language
// changes. A radius of 18 on a height of 36 gives fully round ends.
QPushButton *makeConfirmButton(const QString &key, const QString &fill, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(L(key), parent);
    b->setFixedSize(84, 36);
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(L(key));
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:18px;font-size:14px;}"
                                    "QPushButton:focus{border:2px solid #2FA8C8;}")
                         .arg(fill, text));
    return b;
}

} // namespace

QuessaMouseConfirmDialog::QuessaMouseConfirmDialog(const QString &title, const QString &subtitle,
                                                   const QString &message)
{
    // The dialog deletes itself at the end of its own close(), once the callback has run.
    setAttribute(Qt::WA_DeleteOnClose, false);
    card = new QuessaMousePanelView(QStringLiteral("#1E1E1E"), QStringLiteral("#2E2E2E"), 16, this);
    card->setFixedSize(cardWidth, cardHeight);

    titleLabel = makeQuessaMouseLabel(title, 16, QStringLiteral("#FFFFFF"), QFont::Medium, card);
    titleLabel->setGeometry(24, 24, 320, 22);
    subtitleLabel = makeQuessaMouseLabel(subtitle, 13, QStringLiteral("#8A8A8A"), QFont::Normal, card);
    subtitleLabel->setGeometry(24, 24 + 22 + 6, 320, 18);

    // Server and user texts are shown as they are, never as markup.
    confirmButton = makeConfirmButton(QStringLiteral("确定"), QStringLiteral("#DF2E25"), QStringLiteral("#FFFFFF"), card);
    cancelButton = makeConfirmButton(QStringLiteral("取消"), QStringLiteral("#2A2A2A"), QStringLiteral("#F5F5F5"), card);
    // Centres the buttons on the title: the middle of the title is at 24 + 11 = 35, less half a
    // button gives 17.
    const int buttonTop = 24 + 11 - 18;
    confirmButton->move(cardWidth - 24 - 84, buttonTop);
    // Cancel starts at 560 - 24 - 84 - 12 - 84 = 356, just right of the title and subtitle, which
    // end at 344.
    cancelButton->move(cardWidth - 24 - 84 - 12 - 84, buttonTop);
    connect(confirmButton, &QPushButton::clicked, this, &QuessaMouseConfirmDialog::confirmTapped);
    connect(cancelButton, &QPushButton::clicked, this, &QuessaMouseConfirmDialog::cancelTapped);
    setTabOrder(cancelButton, confirmButton);

    messageBox = new QuessaMousePanelView(QStringLiteral("#262626"), QStringLiteral("#262626"), 10, card);
    // Comes to 80, below the subtitle that ends at 70, and leaves the message box 100 high with a
    // margin of 24 under it.
    const int boxTop = 24 + 22 + 34;
    messageBox->setGeometry(24, boxTop, cardWidth - 48, cardHeight - 24 - boxTop);
    messageLabel = makeQuessaMouseLabel(message, 15, QStringLiteral("#E8E8E8"), QFont::Normal, messageBox);
    messageLabel->setGeometry(20, 0, messageBox->width() - 40, messageBox->height());
    messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFocusPolicy(Qt::StrongFocus);
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] {
        confirmButton->setText(L(QStringLiteral("确定")));
        cancelButton->setText(L(QStringLiteral("取消")));
    });
}

void QuessaMouseConfirmDialog::present(QWidget *view)
{
    // A dialog that has answered is waiting for its deletion and must not come back.
    if (!view || m_closed)
        return;
    ParentRectFollower::pin(this, view->window());
    show();
    raise();
    // Cancel starts with the focus, so pressing Space at once does not confirm a destructive
    // action.
    cancelButton->setFocus(Qt::OtherFocusReason);
}

// The argument refers to a member of this dialog, so the object has to outlive the call. That is
// why the deletion comes last and is left to the event loop.
void QuessaMouseConfirmDialog::close(const std::function<void()> &then)
{
    if (m_closed)
        return;
    // Set before the callback runs, so a second click or an Esc arriving meanwhile is ignored.
    m_closed = true;
    // Off the host first, so that what the choice does next sees no veil.
    hide();
    // Without a parent the dialog also survives a callback that destroys the window it covered.
    setParent(nullptr);
    if (then)
        then();
    deleteLater();
}

void QuessaMouseConfirmDialog::confirmTapped() { close(onConfirm); }

void QuessaMouseConfirmDialog::cancelTapped() { close(onCancel); }

void QuessaMouseConfirmDialog::paintEvent(QPaintEvent *)
{
    // An alpha of 153 out of 255 is a veil of 60 percent.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 153));
}

void QuessaMouseConfirmDialog::resizeEvent(QResizeEvent *event)
{
    card->move((width() - cardWidth) / 2, (height() - cardHeight) / 2);
    QWidget::resizeEvent(event);
}

void QuessaMouseConfirmDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cancelTapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

// With two buttons both directions mean the other one, so the direction is ignored. Returning true
// keeps Tab from leaving for the page under the veil.
bool QuessaMouseConfirmDialog::focusNextPrevChild(bool)
{
    (cancelButton->hasFocus() ? confirmButton : cancelButton)->setFocus(Qt::TabFocusReason);
    return true;
}

void QuessaMouseConfirmDialog::mousePressEvent(QMouseEvent *event)
{
    // The veil and the card take the press: nothing beneath gets it.
    event->accept();
}

