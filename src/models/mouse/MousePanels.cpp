#include "models/mouse/MousePanels.h"

#include "models/mouse/MouseCellViews.h"
#include "models/mouse/MouseDataManager.h"
#include "models/mouse/MouseKeyCatalogue.h"
#include "models/mouse/MouseManager.h"
#include "models/mouse/MousePageRules.h"
#include "models/mouse/MouseSliders.h"

#include "device/KData.h"
#include "kit/KSelectButtons.h"
#include "platform/Localizer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPanelText = QStringLiteral("color: white; font-size: 14px; background: transparent;");

QLabel *panelLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setStyleSheet(kPanelText);
    return l;
}

} // namespace

// --- MousePanel ---------------------------------------------------------------

MousePanel::MousePanel(MouseManager *mouse, QWidget *parent)
    : QWidget(parent), m_mouse(mouse ? mouse : &MouseManager::shared())
{
    m_errorLb = new QLabel(this);
    m_errorLb->setStyleSheet(QStringLiteral("color: #FF8A80; font-size: 13px; background: transparent;"));
    m_errorLb->hide();
    connect(this, &MousePanel::failed, this, &MousePanel::fail);
}

bool MousePanel::talksToMouse() { return KSaveKeyData::shared().isNeedSync; }

void MousePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshUI();
    load();
}

void MousePanel::fail(const QString &message)
{
    m_error = message;
    m_errorLb->setText(L(message));
    m_errorLb->adjustSize();
    m_errorLb->move(0, height() - m_errorLb->height());
    m_errorLb->setVisible(!message.isEmpty());
    m_errorLb->raise();
}

// --- Sensitivity ----------------------------------------------------------------

MouseSensitivityPanel::MouseSensitivityPanel(MouseManager *mouse, QWidget *parent) : MousePanel(mouse, parent)
{
    setObjectName(QStringLiteral("MouseSensitivityPanel"));
    m_titleLb = panelLabel(this);
    m_titleLb->setGeometry(0, 0, 600, 24);
    for (int i = 0; i < cardCount; ++i) {
        auto *card = new KMouseLevelView(this);
        card->ttag = i;
        card->triangle->color = KMouseLevelView::levelColor(i);
        card->setGeometry(i * (cardWidth + cardSpacing), 36, cardWidth, cardHeight);
        card->clickView = [this](bool isOn, bool isSelection, int index) {
            if (isSelection)
                selectCard(index);
            else
                setCardEnabled(index, isOn);
        };
        // Enter stores into the card whose field it was.
        card->clickEnterKey = [this, i] { setCardDpi(i, MousePageRules::enteredDpi(cards[i]->xyBtn->text())); };
        // Leaving a field without Enter drops what was typed there.
        connect(card->xyBtn->inputField, &QLineEdit::editingFinished, this, [this] { show(m_data, m_selected); });
        cards << card;
    }
    entry = cards[0]->xyBtn->inputField;
    slider = new KMouseSlider(this);
    slider->applyMouseLook();
    slider->setGeometry(0, 36 + cardHeight + 16, 600, 56);
    slider->onValueChanged = [this](double dpi) { setSelectedDpi(int(dpi)); };
    m_axisTimer.setSingleShot(true);
    m_axisTimer.setCallback([this] { writeAxes(); });
    m_data = XYDPIData::fromAxisConfig(MouseSlotConfig::makeDefault().xyAxisDPIConfig.value(0));
    // The mouse announces its X axis levels; the panel shows them while it talks to the mouse.
    connect(m_mouse, &MouseManager::xyAxisDPIRead, this,
            [this](quint8 axis, const QList<bool> &en, const QList<quint16> &dpis) {
                if (axis != 0 || !talksToMouse())
                    return;
                XYDPIData d;
                d.enables = en;
                d.dpis = dpis;
                show(d, m_selected);
            });
    refreshUI();
}

MouseSensitivityPanel::~MouseSensitivityPanel()
{
    // The fields lose their focus as the panel goes: nothing comes back here.
    for (KMouseLevelView *card : cards)
        card->xyBtn->inputField->disconnect(this);
}

void MouseSensitivityPanel::refreshUI()
{
    m_titleLb->setText(L(QStringLiteral("灵敏度")));
    for (int i = 0; i < cardCount; ++i) {
        const QString level = L(QStringLiteral("等级")) + QStringLiteral(" %1").arg(i + 1);
        cards[i]->titleLb->setText(level);
        cards[i]->setAccessibleName(level);
        cards[i]->enableBtn->setAccessibleName(L(QStringLiteral("启用")) + QStringLiteral(" %1").arg(i + 1));
        cards[i]->xyBtn->setFieldName(L(QStringLiteral("灵敏度")) + QStringLiteral(" %1").arg(i + 1));
    }
    slider->setAccessibleName(L(QStringLiteral("灵敏度")));
}

void MouseSensitivityPanel::load()
{
    if (!talksToMouse()) {
        MouseSlotConfig &c = currentMouseSlotConfig();
        // A profile with fewer than two axis entries is completed from the default.
        const MouseSlotConfig def = MouseSlotConfig::makeDefault();
        while (c.xyAxisDPIConfig.size() < 2)
            c.xyAxisDPIConfig.append(def.xyAxisDPIConfig[c.xyAxisDPIConfig.size()]);
        show(XYDPIData::fromAxisConfig(c.xyAxisDPIConfig[0]), int(c.mouseReportRateLevel));
        return;
    }
    QPointer<MouseSensitivityPanel> self(this);
    m_mouse->request(RequestType::xyAxisDPI(0), MouseManager::answerFor(*buildMouseRequest(RequestType::xyAxisDPI(0))),
                     reportFailure<QByteArray>());
    m_mouse->readDPI(reportFailure<DPIConfig>([self](const DPIConfig &d) {
        if (self)
            self->show(self->m_data, d.currentIndex);
    }));
}

void MouseSensitivityPanel::show(const XYDPIData &data, int current)
{
    m_data = data;
    while (m_data.dpis.size() < cardCount)
        m_data.dpis.append(800);
    while (m_data.enables.size() < cardCount)
        m_data.enables.append(true);
    m_selected = std::clamp(current, 0, cardCount - 1);
    for (int i = 0; i < cardCount; ++i) {
        KMouseLevelView *card = cards[i];
        const bool on = m_data.enables[i];
        card->xyBtn->setText(QString::number(m_data.dpis[i]));
        card->xyBtn->setEnabled(on);
        card->isSelect = i == m_selected;
        card->applySelectionColor();
        // A level switched off takes no selection; the selected one stays on.
        card->isEnable = on;
        card->enableBtn->setIsSelect(on);
        card->enableBtn->applySelection();
        card->enableBtn->isEnable = i != m_selected;
    }
    slider->showDpi(m_data.dpis[m_selected]);
    entry = cards[m_selected]->xyBtn->inputField;
}

void MouseSensitivityPanel::selectCard(int index)
{
    if (index < 0 || index >= cardCount)
        return;
    show(m_data, index);
    if (talksToMouse()) {
        const RequestType r = RequestType::dpiConfig(quint8(cardCount), quint8(index), 0);
        m_mouse->request(r, MouseManager::answerFor(*buildMouseRequest(r)), reportFailure<QByteArray>());
        m_axisTimer.start(axisWriteDelayMs);
    } else {
        storeOrSend();
    }
}

void MouseSensitivityPanel::setCardEnabled(int index, bool on)
{
    if (index < 0 || index >= cardCount)
        return;
    if (!on && m_data.enables.count(true) <= 1 && m_data.enables.value(index)) {
        cards[index]->enableBtn->setIsSelect(true);
        cards[index]->enableBtn->applySelection();
        emit failed(keepOneText());
        return;
    }
    m_data.enables[index] = on;
    show(m_data, m_selected);
    storeOrSend();
}

void MouseSensitivityPanel::setCardDpi(int index, int dpi)
{
    if (index < 0 || index >= cardCount)
        return;
    m_data.dpis[index] = quint16(std::clamp(dpi, MousePageRules::dpiMin, MousePageRules::dpiMax));
    show(m_data, m_selected);
    storeOrSend();
}

void MouseSensitivityPanel::storeOrSend()
{
    if (talksToMouse()) {
        m_axisTimer.start(axisWriteDelayMs);
        return;
    }
    MouseSlotConfig &c = currentMouseSlotConfig();
    // The two axis records are replaced, never appended to.
    c.xyAxisDPIConfig = {m_data.toAxisConfig(0), m_data.toAxisConfig(1)};
    c.xyDPIData = m_data;
    c.mouseReportRateLevel = m_selected;
}

void MouseSensitivityPanel::writeAxes()
{
    for (quint8 axis : {quint8(0), quint8(1)}) {
        const RequestType r = RequestType::xyAxisDPIConfig(m_data.toAxisConfig(axis));
        const auto p = buildMouseRequest(r);
        if (!p)
            continue;
        m_mouse->request(r, MouseManager::answerFor(*p), reportFailure<QByteArray>());
    }
}

// --- Property -------------------------------------------------------------------

MousePropertyPanel::MousePropertyPanel(MouseManager *mouse, QWidget *parent) : MousePanel(mouse, parent)
{
    setObjectName(QStringLiteral("MousePropertyPanel"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 30);
    grid->setHorizontalSpacing(16);
    m_rateLb = panelLabel(this);
    m_liftLb = panelLabel(this);
    m_directionLb = panelLabel(this);
    m_speedLb = panelLabel(this);
    m_rateRow = new QWidget(this);
    auto *rateLayout = new QHBoxLayout(m_rateRow);
    rateLayout->setContentsMargins(0, 0, 0, 0);
    // The choices are the mouse pages' pills; the row selects the one picked.
    auto cell = [](QWidget *row, int value, std::function<void(int)> pick) {
        auto *c = new MouseNumView(row);
        c->ttag = value;
        c->setFixedSize(130, 36);
        c->clickHandler = [pick, value] { pick(value); };
        return c;
    };
    rateLayout->setSpacing(24);
    for (int i = 0; i < 6; ++i) {
        rateCells << cell(m_rateRow, i, [this](int v) { pickRate(v); });
        rateLayout->addWidget(rateCells.last());
    }
    rateLayout->addStretch();
    auto pair = [this, cell](MouseNumView *&a, MouseNumView *&b, std::function<void(int)> pick, int va, int vb) {
        auto *row = new QWidget(this);
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(24);
        a = cell(row, va, pick);
        b = cell(row, vb, pick);
        l->addWidget(a);
        l->addWidget(b);
        l->addStretch();
        return row;
    };
    QWidget *liftRow = pair(lift1, lift2, [this](int v) { pickLiftOff(v); }, 1, 2);
    QWidget *dirRow = pair(standardBtn, naturalBtn, [this](int v) { pickDirection(v); }, 0, 1);
    speedRow = new CustomSpeedSliderView(this, MousePageRules::wheelSpeedMax + 1);
    speedRow->setFixedSize(speedWidth + 2 * KCustomSlider::knobMargin, 76);
    speedRow->onValueChanged = [this](double step) { pickSpeed(int(step)); };
    grid->addWidget(m_rateLb, 0, 0);
    grid->addWidget(m_rateRow, 0, 1);
    grid->addWidget(m_liftLb, 1, 0);
    grid->addWidget(liftRow, 1, 1);
    grid->addWidget(m_directionLb, 2, 0);
    grid->addWidget(dirRow, 2, 1);
    grid->addWidget(m_speedLb, 3, 0, Qt::AlignTop);
    grid->addWidget(speedRow, 3, 1);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
    refreshUI();
}

void MousePropertyPanel::refreshUI()
{
    m_rateLb->setText(L(QStringLiteral("回报率")));
    m_liftLb->setText(L(QStringLiteral("静默高度")));
    m_directionLb->setText(L(QStringLiteral("滚轮方向")));
    m_speedLb->setText(L(QStringLiteral("滚轮速度")));
    lift1->setText(QStringLiteral("1.0"));
    lift2->setText(QStringLiteral("2.0"));
    standardBtn->setText(L(QStringLiteral("标准")));
    naturalBtn->setText(L(QStringLiteral("自然")));
    lift1->setAccessibleName(m_liftLb->text() + QStringLiteral(" 1.0"));
    lift2->setAccessibleName(m_liftLb->text() + QStringLiteral(" 2.0"));
    speedRow->refreshUI();
    speedRow->slider->setAccessibleName(m_speedLb->text());
    for (MouseNumView *c : rateCells)
        c->setAccessibleName(m_rateLb->text() + QLatin1Char(' ') + c->text());
}

void MousePropertyPanel::load()
{
    if (!talksToMouse()) {
        const MouseSlotConfig &c = currentMouseSlotConfig();
        showRates(c.dpiConfig.dpiValues, c.dpiConfig.currentIndex);
        showValues(int(c.mouseLODDistance), int(c.mouseWheelDirection), int(c.mouseSpeed));
        return;
    }
    QPointer<MousePropertyPanel> self(this);
    m_mouse->readReportRate(reportFailure<MouseManager::ReportRates>([self](const MouseManager::ReportRates &r) {
        if (self)
            self->showRates(r.rates, r.current);
    }));
    m_mouse->readLODDistance(reportFailure<quint8>([self](const quint8 &v) {
        if (self)
            self->showValues(v, -1, -1);
    }));
    m_mouse->readWheelDirection(reportFailure<quint8>([self](const quint8 &v) {
        if (self)
            self->showValues(-1, v, -1);
    }));
    m_mouse->readWheelSpeed(reportFailure<quint8>([self](const quint8 &v) {
        if (self)
            self->showValues(-1, -1, v);
    }));
}

void MousePropertyPanel::showRates(const QList<quint16> &rates, int current)
{
    for (int i = 0; i < rateCells.size(); ++i) {
        rateCells[i]->setVisible(i < rates.size());
        rateCells[i]->setText(i < rates.size() ? QString::number(rates[i]) : QString());
        rateCells[i]->setSelected(i == current);
    }
    refreshUI();
}

void MousePropertyPanel::showValues(int lod, int direction, int speed)
{
    if (lod >= 0) {
        lift1->setSelected(lod == 1);
        lift2->setSelected(lod == 2);
    }
    if (direction >= 0) {
        standardBtn->setSelected(direction == 0);
        naturalBtn->setSelected(direction == 1);
    }
    if (speed >= 0)
        speedRow->setStep(speed);
}

void MousePropertyPanel::pickRate(int index)
{
    for (int i = 0; i < rateCells.size(); ++i)
        rateCells[i]->setSelected(i == index);
    if (talksToMouse()) {
        m_mouse->setReportRate(index, reportFailure<bool>());
        return;
    }
    currentMouseSlotConfig().dpiConfig.currentIndex = quint8(index);
}

void MousePropertyPanel::pickLiftOff(int distance)
{
    showValues(distance, -1, -1);
    if (talksToMouse()) {
        m_mouse->setLODDistance(quint8(distance), reportFailure<quint8>());
        return;
    }
    currentMouseSlotConfig().mouseLODDistance = distance;
}

void MousePropertyPanel::pickDirection(int direction)
{
    showValues(-1, direction, -1);
    if (talksToMouse()) {
        m_mouse->setWheelDirection(quint8(direction), reportFailure<quint8>());
        return;
    }
    currentMouseSlotConfig().mouseWheelDirection = direction;
}

void MousePropertyPanel::pickSpeed(int speed)
{
    speed = std::clamp(speed, 0, MousePageRules::wheelSpeedMax);
    showValues(-1, -1, speed);
    if (talksToMouse()) {
        m_mouse->setWheelSpeed(quint8(speed), reportFailure<bool>());
        return;
    }
    currentMouseSlotConfig().mouseSpeed = speed;
}

void MousePropertyPanel::pickSpeedAt(double x) { pickSpeed(MousePageRules::wheelSpeedAt(x, speedWidth)); }

