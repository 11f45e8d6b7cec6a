/*
 * Builds a card over a dimmed backdrop and drives it through a small state machine: updating, then
 * countingDown or failed, then closed. The owner pushes progress and one final result; whichever
 * result arrives first wins. retranslate() derives the texts from m_entry, m_state, m_counter and
 * m_failure, so those are set before it is called. Both ways out run through close(), which
 * detaches the dialog, runs the callback and then emits the signal.
 */
#include "models/quessa_mouse/views/QuessaMouseFirmwareUpdateDialog.h"

#include "models/quessa_mouse/views/QuessaMouseFirmwareTexts.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "kit/ColorUtils.h"
#include "kit/OverlayView.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *dialogLabel(QWidget *parent, int pt, const QString &colour, int height)
{
    // Plain text keeps names and messages from being read as markup. A height of 0 or less leaves
    // the label's height to the layout.
    auto *l = new QLabel(parent);
    QFont f = l->font();
    f.setPixelSize(pt);
    l->setFont(f);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    if (height > 0)
        l->setFixedHeight(height);
    return l;
}

// The translated prefix, then the failure's own text translated.
QString composedText(const QString &prefix, const QString &rest) { return L(prefix) + L(rest); }

} // namespace

QuessaMouseFirmwareUpdateDialog::QuessaMouseFirmwareUpdateDialog(const FirmwareListModel &entry,
                                                                 const QString &currentVersion, QWidget *parent)
    : QWidget(parent), m_entry(entry), m_currentVersion(currentVersion)
{
    using namespace QuessaMouseFirmwareTexts;
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("QuessaMouseFirmwareUpdateDialog"));
    // Created before the card, so it stacks beneath it. It is in no layout, which is why its
    // geometry is set by hand here and in resizeEvent().
    m_backdrop = new OverlayView(this);
    m_backdrop->backgroundColor = QColor(0, 0, 0, 178);

    card = new QuessaMousePanelView(QStringLiteral("#1D1D1D"), QStringLiteral("#333333"), 14, this);
    card->setFixedWidth(cardWidth);
    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card, 0, 0, Qt::AlignCenter);

    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(sideMargin, 24, sideMargin, 20);
    col->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleLabel = dialogLabel(card, 15, QStringLiteral("#E8E8E8"), 20);
    QFont tf = titleLabel->font();
    tf.setWeight(QFont::Medium);
    titleLabel->setFont(tf);
    const Tag tag = tagOfUpdateType(entry.update_type);
    tagPill = dialogLabel(card, 12, tagColor(tag).name(), 24);
    tagPill->setAlignment(Qt::AlignCenter);
    QColor pillFill = tagColor(tag);
    pillFill.setAlphaF(tag == Tag::optional ? 0.22 : 0.15);
    // Replaces the style set by dialogLabel(): the text keeps the full tag colour, the fill is the
    // same colour made translucent. For the optional tag, #3799B1 gives a fill of 55,153,177.
    tagPill->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,%5); border-radius: 10px;")
                               .arg(tagColor(tag).name())
                               .arg(pillFill.red())
                               .arg(pillFill.green())
                               .arg(pillFill.blue())
                               .arg(pillFill.alphaF()));
    titleRow->addWidget(titleLabel, 1);
    titleRow->addWidget(tagPill, 0, Qt::AlignVCenter);
    col->addLayout(titleRow);
    col->addSpacing(10);
    currentVersionLabel = dialogLabel(card, 12, QStringLiteral("#8A8A8A"), 16);
    col->addWidget(currentVersionLabel);
    col->addSpacing(16);

    readmeBox = new QuessaMousePanelView(QStringLiteral("#222222"), QStringLiteral("#222222"), 10, card);
    readmeBox->setFixedHeight(230);
    auto *box = new QVBoxLayout(readmeBox);
    box->setContentsMargins(16, 16, 16, 12);
    box->setSpacing(0);
    readmeLabel = new QLabel(readmeBox);
    readmeLabel->setWordWrap(true);
    readmeLabel->setTextFormat(Qt::RichText);
    readmeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ignoring the vertical size hint keeps long notes from asking for more room than the
    // fixed-height box has; the label takes what the date line leaves.
    readmeLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    readmeLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    readmeLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    box->addWidget(readmeLabel, 1);
    dateLabel = dialogLabel(readmeBox, 11, QStringLiteral("#8A8A8A"), 15);
    box->addWidget(dateLabel);
    col->addWidget(readmeBox);
    col->addSpacing(14);

    warningLabel = dialogLabel(card, 11, QStringLiteral("#E6A23C"), 15);
    statusLabel = dialogLabel(card, 12, QStringLiteral("#4CAF50"), 16);
    // The status line takes over from the warning: showSuccess() and showFailure() hide one and
    // show the other.
    statusLabel->hide();
    col->addWidget(warningLabel);
    col->addWidget(statusLabel);
    col->addSpacing(10);
    trackView = new QuessaMouseProgressTrack(card);
    col->addWidget(trackView);

    closeButton = new QPushButton(card);
    closeButton->setAccessibleName(QStringLiteral("close"));
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setStyleSheet(QStringLiteral("QPushButton { color: #E8E8E8; background: #3A3A3A; border-radius: 6px;"
                                              " padding: 4px 16px; } QPushButton:focus { border: 1px solid #9E9E9E; }"));
    closeButton->hide();
    // onDismiss is read at the click, so the owner may set it any time after construction.
    connect(closeButton, &QPushButton::clicked, this, [this] { close(onDismiss); });
    col->addSpacing(12);
    col->addWidget(closeButton, 0, Qt::AlignRight);
    closeButton->setVisible(false);

    // Fills in the texts, so it must come after the labels and the button exist.
    retranslate();
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { retranslate(); });
    if (parent) {
        setGeometry(parent->rect());
        // Lets eventFilter() follow later size changes of the parent; close() takes the filter off
        // again.
        parent->installEventFilter(this);
    }
    // A widget that is not yet shown gets its resize event only when it is shown, so the backdrop
    // is sized directly here.
    m_backdrop->setGeometry(rect());
}

QuessaMouseFirmwareUpdateDialog::~QuessaMouseFirmwareUpdateDialog() = default;

// Runs at construction, on a language change, at either result and on the countdown ticks that
// leave time to show. While the update runs, the status label is left alone.
void QuessaMouseFirmwareUpdateDialog::retranslate()
{
    using namespace QuessaMouseFirmwareTexts;
    const QString name = displayName(m_entry);
    titleLabel->setText(L(QStringLiteral("更新至")) + QLatin1Char(' ') + name + QLatin1Char(' ')
                        + versionText(m_entry.fileVersion));
    currentVersionLabel->setText(L(QStringLiteral("当前版本：")) + name + QLatin1Char(' ') + m_currentVersion);
    tagPill->setText(L(tagKey(tagOfUpdateType(m_entry.update_type))));
    // Follows the translated text: 30 px of text gives a pill of 50 px, while 20 px would give 40
    // and is raised to 44.
    tagPill->setFixedWidth(std::max(tagPill->fontMetrics().horizontalAdvance(tagPill->text()) + 20, 44));
    readmeLabel->setText(releaseNotesHtml(releaseNotes(m_entry, Localizer::instance()->language() == QLatin1String("en"))));
    dateLabel->setText(releaseDateText(m_entry));
    warningLabel->setText(L(QStringLiteral("更新过程中，请勿关闭窗口、退出软件、关闭电脑或断开设备连接！")));
    closeButton->setText(L(QStringLiteral("关闭窗口")));
    if (m_state == State::countingDown)
        statusLabel->setText(L(QStringLiteral("更新成功！%1 秒后将自动关闭弹窗").arg(m_counter)));
    else if (m_state == State::failed)
        statusLabel->setText(composedText(QStringLiteral("更新失败："), m_failure));
}

// No copy of the ratio is kept here; the track holds it and fillRatio() reads it back from there.
void QuessaMouseFirmwareUpdateDialog::setFillRatio(double ratio) { trackView->setRatio(ratio); }

double QuessaMouseFirmwareUpdateDialog::fillRatio() const { return trackView->ratio(); }

// Accepted only while updating. A second call, or one after a failure, is dropped together with
// its completion. The text shows 3 at once, 2 and 1 after the next two ticks, and the third tick
// closes the dialog.
void QuessaMouseFirmwareUpdateDialog::showSuccess(std::function<void()> completion)
{
    if (m_state != State::updating)
        return;
    m_state = State::countingDown;
    // Remembered now because closed() reports it only at the end of the countdown.
    m_succeeded = true;
    m_completion = std::move(completion);
    warningLabel->hide();
    statusLabel->setStyleSheet(QStringLiteral("color: #4CAF50; background: transparent;"));
    statusLabel->show();
    setFillRatio(1);
    m_counter = countdownSeconds;
    retranslate();
    // The task dies with the dialog.
    Scheduler::instance()->schedule(1000, [this] { tick(); }, this);
}

// Counts one step and arms the next tick itself, so the chain ends as soon as a call returns
// without scheduling. The state check stops a tick that finds the countdown over.
void QuessaMouseFirmwareUpdateDialog::tick()
{
    if (m_state != State::countingDown)
        return;
    --m_counter;
    if (m_counter < 1) {
        close(m_completion);
        return;
    }
    retranslate();
    Scheduler::instance()->schedule(1000, [this] { tick(); }, this);
}

// Like showSuccess(), it works only from the updating state, so a failure cannot interrupt a
// countdown. The progress bar keeps its last ratio.
void QuessaMouseFirmwareUpdateDialog::showFailure(const QString &message)
{
    if (m_state != State::updating)
        return;
    m_state = State::failed;
    // Kept untranslated, so that retranslate() can look it up again in a new language.
    m_failure = message;
    warningLabel->hide();
    statusLabel->setStyleSheet(QStringLiteral("color: #E5534B; background: transparent;"));
    statusLabel->show();
    closeButton->show();
    retranslate();
    // Lets the keyboard dismiss the dialog without a click on the button first.
    closeButton->setFocus();
}

// Returns true for the call that closes and false for later ones, so the callback and the signal
// run once. `then` may refer to a member of this dialog, which stays valid because deletion is
// deferred.
bool QuessaMouseFirmwareUpdateDialog::close(const std::function<void()> &then)
{
    if (m_closing)
        return false;
    m_closing = true;
    m_state = State::closed;
    // Must precede setParent(nullptr), after which the parent can no longer be reached through
    // parentWidget().
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    setParent(nullptr);
    // An immediate delete would destroy the dialog inside its own tick, key or button handler and
    // before the signal below is emitted.
    deleteLater();
    // Removed first, then reported.
    if (then)
        then();
    // Emitted even when there is no callback to run.
    emit closed(m_succeeded);
    return true;
}

void QuessaMouseFirmwareUpdateDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc closes a failed update's dialog; while the update runs it stays.
    if (event->key() == Qt::Key_Escape) {
        if (m_state == State::failed)
            close(onDismiss);
        // Esc is consumed in every state, so it does not travel on to the page underneath.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuessaMouseFirmwareUpdateDialog::resizeEvent(QResizeEvent *event)
{
    m_backdrop->setGeometry(rect());
    QWidget::resizeEvent(event);
}

bool QuessaMouseFirmwareUpdateDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The new geometry leads to resizeEvent(), which stretches the backdrop in turn. The event is
    // only observed, and the base class decides whether it goes on to the parent.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void QuessaMouseFirmwareUpdateDialog::changeEvent(QEvent *event)
{
    // The same refresh as for the Localizer's signal; if both arrive, the second pass sets the
    // same texts again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
