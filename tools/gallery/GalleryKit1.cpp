// Gallery sections of the first interface kit: buttons, sliders, colour
// wheel, number field, profile list and configuration-key overlay.
#include "Gallery.h"

#include "device/GlobalTool.h"
#include "kit/ColorPicker.h"
#include "kit/ColorUtils.h"
#include "kit/ConfigTableView.h"
#include "kit/CustomInputTFView.h"
#include "kit/KImageButtons.h"
#include "kit/KOpenConfigView.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/KTextButtons.h"
#include "kit/SliderRows.h"
#include "platform/Localizer.h"

#include <QCoreApplication>
#include <QEnterEvent>

namespace {

// Shows `w` as if the pointer were over it.
template<class W>
W *asHovered(W *w)
{
    // Delivered before page->add gives the widget its parent and fixed size, so the hover state
    // has to outlast both. No leave event is sent after it.
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &e);
    return w;
}

// Works for any class whose textField has setText, and returns the button's own type, so the call
// can be nested inside asHovered or followed by that class's own setters.
template<class B>
B *titled(B *b, const QString &title)
{
    b->textField->setText(title);
    return b;
}

const QSize kButton(140, 40);

GallerySection textButtons(QStringLiteral("Kit I: text buttons"), [] {
    auto *page = new GalleryPage(4);
    page->add(QStringLiteral("KKCustomButton"), titled(new KKCustomButton, QStringLiteral("Custom")), kButton);
    page->add(QStringLiteral("KKCustomButton hover"), asHovered(titled(new KKCustomButton, QStringLiteral("Custom"))), kButton);
    auto *colours = titled(new KKCustomButton, QStringLiteral("Colours"));
    colours->setColors(colorFromHexString(QStringLiteral("#296785")), colorFromHexString(QStringLiteral("#80D5FF")));
    page->add(QStringLiteral("KKCustomButton setColors"), colours, kButton);
    page->add(QStringLiteral("KButton"), titled(new KButton, QStringLiteral("Import")), kButton);
    page->add(QStringLiteral("KTitleButton"), titled(new KTitleButton, QStringLiteral("Confirm")), kButton);
    page->add(QStringLiteral("KTitleButton hover"), asHovered(titled(new KTitleButton, QStringLiteral("Confirm"))), kButton);
    auto *off = titled(new KTitleButton, QStringLiteral("Confirm"));
    // The button's own switch, not QWidget::setEnabled.
    off->setIsEnabled(false);
    page->add(QStringLiteral("KTitleButton disabled"), off, kButton);
    page->add(QStringLiteral("KTitleBackGroundButton"), titled(new KTitleBackGroundButton, QStringLiteral("Tab")), kButton);
    auto *tab = titled(new KTitleBackGroundButton, QStringLiteral("Tab"));
    // Set as a plain field, with no setter to ask for a repaint, so it is done before the button
    // is first shown.
    tab->isSelec = true;
    page->add(QStringLiteral("KTitleBackGroundButton selected"), tab, kButton);
    auto *map = titled(new KMappingButton, QStringLiteral("A"));
    map->isSelec = true;
    page->add(QStringLiteral("KMappingButton selected"), map, kButton);
    page->add(QStringLiteral("KMappingButton"), titled(new KMappingButton, QStringLiteral("B")), kButton);
    page->add(QStringLiteral("KSettingTitleButton"), titled(new KSettingTitleButton, QStringLiteral("Settings")), kButton);
    page->add(QStringLiteral("KSettingTitleButton hover"), asHovered(titled(new KSettingTitleButton, QStringLiteral("Settings"))), kButton);
    page->add(QStringLiteral("KBackTextImgButton"), titled(new KBackTextImgButton, QStringLiteral("Back")), QSize(100, 70));
    auto *back = titled(new KBackTextImgButton, QStringLiteral("Back"));
    back->setIsEnabled(false);
    // This button takes two calls, the state and then its application; the disabled KTitleButton
    // above is given only the first.
    back->applyEnabled();
    page->add(QStringLiteral("KBackTextImgButton disabled"), back, QSize(100, 70));
    page->add(QStringLiteral("KTextImgButton"), titled(new KTextImgButton, QStringLiteral("Upload")), QSize(100, 70));
    page->add(QStringLiteral("KWendleTextImgButton"), titled(new KWendleTextImgButton, QStringLiteral("Save")), QSize(100, 60));
    page->add(QStringLiteral("KTextLineButton"), titled(new KTextLineButton, QStringLiteral("Forgot?")), QSize(90, 24));
    return page;
});

GallerySection choiceButtons(QStringLiteral("Kit I: selector and option buttons"), [] {
    auto *page = new GalleryPage(3);
    page->add(QStringLiteral("KSelectButton"), new KSelectButton, QSize(200, 36));
    auto *sel = new KSelectButton;
    // The last argument, false, leaves out the left image, which the default button in the cell
    // before is there to compare with.
    sel->setTitleAndImage(QStringLiteral("PullDown"), QStringLiteral("XInput"), false);
    page->add(QStringLiteral("KSelectButton without left image"), sel, QSize(200, 36));
    page->add(QStringLiteral("KSelectNoImgButton"), new KSelectNoImgButton, QSize(200, 36));
    auto *setting = new KSettingButton;
    setting->textField->setText(QStringLiteral("Turbo"));
    page->add(QStringLiteral("KSettingButton"), setting, QSize(160, 24));
    auto *settingOn = new KSettingButton;
    settingOn->textField->setText(QStringLiteral("Turbo"));
    // Same text and size as the button before it, so the two cells differ only by the selection.
    settingOn->setIsSelect(true);
    page->add(QStringLiteral("KSettingButton selected"), settingOn, QSize(160, 24));
    auto *enable = new KEnableButton;
    enable->setIsSelect(true);
    page->add(QStringLiteral("KEnableButton selected"), enable, QSize(24, 24));
    page->add(QStringLiteral("KTimeButton"), new KTimeButton, QSize(24, 24));
    return page;
});

GallerySection imageButtons(QStringLiteral("Kit I: image and colour buttons"), [] {
    auto *page = new GalleryPage(4);
    page->add(QStringLiteral("KImgButton"), new KImgButton, QSize(60, 60));
    page->add(QStringLiteral("KImgButton hover"), asHovered(new KImgButton), QSize(60, 60));
    page->add(QStringLiteral("KCustomImgButton"),
              new KCustomImgButton(colorFromHexString(QStringLiteral("#171717")),
                                   colorFromHexString(QStringLiteral("#242424")), Qt::yellow),
              QSize(60, 60));
    page->add(QStringLiteral("KRecordImgButton"), new KRecordImgButton, QSize(60, 60));
    const char *swatches[] = {"#FF3B30", "#80D5FF", "#34C759", "#FFCC00"};
    // The four image buttons above fill the first row of the 4 columns, so the swatches make up
    // the second. The caption and the selection test the same index and must be changed together.
    for (int i = 0; i < 4; ++i) {
        auto *c = new KColorButton;
        c->btn->setBackgroundColor(colorFromHexString(QString::fromLatin1(swatches[i])));
        c->ttag = i;
        c->setIsSelect(i == 1);
        page->add(i == 1 ? QStringLiteral("KColorButton selected") : QStringLiteral("KColorButton"), c, QSize(24, 24));
    }
    return page;
});

GallerySection gallerySliders(QStringLiteral("Kit I: sliders and slider rows"), [] {
    auto *page = new GalleryPage(2);
    auto *ks = new KSlider;
    ks->setRange(0, 26000);
    ks->setDoubleValue(6400);
    // The label is a text of its own, not worked out from the value here, so a new value needs a
    // new label too. 6400 of 26000 puts the slider at about a quarter of its range.
    ks->showLabel = QStringLiteral("6400");
    ks->setBarColor(colorFromHexString(QStringLiteral("#80D5FF")));
    page->add(QStringLiteral("KSlider"), ks, QSize(320, 64));
    auto *cs = new KColorSlider;
    cs->barGradient = KGradient::single(colorFromHexString(QStringLiteral("#7D7D7D")));
    cs->activeBarColor = colorFromHexString(QStringLiteral("#80D5FF"));
    cs->inactiveBarColor = colorFromHexString(QStringLiteral("#296785"));
    cs->knobColorFromLocation = false;
    cs->setRange(0, 100);
    cs->setDoubleValue(40);
    page->add(QStringLiteral("KColorSlider"), cs, QSize(240, 20));
    auto *vs = new KVerticalSlider;
    vs->setRange(0, 100);
    vs->setDoubleValue(70);
    page->add(QStringLiteral("KVerticalSlider"), vs, QSize(30, 180));
    auto *bs = new KBrightnessSlider;
    bs->setRange(0, 100);
    bs->setDoubleValue(100);
    bs->setGradient({colorFromHexString(QStringLiteral("#80D5FF"))}, true);
    page->add(QStringLiteral("KBrightnessSlider"), bs, QSize(240, 24));
    auto *empty = new KColorSlider;
    // The edge case of a range with no width: minimum and maximum are both 0, so a value's share
    // of the range would be 0 / 0. The cell shows what the slider draws then.
    empty->setRange(0, 0);
    page->add(QStringLiteral("KColorSlider with an empty range"), empty, QSize(240, 20));
    auto *level = new CustomLevelSliderAndTextView;
    level->titleLb->setText(QStringLiteral("Left motor"));
    level->sliderValue = 3;
    // sliderValue is a bare field; the refresh after it carries the 3 over to the slider, so the
    // order matters.
    level->refreshSlider();
    page->add(QStringLiteral("CustomLevelSliderAndTextView level 3"), level, QSize(320, 75));
    auto *range = new CustomSliderAndTextView;
    range->titleLb->setText(QStringLiteral("Left trigger"));
    page->add(QStringLiteral("CustomSliderAndTextView"), range, QSize(320, 70));
    return page;
});

GallerySection picker(QStringLiteral("Kit I: colour wheel"), [] {
    auto *page = new GalleryPage(2);
    auto *p1 = new ColorPicker;
    page->add(QStringLiteral("ColorPicker"), p1, QSize(280, 220));
    // Set after page->add, which has by then fixed the picker at 280 x 220, so the colour is
    // applied at the final size. The second picker keeps the same order.
    p1->set(colorFromHexString(QStringLiteral("#80D5FF")), HRColorSpace::sRGB);
    auto *p2 = new ColorPicker;
    page->add(QStringLiteral("ColorPicker, dim red"), p2, QSize(280, 220));
    // Hue 0 is red; at saturation 0.9 and value 0.5 the channels are 0.5 for red and 0.5 * (1 -
    // 0.9) = 0.05 for the others, about (128, 13, 13). It shows the picker away from full
    // brightness, where the first colour lies.
    p2->set(QColor::fromHsvF(0.0f, 0.9f, 0.5f), HRColorSpace::sRGB);
    return page;
});

GallerySection numberField(QStringLiteral("Kit I: number field"), [] {
    auto *page = new GalleryPage(1);
    page->add(QStringLiteral("CustomInputTFView (default)"), new CustomInputTFView, QSize(300, 36));
    auto *delay = new CustomInputTFView(true, 1, 60000, 90);
    delay->leadingLabel->setText(QStringLiteral("Delay"));
    // The same number as the upper bound given to the constructor, so the field stands at the end
    // of its range; change both together.
    delay->setValue(60000);
    page->add(QStringLiteral("delay at its upper bound"), delay, QSize(300, 36));
    auto *loops = new CustomInputTFView(false, 1, 99, 70);
    loops->trailingLabel->setText(QStringLiteral("times"));
    // This text is no number between 1 and 99, so it is written straight into the field instead of
    // through setValue. The step buttons are then brought up to date by a call of their own.
    loops->textField->setText(CustomInputTFView::infinityText);
    loops->updateStepperButtons();
    page->add(QStringLiteral("count showing no limit"), loops, QSize(300, 36));
    auto *off = new CustomInputTFView;
    off->setEnabled(false);
    page->add(QStringLiteral("disabled"), off, QSize(300, 36));
    return page;
});

GallerySection profileList(QStringLiteral("Kit I: profile list"), [] {
    auto *page = new GalleryPage(2);
    auto *list = new ConfigTableView;
    // The middle entry is the word for an empty profile, so the list shows an unused place between
    // two named ones. Names are passed in encoded form, as the cells below take them too, not as
    // QString.
    for (const QString &name : {QStringLiteral("Racing"), emptyProfileWord(), QStringLiteral("FPS")})
        list->datas.append(GlobalTool::utf16BigEndianBytes(name, 32));
    page->add(QStringLiteral("ConfigTableView (current)"), list, QSize(320, 180));
    // datas is filled directly, so the list is told to reload once the loop is done.
    list->reloadOnMain();
    auto *slotCells = new QWidget;
    for (int i = 0; i < 3; ++i) {
        auto *cell = new CorvatLeftTableViewCell(slotCells);
        // The three cells cover three cases: the first has the flag set, the second is plain, and
        // the third carries the empty-profile word. The name counts from 1 while the index passed
        // on counts from 0, so index 1 reads "Slot 2".
        cell->configure(GlobalTool::utf16BigEndianBytes(i == 2 ? emptyProfileWord() : QStringLiteral("Slot %1").arg(i + 1), 32),
                        i, i == 0);
        // Placed by hand, as the parent has no layout: 52 high every 53 pixels leaves a one-pixel
        // gap, and the last cell ends at 158, inside the 160 high cell of the page.
        cell->setGeometry(0, i * 53, 240, 52);
    }
    page->add(QStringLiteral("CorvatLeftTableViewCell (focus, on, empty)"), slotCells, QSize(240, 160));
    return page;
});

GallerySection overlay(QStringLiteral("Kit I: configuration-key overlay"), [] {
    auto *host = new QWidget;
    // The host stands in for a page under the overlay. Its fixed size keeps the scroll area from
    // stretching it, and is set before showOver is handed the host.
    host->setFixedSize(620, 460);
    QPalette pal = host->palette();
    pal.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    host->setPalette(pal);
    // Without this a plain child widget does not paint its palette's window colour, and the grey
    // behind the overlay would be missing.
    host->setAutoFillBackground(true);
    auto *view = new KOpenConfigView;
    // Created without a parent; the host is given to it only in showOver, after the platform image
    // is chosen.
    view->setPlatformImage(3);
    view->showOver(host);
    return host;
});

} // namespace
