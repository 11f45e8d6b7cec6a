/*
 * Runs a live button test: beginTesting() starts the input monitor, whose callbacks send each
 * record through the panel to the grid as a new chip and light or clear nodes of the mouse
 * picture. Geometry is set by hand, and the place() methods run again after a resize or a text
 * change. The grid works out its own height and reports it to the panel, which resizes it inside
 * the scroll area. Testing and idle swap the record list for the hint and start button; leaving
 * the test keeps the records in the grid until it is cleared or a new test begins.
 */
#include "models/quessa_mouse/views/QuessaMouseTestView.h"

#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/views/QuessaMousePageLook.h"

#include "kit/KImageView.h"
#include "kit/KScrollBars.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTimer>

#include <cmath>

// --- Diagram ----------------------------------------------------------------------------

QuessaMouseMouseDiagramView::QuessaMouseMouseDiagramView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QString path = kitShownImagePath(QStringLiteral("quessa_mouse"));
    if (!path.isEmpty())
        m_svg = new QSvgRenderer(path, this);
    // The renderer can exist and still be invalid, so both are tested. After this return
    // isLoaded() stays false, so nothing is painted, and m_nodes stays empty, so setHighlighted()
    // ignores every button.
    if (!m_svg || !m_svg->isValid()) {
        debugLog() << QStringLiteral("quessa_mouse.svg 加载失败");
        return;
    }
    // dpiKey is taken as the last enum value; a button added after it would not be looked up here.
    for (int b = 0; b <= int(QuessaMouseTestButton::dpiKey); ++b) {
        const QString tag = nodeTag(QuessaMouseTestButton(b));
        if (tag.isEmpty())
            continue;
        if (!m_svg->elementExists(tag)) {
            debugLog() << QStringLiteral("quessa_mouse.svg 缺少高亮节点: ") + tag;
            continue;
        }
        m_nodes.insert(quint8(b), tag);
    }
}

QuessaMouseMouseDiagramView::~QuessaMouseMouseDiagramView() = default;

bool QuessaMouseMouseDiagramView::isLoaded() const { return m_svg && m_svg->isValid(); }

QString QuessaMouseMouseDiagramView::nodeTag(QuessaMouseTestButton button)
{
    // Indexed by the button's enum value, so the order must match QuessaMouseTestButton and a new
    // button needs its own entry, even when it has no node.
    static const char *const tags[] = {"zuojian_h", "youjian_h", "gunlun_h", "cejian1_h", "cejian2_h", "gunlunsahng_h",
                                       "gunlunxia_h", ""};
    return QString::fromLatin1(tags[quint8(button)]);
}

void QuessaMouseMouseDiagramView::setHighlighted(QuessaMouseTestButton button, bool on)
{
    // Keeps m_on within the keys of m_nodes, so paintEvent() finds a node name for whatever it
    // draws. As m_on is a set, a repeated press counts once and a single release clears it.
    if (!m_nodes.contains(quint8(button)))
        return;
    if (on)
        m_on.insert(quint8(button));
    else
        m_on.remove(quint8(button));
    update();
}

void QuessaMouseMouseDiagramView::clearHighlights()
{
    m_on.clear();
    update();
}

void QuessaMouseMouseDiagramView::paintEvent(QPaintEvent *)
{
    if (!isLoaded())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = m_svg->viewBoxF();
    // Fits the view box into the widget undistorted and centred. A 100 x 200 box in a 220 x 300
    // widget scales to 150 x 300, so k is 1.5 and origin is (35, 0).
    QSizeF s = box.size();
    s.scale(size(), Qt::KeepAspectRatio);
    const double k = box.width() > 0 ? s.width() / box.width() : 1;
    const QPointF origin((width() - s.width()) / 2, (height() - s.height()) / 2);
    // render() stretches an element to fill the rectangle it is given, so each node needs its own
    // place in the picture. boundsOnElement() leaves out the transforms of the parent elements;
    // transformForElement() supplies them before the view box is mapped to the widget.
    const auto place = [&](const QString &id) {
        const QRectF r = m_svg->transformForElement(id).mapRect(m_svg->boundsOnElement(id));
        return QRectF(origin + (r.topLeft() - box.topLeft()) * k, r.size() * k);
    };
    if (m_svg->elementExists(QStringLiteral("base")))
        m_svg->render(&p, QStringLiteral("base"), place(QStringLiteral("base")));
    for (quint8 b : std::as_const(m_on))
        m_svg->render(&p, m_nodes.value(b), place(m_nodes.value(b)));
}

// --- Record chip --------------------------------------------------------------------------

QuessaMouseRecordItemView::QuessaMouseRecordItemView(QWidget *parent) : QWidget(parent)
{
    chip = new QuessaMousePanelView(QStringLiteral("#2A2A2A"), QStringLiteral("#333333"), 6, this);
    iconView = new QLabel(chip);
    iconView->setFixedSize(14, 14);
    nameLabel = QuessaMousePageLook::label(chip, 13, QStringLiteral("#CCCCCC"));
    arrowView = new QLabel(chip);
    arrowView->setFixedSize(8, 8);
    timeLabel = QuessaMousePageLook::label(chip, 11, QStringLiteral("#929292"));
    timeLabel->setAlignment(Qt::AlignCenter);
    dashLabel = QuessaMousePageLook::label(this, 11, QStringLiteral("#858585"));
    dashLabel->setText(QStringLiteral("—"));
    dashLabel->setAlignment(Qt::AlignCenter);
}

void QuessaMouseRecordItemView::configure(const QuessaMouseTestRecord &r)
{
    const bool symbol = r.icon.kind == QuessaMouseTestIcon::Kind::symbol;
    iconView->setPixmap(QuessaMousePageLook::tintedIcon(r.icon.imageName(), 14, symbol ? QColor(0x8A, 0x8A, 0x8A) : QColor()));
    // The full title is kept apart because nameLabel holds the elided text; shortening that text
    // again would lose letters for good when the chip grows.
    m_title = r.title;
    nameLabel->setToolTip(r.title);
    arrowView->setPixmap(QuessaMousePageLook::tintedIcon(
        r.isPressed ? QStringLiteral("quessa_sym_arrowtriangle_down_fill") : QStringLiteral("quessa_sym_arrowtriangle_up_fill"), 8,
        r.isPressed ? QColor(0x24, 0x9D, 0x6E) : QColor(0xF7, 0xBE, 0x5B)));
    timeLabel->setText(QString::asprintf("%.3f s", r.seconds));
    setAccessibleName(r.title + QLatin1Char(' ') + timeLabel->text());
    place();
}

// Called by the grid after it sets the item's geometry. place() has to run here as well, since a
// new chip width or dash offset with unchanged geometry brings no resize event.
void QuessaMouseRecordItemView::setChipWidth(double width, double offset, bool dashShown)
{
    chipWidth = width;
    dashOffset = offset;
    dashLabel->setVisible(dashShown);
    place();
}

void QuessaMouseRecordItemView::resizeEvent(QResizeEvent *) { place(); }

void QuessaMouseRecordItemView::place()
{
    const int w = int(std::round(chipWidth));
    chip->setGeometry(0, 0, w, height());
    iconView->move(10, 10);
    // What the name may use: the left margin, icon, gap, gap, arrow and right margin are taken
    // off. A chip 126 wide leaves 126 - 53 = 73.
    const int nameRoom = std::max(0, w - 10 - 14 - 6 - 5 - 8 - 10);
    nameLabel->setText(nameLabel->fontMetrics().elidedText(m_title, Qt::ElideRight, nameRoom));
    // The label is only as wide as its text, so that the arrow follows the name directly; the 2
    // spare pixels keep the last letter from being cut.
    nameLabel->setGeometry(30, 8, std::min(nameRoom, nameLabel->fontMetrics().horizontalAdvance(nameLabel->text()) + 2), 18);
    // QRect::right() is the last pixel inside the label, so adding 6 leaves the gap of 5 counted
    // in nameRoom.
    arrowView->move(nameLabel->geometry().right() + 6, 13);
    timeLabel->setGeometry(0, 8 + 18 + 7, w, 14);
    dashLabel->setGeometry(int(std::round(dashOffset)), (height() - 14) / 2, 10, 14);
}

// --- Grid -------------------------------------------------------------------------------

QuessaMouseRecordGridView::QuessaMouseRecordGridView(QWidget *parent) : QWidget(parent) {}

QuessaMouseRecordGridView::Metrics QuessaMouseRecordGridView::metrics(double width)
{
    // At width 640 there are 4 columns of 160, chips of 126 and the dash at 126 + (160 - 126 - 10)
    // / 2 = 138. At 700 there are still 4 columns, now 175 wide; the chip stops at 134 and the
    // dash moves to 149.5. Below 160 the single column is as wide as the grid.
    Metrics m;
    m.columns = std::max(1, int(width / 160));
    m.cellWidth = width / m.columns;
    m.chipWidth = std::min(m.cellWidth - 34, 134.0);
    m.dashOffset = m.chipWidth + std::max((m.cellWidth - m.chipWidth - 10) / 2, 0.0);
    return m;
}

double QuessaMouseRecordGridView::contentHeight(int records, double width)
{
    if (records == 0 || width <= 0)
        return 0;
    const int columns = metrics(width).columns;
    // Rounds up to whole rows. The last row has no gap of 16 under it: 9 records in 4 columns make
    // 3 rows, so 3 * 68 - 16 = 188.
    const int rows = (records + columns - 1) / columns;
    return rows * 68.0 - 16;
}

void QuessaMouseRecordGridView::append(const QuessaMouseTestRecord &record)
{
    m_records << record;
    auto *item = new QuessaMouseRecordItemView(this);
    item->configure(record);
    // A child created after its parent is already on screen stays hidden until it is shown
    // explicitly.
    item->show();
    m_items << item;
    // The whole grid is laid out again, since the item that was last until now may gain its dash.
    layoutItems();
}

void QuessaMouseRecordGridView::clear()
{
    m_records.clear();
    // The chips are deleted at once, so m_items must be emptied before layoutItems() walks it.
    qDeleteAll(m_items);
    m_items.clear();
    layoutItems();
}

void QuessaMouseRecordGridView::resizeEvent(QResizeEvent *) { layoutItems(); }

void QuessaMouseRecordGridView::layoutItems()
{
    const double w = width();
    if (w > 0) {
        const Metrics m = metrics(w);
        for (int i = 0; i < m_items.size(); ++i) {
            const int row = i / m.columns, column = i % m.columns;
            QuessaMouseRecordItemView *item = m_items.at(i);
            // Each left edge is rounded from the exact product, so rounding errors do not add up
            // across a row: with cells of 166.67 the third column starts at 333.
            item->setGeometry(int(std::round(column * m.cellWidth)), row * 68, int(std::round(m.cellWidth)), 52);
            // The dash joins a chip to the next one in its row, so the row's last column and the
            // newest record have none.
            item->setChipWidth(m.chipWidth, m.dashOffset, column != m.columns - 1 && i != m_items.size() - 1);
        }
    }
    reportContentHeight();
}

void QuessaMouseRecordGridView::reportContentHeight()
{
    if (m_records.isEmpty()) {
        // The initial -1 differs from 0, so an empty grid reports its height once at the start
        // too.
        if (m_lastReportedHeight != 0) {
            m_lastReportedHeight = 0;
            if (onContentHeightChange)
                onContentHeightChange(0);
        }
        return;
    }
    if (width() <= 0)
        return;
    const double h = contentHeight(int(m_records.size()), width());
    if (std::abs(h - m_lastReportedHeight) > 0.5) {
        // Stored before the callback: the callback resizes the grid, which can come back here
        // through resizeEvent(), and the nested call must find the height unchanged or it would
        // report again.
        m_lastReportedHeight = h;
        if (onContentHeightChange)
            onContentHeightChange(h);
    }
}

// --- Record panel -----------------------------------------------------------------------

QuessaMouseRecordPanelView::QuessaMouseRecordPanelView(QWidget *parent)
    : QuessaMousePanelView(QStringLiteral("#1C1C1C"), QStringLiteral("#262525"), 10, parent)
{
    titleLabel = QuessaMousePageLook::label(this, 13, QStringLiteral("#CCCCCC"));
    clearButton = QuessaMousePageLook::button(this, QString(), 12, QStringLiteral("#8A8A8A"), QStringLiteral("transparent"), 4,
                                              QStringLiteral("quessa_sym_trash"), 12);
    clearButton->setFixedSize(20, 20);
    scrollView = KScrollBars::makeArea(this);
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setStyleSheet(QStringLiteral("background: transparent;"));
    // The grid's size is set by the height callback and by place(), so the scroll area must not
    // resize it.
    scrollView->setWidgetResizable(false);
    grid = new QuessaMouseRecordGridView;
    scrollView->setWidget(grid);
    QPointer<QuessaMouseRecordPanelView> self(this);
    // Set on the grid but reaching into the panel, so the QPointer guards against a report that
    // comes once the panel is gone.
    grid->onContentHeightChange = [self](double h) {
        if (self)
            self->grid->resize(self->scrollView->viewport()->width(), int(std::ceil(h)));
    };
    emptyView = new QWidget(this);
    auto *hintBox = new QuessaMousePanelView(QStringLiteral("#292929"), {}, 6, emptyView);
    hintBox->setObjectName(QStringLiteral("hintBox"));
    hintLabel = QuessaMousePageLook::label(hintBox, 14, QStringLiteral("#E6E6E6"));
    startButton = QuessaMousePageLook::button(emptyView, QString(), 13, QStringLiteral("#FFFFFF"), QStringLiteral("#2D7E92"), 6);
    connect(startButton, &QPushButton::clicked, this, [self] {
        if (self && self->onStart)
            self->onStart();
    });
    connect(clearButton, &QPushButton::clicked, this, [self] {
        if (self)
            self->grid->clear();
    });
    scrollView->hide();
    relocalize();
}

void QuessaMouseRecordPanelView::relocalize()
{
    titleLabel->setText(L(QStringLiteral("记录")));
    hintLabel->setText(L(QStringLiteral("若准备就绪，点击「开始测试」进行测试 按键/宏")));
    startButton->setText(L(QStringLiteral("开始测试")));
    startButton->setAccessibleName(startButton->text());
    clearButton->setAccessibleName(L(QStringLiteral("清空")));
    place();
}

void QuessaMouseRecordPanelView::resizeEvent(QResizeEvent *event)
{
    QuessaMousePanelView::resizeEvent(event);
    place();
}

void QuessaMouseRecordPanelView::place()
{
    const int w = width(), h = height();
    titleLabel->setGeometry(16, 14, std::max(0, w - 60), 18);
    clearButton->move(w - 14 - 20, 13);
    scrollView->setGeometry(16, 42, std::max(0, w - 32), std::max(0, h - 42 - 12));
    // Only the width follows the panel here; the height comes from the grid's report.
    // layoutItems() is called directly because a hidden widget gets its resize event only when it
    // is about to be shown, and more columns or fewer change the height.
    grid->resize(scrollView->viewport()->width(), grid->height());
    grid->layoutItems();
    emptyView->setGeometry(0, 32, w, std::max(0, h - 32));
    auto *hintBox = emptyView->findChild<QWidget *>(QStringLiteral("hintBox"));
    const int hintWidth = std::min(std::max(0, w - 32), hintLabel->sizeHint().width() + 32);
    const int centre = emptyView->height() / 2;
    // The hint is centred 24 above the middle and the button 28 below it, hence half of each
    // height, 20 and 13, is taken off.
    hintBox->setGeometry((w - hintWidth) / 2, centre - 24 - 20, hintWidth, 40);
    hintLabel->setGeometry(16, 11, std::max(0, hintWidth - 32), 18);
    const int startWidth = std::max(88, startButton->sizeHint().width());
    startButton->setGeometry((w - startWidth) / 2, centre + 28 - 13, startWidth, 26);
}

void QuessaMouseRecordPanelView::setTesting(bool testing)
{
    isTesting = testing;
    emptyView->setVisible(!testing);
    scrollView->setVisible(testing);
}

void QuessaMouseRecordPanelView::append(const QuessaMouseTestRecord &record)
{
    grid->append(record);
    QPointer<QuessaMouseRecordPanelView> self(this);
    // Scrolls from the event loop, once the new chip has been laid out and the grid resized. The
    // records may have been cleared in the meantime, so the list is checked again.
    QTimer::singleShot(0, this, [self] {
        if (!self || self->grid->itemViews().isEmpty())
            return;
        self->scrollView->ensureWidgetVisible(self->grid->itemViews().last(), 0, 0);
    });
}

// --- Test view --------------------------------------------------------------------------

QuessaMouseTestView::QuessaMouseTestView(QWidget *parent)
    : QuessaMousePanelView(QStringLiteral("#171717"), QStringLiteral("#262525"), 16, parent)
{
    setObjectName(QStringLiteral("QuessaMouseTestView"));
    headerIcon = new KImageView(QStringLiteral("quessa_sym_testtube_2"), this);
    headerIcon->setFixedSize(16, 16);
    headerTitle = QuessaMousePageLook::label(this, 14, QStringLiteral("#CCCCCC"), true);
    exitButton = QuessaMousePageLook::button(this, QString(), 13, QStringLiteral("#D2D2D2"), QStringLiteral("#2A2A2A"), 8);
    exitButton->hide();
    diagram = new QuessaMouseMouseDiagramView(this);
    recordPanel = new QuessaMouseRecordPanelView(this);
    QuessaMouseDeviceStore *store = QuessaMouseDeviceStore::forPage(this);
    // Without a store the monitor is still created, with a null engine and store, so the other
    // methods can use it without a check.
    monitor = new QuessaMouseTestInputMonitor(store ? store->engine() : nullptr, store, this);
    QPointer<QuessaMouseTestView> self(this);
    recordPanel->onStart = [self] {
        if (self)
            self->beginTesting();
    };
    monitor->onRecord = [self](const QuessaMouseTestRecord &r) {
        if (self)
            self->recordPanel->append(r);
    };
    monitor->onButtonState = [self](QuessaMouseTestButton b, bool on) {
        if (self)
            self->diagram->setHighlighted(b, on);
    };
    connect(exitButton, &QPushButton::clicked, this, &QuessaMouseTestView::exitTesting);
    relocalize();
}

// Stops the monitor while the child widgets still exist; they are deleted later, by the base
// destructor, so a callback made during stop() still finds them.
QuessaMouseTestView::~QuessaMouseTestView() { monitor->stop(); }

void QuessaMouseTestView::beginTesting()
{
    recordPanel->grid->clear();
    recordPanel->setTesting(true);
    exitButton->show();
    // Started after the old records are cleared and the list is shown, so a record arriving at
    // once is neither wiped nor added to a hidden list.
    monitor->start();
    place();
}

void QuessaMouseTestView::exitTesting()
{
    // The monitor stops first, so that no button change can light a node again after the
    // highlights are cleared.
    monitor->stop();
    diagram->clearHighlights();
    recordPanel->setTesting(false);
    exitButton->hide();
}

void QuessaMouseTestView::relocalize()
{
    headerTitle->setText(L(QStringLiteral("测试")));
    exitButton->setText(L(QStringLiteral("退出测试")));
    exitButton->setAccessibleName(exitButton->text());
    recordPanel->relocalize();
    // The exit button's width depends on its text, and the title's room depends on that width.
    place();
}

void QuessaMouseTestView::resizeEvent(QResizeEvent *event)
{
    QuessaMousePanelView::resizeEvent(event);
    place();
}

void QuessaMouseTestView::place()
{
    const int w = width(), h = height();
    headerIcon->move(24, 16 + 12);
    const int exitWidth = std::max(78, exitButton->sizeHint().width());
    exitButton->setGeometry(w - 24 - exitWidth, 16 + 6, exitWidth, 28);
    headerTitle->setGeometry(48, 16 + 10, std::max(0, w - 48 - exitWidth - 40), 20);
    recordPanel->setGeometry(16, h - 16 - 205, std::max(0, w - 32), 205);
    const int top = 16 + 40 + 8;
    // Takes the height left between the header and the record panel. At a height of 600 the panel
    // starts at 379, which leaves 379 - 8 - 64 = 307; at 293 or less nothing is left.
    diagram->setGeometry((w - 220) / 2, top, 220, std::max(0, recordPanel->y() - 8 - top));
}
