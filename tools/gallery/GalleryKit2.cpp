// Gallery sections of the second interface kit: overlays and alert,
// switches, colour panel and rows, range slider, naming dialog, lists, key
// picture buttons, SVG hover view, image-and-title buttons and lines.
#include "Gallery.h"

#include "kit/ColorMapView.h"
#include "kit/ColorUtils.h"
#include "kit/CreateNewConfigView.h"
#include "kit/KCustomAlertView.h"
#include "kit/KCustomButton.h"
#include "kit/KCustomColorPickerView.h"
#include "kit/KImgAndTitleButton.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/KeyPictureButtons.h"
#include "kit/LightRows.h"
#include "kit/LineViews.h"
#include "kit/NoDataView.h"
#include "kit/OverlayView.h"
#include "kit/PopTableView.h"
#include "kit/ProgressHudView.h"
#include "kit/RangeSlider.h"
#include "kit/SVGHoverView.h"
#include "kit/SelectTableView.h"
#include "kit/SwitchRows.h"
#include "kit/SwitchView.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// Builds sample pages for the kit's widgets, one section object per group, each pairing a title
// with a lambda that creates the widgets and returns the finished page. Inside a lambda a widget
// is created, given fixed sample values through its setters or public fields, and then added to
// the page with a caption and a size. Small helpers cover the cases that need more: a synthetic
// hover, a host page under an overlay, and a host around a range slider. State is set before the
// widget is added, and where a widget has an explicit refresh call, that call follows the field
// assignments.
template<class W>
W *shownHovered(W *w)
{
    // Local, scene and global positions all get the same point, since no real cursor is involved.
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    // No leave event follows here, which keeps the hover look in place for the tile.
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &e);
    // Handing back the same pointer with its concrete type lets the call be nested inside
    // page->add.
    return w;
}

// A stand-in page with a button on it, for the overlays to cover.
QWidget *samplePage()
{
    // The page has no parent yet, so whoever calls this must place it or own it.
    auto *page = new QWidget;
    // Without this flag a plain child QWidget does not paint its palette's Window colour, and the
    // dark background would be missing.
    page->setAutoFillBackground(true);
    // palette() gives a copy to edit; nothing changes on the page until setPalette hands it back.
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, colorFromHexString(QStringLiteral("#1A1A1A")));
    page->setPalette(pal);
    // The page is the button's parent and deletes it. There is no layout, so the fixed geometry
    // below decides its place: x from 20 to 160 and y from 20 to 52, inside both host sizes used
    // in this section.
    auto *button = new QPushButton(QStringLiteral("Write to device"), page);
    button->setGeometry(20, 20, 140, 32);
    return page;
}

// Builds a sample page with a progress overlay on it and returns the page, not the overlay. A
// negative progress, the default, means that no progress is set at all; 0 counts as a real value
// and is passed on.
QWidget *coveredBy(ProgressHudView::Mode mode, const QString &text, double progress = -1)
{
    QWidget *page = samplePage();
    // The host gets its final size before the overlay is built on it, so anything that reads the
    // host's size from here on sees 300 by 200, the same size the callers pass to page->add.
    page->resize(300, 200);
    auto *hud = new ProgressHudView(page);
    hud->setMode(mode);
    hud->setLabelText(text);
    // With 0.4 the overlay is given a progress value; with the default -1 this step is skipped and
    // the overlay keeps its initial state.
    if (progress >= 0)
        hud->setProgress(progress);
    // Showing comes last, so that the overlay appears with its mode, text and progress already in
    // place.
    hud->showAnimated();
    return page;
}

GallerySection overlays(QStringLiteral("Kit II: overlays and alert"), [] {
    auto *page = new GalleryPage(3);
    page->add(QStringLiteral("Progress overlay (spinner)"), coveredBy(ProgressHudView::Mode::Indeterminate, {}),
              QSize(300, 200));
    // The mode is the same as for the spinner tile; the progress argument is what tells the two
    // apart. The text is a separate literal and is not derived from 0.4, so the two must be
    // changed together.
    page->add(QStringLiteral("Progress overlay (progress)"),
              coveredBy(ProgressHudView::Mode::Indeterminate, QStringLiteral("Writing 40 %"), 0.4), QSize(300, 200));
    page->add(QStringLiteral("Toast"), coveredBy(ProgressHudView::Mode::Text, QStringLiteral("Saved")),
              QSize(300, 200));
    QWidget *alertHost = samplePage();
    alertHost->resize(560, 300);
    // The alert is built straight onto its host and the pointer is not kept, because the host is
    // what goes on the page. The host was resized first, to the size used for the tile.
    new KCustomAlertView(QStringLiteral("Delete this profile? This cannot be undone."), QStringLiteral("Delete"),
                         QStringLiteral("Cancel"), alertHost);
    page->add(QStringLiteral("KCustomAlertView"), alertHost, QSize(560, 300));
    page->add(QStringLiteral("NoDataView"), new NoDataView, QSize(240, 200));
    auto *cover = new OverlayView;
    // An alpha of 120 out of 255 makes the black about 47 % opaque, so whatever lies behind would
    // still show through.
    cover->backgroundColor = QColor(0, 0, 0, 120);
    page->add(QStringLiteral("OverlayView (dimmed)"), cover, QSize(160, 100));
    return page;
});

GallerySection switches(QStringLiteral("Kit II: switches"), [] {
    auto *page = new GalleryPage(3);
    page->add(QStringLiteral("SwitchView off"), SwitchRows::makeSwitch(QStringLiteral("#296785"), nullptr),
              QSize(45, 20));
    auto *on = SwitchRows::makeSwitch(QStringLiteral("#296785"), nullptr);
    on->setOn(true);
    page->add(QStringLiteral("SwitchView on"), on, QSize(45, 20));
    // This switch is turned on first and disabled afterwards, so the tile shows the disabled look
    // in the on position rather than in the off one.
    auto *off = SwitchRows::makeSwitch(QStringLiteral("#80D5FF"), nullptr);
    off->setOn(true);
    off->setEnabled(false);
    page->add(QStringLiteral("SwitchView disabled"), off, QSize(45, 20));
    auto *select = new CustomSelectView(QStringLiteral("Invert Y axis"));
    // The row's inner switch is reached directly through its public member; the other switch rows
    // below keep their initial state.
    select->leftSwitch->setOn(true);
    page->add(QStringLiteral("CustomSelectView"), select, QSize(260, 65));
    page->add(QStringLiteral("CustomLundenSwitchView"), new CustomLundenSwitchView(QStringLiteral("Swap sticks")),
              QSize(260, 28));
    page->add(QStringLiteral("CustomSwitchView"), new CustomSwitchView(QStringLiteral("Vibration")), QSize(260, 28));
    page->add(QStringLiteral("Custom2SwitchView"), new Custom2SwitchView(QStringLiteral("Angle snapping")),
              QSize(260, 28));
    page->add(QStringLiteral("XYSwitchView"), new XYSwitchView(QStringLiteral("Invert X")), QSize(200, 28));
    return page;
});

GallerySection colour(QStringLiteral("Kit II: colour panel and rows"), [] {
    auto *page = new GalleryPage(3);
    auto *panel = new KCustomColorPickerView;
    // The panel is given a starting colour, whereas the ColorMapView below is shown just as it is
    // constructed.
    panel->showColor(colorFromHexString(QStringLiteral("#80D5FF")));
    page->add(QStringLiteral("KCustomColorPickerView"), panel, QSize(300, 300));
    page->add(QStringLiteral("ColorMapView"), new ColorMapView, QSize(160, 160));
    auto *dot = new LightTextAndColorView;
    dot->leftLb->setText(QStringLiteral("Colour 1"));
    dot->dotColorView->setBackgroundColor(colorFromHexString(QStringLiteral("#FF4040")));
    dot->setSelected(true);
    page->add(QStringLiteral("LightTextAndColorView selected"), dot, QSize(200, 40));
    auto *select = new LightTextAndSelectView;
    select->leftLb->setText(QStringLiteral("Effect"));
    select->selectBtn->setTitleAndImage(QStringLiteral("PullDown"), QStringLiteral("Breathing"), false);
    page->add(QStringLiteral("LightTextAndSelectView"), select, QSize(220, 70));
    auto *slider = new LightTextAndSliderView;
    slider->leftLb->setText(QStringLiteral("Brightness"));
    slider->rightLb->setText(QStringLiteral("80%"));
    // The range comes before the value, so that 80 is applied against 0 to 100 and not against
    // whatever range the slider started with. The "80%" label is set by hand and does not follow
    // the slider.
    slider->kSlider->setRange(0, 100);
    slider->kSlider->setDoubleValue(80);
    page->add(QStringLiteral("LightTextAndSliderView"), slider, QSize(240, 52));
    auto *speed = new SpeedAndSliderView;
    speed->leftLb->setText(QStringLiteral("Speed"));
    // No range is set here, so 6 is interpreted within the row's own range.
    speed->slider->setValue(6);
    page->add(QStringLiteral("SpeedAndSliderView"), speed, QSize(240, 50));
    auto *rgb = new LightTextView;
    rgb->leftLb->setText(QStringLiteral("R"));
    rgb->rightLb->setText(QStringLiteral("128"));
    page->add(QStringLiteral("LightTextView RGB"), rgb, QSize(80, 20));
    auto *hexRow = new LightTextView;
    // The type is chosen before the texts are filled in. The hash sign goes in the left label and
    // the six digits in the right one, unlike the strings given to colorFromHexString, which carry
    // the hash themselves.
    hexRow->setType(LightViewType::HEX);
    hexRow->leftLb->setText(QStringLiteral("#"));
    hexRow->rightLb->setText(QStringLiteral("80D5FF"));
    page->add(QStringLiteral("LightTextView HEX"), hexRow, QSize(100, 20));
    return page;
});

// Puts a range slider on a plain host so that there is room around it. In the 280 by 72 tile, a
// slider of 240 by 24 at (20, 20) leaves 20 pixels on the left, right and top, and 28 below.
QWidget *sliderOn(SelectionRange range, bool needRight, bool needScroll, bool enabled)
{
    auto *host = new QWidget;
    auto *slider = new RangeSlider(host);
    slider->setGeometry(20, 20, 240, 24);
    slider->needRight = needRight;
    slider->needScroll = needScroll;
    // This is the slider's own field, not a call to QWidget::setEnabled, so Qt's enabled state is
    // not what is being changed here.
    slider->enabled = enabled;
    // The selection is applied after the three flags, so the slider already knows its
    // configuration when the range arrives.
    slider->setSelection(range);
    return host;
}

// The first slider has all three flags on, and each of the others turns off exactly one: the right
// knob, needScroll, then enabled. Ranges are given as fractions with the lower end first, such as
// 0.2 and 0.7.
GallerySection ranges(QStringLiteral("Kit II: range slider"), [] {
    auto *page = new GalleryPage(2);
    page->add(QStringLiteral("RangeSlider"), sliderOn({0.2, 0.7}, true, true, true), QSize(280, 72));
    page->add(QStringLiteral("RangeSlider one knob"), sliderOn({0.4, 1.0}, false, true, true), QSize(280, 72));
    page->add(QStringLiteral("RangeSlider fixed labels"), sliderOn({0.1, 0.9}, true, false, true), QSize(280, 72));
    page->add(QStringLiteral("RangeSlider disabled"), sliderOn({0.3, 0.6}, true, true, false), QSize(280, 72));
    return page;
});

GallerySection naming(QStringLiteral("Kit II: naming dialog"), [] {
    auto *page = new GalleryPage(1);
    auto *dialog = new CreateNewConfigView;
    // The dialog type is set before the name, so nothing that setType does to the input field can
    // replace the sample text.
    dialog->setType(CreateConfigType::Rename);
    dialog->inputTf->setText(QStringLiteral("Profile1"));
    page->add(QStringLiteral("CreateNewConfigView (rename)"), dialog, QSize(720, 480));
    return page;
});

GallerySection lists(QStringLiteral("Kit II: lists"), [] {
    auto *page = new GalleryPage(2);
    auto *pop = new PopTableView;
    // Each row is a pair of strings, the label first; the second string is the same for all three
    // rows.
    pop->datas = {{QStringLiteral("Rename"), QStringLiteral("蒙版组 -2")},
                  {QStringLiteral("Export"), QStringLiteral("蒙版组 -2")},
                  {QStringLiteral("Delete"), QStringLiteral("蒙版组 -2")}};
    page->add(QStringLiteral("PopTableView"), pop, QSize(160, 90));
    auto *select = new SelectTableView;
    select->datas = {QStringLiteral("English"), QStringLiteral("简体中文"), QStringLiteral("Follow system"),
                     QStringLiteral("Deutsch")};
    // The current value is matched by text to the list above, so it has to be spelled exactly like
    // one of the entries.
    select->currentValue = QStringLiteral("English");
    page->add(QStringLiteral("SelectTableView"), select, QSize(200, 130));
    return page;
});

// The group ids here are the names the SVG section passes to SVGHoverView and applyStyle, so a
// renamed group must be renamed there too. Each key group holds a rectangle whose class is the
// group id plus "_bg". The keys are 40 wide and start at 10, 60 and 110, which leaves gaps of 10.
// The raw string's own delimiter allows quotes and brackets inside without escapes.
const char kKeysDrawing[] = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 80" width="200" height="80">
  <rect width="200" height="80" rx="8" fill="#1E1E1E"/>
  <g id="k_q"><rect class="k_q_bg" x="10" y="20" width="40" height="40" rx="4" fill="#292929" stroke="#333333"/>
    <path d="M24 32 h12 v12 h-12 z M32 42 l6 6" fill="none" stroke="#808080" stroke-width="2"/></g>
  <g id="k_w"><rect class="k_w_bg" x="60" y="20" width="40" height="40" rx="4" fill="#292929" stroke="#333333"/>
    <path d="M70 32 l5 14 l5 -10 l5 10 l5 -14" fill="none" stroke="#808080" stroke-width="2"/></g>
  <g id="k_e"><rect class="k_e_bg" x="110" y="20" width="40" height="40" rx="4" fill="#292929" stroke="#333333"/>
    <path d="M136 32 h-12 v14 h12 M124 39 h9" fill="none" stroke="#808080" stroke-width="2"/></g>
  <g id="logo"><circle cx="180" cy="40" r="8" fill="#FF4040"/></g>
</svg>)svg";

GallerySection keys(QStringLiteral("Kit II: key pictures and SVG"), [] {
    auto *page = new GalleryPage(4);
    // The three keys and the logo go in as two separate id lists. QByteArray copies the drawing up
    // to its terminating zero.
    auto *svg = new SVGHoverView(QByteArray(kKeysDrawing), {QStringLiteral("k_q"), QStringLiteral("k_w"),
                                                            QStringLiteral("k_e")},
                                 {QStringLiteral("logo")});
    // One widget shows three states side by side: style 1, 2 and 3 on separate keys stand for
    // hover, pressed and clicked, in the order of the caption.
    svg->applyStyle(QStringLiteral("k_q"), 1);
    svg->applyStyle(QStringLiteral("k_w"), 2);
    svg->applyStyle(QStringLiteral("k_e"), 3);
    page->add(QStringLiteral("SVGHoverView (hover, pressed, clicked)"), svg, QSize(300, 120));
    auto *caption = new KShowView;
    caption->setUpString(QStringLiteral("Key A"));
    caption->setDownString(QStringLiteral("Macro 1"));
    page->add(QStringLiteral("KShowView"), caption, QSize(152, 46));
    page->add(QStringLiteral("CustomButton hover"), shownHovered(new CustomButton), QSize(40, 40));
    auto *selected = new KNorrowKBCustomButton;
    selected->status = true;
    selected->setHoverBackground(true);
    page->add(QStringLiteral("KNorrowKBCustomButton selected"), selected, QSize(40, 40));
    page->add(QStringLiteral("KCricleButton hover"), shownHovered(new KCricleButton), QSize(40, 40));
    auto *light = new LightKeyButton;
    // Colour and status are set before the synthetic hover is sent in the add call below, so the
    // enter handling runs on a button that is already selected.
    light->setBackgroundHex(QStringLiteral("#40A0FF"));
    light->status = true;
    page->add(QStringLiteral("LightKeyButton selected"), shownHovered(light), QSize(40, 40));
    auto *anim = new KAnimalView({QStringLiteral("Hint_Normal"), QStringLiteral("Hint_Click")});
    // Calling show() on a child whose parent is not yet visible marks it to appear together with
    // that parent, even if it had been hidden explicitly.
    anim->imageView->show();
    page->add(QStringLiteral("KAnimalView"), anim, QSize(40, 40));
    return page;
});

GallerySection buttons(QStringLiteral("Kit II: image-and-title buttons and lines"), [] {
    auto *page = new GalleryPage(4);
    auto *both = new KImgAndTitleButton;
    both->configure(QStringLiteral("Hint_Click"), QStringLiteral("Bond"), true);
    page->add(QStringLiteral("KImgAndTitleButton"), both, QSize(120, 36));
    auto *hover = new KImgAndTitleButton;
    // The last argument picks the image's side: false puts it on the right here, while the button
    // above passes true.
    hover->configure(QStringLiteral("Hint_Click"), QStringLiteral("Bond"), false);
    page->add(QStringLiteral("KImgAndTitleButton hover, image right"), shownHovered(hover), QSize(120, 36));
    auto *disabled = new KImgAndTitleButton;
    disabled->configure(QString(), QStringLiteral("Battery"), true);
    disabled->enabled = false;
    // Assigning the public field does not repaint by itself, so the look is refreshed explicitly
    // afterwards.
    disabled->updateAppearance();
    page->add(QStringLiteral("KImgAndTitleButton disabled"), disabled, QSize(120, 36));
    auto *record = new KRecordButton;
    record->normalConfig = KRecordButton::Content{QStringLiteral("Hint_Normal"), QStringLiteral("Record")};
    record->selectedConfig = KRecordButton::Content{QStringLiteral("Hint_Click"), QStringLiteral("Stop")};
    // Both contents are stored first and then applied. As isSelected is not touched here, this
    // button shows its initial state, in contrast to the next one.
    record->applyConfig();
    page->add(QStringLiteral("KRecordButton"), record, QSize(140, 40));
    auto *stop = new KRecordButton;
    stop->selectedConfig = KRecordButton::Content{QStringLiteral("Hint_Click"), QStringLiteral("Stop")};
    // The flag has to be set before applyConfig and updateColors, so that both work from the
    // selected state.
    stop->isSelected = true;
    stop->applyConfig();
    stop->updateColors();
    page->add(QStringLiteral("KRecordButton selected"), stop, QSize(140, 40));
    auto *mouseLine = new KMouseLineView;
    // The three points run from lower left to upper right and stay inside the 160 by 60 tile.
    mouseLine->kstart = {10, 50};
    mouseLine->kcenter = {60, 15};
    mouseLine->kend = {150, 15};
    mouseLine->isHighlighted = true;
    page->add(QStringLiteral("KMouseLineView"), mouseLine, QSize(160, 60));
    auto *line = new KLineView;
    line->k1 = {10, 50};
    line->k2 = {50, 50};
    line->k3 = {80, 10};
    line->k4 = {150, 10};
    page->add(QStringLiteral("KLineView"), line, QSize(160, 60));
    auto *link = new KTextField;
    link->setText(QStringLiteral("Open the manual"));
    link->setStyleSheet(QStringLiteral("color: #80D5FF; background: transparent;"));
    page->add(QStringLiteral("KTextField"), link, QSize(140, 24));
    auto *custom = new KCustomButton(QStringLiteral("Left click"));
    custom->normalBackgroundColor = colorFromHexString(QStringLiteral("#333333"));
    custom->normalTextColor = Qt::white;
    // The colours are plain fields, so this call is what brings them into effect. The highlighted
    // button below goes through setHighlighted instead, after its colour is set.
    custom->updateColors();
    page->add(QStringLiteral("KCustomButton"), custom, QSize(120, 36));
    auto *pressed = new KCustomButton(QStringLiteral("Left click"));
    pressed->highlightedBackgroundColor = colorFromHexString(QStringLiteral("#80D5FF"));
    pressed->setHighlighted(true);
    page->add(QStringLiteral("KCustomButton highlighted"), pressed, QSize(120, 36));
    return page;
});

} // namespace
