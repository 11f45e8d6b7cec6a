#pragma once

#include "gamepad/views/ControllerMacroList.h"
#include "gamepad/views/ControllerMacroTabPage.h"
#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/FunctionTabPage.h"
#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/TriggerTabPage.h"
#include "gamepad/views/GamePadMacroRecordView.h"
#include "gamepad/views/VibrationTabPage.h"
#include "kit/BaseButton.h"
#include "macro/ControllerMacroCacheManager.h"
#include "kit/KCustomAlertView.h"
#include "kit/RangeSlider.h"
#include "kit/SliderRows.h"
#include "kit/SwitchRows.h"
#include "kit/SwitchView.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QByteArray>
#include <QKeyEvent>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// One table over the controls of a family's controller pages: each control
// changed by the user while the controller refuses the write shows again
// what the controller holds, the controller is left as it was and the
// failure is told once. A family lists its controls (the shared tabs'
// rows come from sharedTabControls, the macro tab's from macroControls;
// a profile page's rows are controls of that one page) and says how its
// rig opens a page, refuses the next write and waits for it to end.
namespace RefusedControls {

// A control of a page: `where` names the page a rig opens (a tab type,
// or the one profile page).
template <typename Page, typename Where> struct ControlOn {
    std::string name;
    Where where;
    // The user's change (a value other than the one shown).
    std::function<void(Page *)> change;
    // What the control shows, as text.
    std::function<QString(Page *)> shown;
    // The page shows the change before the controller has taken it (else
    // only once it has).
    bool showsAtOnce = true;
};

template <typename Page, typename Where> struct RigOn {
    // The page `where` names, made anew (or read again) and shown.
    std::function<Page *(Where)> open;
    // The next write is refused, its answer `lateMs` late.
    std::function<void(int lateMs)> refuseNextWrite;
    // Runs until the write (a debounced one included) has ended.
    std::function<void()> settle;
    // What the controller holds (its configuration block, and whatever
    // else the rows change).
    std::function<QByteArray()> deviceState;
    // The toasts told since the rig began.
    const QStringList *toasts = nullptr;
    // Whether the refusal asked for was met (when set): a change that never
    // reached the controller shows nothing of it either.
    std::function<bool()> refusalMet;
    // The next write's pieces taken and only its save refused, the answer
    // `lateMs` late (when set: each control is walked so as well; the
    // controller keeps the pieces unsaved, and reads what it saved).
    std::function<void(int lateMs)> refuseNextSave;
    // Whether that save was sent and refused.
    std::function<bool()> saveRefusalMet;
    // What the controller holds unsaved (its working copy, which the next
    // save makes its own; when set, a refused save must leave it as the
    // controller held it, else a later save of another setting would save
    // the refused change behind the page's back).
    std::function<QByteArray()> unsavedState;
};

using Control = ControlOn<FunctionTabPage, FunctionType>;
using Rig = RigOn<FunctionTabPage, FunctionType>;

// Each control is refused twice: answered at once, and 0.4 s late; then,
// where the rig can refuse the save alone, twice with only the save refused.
template <typename Page, typename Where>
void check(const QList<ControlOn<Page, Where>> &controls, const RigOn<Page, Where> &rig)
{
    struct Refusal {
        const char *name;
        int lateMs;
        bool saveOnly;
    };
    QList<Refusal> refusals = {{"", 0, false}, {", refused late", 400, false}};
    if (rig.refuseNextSave)
        refusals << Refusal{", only the save refused", 0, true} << Refusal{", only the save refused, late", 400, true};
    for (const ControlOn<Page, Where> &c : controls) {
        for (const Refusal &refusal : refusals) {
            SCOPED_TRACE(c.name + refusal.name);
            Page *page = rig.open(c.where);
            ASSERT_NE(page, nullptr);
            const std::string before = c.shown(page).toStdString();
            const QByteArray held = rig.deviceState();
            const QByteArray unsaved = rig.unsavedState ? rig.unsavedState() : QByteArray();
            const qsizetype told = rig.toasts->size();
            if (refusal.saveOnly)
                rig.refuseNextSave(refusal.lateMs);
            else
                rig.refuseNextWrite(refusal.lateMs);
            c.change(page);
            if (c.showsAtOnce)
                EXPECT_NE(c.shown(page).toStdString(), before) << "the change shows at once";
            rig.settle();
            if (refusal.saveOnly && rig.saveRefusalMet)
                EXPECT_TRUE(rig.saveRefusalMet()) << "the change was sent and its save refused";
            else if (!refusal.saveOnly && rig.refusalMet)
                EXPECT_TRUE(rig.refusalMet()) << "the change was sent and refused";
            EXPECT_EQ(c.shown(page).toStdString(), before) << "the refused control shows what the controller holds";
            EXPECT_EQ(rig.deviceState(), held) << "the controller is left as it was";
            if (refusal.saveOnly && rig.unsavedState) {
                const QByteArray now = rig.unsavedState();
                qsizetype at = 0;
                while (at < std::min(now.size(), unsaved.size()) && now.at(at) == unsaved.at(at))
                    ++at;
                EXPECT_TRUE(now == unsaved) << "the controller's working copy keeps the refused change (from byte "
                                            << at << ": " << now.mid(at, 8).toHex(' ').toStdString() << " for "
                                            << unsaved.mid(at, 8).toHex(' ').toStdString() << ")";
            }
            EXPECT_EQ(rig.toasts->size() - told, 1)
                << "the failure is told once: " << rig.toasts->mid(told).join(QStringLiteral(", ")).toStdString();
        }
    }
}

inline void check(const QList<Control> &controls, const Rig &rig) { check<FunctionTabPage, FunctionType>(controls, rig); }

// The same controls on a page that does not know what the controller holds
// (its read failed): none of them changes the controller (nor what the
// page shows), each is told `unreadText`, and the page offers to read
// again, by the keyboard too; once that read succeeds the first control
// works.
template <typename Page> struct UnreadRigOn {
    // Makes the page's read fail (the page `where` names, opened).
    std::function<void(Page *)> failRead;
    // The "Read again" control the page offers.
    std::function<BaseButton *(Page *)> readAgain;
    QString unreadText;
};

template <typename Page, typename Where>
void checkUnread(const QList<ControlOn<Page, Where>> &controls, const RigOn<Page, Where> &rig,
                 const UnreadRigOn<Page> &unread)
{
    ASSERT_FALSE(controls.isEmpty());
    Page *page = nullptr;
    for (const ControlOn<Page, Where> &c : controls) {
        SCOPED_TRACE(c.name + ", the controller's values unread");
        page = rig.open(c.where);
        ASSERT_NE(page, nullptr);
        unread.failRead(page);
        BaseButton *again = unread.readAgain(page);
        ASSERT_NE(again, nullptr);
        // (The rigs' tabs are not shown in a window.)
        EXPECT_TRUE(again->isVisibleTo(page)) << "Read again is offered";
        EXPECT_FALSE(again->geometry().isEmpty());
        const std::string before = c.shown(page).toStdString();
        const QByteArray held = rig.deviceState();
        const qsizetype told = rig.toasts->size();
        c.change(page);
        rig.settle();
        EXPECT_EQ(rig.deviceState(), held) << "nothing is written";
        EXPECT_EQ(c.shown(page).toStdString(), before) << "the page shows what it showed";
        EXPECT_EQ(rig.toasts->size() - told, 1) << rig.toasts->mid(told).join(QStringLiteral(", ")).toStdString();
        if (rig.toasts->size() > told)
            EXPECT_EQ(rig.toasts->last(), L(unread.unreadText));
        // Read again, from the keyboard.
        again->setFocus(Qt::TabFocusReason);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(again, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(again, &release);
        rig.settle();
        EXPECT_FALSE(again->isVisibleTo(page)) << "read: Read again is no longer offered";
    }
    // Read, the page changes the controller again.
    const ControlOn<Page, Where> &first = controls.first();
    SCOPED_TRACE(first.name + ", read again");
    page = rig.open(first.where);
    const QByteArray held = rig.deviceState();
    first.change(page);
    rig.settle();
    EXPECT_NE(rig.deviceState(), held) << "the control works once read";
}

inline QString rangeText(const RangeSlider *s)
{
    const SelectionRange r = s->selection();
    return QStringLiteral("%1-%2").arg(r.start, 0, 'f', 3).arg(r.end, 0, 'f', 3);
}

// Moves a range slider somewhere else than it stands.
inline void moveRange(RangeSlider *s)
{
    const SelectionRange r = s->selection();
    s->setSelection(r.start < 0.4 ? SelectionRange{0.5, 0.9} : SelectionRange{0.1, 0.3});
}

inline QString onText(const SwitchView *s) { return s->isOn() ? QStringLiteral("on") : QStringLiteral("off"); }

// The shared stick, trigger and vibration tabs' controls, for the tab
// types a family registers them under (no vibration tab: `vibration`
// unset).
inline QList<Control> sharedTabControls(FunctionType stick, FunctionType trigger,
                                        std::optional<FunctionType> vibration)
{
    const auto st = [](FunctionTabPage *p) { return qobject_cast<StickTabPage *>(p); };
    const auto tr = [](FunctionTabPage *p) { return qobject_cast<TriggerTabPage *>(p); };
    const auto vi = [](FunctionTabPage *p) { return qobject_cast<VibrationTabPage *>(p); };
    QList<Control> out;
    const auto stickRange = [&](const char *name, RangeSlider *(*slider)(StickTabPage *)) {
        out.append({name, stick, [st, slider](FunctionTabPage *p) { moveRange(slider(st(p))); },
                    [st, slider](FunctionTabPage *p) { return rangeText(slider(st(p))); }});
    };
    stickRange("stick: left range", [](StickTabPage *p) { return p->leftSliderView->kSlider; });
    stickRange("stick: right range", [](StickTabPage *p) { return p->rightSliderView->kSlider; });
    const auto stickSwitch = [&](const char *name, SwitchView *(*sw)(StickTabPage *)) {
        out.append({name, stick, [st, sw](FunctionTabPage *p) { sw(st(p))->toggleSwitch(); },
                    [st](FunctionTabPage *p) {
                        // Every switch of the tab: a refusal puts back the refused one only.
                        StickTabPage *t = st(p);
                        return onText(t->changeYView->leftSwitch) + onText(t->changeYView->rightSwitch)
                            + onText(t->changeXView->leftSwitch) + onText(t->changeXView->rightSwitch)
                            + onText(t->changeLeftRightJoyView->rightSwitch)
                            + onText(t->changeDirectionLeftJoyView->rightSwitch);
                    }});
    };
    stickSwitch("stick: invert Y, left", [](StickTabPage *p) { return p->changeYView->leftSwitch; });
    stickSwitch("stick: invert Y, right", [](StickTabPage *p) { return p->changeYView->rightSwitch; });
    stickSwitch("stick: invert X, left", [](StickTabPage *p) { return p->changeXView->leftSwitch; });
    stickSwitch("stick: invert X, right", [](StickTabPage *p) { return p->changeXView->rightSwitch; });
    stickSwitch("stick: swap the sticks", [](StickTabPage *p) { return p->changeLeftRightJoyView->rightSwitch; });
    stickSwitch("stick: swap the direction pad and the left stick",
                [](StickTabPage *p) { return p->changeDirectionLeftJoyView->rightSwitch; });
    const auto triggerRange = [&](const char *name, RangeSlider *(*slider)(TriggerTabPage *)) {
        out.append({name, trigger, [tr, slider](FunctionTabPage *p) { moveRange(slider(tr(p))); },
                    [tr, slider](FunctionTabPage *p) { return rangeText(slider(tr(p))); }});
    };
    triggerRange("trigger: left range", [](TriggerTabPage *p) { return p->leftSliderView->kSlider; });
    triggerRange("trigger: right range", [](TriggerTabPage *p) { return p->rightSliderView->kSlider; });
    out.append({"trigger: swap", trigger,
                [tr](FunctionTabPage *p) { tr(p)->changeTriggerView->rightSwitch->toggleSwitch(); },
                [tr](FunctionTabPage *p) { return onText(tr(p)->changeTriggerView->rightSwitch); }});
    if (vibration) {
        const auto level = [&](const char *name, CustomLevelSliderAndTextView *(*row)(VibrationTabPage *)) {
            out.append({name, *vibration,
                        [vi, row](FunctionTabPage *p) {
                            CustomLevelSliderAndTextView *r = row(vi(p));
                            const int to = r->sliderValue == 2 ? 4 : 2;
                            r->sliderValue = to;
                            r->refreshSlider();
                            r->handlerSliderValue(to);
                        },
                        [vi, row](FunctionTabPage *p) { return QString::number(row(vi(p))->sliderValue); }});
        };
        level("vibration: left motor", [](VibrationTabPage *p) { return p->leftSliderView; });
        level("vibration: right motor", [](VibrationTabPage *p) { return p->rightSliderView; });
    }
    return out;
}

// What a controller mapping tab shows: the remapped places with their
// functions.
inline QString mappingText(const ControllerMappingView *m)
{
    QStringList parts;
    for (const auto &[at, function] : m->changeKey)
        parts.append(QStringLiteral("%1:%2").arg(at).arg(quint64(rawValue(function)), 0, 16));
    return parts.join(QLatin1Char(' '));
}

// The mapping tab's control: key `clicked` given the function of `chosen`.
inline Control mappingControl(const char *name, FunctionType tab, quint8 clicked, quint8 chosen)
{
    return {name, tab,
            [clicked, chosen](FunctionTabPage *p) {
                qobject_cast<ControllerMappingView *>(p)->handleKeyChosen(chosen, clicked);
            },
            [](FunctionTabPage *p) { return mappingText(qobject_cast<ControllerMappingView *>(p)); }};
}

// What a controller macro tab shows: its rows (name, bound keys, on the
// controller or not, steps) in any order, and the slot's bind table.
inline QString macroText(FunctionTabPage *p)
{
    auto *m = qobject_cast<ControllerMacroTabPage *>(p);
    QStringList rows;
    for (const ControllerMacroDataModel &r : m->list()->rows()) {
        QByteArray steps;
        for (const RecordContent &s : r.lundenDatas)
            steps += s.toBytes();
        rows.append(QStringLiteral("%1:%2:%3:%4:%5")
                        .arg(r.model.nameText())
                        .arg(r.model.keyMap, 0, 16)
                        .arg(r.isActive ? QStringLiteral("on") : QStringLiteral("cached"))
                        .arg(r.model.maxSteps)
                        .arg(QString::fromLatin1(steps.toHex())));
    }
    std::ranges::sort(rows);
    return rows.join(QLatin1Char(' ')) + QStringLiteral(" | ") + QString::fromLatin1(m->table().toBytes().toHex());
}

// A macro kept on this computer only, of `steps` steps (sticks at `centre`).
inline ControllerMacroDataModel cachedMacro(const QString &name, int steps, quint16 centre)
{
    ControllerMacroDataModel m;
    m.model.setNameText(name);
    m.model.maxSteps = quint16(steps);
    m.model.cyclesNum = 1;
    for (int i = 0; i < steps; ++i)
        m.lundenDatas.append(RecordContent{quint16(30 + i), quint16(0x10 + i), 0, centre, centre});
    return m;
}

inline int macroRow(const ControllerMacroTabPage *m, const QString &name)
{
    const auto &rows = m->list()->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).model.nameText() == name)
            return i;
    ADD_FAILURE() << "no macro row " << name.toStdString();
    return -1;
}

// The macro tab's controls (under the tab type `tab`) that write to the
// controller, over the macro
// `bound` (bound on the controller to the key `boundKey` only) and the
// cached macro `cached`; `otherKey` is a key without a macro (keys are the
// family's catalogue numbers). None of them shows before the controller
// has taken it, but an edited macro's steps.
inline QList<Control> macroControls(FunctionType tab, const QString &bound, const QString &cached, int boundKey,
                                    int otherKey)
{
    const auto ma = [](FunctionTabPage *p) { return qobject_cast<ControllerMacroTabPage *>(p); };
    using Choice = ControllerMacroTabPage::Choice;
    return {
        {"macro: a cached macro enabled on a key", tab,
         [=](FunctionTabPage *p) {
             ma(p)->selectKey(otherKey);
             ma(p)->handleMenuChoice(macroRow(ma(p), cached), Choice::enableOrRemove);
         },
         macroText, false},
        {"macro: a bound macro enabled on a second key", tab,
         [=](FunctionTabPage *p) {
             ma(p)->selectKey(otherKey);
             ma(p)->handleMenuChoice(macroRow(ma(p), bound), Choice::enableOrRemove);
         },
         macroText, false},
        {"macro: a macro removed from its only key", tab,
         [=](FunctionTabPage *p) {
             ma(p)->selectKey(boundKey);
             ma(p)->handleMenuChoice(macroRow(ma(p), bound), Choice::enableOrRemove);
         },
         macroText, false},
        {"macro: a bound macro renamed", tab,
         [=](FunctionTabPage *p) { ma(p)->renameEntered(macroRow(ma(p), bound), bound + QStringLiteral("2")); },
         macroText, false},
        {"macro: a bound macro deleted", tab,
         [=](FunctionTabPage *p) {
             ma(p)->handleMenuChoice(macroRow(ma(p), bound), Choice::remove);
             // A family that asks first: confirmed.
             if (auto *alert = p->findChild<KCustomAlertView *>(QStringLiteral("macroDeleteConfirm")))
                 alert->confirmAction();
         },
         macroText, false},
        {"macro: a bound macro's steps edited and saved", tab,
         [=](FunctionTabPage *p) {
             // In the editor: the last step deleted, then Save.
             ma(p)->editMacro(macroRow(ma(p), bound));
             GamePadMacroRecordView *e = ma(p)->editor();
             ASSERT_GE(e->items.size(), 2);
             e->items.removeLast();
             e->reloadSteps();
             e->saveMacro();
         },
         macroText},
    };
}

// "Held" and "Dash" kept on this computer for `mode` (their sticks at
// `centre`), then the macro tab `open` makes and Held bound there to `key`,
// as a user puts it on the controller; null (a failure added) when it did
// not take.
inline ControllerMacroTabPage *macroTabWithHeldBound(ControllerMacroCacheManager &cache, GamepadMode mode,
                                                     quint16 centre,
                                                     const std::function<ControllerMacroTabPage *()> &open, int key,
                                                     const std::function<void()> &settle)
{
    cache.saveMacros({cachedMacro(QStringLiteral("Held"), 2, centre), cachedMacro(QStringLiteral("Dash"), 3, centre)},
                     mode);
    ControllerMacroTabPage *macros = open();
    if (!macros) {
        ADD_FAILURE() << "no macro tab";
        return nullptr;
    }
    macros->selectKey(key);
    macros->handleMenuChoice(macroRow(macros, QStringLiteral("Held")), ControllerMacroTabPage::Choice::enableOrRemove);
    settle();
    const int held = macroRow(macros, QStringLiteral("Held"));
    if (held < 0 || !macros->list()->rows().at(held).isActive) {
        ADD_FAILURE() << "Held is not bound";
        return nullptr;
    }
    return macros;
}

// What a controller holds of its macros: its block (and, with `staged`, its
// working copy) and the four macro regions of `slot`.
template <typename Controller> QByteArray macroState(const Controller &c, int slot, bool staged)
{
    QByteArray s = c.block();
    if (staged)
        s += c.staged();
    for (int region = 0; region < 4; ++region)
        s += c.macroRegion(slot, region);
    return s;
}

// The macro tab's rig for checkUnread: `refuseReads` makes the
// controller refuse its macro reads until `clear`; the tab then reads them
// again (as when it is shown again) and does not know them.
inline UnreadRigOn<FunctionTabPage> macroUnreadRig(std::function<void()> refuseReads, std::function<void()> clear,
                                                   std::function<void()> settle)
{
    UnreadRigOn<FunctionTabPage> unread;
    unread.failRead = [refuseReads, clear, settle](FunctionTabPage *p) {
        auto *macros = qobject_cast<ControllerMacroTabPage *>(p);
        ASSERT_NE(macros, nullptr);
        refuseReads();
        macros->readMacros();
        settle();
        clear();
        EXPECT_TRUE(macros->macrosUnread()) << "the macros' read failed";
    };
    unread.readAgain = [](FunctionTabPage *p) -> BaseButton * {
        return qobject_cast<ControllerMacroTabPage *>(p)->readAgainButton();
    };
    unread.unreadText = ControllerMacroTabPage::unreadText();
    return unread;
}

} // namespace RefusedControls
