#include "macro/MacroEditorBase.h"

#include "kit/ColorUtils.h"
#include "kit/Hud.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "kit/OverlayView.h"
#include "macro/CountTableView.h"
#include "macro/CustomTextView.h"
#include "macro/MacroCollectionCell.h"
#include "macro/MacroStepCollectionView.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

const char *const kModeImages[] = {"Once_Enter", "Infinite_Enter", "EditTime_Enter"};
const char *const kModeTitles[] = {"单次", "重复", "多次"};

} // namespace

MacroEditorBase::MacroEditorBase(QWidget *parent) : QWidget(parent)
{
    m_overlay = new OverlayView(this);

    backBtn = new KBackTextImgButton(this);
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->applyEnabled();

    titleLb = new QLabel(this);
    QFont tf = titleLb->font();
    tf.setPixelSize(18);
    titleLb->setFont(tf);
    QPalette tp = titleLb->palette();
    tp.setColor(QPalette::WindowText, colorFromHexString(QStringLiteral("#FFFFFF")));
    titleLb->setPalette(tp);

    selctBtn = new KSelectButton(this);
    selctBtn->clickHandle = [this] { showLoopModeList(); };

    gapTimeView = new CustomTextView(this);
    gapTimeView->type = ViewType::gap;
    countTimeView = new CustomTextView(this);
    countTimeView->type = ViewType::forLoop;
    gapTimeView->hide();
    countTimeView->hide();

    uniqueTimeBtn = new KTimeButton(this);
    uniqueTimeBtn->clickHandle = [this] { toggleUnifiedDelay(); };
    sameTimeView = new CustomTextView(true, this);
    sameTimeView->type = ViewType::gap;
    sameTimeView->setValueText(QStringLiteral("30"));
    sameTimeView->setFieldEnabled(false);
    sameTimeView->changeHandler = [this](const QString &t) { applyUnifiedDelay(t); };

    collectionView = new MacroStepCollectionView(this);
    connect(collectionView, &MacroStepCollectionView::itemSelected, this, &MacroEditorBase::onItemSelected);
    connect(collectionView, &MacroStepCollectionView::itemDeselected, this, &MacroEditorBase::onItemDeselected);
    connect(collectionView, &MacroStepCollectionView::dropRequested, this, [this](int d) { moveSelectedStep(d); });

    clearButton = new KTitleButton(this);
    clearButton->clickHandle = [this] { clearSteps(); };
    saveButton = new KTitleButton(this);

    // The list lies over everything else.
    countTb = new CountTableView(this);
    countTb->clickHandle = [this](int row) {
        countTb->hide();
        onLoopModeChosen(row);
    };
    countTb->hide();
    MacroEditorBase::retranslate();

    qApp->installEventFilter(this);
}

void MacroEditorBase::retranslate()
{
    backBtn->textField->setText(L(QStringLiteral("返回")));
    gapTimeView->setLeadingText(L(QStringLiteral("间隔")));
    gapTimeView->setTrailingText(L(QStringLiteral("毫秒")));
    countTimeView->setLeadingText(QStringLiteral(", ") + L(QStringLiteral("循环")));
    countTimeView->setTrailingText(L(QStringLiteral("次")));
    sameTimeView->setLeadingText(L(QStringLiteral("统一间隔时间")));
    sameTimeView->setTrailingText(L(QStringLiteral("毫秒")));
    clearButton->setTitle(L(QStringLiteral("清空")), 16, 10);
    saveButton->setTitle(L(QStringLiteral("保存")), 16, 10);
    countTb->datas = CountTableView::loopModeRows();
    countTb->reloadData();
}

MacroEditorBase::~MacroEditorBase()
{
    qApp->removeEventFilter(this);
}

void MacroEditorBase::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), colorFromHexString(QStringLiteral("#171717")));
}

int MacroEditorBase::textWidth(const QString &text)
{
    QFont f = QApplication::font();
    f.setPixelSize(16);
    return QFontMetrics(f).horizontalAdvance(text);
}

void MacroEditorBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_overlay->setGeometry(rect());
    m_overlay->lower();
    backBtn->setGeometry(0, 0, 80, 80);
    titleLb->adjustSize();
    titleLb->move((w - titleLb->width()) / 2, 30);
    selctBtn->setGeometry(48, 97, 216, 40);
    countTb->setGeometry(48, selctBtn->geometry().bottom() + 1 + 5, 216, 120);
    if (deleteButtonWidget)
        deleteButtonWidget->setGeometry(w - 207 - 138, 97, 138, 46);
    layoutRecordButton();
    uniqueTimeBtn->setGeometry(48, 167, 30, 30);
    sameTimeView->setGeometry(48 + 30 - 10, 167, sameTimeWidth, 30);
    collectionView->setGeometry(28, 220, std::max(0, w - 56), std::max(0, h - 310));
    saveButton->setGeometry(w - 51 - 192, h - 23 - 42, 192, 42);
    clearButton->setGeometry(saveButton->x() - 24 - 96, h - 23 - 42, 96, 42);
    placeLoopFields(loopMode);
}

void MacroEditorBase::placeLoopFields(int mode)
{
    const QRect s = selctBtn->geometry();
    const int gapWidth = mode == 2 ? gapWidthInMulti : 200;
    gapTimeView->setGeometry(s.right() + 1 + 10, s.top(), gapWidth, s.height());
    countTimeView->setGeometry(gapTimeView->geometry().right() + 1, s.top(), 200, s.height());
    gapTimeView->setVisible(mode == 1 || mode == 2);
    countTimeView->setVisible(mode == 2);
}

void MacroEditorBase::showLoopModeOnSelector(int mode)
{
    const int m = std::clamp(mode, 0, 2);
    selctBtn->setTitleWithImages(QLatin1String(kModeImages[m]), L(QString::fromUtf8(kModeTitles[m])),
                                 QStringLiteral("PullDown"));
}

void MacroEditorBase::showLoopModeList()
{
    countTb->setGeometry(48, selctBtn->geometry().bottom() + 1 + 5, selctBtn->width(), 120);
    countTb->show();
    countTb->raise();
}

bool MacroEditorBase::isLoopModeListShown() const { return countTb->isVisible(); }

bool MacroEditorBase::eventFilter(QObject *watched, QEvent *event)
{
    // A press or a scroll outside the open list closes it; the event goes on.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel) && countTb->isVisible()
        && watched->isWidgetType()) {
        QPointF global;
        if (event->type() == QEvent::MouseButtonPress)
            global = static_cast<QMouseEvent *>(event)->globalPosition();
        else
            global = static_cast<QWheelEvent *>(event)->globalPosition();
        const QRect listRect(countTb->mapToGlobal(QPoint(0, 0)), countTb->size());
        const bool onSelector = QRect(selctBtn->mapToGlobal(QPoint(0, 0)), selctBtn->size()).contains(global.toPoint());
        if (!listRect.contains(global.toPoint()) && !onSelector)
            countTb->hide();
    }
    return QWidget::eventFilter(watched, event);
}

void MacroEditorBase::toggleUnifiedDelay()
{
    uniqueTimeBtn->setIsSelect(!uniqueTimeBtn->isSelect());
    sameTimeView->setFieldEnabled(uniqueTimeBtn->isSelect());
    MacroStepEditing::setAllDelays(items, unifiedDelayText());
    reloadCollection();
}

void MacroEditorBase::applyUnifiedDelay(const QString &text)
{
    MacroStepEditing::setAllDelays(items, text);
    reloadCollection();
}

void MacroEditorBase::deleteSelectedStep()
{
    if (selectIndex >= 0 && selectIndex < items.size()) {
        items.removeAt(selectIndex);
        reloadCollection();
        selectIndex = MacroStepEditing::kNoSelection;
        if (deleteButtonWidget)
            deleteButtonWidget->hide();
    }
    refreshState();
}

void MacroEditorBase::clearSteps()
{
    if (!canClearSteps())
        return;
    items.clear();
    reloadCollection();
    refreshState();
}

bool MacroEditorBase::moveSelectedStep(int dropIndex)
{
    if (!MacroStepEditing::moveSelectedStep(items, selectIndex, dropIndex))
        return false;
    const int keep = selectIndex;
    reloadCollection();
    selectIndex = keep;
    return true;
}

void MacroEditorBase::reloadCollection()
{
    collectionView->reload(int(items.size()), [this](MacroCollectionCell *c, int i) { configureCell(c, i); },
                           [this](int i) { return stepSize(i); });
    emit stepsChanged();
}

void MacroEditorBase::reloadSteps()
{
    MacroStepEditing::dropLeadingDelay(items);
    reloadCollection();
    refreshState();
    if (items.size() >= kScrollFromCount)
        collectionView->scrollToLastItem();
}

void MacroEditorBase::showStepLimitToast()
{
    showMessage(L(QStringLiteral("步骤已达到最高上限，无法添加")));
}

void MacroEditorBase::showMessage(const QString &message)
{
    emit toastRequested(message);
    Hud::shared()->showToast(message, topContentView(), 1.5);
}

void MacroEditorBase::onItemSelected(int index)
{
    selectIndex = index;
    if (deleteButtonWidget)
        deleteButtonWidget->show();
}

void MacroEditorBase::onItemDeselected(int)
{
    if (deleteButtonWidget)
        deleteButtonWidget->hide();
}
