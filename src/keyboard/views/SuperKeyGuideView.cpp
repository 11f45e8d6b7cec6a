#include "keyboard/views/SuperKeyGuideView.h"

#include "kit/ColorUtils.h"
#include "kit/KImageButtons.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayView.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int kSide = 48;
constexpr int kHeadingTop = 32;
constexpr int kHeadingHeight = 30;
constexpr int kFirstRowGap = 24;
constexpr int kRowGap = 10;
constexpr int kRowHeight = 80;
constexpr int kTextInset = 30;

QString escaped(const QString &key) { return L(key).toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")); }

// An inline picture 5 points right of the text before it, 6 below the base line.
QString picture(const QString &name, int w, int h)
{
    return QStringLiteral("&nbsp;<img src=\"%1\" width=\"%2\" height=\"%3\" style=\"vertical-align: middle\">")
        .arg(kitShownImagePath(name))
        .arg(w)
        .arg(h);
}

bool exists(const std::optional<QString> &name) { return name && !name->isEmpty() && !kitImagePath(*name).isEmpty(); }

} // namespace

QList<SuperKeyGuideView::StepConfig> SuperKeyGuideView::defaultSteps()
{
    return {
        {1, QStringLiteral("将无线超级配件的电源开关  "), QStringLiteral("quorlSwitch"), QStringLiteral("  移动到 ON 位置"),
         QString(), QString()},
        {2, QStringLiteral("按住无线超级配件的配对键  "), QStringLiteral("configkey"),
         QStringLiteral("  约 3 秒至状态指示灯 "), QStringLiteral("quorlstatusLight"), QStringLiteral(" 快速闪烁")},
        {3, QStringLiteral("按下键盘的配对键  "), QStringLiteral("guide_wifi"), QStringLiteral("  完成配对"), std::nullopt,
         QString()},
    };
}

QStringList SuperKeyGuideView::pictures(const StepConfig &step)
{
    QStringList names;
    for (const auto &name : {step.iconImageName, step.rightIconImageName})
        if (exists(name))
            names.append(*name);
    return names;
}

QString SuperKeyGuideView::instructionText(const StepConfig &step)
{
    QString html = QStringLiteral("<span style=\"font-weight: 500\">%1.&nbsp;</span>").arg(step.number);
    html += escaped(step.textBefore);
    if (exists(step.iconImageName))
        html += step.number == 1 ? picture(*step.iconImageName, 79, 24) : picture(*step.iconImageName, 24, 24);
    html += escaped(step.textAfter);
    if (exists(step.rightIconImageName))
        html += picture(*step.rightIconImageName, 24, 24);
    if (step.endString && !step.endString->isEmpty())
        html += escaped(*step.endString);
    return html;
}

SuperKeyGuideView::SuperKeyGuideView(QWidget *parent) : QWidget(parent), steps(defaultSteps())
{
    setObjectName(QStringLiteral("SuperKeyGuideView"));
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    resize(kBoxWidth, 404);
    setupUI();
}

void SuperKeyGuideView::setupUI()
{
    overlay = new OverlayView(this);
    overlay->backgroundColor = withAlpha(colorFromHexString(QStringLiteral("#000000")), 0.6);

    contentBox = new KLayerView(this);
    contentBox->setCornerRadius(10);
    contentBox->setBackgroundColor(colorFromHexString(QStringLiteral("#333333")));

    titleLabel = new QLabel(L(QStringLiteral("配对指引")), contentBox);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setFont(Kit::systemFont(24));
    titleLabel->setAlignment(Qt::AlignCenter);
    Kit::setTextColor(titleLabel, withAlpha(Qt::white, 0.6));
    titleLabel->setGeometry(kSide, kHeadingTop, kBoxWidth - 2 * kSide, kHeadingHeight);

    layoutSteps(contentBox);

    QPointer<SuperKeyGuideView> self(this);
    sureBtn = new KKCustomButton(contentBox);
    sureBtn->setObjectName(QStringLiteral("sureBtn"));
    sureBtn->btn->setWantsLayer(true);
    sureBtn->setTitle(L(QStringLiteral("我知道了")), 16, 8);
    sureBtn->setColors(colorFromHexString(QStringLiteral("#575757")), QColor(150, 150, 150));
    sureBtn->setAccessibleName(L(QStringLiteral("我知道了")));
    sureBtn->setGeometry((kBoxWidth - 140) / 2, kBoxHeight - 32 - 50, 140, 50);
    sureBtn->clickHandle = [self] {
        if (self)
            self->dismiss();
    };

    closeBtn = new KNewVersionImgButton(contentBox);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    closeBtn->setImage(QStringLiteral("quorlClose"), false);
    closeBtn->setAccessibleName(L(QStringLiteral("关闭")));
    closeBtn->setGeometry(kBoxWidth - 12 - 40, 12, 40, 40);
    closeBtn->clickHandle = [self] {
        if (self)
            self->dismiss();
    };
    setTabOrder(sureBtn, closeBtn);
    placeViews();
}

void SuperKeyGuideView::layoutSteps(KLayerView *box)
{
    int top = kHeadingTop + kHeadingHeight + kFirstRowGap;
    for (const StepConfig &step : steps) {
        auto *row = new KLayerView(box);
        row->setCornerRadius(8);
        row->setBackgroundColor(colorFromHexString(QStringLiteral("#404040")));
        row->setGeometry(kSide, top, kBoxWidth - 2 * kSide, kRowHeight);
        stepBgViews.append(row);
        auto *text = new QLabel(row);
        text->setTextFormat(Qt::RichText);
        text->setText(instructionText(step));
        text->setFont(Kit::systemFont(14));
        Kit::setTextColor(text, Qt::white);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->setWordWrap(true);
        text->setGeometry(kTextInset, 0, row->width() - 2 * kTextInset, kRowHeight);
        stepInstructionLabels.append(text);
        top += kRowHeight + kRowGap;
    }
}

void SuperKeyGuideView::placeViews()
{
    overlay->setGeometry(rect());
    contentBox->setGeometry((width() - kBoxWidth) / 2, (height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight);
    contentBox->raise();
}

void SuperKeyGuideView::dismiss()
{
    if (dismissHandler)
        dismissHandler();
}

void SuperKeyGuideView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeViews();
}

void SuperKeyGuideView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), withAlpha(Qt::black, 0.7));
}

void SuperKeyGuideView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}
