/*
 * Runs the dialog in which the user types a name, cleans the input while it is typed and hands the
 * outcome to `resultHandle`. Edits go through filterInput(); Return and the confirm button both
 * lead to finish(), which checks the name and either shows a toast or reports it. The cancel
 * button, and Escape where the page has asked for it, lead to cancel(), which reports an empty
 * name. The static name helpers hold the character and weight rules, so typing and confirming
 * apply the same ones.
 */
#include "kit/CreateNewConfigView.h"

#include "kit/ColorUtils.h"
#include "kit/Hud.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "kit/LineView.h"
#include "kit/OverlayHost.h"
#include "kit/OverlayView.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>

namespace {

// Without text interaction a label lets mouse presses through to the dialog, whose
// mousePressEvent() counts a press on the title or hint as one on the field.
QLabel *makeDialogLabel(QWidget *parent, int pixelSize)
{
    auto *label = new QLabel(parent);
    label->setFont(Kit::systemFont(pixelSize));
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    Kit::setTextColor(label, Qt::white);
    return label;
}

// The range reaches a little beyond the U+9FA5 that filteredName() lets through; the difference
// matters only to nameWeight(), which also weighs unfiltered text.
bool isWideCharacter(QChar c)
{
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
}

} // namespace

CreateNewConfigView::CreateNewConfigView(QWidget *parent)
    : QWidget(parent),
      titleLb(makeDialogLabel(this, 32)),
      inputTf(new QLineEdit(this)),
      infoLb(makeDialogLabel(this, 12)),
      sureBtn(new KTitleButton(this)),
      cancleBtn(new KTitleButton(this)),
      lineView(new LineView(this)),
      m_overlay(new OverlayView(this))
{
    // The overlay lies beneath every control: presses that hit none go nowhere.
    m_overlay->backgroundColor = QColor(Qt::transparent);
    ParentRectFollower::pin(m_overlay, this);
    // Siblings created later stack higher, and the overlay is created last, so without this it
    // would cover the controls.
    m_overlay->lower();
    // It hides the page beneath: Tab stays on the dialog.
    OverlayView::markAsCover(this);

    titleLb->setText(L(QStringLiteral("配置文件命名")));
    inputTf->setFrame(false);
    inputTf->setAlignment(Qt::AlignCenter);
    inputTf->setFont(Kit::systemFont(20));
    inputTf->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = inputTf->palette();
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::PlaceholderText, withAlpha(Qt::white, 0.6));
    inputTf->setPalette(pal);
    inputTf->setStyleSheet(QStringLiteral("background: transparent; border: none;"));

    // Typing and pasting are filtered; text the caller sets is not.
    connect(inputTf, &QLineEdit::textEdited, this, &CreateNewConfigView::filterInput);
    connect(inputTf, &QLineEdit::returnPressed, this, &CreateNewConfigView::finish);

    QPointer<CreateNewConfigView> self(this);
    sureBtn->clickHandle = [self] {
        if (self)
            self->finish();
    };
    cancleBtn->clickHandle = [self] {
        if (self)
            self->cancel();
    };
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] {
        applyTexts();
        applyType();
    });
    applyTexts();
    resize(800, 600);
}

// Set the type before the field's text: for New and Macro a text set earlier is wiped, while the
// two rename types keep it.
void CreateNewConfigView::setType(CreateConfigType type)
{
    m_type = type;
    applyType();
}

void CreateNewConfigView::applyType()
{
    const bool macro = m_type == CreateConfigType::Macro || m_type == CreateConfigType::reNameMacro;
    titleLb->setText(L(macro ? QStringLiteral("宏") : QStringLiteral("配置文件命名")));
    if (m_type == CreateConfigType::New || m_type == CreateConfigType::Macro)
        inputTf->clear();
}

void CreateNewConfigView::applyTexts()
{
    inputTf->setPlaceholderText(L(QStringLiteral("输入名称")));
    infoLb->setText(L(QStringLiteral("仅支持使用数字、字母、中文")));
    cancleBtn->setTitle(L(QStringLiteral("取消")), 16, 20);
    sureBtn->setTitle(L(QStringLiteral("确认")), 16, 20);
}

int CreateNewConfigView::nameWeight(const QString &text)
{
    int weight = 0;
    for (QChar c : text)
        weight += isWideCharacter(c) ? 2 : 1;
    return weight;
}

// Disallowed characters go first, so they cost no weight; then the text is cut before the first
// character that passes the limit. "ab-中文1" with a limit of 5 becomes "ab中文1", whose running
// weights are 1, 2, 4 and 6, so "ab中" is returned. The "1" is not tried in the freed place, as the
// result is a prefix.
QString CreateNewConfigView::filteredName(const QString &text, int maxWeight)
{
    static const QRegularExpression disallowed(QStringLiteral("[^a-zA-Z0-9\\x{4e00}-\\x{9fa5}]"));
    QString kept = text;
    kept.remove(disallowed);
    int weight = 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        weight += isWideCharacter(kept.at(i)) ? 2 : 1;
        if (weight > maxWeight)
            return kept.left(i);
    }
    return kept;
}

// setText() moves the cursor to the end, so it is called only when something was removed;
// otherwise every key typed mid-name would make the cursor jump. It does not emit textEdited, so
// the filter does not call itself.
void CreateNewConfigView::filterInput()
{
    const QString current = inputTf->text();
    const QString cleaned = filteredName(current, maxCharacters);
    if (cleaned != current)
        inputTf->setText(cleaned);
}

void CreateNewConfigView::finish()
{
    const QString text = inputTf->text();
    // A refusal hides nothing of the dialog: the name typed, the hint and
    // the buttons stay in view.
    const auto refuse = [this](const QString &message) {
        Hud::shared()->showToast(message, topContentView(), Hud::kToastSeconds,
                                 {titleLb, inputTf, infoLb, cancleBtn, sureBtn});
    };
    if (text.isEmpty())
        return refuse(L(QStringLiteral("名称不能为空")));
    // The comparison is exact, so "Pad" and "pad" may coexist. For a rename to accept the
    // unchanged name, the caller must leave that name out of `names`.
    if (names.contains(text, Qt::CaseSensitive))
        return refuse(L(QStringLiteral("名称不能重复")));
    // A name the caller set (never filtered) must still fit the device field.
    const int limit = std::min(maxCharacters, kDeviceNameUnits);
    if (filteredName(text, limit) != text) {
        // The cleaned text replaces the old one, so a second confirmation can succeed: "my-pad" is
        // refused once and left as "mypad". The new text still meets the empty and duplicate
        // checks then.
        inputTf->setText(filteredName(text, limit));
        return refuse(L(QStringLiteral("仅支持使用数字、字母、中文")));
    }
    if (resultHandle)
        resultHandle(text, m_type);
}

// An empty name is an unambiguous sign of cancelling, since finish() never reports one.
void CreateNewConfigView::cancel()
{
    if (resultHandle)
        resultHandle(QString(), m_type);
}

namespace {

// Cancels the dialog it watches on Esc (pressed in the field or anywhere in
// the dialog: the key comes up to the dialog unhandled).
class NamingDialogEscape : public QObject
{
public:
    // The filter is a child of the dialog and is destroyed with it, so `m_dialog` needs no guard.
    explicit NamingDialogEscape(CreateNewConfigView *dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            event->accept();
            m_dialog->cancel();
            return true;
        }
        return false;
    }

private:
    CreateNewConfigView *m_dialog;
};

} // namespace

void CreateNewConfigView::cancelOnEscape(CreateNewConfigView *dialog)
{
    if (dialog)
        dialog->installEventFilter(new NamingDialogEscape(dialog));
}

void CreateNewConfigView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black); // hides the page beneath
}

void CreateNewConfigView::resizeEvent(QResizeEvent *)
{
    const int w = width();
    // Title 35, field 40, hint 5 + 20, buttons 40; the gaps 120, 130 and 40
    // shrink together (to 12, 16 and 12 at least) when the dialog is short,
    // keeping 20 below the buttons.
    constexpr int fixed = 35 + 40 + 5 + 20 + 40;
    constexpr int gaps = 120 + 130 + 40;
    constexpr int bottomMargin = 20;
    // At height 305 the gaps share 305 - 140 - 20 = 145 of their 290, so k is 0.5 and they become
    // 60, 65 and 20. From 450 upwards k stays 1 and the extra height is left below the buttons.
    const double k = std::clamp(double(height() - fixed - bottomMargin) / gaps, 0.0, 1.0);
    const int titleTop = std::max(12, int(120 * k));
    const int fieldGap = std::max(16, int(130 * k));
    const int buttonsGap = std::max(12, int(40 * k));
    titleLb->setGeometry(0, titleTop, w, 35);
    // QRect's bottom() is the last row inside the rectangle, so 1 is added to reach the first row
    // below it; right() works the same way for the buttons.
    inputTf->setGeometry((w - 488) / 2, titleLb->geometry().bottom() + 1 + fieldGap, 488, 40);
    const QRect in = inputTf->geometry();
    lineView->setGeometry(in.left() + 100, in.bottom() + 1, std::max(0, in.width() - 200), 1);
    infoLb->setGeometry(0, in.bottom() + 1 + 5, w, 20);
    const int buttonsTop = infoLb->geometry().bottom() + 1 + buttonsGap;
    cancleBtn->setGeometry(w / 2 - 82 - 65, buttonsTop, 130, 40);
    sureBtn->setGeometry(cancleBtn->geometry().right() + 1 + 24, buttonsTop, 130, 40);
}

void CreateNewConfigView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyTexts();
    focusInputSoon();
}

// Queued so that the focus is set once the show event is over. By then the dialog may be hidden
// again, or the field gone, and the call does nothing.
void CreateNewConfigView::focusInputSoon()
{
    QPointer<QLineEdit> field(inputTf);
    QMetaObject::invokeMethod(
        this,
        [field] {
            if (field && field->isVisible())
                field->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// A press elsewhere takes the focus away only from a widget inside the dialog. The event is
// accepted in either case, so it does not travel on to the page.
void CreateNewConfigView::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (inputTf->geometry().contains(p) || infoLb->geometry().contains(p) || titleLb->geometry().contains(p)) {
        inputTf->setFocus(Qt::MouseFocusReason);
    } else if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    event->accept();
}
