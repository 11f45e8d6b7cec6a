/*
 * Runs the lighting tab: the user picks an effect, its colours and speed or the colour of single
 * lights, and the tab writes them to the controller and reads back which effect is running. Edits
 * change the page's copy of the themes, are stored in the current slot and pass through
 * writeTrigger, pump and startWrite to endWrite, which pumps again for changes made meanwhile.
 * Beside the shown themes the tab keeps those being written and those the controller is believed
 * to hold, so that a failed write can be taken back. A run number, raised at the start and end of
 * each write, tells late answers from current ones.
 */
#include "models/corvat/CorvatLightView.h"

#include "models/corvat/CorvatProfile.h"

#include "models/corvat/CorvatConfigManager.h"
#include "models/corvat/CorvatLightDownView.h"

#include "device/ChunkedTransfer.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/GamepadDevice.h"
#include "gamepad/ControllerAsk.h"
#include "gamepad/ControllerWriteSession.h"
#include "kit/OverlayHost.h"
#include "kit/ReadingNote.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/GamepadTransferLink.h"
#include "models/corvat/CorvatModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/CircleRingView.h"
#include "kit/ColorUtils.h"
#include "kit/Hud.h"
#include "kit/KCustomColorPickerView.h"
#include "kit/KImageButtons.h"
#include "kit/KLayerView.h"
#include "kit/KOpenConfigView.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/KTextButtons.h"
#include "kit/LightRows.h"
#include "kit/KScrollBars.h"
#include "kit/SelectTableView.h"
#include "kit/SwitchRows.h"
#include "gamepad/views/TabScroll.h"
#include "gamepad/views/UnknownValueNote.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// How long after the tab is shown colorPicked ignores the picker's reports; tabShown starts the
// wait.
constexpr int kColorsReadyMs = 800;
// The settings column beside the picture, and the room kept below it.
constexpr int kCorvatLightColumnLeft = 620;
constexpr int kCorvatLightColumnTop = 20;
constexpr int kCorvatLightColumnWidth = 320;
constexpr int kCorvatLightColumnHeight = 450;
// The column shrinks with the tab down to this height; the panel inside keeps its size and
// scrolls.
constexpr int kCorvatLightColumnLeast = 200;
constexpr int kCorvatLightPageMargin = 8;
// "Reading…" at the tab's foot, in line with the page's profile title.
constexpr int kCorvatLightNoteLeft = 48;

// The position in this list is the swatch's index, used when the swatch is built and again when it
// is clicked.
const char *const kPresetColors[] = {"#FF0000", "#8B00FF", "#0000FF", "#007FFF", "#00FF00", "#FFFF00", "#FFA500"};
// The effect list's rows.
const RGBType kEffectRows[] = {RGBType::off, RGBType::dynamic, RGBType::hotwheel};

Scheduler *sched() { return Scheduler::instance(); }

int cobbetVariant() { return CorvatProfile::variant(); }

QString tabStyle(bool selected)
{
    return selected ? QStringLiteral("QPushButton { background: #80D5FF; color: #000000; border-radius: 8px; }"
                                     "QPushButton:focus { border: 2px solid #FFFFFF; }")
                    : QStringLiteral("QPushButton { background: #3A3A3A; color: #FFFFFF; border-radius: 8px; }"
                                     "QPushButton:focus { border: 2px solid #80D5FF; }");
}

} // namespace

CorvatLightView::LightPageProfile CorvatLightView::LightPageProfile::corvat()
{
    LightPageProfile p;
    // The themes are handed out as copies, so an edit on the page reaches the slot only through
    // store. Both functions look up the current slot when called, not when the profile is made.
    p.load = [] {
        const CorvatSlotModel &m = CorvatConfigData::shared().currentCorvatConfig;
        return Themes{m.dynamic, m.hotwheel, m.single};
    };
    // Replaces the three themes and leaves the slot's other settings alone.
    p.store = [](const Themes &t) {
        CorvatSlotModel &m = CorvatConfigData::shared().currentCorvatConfig;
        m.dynamic = t.dynamic;
        m.hotwheel = t.hotwheel;
        m.single = t.single;
    };
    p.fieldOffset = [](ConfigBlockField field, int slot) { return CorvatConfigManager::fieldOffset(field, slot); };
    p.rings = LightRingLayout::corvat(cobbetVariant());
    return p;
}

CorvatLightView::CorvatLightView(QWidget *parent) : CorvatLightView(LightPageProfile::corvat(), parent) {}

CorvatLightView::CorvatLightView(const LightPageProfile &profile, QWidget *parent)
    : FunctionTabPage(parent), m_profile(profile)
{
    currentModel = m_profile.load();
    m_heldThemes = currentModel;
    // One entry for each light must exist before loadLightColors, which assigns by index.
    lightNubColors = QList<QColor>(lightCount, Qt::black);
    buildUi();
    m_reading = new ReadingNote(this);
    m_reading->place = [this](const QSize &note) {
        return QPoint(kCorvatLightNoteLeft, height() - note.height() - kCorvatLightPageMargin);
    };
    loadLightColors();
    updateViews();
    // The filter sits on the application because a press that should close an open list can land
    // on any widget.
    qApp->installEventFilter(this);
}

QColor CorvatLightView::pickerColor() const { return m_picker->color; }

bool CorvatLightView::listOpen() const { return m_effectList->isVisible() || m_colorKindList->isVisible(); }

bool CorvatLightView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && listOpen()) {
        // The watched object can be any widget, so the test is made in global coordinates. The
        // event is passed on in either case: a press outside closes the lists and still does its
        // own work.
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        const auto inside = [at](const QWidget *w) { return w->isVisible() && w->rect().contains(w->mapFromGlobal(at)); };
        if (!inside(m_effectList) && !inside(m_colorKindList)) {
            m_effectList->hide();
            m_colorKindList->hide();
        }
    }
    return FunctionTabPage::eventFilter(watched, event);
}

CorvatLightView::~CorvatLightView()
{
    qApp->removeEventFilter(this);
    // A QPointer to the tab is still set while this destructor runs, so the changed run number is
    // what turns a late write callback away.
    ++m_run; // a write still out runs to its end without the tab
    // Looks like a write under way to pump and requestLightMode, so neither starts anything while
    // the tab is being destroyed.
    m_writing = true;
}

// --- Shared conversions ------------------------------------------------------

int CorvatLightView::lightSpeed(double v)
{
    // Maps the slider's 0 to 1 onto the levels 1 to 14: 0 and anything below give 1, 0.5 gives
    // round(6.5) + 1 = 8, and 1 or more gives 14.
    int r = 13;
    if (v < 1)
        r = int(std::round(std::max(v, 0.0) * 13));
    return std::min(r + 1, 14);
}

// Packs a colour as alpha, red, green, blue from the top byte down: opaque red is 0xFFFF0000.
// Channels are cut off, not rounded, so 0.5 gives 127. An invalid colour counts as opaque black.
quint32 CorvatLightView::argbValue(const QColor &c)
{
    const QColor rgb = c.isValid() ? c.toRgb() : QColor(Qt::black);
    const auto byte = [](float f) { return quint32(std::clamp(int(f * 255), 0, 255)); };
    return byte(rgb.alphaF()) << 24 | byte(rgb.redF()) << 16 | byte(rgb.greenF()) << 8 | byte(rgb.blueF());
}

// The alpha byte is dropped and the colour is opaque: 0x80FF0000 is shown as plain red.
QColor CorvatLightView::colorOf(quint32 word)
{
    return QColor(int((word >> 16) & 0xFF), int((word >> 8) & 0xFF), int(word & 0xFF));
}

// --- Building ----------------------------------------------------------------

void CorvatLightView::buildUi()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    m_down = new CorvatFunctionLightDownView(m_profile.rings, this);
    bindRings();

    m_column = KScrollBars::makeArea(this);
    m_column->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column->setStyleSheet(QStringLiteral("QScrollArea { background: #000000; border: none; }"));
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("lightPanel"));
    m_panel->setStyleSheet(QStringLiteral("#lightPanel { background: #232323; border-radius: 8px; }"));
    m_column->setWidget(m_panel);
    // The panel's size is set by layoutPanel from the rows in view; a resizable widget would be
    // given the size of the scroll area instead.
    m_column->setWidgetResizable(false);

    m_presetTab = new QPushButton(m_panel);
    m_customTab = new QPushButton(m_panel);
    for (QPushButton *b : {m_presetTab, m_customTab})
        b->setFocusPolicy(Qt::StrongFocus);
    connect(m_presetTab, &QPushButton::clicked, this, [this] { choosePreset(); });
    connect(m_customTab, &QPushButton::clicked, this, [this] { chooseCustom(); });

    m_effectRow = new LightTextAndSelectView(m_panel);
    m_effectRow->selectBtn->setTitleAndImage(QStringLiteral("PullDown"), L(QStringLiteral("请选择")), false);
    m_effectRow->selectBtn->clickHandle = [this] {
        m_colorKindList->hide();
        fillLists();
        const QRect r = m_effectRow->geometry();
        // The lists are children of the panel, placed 5 below their button and raised over the
        // rows there. 126 for three rows and 84 for two give each row 42.
        m_effectList->setGeometry(r.left(), r.bottom() + 1 + 5, r.width(), 126);
        m_effectList->show();
        m_effectList->raise();
    };

    m_colorKindBtn = new KSelectButton(m_panel);
    m_colorKindBtn->clickHandle = [this] {
        fillLists();
        const QRect r = m_colorKindBtn->geometry();
        m_colorKindList->setGeometry(r.left(), r.bottom() + 1 + 5, r.width(), 84);
        m_colorKindList->show();
        m_colorKindList->raise();
    };

    m_speedRow = new LightTextAndSliderView(m_panel);
    m_speedRow->rightLb->setText(QStringLiteral("1"));
    m_speedRow->kSlider->onValueChanged = [this](double v) { speedChanged(v); };
    // A position maps to a thirteenth of the speed above 1: an arrow key is
    // one level.
    m_speedRow->kSlider->keyStep = 1.0 / 13;

    m_syncSwitch = new Custom2SwitchView(QString(), m_panel);
    m_syncSwitch->btnHandler = [this](bool on) { syncSwitched(on); };

    m_presetTitle = LightRows::makeTitleLabel(m_panel);
    for (int k = 0; k < int(std::size(kPresetColors)); ++k) {
        auto *swatch = new KColorButton(m_panel);
        swatch->ttag = k;
        swatch->btn->setBackgroundColor(colorFromHexString(QString::fromLatin1(kPresetColors[k])));
        swatch->btn->setCornerRadius(12);
        swatch->setAccessibleName(QString::fromLatin1(kPresetColors[k]));
        swatch->clickHandle = [this, k] { swatchClicked(k); };
        m_swatches << swatch;
    }

    m_picker = new KCustomColorPickerView(m_panel);
    // The picker also reports colours that the page itself sets or that come from laying it out;
    // m_settingPicker marks those, so that they do not count as the user's choice.
    m_picker->handlerColorComplete = [this](const QColor &c, float) {
        if (!m_settingPicker)
            colorPicked(c);
    };
    m_picker->brightSlider->onValueChanged = [this](double v) { brightnessChanged(v); };

    m_readAgain = new KTitleButton(m_panel);
    m_readAgain->setObjectName(QStringLiteral("lightReadAgain"));
    m_readAgain->hide();
    m_readAgain->clickHandle = [this] { requestLightMode(); };
    // The note asks the first function whether the controller's light state is unknown, and uses
    // the second to read again; the callback it hands over is run when that read has ended.
    m_unknownNote = new UnknownValueNote([this] { return m_lightUnknown; },
                                         [this](std::function<void()> ended) { requestLightMode(std::move(ended)); },
                                         this);

    m_effectList = new SelectTableView(m_panel);
    m_effectList->hide();
    m_effectList->clickHandle = [this](int row) { chooseEffect(row); };
    m_colorKindList = new SelectTableView(m_panel);
    m_colorKindList->hide();
    m_colorKindList->clickHandle = [this](int row) { chooseColorKind(row); };

    // Needs every labelled widget, so it comes after all of them are built.
    relabel();
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { relabel(); });

    m_scroll = new TabScroll(this);
    m_column->setProperty(TabScroll::followsAnotherWidget(), true);
    setMinimumWidth(kCorvatLightColumnLeft + kCorvatLightColumnWidth + 20);
    layoutTab();
}

void CorvatLightView::relabel()
{
    m_readAgain->setTitle(L(QStringLiteral("重新读取")), 16, 20);
    m_presetTab->setText(L(QStringLiteral("预设")));
    m_customTab->setText(L(QStringLiteral("自定义")));
    m_effectRow->leftLb->setText(L(QStringLiteral("效果")));
    m_effectRow->selectBtn->setAccessibleName(L(QStringLiteral("效果")));
    m_colorKindBtn->setAccessibleName(L(QStringLiteral("颜色")));
    m_speedRow->leftLb->setText(L(QStringLiteral("速率")));
    m_speedRow->kSlider->setAccessibleName(L(QStringLiteral("速率")));
    m_syncSwitch->lb->setText(L(QStringLiteral("左/右摇杆灯光同步")));
    m_presetTitle->setText(L(QStringLiteral("预设")));
    m_down->relabel();
    showTitles();
    // An open list still has its rows in the former language; a closed one is filled when it is
    // opened.
    if (listOpen())
        fillLists();
}

void CorvatLightView::fillLists()
{
    // The order must match kEffectRows, as chooseEffect looks the clicked row up there. In the
    // second list row 1 is the front colour, which chooseColorKind relies on.
    m_effectList->datas = {L(QStringLiteral("关闭")), L(QStringLiteral("追光")), L(QStringLiteral("风火轮"))};
    m_effectList->reloadData();
    m_colorKindList->datas = {L(QStringLiteral("背景颜色")), L(QStringLiteral("呼应颜色"))};
    m_colorKindList->reloadData();
}

void CorvatLightView::showTitles()
{
    const QString kind = L(colorType == ColorType::frontColor ? QStringLiteral("呼应颜色") : QStringLiteral("背景颜色"));
    m_colorKindBtn->setTitleAndImage(QStringLiteral("PullDown"), kind, false);
    // For single lights there is no front or background, so the picker's title is the plain word
    // for colour.
    m_picker->centerTitleLb->setText(rgbtype == RGBType::solid ? L(QStringLiteral("颜色")) : kind);
    m_effectRow->selectBtn->setTitleAndImage(QStringLiteral("PullDown"), rgbTypeTitle(rgbtype), false);
}

void CorvatLightView::resizeEvent(QResizeEvent *event)
{
    FunctionTabPage::resizeEvent(event);
    // A resize can arrive while the tab is still being built, before the scroll helper that
    // layoutTab uses exists.
    if (m_scroll)
        layoutTab();
}

void CorvatLightView::layoutTab()
{
    // The picture takes the room down to the page's bottom, up to its
    // tallest (the hint below it at its usual distance).
    const int downHeight = std::clamp(height() - kCorvatLightPageMargin, m_down->minimumHeight(), m_down->tallestHeight());
    m_down->setGeometry(0, 0, kCorvatLightColumnLeft - 20, downHeight);
    // A tab 400 high gives the column 400 - 20 - 8 = 372.
    const int columnHeight = std::clamp(height() - kCorvatLightColumnTop - kCorvatLightPageMargin, kCorvatLightColumnLeast, kCorvatLightColumnHeight);
    m_column->setGeometry(kCorvatLightColumnLeft, kCorvatLightColumnTop, kCorvatLightColumnWidth, columnHeight);
    m_scroll->laidOut();
}

void CorvatLightView::bindRings()
{
    // Takes the place of the callbacks the picture view set on its rings. From here on the
    // selection is kept in this class, and the view's own lists and its combined report are no
    // longer fed.
    m_down->leftRingView->onSegmentSelected = [this](const QList<int> &s) { leftRingSelected(s); };
    m_down->rightRingView->onSegmentSelected = [this](const QList<int> &s) { rightRingSelected(s); };
}

KOpenConfigView *CorvatLightView::hintView() const { return m_hint.data(); }
bool CorvatLightView::speedRowVisible() const { return m_speedRow->isVisibleTo(m_panel); }
bool CorvatLightView::pickerVisible() const { return m_picker->isVisibleTo(m_panel); }
QString CorvatLightView::effectTitle() const { return m_effectRow->selectBtn->textField->text(); }

void CorvatLightView::updateViews()
{
    // Showing the picker lays it out, which reports its colour: no choice
    // of the user's, so it changes no theme.
    const bool settingPicker = std::exchange(m_settingPicker, true);
    // Puts back the former value instead of false, so that a caller which had already set the flag
    // keeps it set.
    const auto restore = qScopeGuard([this, settingPicker] { m_settingPicker = settingPicker; });
    // On variant 2 a profile can have "off" stand as max on the controller. A max read from there
    // is shown as off, and writePlan turns it round again.
    if (rgbtype == RGBType::max && m_profile.offAsMaxOnVariant2 && cobbetVariant() == 2)
        rgbtype = RGBType::off;
    showTitles();
    const bool off = rgbtype == RGBType::off;
    m_down->leftRingView->setVisible(!off);
    m_down->rightRingView->setVisible(!off);
    m_down->showTiplb->setVisible(rgbtype == RGBType::solid);
    debugLog() << "type = " << int(rgbtype);

    const bool custom = rgbtype == RGBType::solid;
    m_presetTab->setStyleSheet(tabStyle(!custom));
    m_customTab->setStyleSheet(tabStyle(custom));
    switch (rgbtype) {
    case RGBType::dynamic:
    case RGBType::hotwheel:
        m_effectRow->show();
        m_colorKindBtn->show();
        // Of the two effects with a front and a background colour, only hotwheel has a speed to
        // set.
        m_speedRow->setVisible(rgbtype == RGBType::hotwheel);
        m_syncSwitch->hide();
        m_picker->show();
        paintRingsFromTheme();
        if (rgbtype == RGBType::hotwheel) {
            const int speed = currentModel.hotwheel.speed;
            m_speedRow->kSlider->setDoubleValue(speed / 14.0);
            m_speedRow->rightLb->setText(QString::number(speed));
        }
        break;
    case RGBType::solid:
        m_effectRow->hide();
        m_colorKindBtn->hide();
        m_speedRow->hide();
        m_syncSwitch->show();
        m_picker->show();
        loadLightColors();
        break;
    case RGBType::off:
        m_effectRow->show();
        m_colorKindBtn->hide();
        m_speedRow->hide();
        m_syncSwitch->hide();
        m_picker->hide();
        break;
    // Any other mode has no rows of its own and leaves the rows as they were.
    default:
        break;
    }
    // Last, because the places depend on which rows were shown or hidden above.
    layoutPanel();
}

void CorvatLightView::layoutPanel()
{
    const int w = 300;
    m_presetTab->setGeometry(24, 24, w / 2 - 24 - 10, 40);
    m_customTab->setGeometry(w / 2 + 10, 24, w / 2 - 24 - 10, 40);
    int y = 24 + 40 + 20;
    QWidget *last = nullptr;
    // isVisibleTo asks whether the row would show if the panel did, so the layout is also right
    // while the tab is hidden. Each visible row moves y down: the effect row ends at 152, the
    // colour kind at 208, the speed at 278.
    if (m_effectRow->isVisibleTo(m_panel)) {
        m_effectRow->setGeometry(24, y, w - 48, 68);
        y += 68;
        last = m_effectRow;
    }
    if (m_colorKindBtn->isVisibleTo(m_panel)) {
        m_colorKindBtn->setGeometry(24, y + 20, w - 48, 36);
        y += 20 + 36;
        last = m_colorKindBtn;
    }
    if (m_speedRow->isVisibleTo(m_panel)) {
        m_speedRow->setGeometry(24, y + 20, w - 48, 50);
        y += 20 + 50;
        last = m_speedRow;
    }
    if (m_syncSwitch->isVisibleTo(m_panel)) {
        // Room for the title beside the switch in every language.
        m_syncSwitch->setGeometry(24, 24 + 40 + 20, w - 48, 40);
        // Set outright, not added to: the switch stands in the first row's place, where the effect
        // rows are hidden.
        y = 24 + 40 + 20 + 40;
        last = m_syncSwitch;
    }
    const bool off = rgbtype == RGBType::off;
    m_presetTitle->setVisible(!off);
    for (KColorButton *s : m_swatches)
        s->setVisible(!off);
    int height = y + 24;
    if (!off && last) {
        m_presetTitle->setGeometry(24, y + 20, w - 48, 20);
        const int row = y + 20 + 20 + 15;
        // A step of 38: the seven swatches start at 24 to 252, and the last one ends at 276, which
        // leaves the same margin of 24 on the right.
        for (int k = 0; k < m_swatches.size(); ++k)
            m_swatches[k]->setGeometry(24 + k * (24 + 14), row, 24, 24);
        m_picker->setGeometry(0, row + 24 + 80 - 60, w, 300);
        // For dynamic y is 208, so the swatches lie at 263, the picker runs from 307 to 607, and
        // the height comes to 631.
        height = m_picker->geometry().bottom() + 1 + 24;
    }
    if (m_readAgain->isVisibleTo(m_panel)) {
        m_readAgain->setGeometry(24, height, w - 48, 40);
        height += 40 + 24;
    }
    // At least as high as the column can get, so that the panel's background fills it.
    m_panel->resize(w, std::max(height, 450));
}

// --- Rings and colours -------------------------------------------------------

void CorvatLightView::setRingsSegmented(bool on)
{
    // The selection is cleared along with the change of kind, since a segmented and a continuous
    // ring number their selections differently.
    for (CircleRingView *ring : {m_down->leftRingView, m_down->rightRingView}) {
        ring->setSegmented(on);
        ring->clearSelection();
    }
}

void CorvatLightView::paintRingsFromTheme()
{
    const bool hot = rgbtype == RGBType::hotwheel;
    const quint32 word = colorType == ColorType::frontColor ? (hot ? currentModel.hotwheel.color
                                                                   : currentModel.dynamic.color)
                                                            : (hot ? currentModel.hotwheel.bgColor
                                                                   : currentModel.dynamic.bgColor);
    for (CircleRingView *ring : {m_down->leftRingView, m_down->rightRingView})
        ring->setRingColor(colorOf(word));
}

void CorvatLightView::loadLightColors()
{
    for (int i = 0; i < lightCount; ++i) {
        lightNubColors[i] = colorOf(currentModel.single.color[size_t(i)]);
        CircleRingView *ring = i < 12 ? m_down->leftRingView : m_down->rightRingView;
        // Light 13 is segment 1 of the right ring.
        ring->setSegmentColor(lightNubColors[i], i % 12);
    }
}

void CorvatLightView::setPickerColor(const QColor &c)
{
    m_settingPicker = true;
    // The flag is up around the call so that a colour the picker reports during it is not taken
    // for a pick.
    m_picker->showColor(c);
    m_settingPicker = false;
}

void CorvatLightView::syncPickerToTheme()
{
    // For off and single lights no theme colour applies: the picker keeps its colour and the
    // brightness goes to white's, 100.
    QColor ref = Qt::white;
    if (rgbtype == RGBType::hotwheel || rgbtype == RGBType::dynamic) {
        const bool hot = rgbtype == RGBType::hotwheel;
        const quint32 word = colorType == ColorType::frontColor
            ? (hot ? currentModel.hotwheel.color : currentModel.dynamic.color)
            : (hot ? currentModel.hotwheel.bgColor : currentModel.dynamic.bgColor);
        ref = colorOf(word);
        setPickerColor(ref);
    }
    m_settingPicker = true;
    m_picker->brightSlider->setDoubleValue(ref.toHsv().valueF() * 100);
    m_settingPicker = false;
}

void CorvatLightView::storeThemes()
{
    // The page's record and the store's current slot hold the same themes.
    m_profile.store(currentModel);
}

void CorvatLightView::recombineSelection()
{
    // Left first, then right, unsorted; colorPicked treats each number by itself, so the order
    // does not matter.
    chooseLightNub = chooseLeftLightNub + chooseRightLightNub;
}

// --- Actions -----------------------------------------------------------------

void CorvatLightView::choosePreset()
{
    m_effectList->hide();
    m_colorKindList->hide();
    // Presets start at off; the effect list then offers the others.
    rgbtype = RGBType::off;
    updateViews();
    writeTrigger();
    setRingsSegmented(false);
}

void CorvatLightView::chooseCustom()
{
    m_effectList->hide();
    m_colorKindList->hide();
    rgbtype = RGBType::solid;
    updateViews();
    syncPickerToTheme();
    writeTrigger();
    setRingsSegmented(true);
}

void CorvatLightView::chooseEffect(int row)
{
    m_effectList->hide();
    // A row outside the table changes nothing, though the list has been closed.
    if (row < 0 || row >= int(std::size(kEffectRows)))
        return;
    rgbtype = kEffectRows[row];
    setRingsSegmented(false);
    updateViews();
    syncPickerToTheme();
    writeTrigger();
}

void CorvatLightView::chooseColorKind(int row)
{
    m_colorKindList->hide();
    // Changes which of the two colours the picker edits. The themes stay the same, so nothing is
    // written.
    colorType = row == 1 ? ColorType::frontColor : ColorType::backgroundColor;
    updateViews();
    syncPickerToTheme();
}

void CorvatLightView::speedChanged(double fraction)
{
    const int speed = lightSpeed(fraction);
    debugLog() << "speed = " << speed;
    m_speedRow->rightLb->setText(QString::number(speed));
    currentModel.hotwheel.speed = quint8(speed);
    storeThemes();
    // A slider drag calls this many times; pump thins the writes out, and the last value is the
    // one that remains to be sent.
    writeTrigger();
}

void CorvatLightView::colorPicked(const QColor &c)
{
    // Until the wait begun in tabShown is over, a report may come from the picker settling, and
    // must not overwrite a theme.
    if (!isCanGetColor)
        return;
    const quint32 word = argbValue(c);
    const bool front = colorType == ColorType::frontColor;
    if (rgbtype == RGBType::dynamic)
        (front ? currentModel.dynamic.color : currentModel.dynamic.bgColor) = word;
    else if (rgbtype == RGBType::hotwheel)
        (front ? currentModel.hotwheel.color : currentModel.hotwheel.bgColor) = word;
    if (rgbtype == RGBType::dynamic || rgbtype == RGBType::hotwheel)
        for (CircleRingView *ring : {m_down->leftRingView, m_down->rightRingView})
            ring->setRingColor(colorOf(word));
    for (int n : std::as_const(chooseLightNub)) {
        // A continuous ring reports 100 or 112, which stand for the whole ring and not for a
        // light; the range check drops them.
        if (n < 0 || n >= lightCount)
            continue;
        // Both records must change together: the rings and the theme bytes use lightNubColors,
        // while the slot stores currentModel.
        lightNubColors[n] = c;
        currentModel.single.color[size_t(n)] = word;
        (n < 12 ? m_down->leftRingView : m_down->rightRingView)->setSegmentColor(c, n % 12);
    }
    storeThemes();
    writeTrigger();
}

void CorvatLightView::swatchClicked(int index)
{
    if (index < 0 || index >= int(std::size(kPresetColors)))
        return;
    setPickerColor(colorFromHexString(QString::fromLatin1(kPresetColors[index])));
    writeTrigger();
}

void CorvatLightView::brightnessChanged(double value)
{
    if (m_settingPicker)
        return;
    QColor hsv = m_picker->color.isValid() ? m_picker->color.toHsv() : QColor(Qt::white).toHsv();
    // The slider runs from 0 to 100 and the HSV value from 0 to 1, so 50 gives 0.5; hue and
    // saturation are kept.
    setPickerColor(QColor::fromHsvF(hsv.hsvHueF(), hsv.hsvSaturationF(), std::clamp(value / 100.0, 0.0, 1.0)));
    writeTrigger();
}

void CorvatLightView::syncSwitched(bool on)
{
    debugLog() << (on ? "true" : "false");
    m_down->isNeedSync = on;
    // The right ring takes no input while it follows the left one; leftRingSelected sets its half
    // of the selection.
    m_down->rightRingView->isInteractionDisabled = on;
}

void CorvatLightView::leftRingSelected(const QList<int> &segments)
{
    chooseLeftLightNub = segments;
    if (m_down->isNeedSync) {
        // With sync on, left segments 0 and 5 also select the lights 12 and 17, so one pick
        // colours both sides.
        chooseRightLightNub.clear();
        for (int n : segments)
            chooseRightLightNub << n + 12;
    }
    recombineSelection();
}

void CorvatLightView::rightRingSelected(const QList<int> &segments)
{
    chooseRightLightNub.clear();
    for (int n : segments)
        chooseRightLightNub << n + 12;
    recombineSelection();
}

// --- Showing -----------------------------------------------------------------

void CorvatLightView::tabShown()
{
    if (m_profile.keyReporting)
        m_profile.keyReporting(false, QStringLiteral("灯光"));
    isCanGetColor = false;
    // Without this, the timer of an earlier showing could end the wait too soon.
    sched()->cancel(m_readyTask);
    m_readyTask = sched()->schedule(kColorsReadyMs, [this] { isCanGetColor = true; }, this);
    currentModel = m_profile.load();
    // Until the controller answers, the slot's themes are taken for what it holds, and a failed
    // write returns to them.
    m_heldThemes = currentModel;
    loadLightColors();
    updateViews();
    // The stored state is shown first and the running effect asked for afterwards, so the tab is
    // filled at once.
    requestLightMode();
}

void CorvatLightView::tabHidden()
{
    if (m_profile.keyReporting)
        m_profile.keyReporting(false, QStringLiteral("灯光页面离开"));
}

void CorvatLightView::refreshFromModel()
{
    // The slot may have been replaced since the themes were copied. This takes them over again,
    // without asking the controller.
    currentModel = m_profile.load();
    m_heldThemes = currentModel;
    loadLightColors();
    updateViews();
}

void CorvatLightView::onLightModeReply(const QByteArray &payload)
{
    // The first byte is the mode. An empty answer, one above 6 or one that rgbTypeFromRaw does not
    // know leaves the tab as it is.
    if (payload.isEmpty() || quint8(payload.at(0)) > 6)
        return;
    const auto mode = rgbTypeFromRaw(quint8(payload.at(0)));
    if (!mode)
        return;
    rgbtype = *mode;
    // Kept as the controller gave it, before updateViews may show max as off.
    m_heldMode = rgbtype;
    if (rgbtype == RGBType::solid) {
        setRingsSegmented(true);
        loadLightColors();
    } else if (rgbtype == RGBType::dynamic || rgbtype == RGBType::hotwheel || rgbtype == RGBType::off) {
        setRingsSegmented(false);
    }
    updateViews();
    syncPickerToTheme();
}

QByteArray CorvatLightView::themeBytes() const
{
    switch (rgbtype) {
    case RGBType::dynamic: {
        // Flag and placeholders are set on a copy, so building the bytes leaves the page's record
        // untouched.
        DynamicTheme t = currentModel.dynamic;
        t.flag = themeFlag;
        return t.toBytes();
    }
    case RGBType::hotwheel: {
        HotwheelTheme t = currentModel.hotwheel;
        t.flag = themeFlag;
        t.palcehold1 = t.palcehold2 = t.palcehold3 = 0;
        return t.toBytes();
    }
    case RGBType::solid: {
        SingleTheme t;
        t.flag = themeFlag;
        // Taken from the colours shown on the rings, not from currentModel; writePlan then reads
        // the bytes back into the record.
        for (int i = 0; i < lightCount; ++i)
            t.color[size_t(i)] = argbValue(lightNubColors[i]);
        return t.toBytes();
    }
    default:
        // Off and max have no theme section, so there is nothing to send besides the mode.
        return {};
    }
}

// --- Writing -----------------------------------------------------------------

void CorvatLightView::writeTrigger()
{
    // A stored profile, or no slot of the controller's: the edit stays in
    // memory only.
    if (!KSaveKeyData::shared().isNeedSync || !ControllerMacroLayout::currentSlot())
        return;
    if (m_modeUnread) {
        // The controller's effect was not read: nothing is written over it,
        // and the tab shows again what it showed.
        debugLog() << "light change not written: the light mode is not known";
        // Mode and themes go back first, because the calls that follow draw from them.
        rgbtype = m_shownMode;
        currentModel = m_heldThemes;
        storeThemes();
        setRingsSegmented(rgbtype == RGBType::solid);
        loadLightColors();
        updateViews();
        syncPickerToTheme();
        Hud::shared()->showToast(L(unreadText()), messageHostFor(this), 1.5);
        return;
    }
    // Just a mark: several changes before the next write become one write with the latest state.
    m_dirty = true;
    pump();
}

void CorvatLightView::pump()
{
    if (!m_dirty || m_writing)
        return;
    // The gap is counted between the starts of writes. With a throttle of 100 ms, a last start at
    // 1000 and now 1030, the timer is set for 70 ms. A negative m_lastUpdate means nothing was
    // written yet, so the first write goes at once.
    const qint64 now = sched()->now();
    const int throttle = m_profile.throttleMs;
    if (m_lastUpdate >= 0 && now - m_lastUpdate < throttle) {
        // A timer may already be waiting; replacing it keeps the number of pending calls at one.
        sched()->cancel(m_pumpTask);
        m_pumpTask = sched()->schedule(int(m_lastUpdate + throttle - now), [this] { pump(); }, this);
        return;
    }
    // Cleared before the write starts: a change made during the write sets it again, and the pump
    // in endWrite then sends that change.
    m_dirty = false;
    m_lastUpdate = now;
    startWrite();
}

void CorvatLightView::startWrite()
{
    m_writing = true;
    // The new number also makes a mode query that is still out stale, so its answer cannot undo
    // the change being written.
    const quint64 run = ++m_run;
    CorvatLightWrite::start(writePlan(), [self = QPointer(this), run](const CorvatLightWrite::Outcome &o) {
        if (!self || run != self->m_run) {
            // The tab went first: a failure is told on the page shown now.
            if (!o.result) {
                debugLog() << "light write failed:" << o.result.error();
                Hud::shared()->showToast(failureText(o.result.error()), messageHostFor(nullptr), 1.5);
            }
            return;
        }
        // Shown when the controller reports another active slot than the one edited here, as the
        // user would not see the new light on it. A hint still open is not doubled.
        if (o.result && o.activeSlot && *o.activeSlot < 4 && *o.activeSlot != self->currentRow && !self->m_hint) {
            QWidget *host = self->window();
            auto *hint = new KOpenConfigView(host);
            hint->setPlatformImage(self->currentRow);
            hint->showOver(host);
            self->m_hint = hint;
        }
        self->endWrite(bool(o.result), o.result ? QString() : o.result.error(), o.unknown, o.heldTheme);
    });
    // Empties the two halves but not chooseLightNub: further picks go on colouring the same lights
    // until a ring reports a new selection.
    chooseLeftLightNub.clear();
    chooseRightLightNub.clear();
}

QString CorvatLightView::failureText(const QString &error)
{
    return L(QStringLiteral("灯光写入失败")) + QStringLiteral(": ") + L(error);
}

CorvatLightWrite::Plan CorvatLightView::writePlan()
{
    CorvatLightWrite::Plan plan;
    // Taken before the early return for off and max, so that endWrite knows in those cases too
    // what was sent.
    m_writtenThemes = currentModel;
    m_writtenMode = rgbtype;
    RGBType mode = rgbtype;
    // Only the packet gets the replaced mode; m_writtenMode keeps the page's own.
    if (m_profile.offAsMaxOnVariant2 && cobbetVariant() == 2 && mode == RGBType::off)
        mode = RGBType::max;
    plan.modePacket = GamepadHeader::commandBytes(0x0040, quint16(mode), 1);
    plan.modeSentTwice = m_profile.offSentTwice && rgbtype == RGBType::off;
    plan.checksActiveSlot = m_profile.checksActiveSlot;
    plan.totalLen = m_profile.totalLen;
    // Without theme bytes the plan consists of the mode packet alone.
    if (rgbtype == RGBType::off || rgbtype == RGBType::max)
        return plan;
    const QByteArray bytes = themeBytes();
    ConfigBlockField section = ConfigBlockField::dynamic;
    if (rgbtype == RGBType::hotwheel)
        section = ConfigBlockField::hotwheel;
    else if (rgbtype == RGBType::solid)
        section = ConfigBlockField::single;
    // What is written is what the records hold, flag included.
    switch (section) {
    case ConfigBlockField::dynamic:
        // The result is used unchecked, which relies on fromBytes accepting what toBytes of the
        // same theme has just made.
        currentModel.dynamic = *DynamicTheme::fromBytes(bytes);
        break;
    case ConfigBlockField::hotwheel:
        currentModel.hotwheel = *HotwheelTheme::fromBytes(bytes);
        break;
    default:
        currentModel.single = *SingleTheme::fromBytes(bytes);
        break;
    }
    storeThemes();
    // Taken again, because the records now carry the flag and values that were really sent.
    m_writtenThemes = currentModel;
    plan.theme = bytes;
    // The profile's function is copied into the closure, since the write can outlive the tab. The
    // slot is given when the function is called, not fixed here.
    plan.themeOffset = [section, fieldOffset = m_profile.fieldOffset](int slot) { return fieldOffset(section, slot); };
    return plan;
}

// Replaces the one theme that belongs to the mode in a copy of the set. Bytes that do not parse,
// and modes without a theme, return the set as it was.
CorvatLightView::Themes CorvatLightView::withTheme(Themes themes, RGBType mode, const QByteArray &bytes)
{
    switch (mode) {
    case RGBType::dynamic:
        if (const auto t = DynamicTheme::fromBytes(bytes))
            themes.dynamic = *t;
        break;
    case RGBType::hotwheel:
        if (const auto t = HotwheelTheme::fromBytes(bytes))
            themes.hotwheel = *t;
        break;
    case RGBType::solid:
        if (const auto t = SingleTheme::fromBytes(bytes))
            themes.single = *t;
        break;
    default:
        break;
    }
    return themes;
}

void CorvatLightView::endWrite(bool ok, const QString &error, bool unknown, const std::optional<QByteArray> &heldTheme)
{
    // From here on, an answer that belongs to the time of this write no longer matches.
    ++m_run;
    m_writing = false;
    // Read back after a time-out: the controller's theme there is the one
    // it holds, not the one shown before.
    if (!ok && heldTheme)
        m_heldThemes = withTheme(m_heldThemes, m_writtenMode, *heldTheme);
    // Success clears the unknown state and an unanswered read back sets it. A plain failure says
    // nothing about it and leaves the note alone.
    if (ok || unknown) {
        m_lightUnknown = unknown;
        m_unknownNote->refresh();
    }
    if (ok) {
        m_heldThemes = m_writtenThemes;
        m_heldMode = m_writtenMode;
    } else {
        debugLog() << "light write failed:" << error;
        Hud::shared()->showToast(failureText(error), messageHostFor(this), 1.5);
        // The colours go back to what the controller holds, unless a later
        // change is still to be written (it carries the page's colours).
        if (!m_dirty) {
            // Themes read back from the controller were merged in above, so this shows what it
            // really holds where that is known.
            currentModel = m_heldThemes;
            storeThemes();
            if (unknown) {
                // Nothing more is read: the effect last known is shown.
                rgbtype = m_heldMode;
                setRingsSegmented(rgbtype == RGBType::solid);
            }
            loadLightColors();
            updateViews();
            syncPickerToTheme();
        }
    }
    emit lightWriteEnded(ok, error);
    // Must come before the check below: if it starts a waiting write, m_writing is set and the
    // mode is not asked for, as endWrite runs again after that write.
    pump();
    // After a failure the page shows again the effect the controller runs
    // (unless the write's own read back went unanswered: the note offers to
    // read again).
    if (!ok && !unknown && !m_writing)
        requestLightMode();
}

void CorvatLightView::setModeUnread(bool unread)
{
    m_modeUnread = unread;
    // Remembers the effect on show, to which writeTrigger returns when it refuses a change.
    m_shownMode = rgbtype;
    if (m_readAgain->isVisibleTo(m_panel) == unread)
        return;
    m_readAgain->setVisible(unread);
    // The button takes up room at the panel's foot, so showing or hiding it changes the panel's
    // height.
    layoutPanel();
}

void CorvatLightView::requestLightMode(std::function<void()> ended)
{
    if (m_writing || m_querying) {
        // The caller waits for this callback, so it is run even when no request is made.
        if (ended)
            ended();
        return;
    }
    m_querying = true;
    // Compared when the answer comes: a write started or ended in between has raised m_run.
    const quint64 run = m_run;
    // One of the controller's requests: it waits behind the writes out (a
    // tab's write that outlived it, another page's) and holds the line until
    // it is answered. Until the answer, the mode shown is the profile's, not
    // yet the controller's: the tab says it is reading.
    DeviceHub *hub = DeviceHub::shared();
    const QByteArray packet = GamepadHeader::commandBytes(0x0041, quint16(rgbtype), 1);
    ControllerAsk::Request query{
        .command = quint16(GamepadCustomCommand::customGetRGBThemeColorCmd),
        .write = [packet](GamepadDevice &d) {
            d.armAndWriteCommand(GamepadCustomCommand::customGetRGBThemeColorCmd, packet);
            // Tells the asker whether the request really went out and an answer is to be expected.
            return d.isWaitingForResponse();
        },
        .timeoutMs = requestTimeoutMs};
    ControllerAsk::ask(hub ? hub->connectedGamepadDevice : nullptr, std::move(query), this,
                       [this, run, reading = m_reading->hold(), ended](const ControllerAsk::Result &r) mutable {
                           m_querying = false;
                           reading.reset();
                           if (r) {
                               // Any answer shows that the controller can be read again, even one
                               // too old to be shown.
                               m_lightUnknown = false;
                               m_unknownNote->refresh();
                           }
                           // A change made since the query went out is what the
                           // page keeps: the answer tells what was before it.
                           if (run != m_run || m_dirty || m_writing)
                               debugLog() << "light mode query answered after a change: not shown";
                           else if (r) {
                               setModeUnread(false);
                               onLightModeReply(r->payload);
                           } else {
                               // From now on writeTrigger refuses changes, until a later read
                               // succeeds.
                               setModeUnread(true);
                               debugLog() << "light mode query ended unanswered:" << int(r.error());
                               // Told while the tab is still shown (a read has
                               // nothing to tell once the user left it), when it
                               // went out: with no controller there is none.
                               if (isVisible() && r.error() != ControllerAsk::Failure::NoDevice)
                                   Hud::shared()->showToast(L(QStringLiteral("灯光模式读取失败")), messageHostFor(this), 1.5);
                           }
                           // Sends a change still waiting; with none, it returns at once.
                           pump();
                           if (ended)
                               ended();
                       });
}

namespace {
// Runs during static initialisation, so the tab is registered without any call from elsewhere; the
// constant is there to give the call a place at namespace scope.
const bool registeredCorvatLightView = FunctionTabPages::registerTab(
    QStringLiteral("corvat"), FunctionType::light,
    [](QWidget *parent) -> FunctionTabPage * { return new CorvatLightView(parent); });
} // namespace
