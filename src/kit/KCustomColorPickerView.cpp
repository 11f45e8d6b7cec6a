/*
 * Keeps the wheel, preview dot, number rows and slider of one colour panel in step by sending each
 * change through the wheel. showColor(), the row edits and the slider all call moveWheelTo(); the
 * wheel then reports to wheelColorChanged(), which stores the colour, refreshes dot and rows,
 * calls the owner's handler and recolours the slider. The two isEditting flags stop that report
 * from rewriting the rows being typed in, so they must be set before the wheel moves.
 */
#include "kit/KCustomColorPickerView.h"

#include "kit/ColorPicker.h"
#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QPainter>
#include <QPointer>

namespace {

QLabel *makePanelLabel(QWidget *parent, int pixelSize, Qt::Alignment alignment, const QString &key)
{
    auto *label = new QLabel(L(key), parent);
    label->setFont(Kit::systemFont(pixelSize));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    Kit::setTextColor(label, Qt::white);
    return label;
}

LightTextView *makeRow(QWidget *parent, LightViewType type)
{
    auto *row = new LightTextView(parent);
    row->setType(type);
    return row;
}

// A component × 255 truncated toward zero, exactly (see hexDigits).
int byteOf(quint16 component16)
{
    // The product stays within 32 bits (65535 * 255 = 16711425). QColor stores an 8-bit value v as
    // v * 257, so such values come back unchanged: 128 is held as 32896 and gives 128, while 32768
    // gives 127.
    return int(quint32(component16) * 255u / 65535u);
}

} // namespace

KCustomColorPickerView::KCustomColorPickerView(QWidget *parent)
    : QWidget(parent),
      centerView(new QWidget(this)),
      colorPicker(new ColorPicker),
      centerTitleLb(makePanelLabel(centerView, 16, Qt::AlignLeft, QStringLiteral("自定义"))),
      Rlb(makeRow(centerView, LightViewType::RGB)),
      Glb(makeRow(centerView, LightViewType::RGB)),
      Blb(makeRow(centerView, LightViewType::RGB)),
      hexView(makeRow(centerView, LightViewType::HEX)),
      deepTitleLb(makePanelLabel(centerView, 12, Qt::AlignLeft, QStringLiteral("深"))),
      LightTitleLb(makePanelLabel(centerView, 12, Qt::AlignRight, QStringLiteral("浅"))),
      brightSlider(new KBrightnessSlider(centerView)),
      centerDotView(LightRows::makeColorDot(centerView))
{
    brightSlider->setRange(0, 100);
    // Set before installHandlers(), so the starting value finds no callback to run.
    brightSlider->setDoubleValue(100);
    brightSlider->setAccessibleName(L(QStringLiteral("亮度")));
    centerView->setAutoFillBackground(true);
    QPalette pal = centerView->palette();
    pal.setColor(QPalette::Window, colorFromHexString(QStringLiteral("#232323")));
    centerView->setPalette(pal);
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] {
        deepTitleLb->setText(L(QStringLiteral("深")));
        LightTitleLb->setText(L(QStringLiteral("浅")));
        brightSlider->setAccessibleName(L(QStringLiteral("亮度")));
    });
    installHandlers();
    buildLayout();
    resize(300, 300);
}

void KCustomColorPickerView::installHandlers()
{
    // A handler called after the panel is destroyed finds a null pointer and does nothing.
    QPointer<KCustomColorPickerView> self(this);
    colorPicker->handlerColorComplete = [self](const HSVColor &h) {
        if (self)
            self->wheelColorChanged(h);
    };
    Rlb->changeHandler = [self](const QString &t) {
        if (self)
            self->redChanged(t);
    };
    Glb->changeHandler = [self](const QString &t) {
        if (self)
            self->greenChanged(t);
    };
    Blb->changeHandler = [self](const QString &t) {
        if (self)
            self->blueChanged(t);
    };
    hexView->changeHandler = [self](const QString &t) {
        if (self)
            self->hexChanged(t);
    };
    brightSlider->onValueChanged = [self](double v) {
        if (self)
            self->brightnessChanged(v);
    };
}

void KCustomColorPickerView::buildLayout()
{
    colorPicker->setParent(centerView);
    colorPicker->show();
    centerTitleLb->setGeometry(24, 20, 200, 25);
    colorPicker->setGeometry(150 - 40 - 80, 20 + 25 + 20, 160, 160);
    // QRect::bottom() and right() give the last pixel inside, so each + 1 below turns it into the
    // outer edge. The dot ends at 44, which puts the hexadecimal row at 74 and the R, G and B rows
    // at 114, 154 and 194; the wheel ends at 225, which puts the slider at 262.
    const QRect wheel = colorPicker->geometry();
    centerDotView->setGeometry(300 - 30 - 24, 20 + 12 - 12, 24, 24);
    // 16 wider than its nominal 80 to the left, so its "#" label, which
    // sits left of the field, is not cut off at the row's edge.
    hexView->setGeometry(300 - 10 - 96, centerDotView->geometry().bottom() + 1 + 30, 96, 20);
    const int rowsRight = hexView->geometry().right() + 1;
    Rlb->setGeometry(rowsRight - 60, hexView->geometry().bottom() + 1 + 20, 60, 20);
    Glb->setGeometry(rowsRight - 60, Rlb->geometry().bottom() + 1 + 20, 60, 20);
    Blb->setGeometry(rowsRight - 60, Glb->geometry().bottom() + 1 + 20, 60, 20);
    const int wheelBottom = wheel.bottom() + 1;
    deepTitleLb->setGeometry(24, wheelBottom + 30 - 15, 100, 15);
    LightTitleLb->setGeometry(300 - 24 - 100, wheelBottom + 30 - 15, 100, 15);
    brightSlider->setGeometry(24, wheelBottom + 45 - 8, 300 - 48, 8);
}

void KCustomColorPickerView::resizeEvent(QResizeEvent *)
{
    // A width of 400 puts the panel at x = 50; a width under 300 gives a negative x and cuts both
    // sides.
    centerView->setGeometry((width() - 300) / 2, 0, 300, 300);
}

void KCustomColorPickerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

void KCustomColorPickerView::showColor(const QColor &c)
{
    // The wheel moves first: its report stores a colour that has passed through HSV, and the
    // assignments after it put back the exact one.
    moveWheelTo(c);
    color = c;
    centerDotView->setBackgroundColor(c);
}

void KCustomColorPickerView::moveWheelTo(const QColor &c)
{
    colorPicker->colorSpace = HRColorSpace::sRGB;
    colorPicker->colorMap->setColorSpace(HRColorSpace::sRGB);
    colorPicker->setHsvColor(HSVColor(c, HRColorSpace::sRGB));
    // The wheel is always inside the panel, so it reports at once.
    colorPicker->updateCursors(true);
}

void KCustomColorPickerView::wheelColorChanged(const HSVColor &h)
{
    color = h.toColor();
    centerDotView->setBackgroundColor(color);
    updateColorFields(color);
    if (handlerColorComplete)
        handlerColorComplete(color, float(brightNess));
    brightSlider->gradientColors = {Qt::black, color};
    brightSlider->update();
}

void KCustomColorPickerView::updateColorFields(const QColor &c)
{
    const QRgba64 rgb = c.toRgb().rgba64();
    if (!isEdittingRGB) {
        Rlb->leftLb->setText(QStringLiteral("R"));
        Glb->leftLb->setText(QStringLiteral("G"));
        Blb->leftLb->setText(QStringLiteral("B"));
        Rlb->rightLb->setText(QString::number(byteOf(rgb.red())));
        Glb->rightLb->setText(QString::number(byteOf(rgb.green())));
        Blb->rightLb->setText(QString::number(byteOf(rgb.blue())));
    }
    if (!isEdittingHEX) {
        hexView->leftLb->setText(QStringLiteral("#"));
        hexView->rightLb->setText(hexDigits(c));
    }
}

void KCustomColorPickerView::redChanged(const QString &text) { rowChanged(0, text); }
void KCustomColorPickerView::greenChanged(const QString &text) { rowChanged(1, text); }
void KCustomColorPickerView::blueChanged(const QString &text) { rowChanged(2, text); }

void KCustomColorPickerView::rowChanged(int component, const QString &text)
{
    LightTextView *rows[] = {Rlb, Glb, Blb};
    int values[3];
    for (int i = 0; i < 3; ++i) {
        // The edited row counts with the text it reported, the others with what they show. With
        // 10, 20 and 30 shown and 200 reported for G, the colour is 10, 200, 30; text that toInt()
        // cannot read counts as 0.
        const QString t = i == component ? text : rows[i]->rightLb->text();
        // The rows bound a value only from above; a pasted negative number
        // is taken as 0 here.
        values[i] = std::clamp(LightTextView::cleanRgb(t).toInt(), 0, 255);
    }
    // The wheel reports during moveWheelTo(), so a flag raised later would let that report
    // overwrite the typed text. The flag covers all three rows, while the hexadecimal row is still
    // rewritten.
    isEdittingRGB = true;
    moveWheelTo(QColor(values[0], values[1], values[2]));
    endEditSoon(&isEdittingRGB);
}

void KCustomColorPickerView::hexChanged(const QString &text)
{
    const QColor c = colorFromHexString(text);
    isEdittingHEX = true;
    moveWheelTo(c);
    endEditSoon(&isEdittingHEX);
}

// With edits at 0 and 300 ms, the first reset clears the flag at 500 ms, 200 ms after the second
// edit.
void KCustomColorPickerView::endEditSoon(bool *flag)
{
    // Every edit schedules its own reset; a later edit does not postpone it.
    Scheduler::instance()->schedule(kEditEchoMs, [flag] { *flag = false; }, this);
}

void KCustomColorPickerView::brightnessChanged(double value)
{
    // Before any colour is shown the panel works from black (hue and
    // saturation 0), so the slider then gives a grey.
    const HSVColor h0(color.isValid() ? color : QColor(Qt::black), HRColorSpace::sRGB);
    // Hue and saturation come from the current colour and only the value is replaced, so a slider
    // at 50 gives a value of 0.5.
    color = HSVColor(HRColorSpace::sRGB, h0.hue, h0.saturation, value / 100.0).toColor();
    // Must precede moveWheelTo(), whose report hands brightNess to the owner.
    brightNess = value / 100.0;
    moveWheelTo(color);
}
