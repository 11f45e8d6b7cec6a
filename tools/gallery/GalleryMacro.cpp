// Gallery sections of the macro editing widgets: number fields, the
// repeat-count list, step tiles, the macro list and both macro editors.
#include "Gallery.h"

#include "macro/ControllerMacroSteps.h"
#include "macro/CountTableView.h"
#include "macro/CustomTextView.h"
#include "gamepad/views/GamePadMacroRecordView.h"
#include "macro/MacroCollectionCell.h"
#include "macro/MacroCreateView.h"
#include "macro/MacroTableView.h"
#include "platform/Localizer.h"

#include <QLabel>

namespace {

// Shows the macro widgets with made-up macros, from single tiles up to two complete editors. The
// helper here builds one press or release step, while waiting times come from
// PavlinMacroKeyModel::delay. The same step model feeds the keyboard tiles, the controller tiles
// and both editors, but the controller recorder takes records, so its steps pass through a
// conversion first. The fields section returns a page of tiles, whereas the two editor sections
// return the editor itself with a minimum size.
PavlinMacroKeyModel step(PavlinKeyStatusEnum kind, const QString &name, quint8 code = 0)
{
    // The members are filled by position: the name is the second parameter but the last member,
    // and the third member is always 0. Controller steps leave the code at its default 0 and are
    // told apart by name.
    return {kind, code, 0, name};
}

// Builds one number field with text before and after the value. The type is set before the texts
// and the enabled state, so those are applied to a field that already knows its kind.
CustomTextView *field(const QString &lead, const QString &value, const QString &trail, ViewType type,
                      bool enabled = true)
{
    auto *f = new CustomTextView;
    f->type = type;
    f->setLeadingText(lead);
    f->setValueText(value);
    f->setTrailingText(trail);
    f->setFieldEnabled(enabled);
    return f;
}

MacroCollectionCell *keyTile(const PavlinMacroKeyModel &s)
{
    auto *c = new MacroCollectionCell;
    c->configureKeyStep(s);
    return c;
}

// Differs from keyTile in that the step is shown for a given controller mode, so the same step
// name can be tried under different modes.
MacroCollectionCell *padTile(const PavlinMacroKeyModel &s, GamepadMode mode)
{
    auto *c = new MacroCollectionCell;
    c->configureGamepadStep(s, mode);
    return c;
}

GallerySection fields(QStringLiteral("Macro: fields, list and tiles"), [] {
    auto *page = new GalleryPage(4);
    page->add(QStringLiteral("CustomTextView gap"),
              field(L(QStringLiteral("间隔")), QStringLiteral("30"), L(QStringLiteral("毫秒")), ViewType::gap),
              QSize(200, 40));
    // The comma is joined on outside the L call, so the argument to L stays the bare word.
    page->add(QStringLiteral("CustomTextView forLoop"),
              field(QStringLiteral(", ") + L(QStringLiteral("循环")), QStringLiteral("5"), L(QStringLiteral("次")),
                    ViewType::forLoop),
              QSize(200, 40));
    page->add(QStringLiteral("CustomTextView disabled"),
              field(L(QStringLiteral("统一间隔时间")), QStringLiteral("30"), L(QStringLiteral("毫秒")), ViewType::gap,
                    false),
              QSize(250, 30));
    auto *list = new CountTableView;
    list->datas = CountTableView::loopModeRows();
    // The rows are assigned to a public field, so the list has to be told to reload before it
    // shows them.
    list->reloadData();
    page->add(QStringLiteral("CountTableView"), list, QSize(216, 120));
    page->add(QStringLiteral("Key down tile"), keyTile(step(PavlinKeyStatusEnum::KeyDown, QStringLiteral("A"), 4)),
              QSize(40, 40));
    page->add(QStringLiteral("Key up tile"), keyTile(step(PavlinKeyStatusEnum::KeyUp, QStringLiteral("Shift"), 0xE1)),
              QSize(70, 40));
    // The delay is passed as text, not as a number.
    page->add(QStringLiteral("Delay tile"), keyTile(PavlinMacroKeyModel::delay(QStringLiteral("120"))), QSize(60, 40));
    page->add(QStringLiteral("Controller press (Switch)"),
              padTile(step(PavlinKeyStatusEnum::KeyDown, QStringLiteral("L2")), GamepadMode::switchMode), QSize(40, 40));
    page->add(QStringLiteral("Controller release (XInput)"),
              padTile(step(PavlinKeyStatusEnum::KeyUp, QStringLiteral("Start")), GamepadMode::xinputMode), QSize(60, 40));
    page->add(QStringLiteral("Stick tile"),
              padTile(step(PavlinKeyStatusEnum::KeyDown, QStringLiteral("JoyLUp")), GamepadMode::dinputMode),
              QSize(60, 40));
    auto *macros = new MacroTableView;
    // No rows are supplied here; the device type is the one thing this sample sets on the list.
    macros->type = MacroDeviceType::PavlinKb;
    page->add(QStringLiteral("MacroTableView (stored keyboard macros)"), macros, QSize(222, 160));
    return page;
});

GallerySection recorder(QStringLiteral("Macro: controller recorder"), [] {
    auto *rec = new GamePadMacroRecordView;
    ControllerMacroDataModel m;
    m.model.setNameText(QStringLiteral("Combo"));
    m.model.cyclesNum = 3;
    m.model.intervalMs = 50;
    // Two press and release pairs, A with a delay of 120 and the stick with 80, followed by a
    // closing delay of 10. The conversion is needed because lundenDatas holds records, not steps.
    m.lundenDatas = ControllerMacroSteps::macroRecords(
        {step(PavlinKeyStatusEnum::KeyDown, QStringLiteral("A")), PavlinMacroKeyModel::delay(QStringLiteral("120")),
         step(PavlinKeyStatusEnum::KeyUp, QStringLiteral("A")), step(PavlinKeyStatusEnum::KeyDown, QStringLiteral("JoyLLeft")),
         PavlinMacroKeyModel::delay(QStringLiteral("80")), step(PavlinKeyStatusEnum::KeyUp, QStringLiteral("JoyLLeft")),
         PavlinMacroKeyModel::delay(QStringLiteral("10"))});
    // The macro is loaded first; the title and loop mode come afterwards, so loading cannot
    // overwrite them.
    rec->loadMacro(m);
    rec->titleLb->setText(m.model.nameText());
    rec->setLoopMode(2);
    // The editor is returned without a page, so no tile size applies and the minimum size is set
    // on the widget.
    rec->setMinimumSize(1000, 600);
    return rec;
});

GallerySection keyboardEditor(QStringLiteral("Macro: keyboard editor"), [] {
    auto *editor = new MacroCreateView;
    MacroDataModel m;
    m.name = QStringLiteral("Greeting");
    m.doCountType = MacroExecuteEnum::repeatNub;
    m.timeGap = QStringLiteral("100");
    m.pavlinDatas = {step(PavlinKeyStatusEnum::KeyDown, QStringLiteral("H"), 0x0B),
                     PavlinMacroKeyModel::delay(QStringLiteral("60")),
                     step(PavlinKeyStatusEnum::KeyUp, QStringLiteral("H"), 0x0B),
                     PavlinMacroKeyModel::delay(QStringLiteral("30")),
                     step(PavlinKeyStatusEnum::KeyDown, QStringLiteral("I"), 0x0C),
                     PavlinMacroKeyModel::delay(QStringLiteral("55")),
                     step(PavlinKeyStatusEnum::KeyUp, QStringLiteral("I"), 0x0C)};
    editor->setMinimumSize(1000, 600);
    // The filled macro is handed over last, so the editor opens with these steps instead of an
    // empty list.
    editor->startRecording(m);
    return editor;
});

} // namespace
