/*
 * Shows stored profiles as a scrolling list, one row per entry of `datas`, each row pairing a name
 * cell with a "more" cell. The first show builds the table and fills it; later reloads delete the
 * rows and build new ones. A press or key first passes the list's event filter, which notes its
 * position, then reaches the cell, whose handler calls back into the list, which reports it to the
 * owner. Cells and list both recognise an empty slot by comparing the shown name with the
 * localised empty word, so they share the small name helpers.
 */
#include "kit/ConfigTableView.h"
#include "kit/KScrollBars.h"
#include "kit/SelectTableView.h"

#include "device/GlobalTool.h"
#include "kit/ColorUtils.h"
#include "kit/FocusRing.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Space and Enter press a cell.
bool isPressKey(const QKeyEvent *event)
{
    const int k = event->key();
    return k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter;
}

QColor lightGrey30()
{
    return withAlpha(Qt::lightGray, 0.3);
}

QString withoutBlanks(QString s)
{
    s.remove(u' ');
    return s;
}

// A name shorter than its field is followed by zero units, which would otherwise stay in the
// string as NULs and defeat the comparisons with the empty word. NULs are removed wherever they
// stand, not just at the end.
QString profileNameText(const QByteArray &bytes)
{
    QString name = GlobalTool::utf16BigEndianString(bytes);
    name.remove(QChar(0));
    return name;
}

// The mask is in widget coordinates and does not follow the widget's size, so each resizeEvent has
// to call this again. It clips the child widgets too, which is what rounds cells whose children
// fill them.
void clipRounded(QWidget *w, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()), radius, radius);
    w->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

} // namespace

QString emptyProfileWord()
{
    return L(QStringLiteral("空"));
}

// The empty word may have been stored under another display language, so the name is compared with
// the Chinese key and with its English text, and either one comes back in the language now in use.
// Blanks around the word are ignored for the comparison; any other name is returned with its
// blanks intact.
QString shownProfileName(const QString &name)
{
    const QString key = QStringLiteral("空");
    const QString bare = name.trimmed();
    if (bare == key || bare == Localizer::instance()->englishText(key))
        return emptyProfileWord();
    return name;
}

// Out-of-range input still yields a valid picture name: `state` is clamped to 0..2, and the double
// modulo keeps the column at 0..2 for negative rows. Row 4 with state 2 gives column 1 and so
// "开启有焦点-2"; row -1 gives column 2 and the suffix 3.
QString profileSlotImage(int row, int state)
{
    static const char *const names[3] = {"未开启-", "开启无焦点-", "开启有焦点-"};
    const int s = qBound(0, state, 2);
    const int column = ((row % 3) + 3) % 3;
    return QString::fromUtf8(names[s]) + QString::number(column + 1);
}

// --- KCellView ------------------------------------------------------------

KCellView::KCellView(QWidget *parent)
    : KLayerView(parent)
    , textField(new QLabel(this))
{
    textField->setFont(Kit::systemFont(20));
    Kit::setTextColor(textField, Qt::white);
    textField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textField->setTextInteractionFlags(Qt::NoTextInteraction);
    textField->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The label takes the full width but just its text height, centred: in a cell 52 high with a hint
// of 24 it covers y 14 to 37. mousePressEvent() uses this strip as the clickable text.
void KCellView::resizeEvent(QResizeEvent *)
{
    const int h = qMin(height(), textField->sizeHint().height());
    textField->setGeometry(0, (height() - h) / 2, width(), h);
}

// A press is handled at one level only. On the label's strip it is accepted and answered here;
// above or below the strip it is ignored, so Qt passes it to the parent cell, whose own
// mousePressEvent() answers it.
void KCellView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && textField->geometry().contains(event->position().toPoint())) {
        event->accept();
        if (clickHandle)
            clickHandle();
        return;
    }
    event->ignore(); // on to the cell
}

// --- LeftTableViewCell ----------------------------------------------------

LeftTableViewCell::LeftTableViewCell(QWidget *parent)
    : QWidget(parent)
    , picImageView(new KImageView(QStringLiteral("JP_Setting")))
    , configBtn(new KCellView(this))
    , lineView(new KLayerView(this))
{
    setupUI();
}

// `picImageView` is created without a parent, so it is attached to `configBtn` here, which then
// owns it. The press handler looks up the cell's `clickHandle` when the press comes, so the owner
// may set or replace it after construction. It does not test for an empty row; the receiver has
// to.
void LeftTableViewCell::setupUI()
{
    configBtn->setBackgroundColor(QColor(Qt::black));
    picImageView->setParent(configBtn);
    picImageView->show();
    lineView->setBackgroundColor(lightGrey30());
    lineView->setAttribute(Qt::WA_TransparentForMouseEvents);
    Kit::addFocusRing(this, 4);
    QPointer<LeftTableViewCell> self(this);
    configBtn->clickHandle = [self] {
        if (self && self->clickHandle)
            self->clickHandle();
    };
}

void LeftTableViewCell::resizeEvent(QResizeEvent *)
{
    configBtn->setGeometry(rect());
    picImageView->setGeometry(10, 10, 20, qMax(0, height() - 20));
    lineView->setGeometry(0, height() - 1, width(), 1);
    // The line shares the bottom pixel row with `configBtn`, which fills the cell, so it must stay
    // above it to be seen.
    lineView->raise();
    clipRounded(this, 4);
}

void LeftTableViewCell::paintEvent(QPaintEvent *) {}

// Besides the label this updates everything that hangs on the text: an empty row leaves the Tab
// order, and the colour is chosen again. The ending is compared because the text arrives indented,
// for example "    空".
void LeftTableViewCell::setText(const QString &text)
{
    configBtn->textField->setText(text);
    setFocusPolicy(isEmptyRow() ? Qt::NoFocus : Qt::StrongFocus);
    setAccessibleName(text.trimmed());
    Kit::setTextColor(configBtn->textField,
                      text.endsWith(emptyProfileWord()) ? systemGrey() : (m_highlight ? colorFromHexString(QStringLiteral("#80D5FF")) : QColor(Qt::white)));
}

bool LeftTableViewCell::isEmptyRow() const
{
    return withoutBlanks(text()) == emptyProfileWord();
}

// The grey of an empty name wins over the highlight: for such a row only the line changes colour,
// and the text keeps what setText() gave it.
void LeftTableViewCell::applyHighlight()
{
    const bool greyed = text().endsWith(emptyProfileWord());
    if (m_highlight) {
        lineView->setBackgroundColor(colorFromHexString(QStringLiteral("#80D5FF")));
        if (!greyed)
            Kit::setTextColor(configBtn->textField, colorFromHexString(QStringLiteral("#80D5FF")));
    } else {
        lineView->setBackgroundColor(lightGrey30());
        if (!greyed)
            Kit::setTextColor(configBtn->textField, Qt::white);
    }
}

// Hover colours apply only while the cell is not highlighted.
void LeftTableViewCell::enterEvent(QEnterEvent *)
{
    if (!isEmptyRow() && !m_highlight) {
        configBtn->setBackgroundColor(lightGrey30());
        lineView->setBackgroundColor(lightGrey30());
    }
}

void LeftTableViewCell::leaveEvent(QEvent *)
{
    if (!isEmptyRow() && !m_highlight)
        configBtn->setBackgroundColor(QColor(Qt::black));
}

void LeftTableViewCell::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || isEmptyRow())
        return;
    if (clickHandle)
        clickHandle();
}

void LeftTableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

// Auto-repeat is accepted but not acted on, so holding Space or Enter presses the cell once and
// the repeats do not travel on to the parent. Other keys go to QWidget, which lets them move up.
void LeftTableViewCell::keyPressEvent(QKeyEvent *event)
{
    if (!isPressKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Kit::KeyboardPress fromKeys;
    if (!event->isAutoRepeat() && !isEmptyRow() && clickHandle)
        clickHandle();
}

// --- slot-record cells ----------------------------------------------------

SlotRecordTableViewCell::SlotRecordTableViewCell(QWidget *parent)
    : LeftTableViewCell(parent)
{
}

// The order matters: setIsHighlight() ends in applyHighlight(), which picks the picture from
// `currentModel` and `currentRow`, so both must be stored first. The seven blanks keep the name
// clear of the picture at the left edge.
void SlotRecordTableViewCell::configure(const QByteArray &nameBytes, int row, bool highlighted)
{
    currentModel = nameBytes;
    currentRow = row;
    setText(QString(7, u' ') + shownProfileName(profileNameText(nameBytes)));
    setIsHighlight(highlighted);
}

// Replaces the base version entirely: the highlight shows in the picture, not in the line or text
// colour. Before configure() there is no record to draw, so the call changes nothing but the flag.
// An empty slot takes state 0 whether highlighted or not.
void SlotRecordTableViewCell::applyHighlight()
{
    if (!currentModel)
        return;
    const bool empty = shownProfileName(profileNameText(*currentModel)) == emptyProfileWord();
    picImageView->setImageName(profileSlotImage(currentRow, empty ? 0 : (m_highlight ? 2 : 1)));
}

void SlotRecordTableViewCell::enterEvent(QEnterEvent *)
{
    if (!isEmptyRow() && !m_highlight) {
        configBtn->setBackgroundColor(lightGrey30());
        lineView->setBackgroundColor(lightGrey30());
        setIsHighlight(true);
    }
}

// Unlike the base class this does not test `m_highlight`: enterEvent() has just set it, so the
// test would leave the cell lit after the pointer has gone. A highlight passed to configure() ends
// here as well.
void SlotRecordTableViewCell::leaveEvent(QEvent *)
{
    if (!isEmptyRow()) {
        configBtn->setBackgroundColor(QColor(Qt::black));
        lineView->setBackgroundColor(lightGrey30());
        setIsHighlight(false);
    }
}

// --- RightTableViewCell ---------------------------------------------------

RightTableViewCell::RightTableViewCell(QWidget *parent)
    : QWidget(parent)
    , lineView(new KTitleButton(this))
    , moreBtn(new KCellView(this))
{
    moreBtn->setBackgroundColor(QColor(Qt::black));
    moreBtn->textField->setText(QStringLiteral("···"));
    moreBtn->textField->setAlignment(Qt::AlignCenter);
    lineView->deleteButton->setBackgroundColor(colorFromHexString(QStringLiteral("#333333")));
    lineView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The line under the cell is drawn by a button, not one to reach.
    lineView->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(L(QStringLiteral("更多")));
    Kit::addFocusRing(this, 4);
    QPointer<RightTableViewCell> self(this);
    moreBtn->clickHandle = [self] {
        if (self && self->clickHandle)
            self->clickHandle();
    };
}

void RightTableViewCell::resizeEvent(QResizeEvent *)
{
    moreBtn->setGeometry(rect());
    lineView->setGeometry(0, height() - 1, width(), 1);
    lineView->raise();
    clipRounded(this, 2);
}

void RightTableViewCell::paintEvent(QPaintEvent *) {}

// `canClick` gates the hover colour as well as the press, so a cell that cannot be clicked does
// not light up.
void RightTableViewCell::enterEvent(QEnterEvent *)
{
    if (canClick)
        moreBtn->setBackgroundColor(lightGrey30());
}

void RightTableViewCell::leaveEvent(QEvent *)
{
    if (canClick)
        moreBtn->setBackgroundColor(QColor(Qt::black));
}

void RightTableViewCell::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && canClick && clickHandle)
        clickHandle();
}

void RightTableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void RightTableViewCell::keyPressEvent(QKeyEvent *event)
{
    if (!isPressKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Kit::KeyboardPress fromKeys;
    if (!event->isAutoRepeat() && canClick && clickHandle)
        clickHandle();
}

// --- ConfigTableView ------------------------------------------------------

ConfigTableView::ConfigTableView(QWidget *parent)
    : QWidget(parent), selectTb(new SelectTableView(this))
{
    selectTb->hide();
}

// Later shows keep the table already built. Until the first one `tableView` is null and reload()
// returns at once, so `datas` may be filled beforehand; setupTable() picks it up at its end.
void ConfigTableView::showEvent(QShowEvent *)
{
    if (!scrollView)
        setupTable();
}

void ConfigTableView::setupTable()
{
    scrollView = KScrollBars::makeArea(this);
    scrollView->setFrameShape(QFrame::NoFrame);
    // Tab goes to the rows, not to the list's frame (nothing to show a mark on).
    scrollView->setFocusPolicy(Qt::NoFocus);
    scrollView->setWidgetResizable(true);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = scrollView->palette();
    pal.setColor(QPalette::Window, Qt::black);
    scrollView->setPalette(pal);
    scrollView->setAutoFillBackground(true);

    tableView = new QWidget;
    tableView->setPalette(pal);
    tableView->setAutoFillBackground(true);
    m_rows = new QVBoxLayout(tableView);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(1);
    // The stretch stays the last item and takes the spare height, so a short list keeps its rows
    // at the top, at their fixed height.
    m_rows->addStretch();
    scrollView->setWidget(tableView);
    scrollView->viewport()->setPalette(pal);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(scrollView);
    // This runs while the list is already being shown, and a child added to a visible widget does
    // not appear until it is shown itself.
    scrollView->show();

    connect(scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // Kept up to date here because rightCellClicked() reports it along with the point of the
        // press.
        offsetY = v;
        debugLog() << "Scroll Offset Y: " << offsetY;
    });
    reload();
}

// Being queued, the reload lets a click handler ask for new rows without deleting the cell whose
// press is still being handled. `datas` is read when the queued call runs, so changes made up to
// then are included.
void ConfigTableView::reloadOnMain()
{
    QPointer<ConfigTableView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            if (self->datas.isEmpty() && self->tableView)
                self->m_tableEnabled = false;
            else if (self->enableWhenFilled && !self->datas.isEmpty())
                self->m_tableEnabled = true;
            if (self->enableWhenFilled && self->tableView)
                self->tableView->setEnabled(self->m_tableEnabled);
            self->reload();
        },
        Qt::QueuedConnection);
}

// Rebuilds every row from `datas`. Pointers got earlier from leftCell() or rightCell() dangle
// afterwards, so callers must fetch them again.
void ConfigTableView::reload()
{
    if (!tableView)
        return;
    for (auto &[left, right] : m_cells) {
        // Deleting the row widget takes both cells and their layout with it. The pairs in
        // `m_cells` are then stale, hence the clear() right after the loop.
        delete left->parentWidget();
    }
    m_cells.clear();
    for (int r = 0; r < datas.size(); ++r) {
        auto *row = new QWidget(tableView);
        row->setFixedHeight(kRowHeight);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        // The casts rely on makeCell() returning a LeftTableViewCell for column 0 and a
        // RightTableViewCell for any other column.
        auto *left = static_cast<LeftTableViewCell *>(makeCell(r, 0));
        auto *right = static_cast<RightTableViewCell *>(makeCell(r, 1));
        right->setFixedWidth(kRowHeight);
        h->addWidget(left, 1);
        h->addWidget(right);
        // Inserting at index r puts each row ahead of the stretch: with three rows they take 0 to
        // 2 and the stretch moves to 3.
        m_rows->insertWidget(r, row);
        m_cells.append({left, right});
    }
}

// Counts the rows built, not the entries of `datas`; the two can differ between a change to
// `datas` and the next reload.
int ConfigTableView::rowCount() const
{
    return int(m_cells.size());
}

LeftTableViewCell *ConfigTableView::leftCell(int row) const
{
    return row >= 0 && row < m_cells.size() ? m_cells[row].first : nullptr;
}

RightTableViewCell *ConfigTableView::rightCell(int row) const
{
    return row >= 0 && row < m_cells.size() ? m_cells[row].second : nullptr;
}

QString ConfigTableView::rowText(int row) const
{
    if (row < 0 || row >= datas.size())
        return {};
    return QString(isCurrent ? 7 : 4, u' ') + shownProfileName(profileNameText(datas[row]));
}

// The cell is returned without a parent and becomes owned when reload() puts it into a row layout.
// Its handler holds copies of the row number and name bytes, so a click reports the row as it was
// built even if `datas` has changed since.
QWidget *ConfigTableView::makeCell(int row, int column)
{
    const QByteArray profile = datas.value(row);
    const QString name = profileNameText(profile);
    QPointer<ConfigTableView> self(this);
    if (column == 0) {
        auto *cell = new LeftTableViewCell;
        cell->setText(rowText(row));
        cell->picImageView->setVisible(isCurrent);
        cell->clickHandle = [self, row, profile] {
            if (self)
                self->leftCellClicked(row, profile);
        };
        // The filter sits on the cell and on its inner view, because a mouse press lands on the
        // inner view first while keys go to the cell, which holds the focus.
        cell->installEventFilter(this);
        cell->configBtn->installEventFilter(this);
        return cell;
    }
    auto *cell = new RightTableViewCell;
    // In a list that is not current the more cell stays clickable even on an empty row, so it
    // lights up on hover; rightCellClicked() still drops the press.
    cell->canClick = !isCurrent || withoutBlanks(shownProfileName(name)) != emptyProfileWord();
    cell->clickHandle = [self, row, profile] {
        if (self)
            self->rightCellClicked(row, profile);
    };
    cell->installEventFilter(this);
    cell->moreBtn->installEventFilter(this);
    return cell;
}

bool ConfigTableView::eventFilter(QObject *watched, QEvent *event)
{
    // Presses in the rows are seen here before the cells act on them, so
    // the point a click reports is the point of that click; a press from
    // the keyboard reports the middle of the cell.
    if (event->type() == QEvent::KeyPress && isPressKey(static_cast<QKeyEvent *>(event))) {
        auto *cell = qobject_cast<QWidget *>(watched);
        QWidget *to = parentWidget() ? parentWidget() : this;
        // For a 52 by 52 cell placed at (308, 52) in the parent, the centre (25, 25) becomes (333,
        // 77).
        if (cell)
            copyPoint = QPointF(cell->mapTo(to, cell->rect().center()));
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            const QPointF global = me->globalPosition();
            copyPoint = parentWidget() ? QPointF(parentWidget()->mapFromGlobal(global))
                                       : QPointF(mapFromGlobal(global));
        }
    }
    // The filter only records; returning false lets the event go on to the cell.
    return false;
}

void ConfigTableView::leftCellClicked(int row, const QByteArray &profileName)
{
    debugLog() << "Left" << row;
    // Tested again here because a press on the label reaches this method without passing the
    // cell's own isEmptyRow() check.
    if (shownProfileName(profileNameText(profileName)) == emptyProfileWord())
        return;
    if (clickHandle)
        clickHandle(true, row, QPointF(0, 0), 0.0f);
}

// `copyPoint` was recorded by eventFilter() before the cell acted on the press, so it is read here
// and not worked out again.
void ConfigTableView::rightCellClicked(int row, const QByteArray &profileName)
{
    debugLog() << "Right" << row;
    if (shownProfileName(profileNameText(profileName)) == emptyProfileWord())
        return;
    if (clickHandle)
        clickHandle(false, row, copyPoint, float(offsetY));
}
