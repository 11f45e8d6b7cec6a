#pragma once

// The journeys of a controller's macro tab (the shared one): a macro of this
// computer's cache bound to A through its row's menu, renamed, taken off A
// and deleted; two quick binds both refused; one refused then one taken;
// the controller unplugged as the bind goes out; a language switch; the
// tab left (Back, home, the carousel turned) while the bind is out,
// answered on time, late, refused late or never: the bind, its steps and
// the table's save run to their end without the tab, or the failure is
// told once over the page shown. After each step what A shows and the
// list names agree with the controller's bind table of the first slot and
// the cache. A family gives its card, its
// first slot's name, its cache and key catalogue and the block its
// controller runs with. A controller without a profile list (its card opens
// the function page itself) names no profile, and one that draws its own
// key buttons names A's button and the bit A binds.

#include "support/ControllerSettingJourneys.h"
#include "support/ControllerTabJourneys.h"

#include "gamepad/ControllerKeyCatalogue.h"
#include "gamepad/views/ControllerMacroList.h"
#include "gamepad/views/CustomImageView.h"
#include "kit/ConfigTableView.h"
#include "kit/CreateNewConfigView.h"
#include "kit/KTextButtons.h"
#include "macro/ControllerMacroCacheManager.h"
#include "support/ControllerMacroTestData.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

struct ControllerMacroJourney {
    QString emulator;
    DeviceType kind;
    QString profile = {}; // the first slot's name; empty: the card opens the tabs
    ControllerMacroCacheManager *cache = nullptr;
    const ControllerKeyCatalogue *keys = nullptr; // the macro tab's
    // The block the controller runs with, and where the first slot's bind
    // table lies in it.
    std::function<QByteArray(Journey &)> held;
    qsizetype tableOffset = 1676;
    // The platform the card's first button opens the profiles for.
    GamepadMode mode = GamepadMode::switchMode;
    // A's button, for a tab that draws its own key buttons (empty: the
    // key picture titled A), and the bit a macro bound to A holds (0: that
    // of the catalogue's Key_A).
    QString keyA = {};
    quint32 aBit = 0;
    // The first slot's macro steps the controller holds in the region at
    // `region` (0x0000, 0x1000, ...).
    std::function<QByteArray(Journey &, quint16 region)> steps = {};
    // The requests a bind sends, as the emulator names their kinds: the
    // bind table's pieces, the erase of the macro's region, its steps, the
    // save.
    quint32 tableKind = 0x0001;
    quint32 eraseKind = 0x0104;
    quint32 stepsKind = 0x0103;
    quint32 saveKind = 0x0006;
    // The device plugged beside for the carousel's turn.
    QString other = QStringLiteral("orlet");
    // The controller's reads answer its working copy (what it took, saved
    // or not), not only what it saved: a bind table taken late reads back
    // as taken.
    bool readsWorkingCopy = false;
    // How late the controller answers in the rows that leave the tab while
    // a bind is out: later than the steps home and the carousel's turn
    // take, sooner than the program gives up.
    int lateMs = 600;
};

// The steps of Jump, the macro the journeys bind.
inline QList<RecordContent> jumpSteps()
{
    return {RecordContent{30, 0x10, 0, 0x8080, 0x8080}, RecordContent{30, 0x11, 0, 0x8080, 0x8080}};
}

// The macro tab's key A.
inline KeyImageView *macroKeyA(Journey &j)
{
    return qobject_cast<KeyImageView *>(
        j.find(QStringLiteral("A"), [](QWidget *w) { return qobject_cast<KeyImageView *>(w) != nullptr; }));
}

inline void pickA(Journey &j, const ControllerMacroJourney &m)
{
    if (!m.keyA.isEmpty())
        return j.click(m.keyA);
    KeyImageView *a = macroKeyA(j);
    ASSERT_NE(a, nullptr);
    j.click(a);
}

// The macro tab shown with A picked, from where Back leaves the page: its
// first slot on the profile list, or the family's card when it has none.
inline void showMacroTab(Journey &j, const ControllerMacroJourney &m)
{
    if (m.profile.isEmpty()) {
        ASSERT_TRUE(j.openCard(m.kind));
        j.idle();
        j.click(QStringLiteral("宏"));
    } else {
        openControllerTab(j, {.tab = QStringLiteral("宏"), .profile = m.profile});
    }
    j.idle();
    pickA(j, m);
}

// From the home page, the macro tab shown with A picked.
inline void reopenMacroTab(Journey &j, const ControllerMacroJourney &m)
{
    if (!m.profile.isEmpty()) {
        ASSERT_TRUE(j.openCard(m.kind));
        j.idle();
    }
    showMacroTab(j, m);
}

// "Jump" waits in this computer's macro cache; the macro tab shown with A
// picked.
inline void keepJumpInCache(const ControllerMacroJourney &m)
{
    ControllerMacroDataModel jump;
    jump.model.setNameText(QStringLiteral("Jump"));
    jump.model.maxSteps = 2;
    jump.model.cyclesNum = 1;
    jump.lundenDatas = jumpSteps();
    m.cache->saveMacros({jump}, m.mode);
}

inline JourneyStart openMacroTab(const ControllerMacroJourney &m)
{
    return [m](Journey &j) {
        keepJumpInCache(m);
        j.plug(m.emulator);
        reopenMacroTab(j, m);
    };
}

// The first slot's bind table as the controller holds it.
inline QList<RecordMacroContent> heldMacros(Journey &j, const ControllerMacroJourney &m)
{
    return ControllerMacroTestData::tableRecords(m.held(j).mid(m.tableOffset, RecordMacroFunRecord::size));
}

// The bind bit of the key titled A.
inline quint32 keyBitOfA(const ControllerMacroJourney &m)
{
    if (m.aBit != 0)
        return m.aBit;
    const auto a = m.keys->keyNamed(QStringLiteral("Key_A"));
    return a ? quint32(qint64(m.keys->keyConfig(*a, m.mode).keyMap)) : 0;
}

// The macro A runs: on the page, the list row marked for the picked A
// while A shows a macro mark (a button of the tab's own marks nothing: the
// marked rows, none when no row is); on the controller, the bound macro
// whose keys hold A's.
inline JourneyView macroOfA(const ControllerMacroJourney &m)
{
    return {
        .name = QStringLiteral("macro of A"),
        .page = [m](Journey &j) -> JourneyValue {
            auto *list = j.findAs<ControllerMacroList>(QStringLiteral("宏列表"));
            KeyImageView *a = m.keyA.isEmpty() ? macroKeyA(j) : nullptr;
            if (!list || (m.keyA.isEmpty() ? !a : !j.find(m.keyA)))
                return std::nullopt;
            if (a && a->currentState != KeyImageView::Macro)
                return QStringLiteral("none");
            QStringList marked;
            for (LeftTableViewCell *row : list->findChildren<LeftTableViewCell *>())
                if (row->isVisible() && row->isHighlight())
                    marked << row->accessibleName();
            if (!a && marked.isEmpty())
                return QStringLiteral("none");
            return marked.join(QStringLiteral(", "));
        },
        .device = [m](Journey &j) -> JourneyValue {
            QStringList bound;
            for (const RecordMacroContent &r : heldMacros(j, m))
                if (r.keyMap & keyBitOfA(m))
                    bound << r.nameText();
            return bound.isEmpty() ? QStringLiteral("none") : bound.join(QStringLiteral(", "));
        },
    };
}

// Jump's steps on the controller: those of the macro its saved table names
// Jump (none without such a record), as the journeys recorded them or not.
inline JourneyView jumpStepsHeld(const ControllerMacroJourney &m)
{
    return {
        .name = QStringLiteral("Jump's steps on the controller"),
        .device = [m](Journey &j) -> JourneyValue {
            for (const RecordMacroContent &r : heldMacros(j, m)) {
                if (r.nameText() != QStringLiteral("Jump"))
                    continue;
                QByteArray want;
                for (const RecordContent &step : jumpSteps())
                    want.append(step.toBytes());
                const QByteArray held = m.steps(j, r.offset).left(qsizetype(r.maxSteps) * RecordContent::size);
                return held == want ? QStringLiteral("Jump's") : QStringLiteral("other steps");
            }
            return QStringLiteral("none");
        },
    };
}

// Every macro the list names, and every macro kept: on the controller or
// in this computer's cache.
inline JourneyView macroNames(const ControllerMacroJourney &m)
{
    return {
        .name = QStringLiteral("macros listed"),
        .page = [](Journey &j) -> JourneyValue {
            auto *list = j.findAs<ControllerMacroList>(QStringLiteral("宏列表"));
            if (!list)
                return std::nullopt;
            QStringList names;
            for (const ControllerMacroDataModel &m : list->rows())
                names << m.model.nameText();
            names.sort();
            return names.join(QStringLiteral(", "));
        },
        .stored = [m](Journey &j) -> JourneyValue {
            QStringList names;
            for (const RecordMacroContent &r : heldMacros(j, m))
                names << r.nameText();
            for (const ControllerMacroDataModel &c : m.cache->macros(m.mode))
                if (!names.contains(c.model.nameText()))
                    names << c.model.nameText();
            names.sort();
            return names.join(QStringLiteral(", "));
        },
    };
}

// The macros this computer keeps in its cache (Jump's steps marked when
// another Jump's steps were kept).
inline JourneyView cachedMacros(const ControllerMacroJourney &m)
{
    return {
        .name = QStringLiteral("macros kept on this computer"),
        .stored = [m](Journey &) -> JourneyValue {
            QStringList names;
            for (const ControllerMacroDataModel &c : m.cache->macros(m.mode)) {
                const QString name = c.model.nameText();
                const bool otherSteps = name == QStringLiteral("Jump") && c.lundenDatas != jumpSteps();
                names << (otherSteps ? name + QStringLiteral(" (other steps)") : name);
            }
            names.sort();
            return names.join(QStringLiteral(", "));
        },
    };
}

// A choice of Jump's row menu ("启用", "移除", "重命名", "删除").
inline std::function<void(Journey &)> jumpMenu(const QString &choice)
{
    return [choice](Journey &j) {
        j.click(QStringLiteral("更多"));
        j.idle();
        j.click(choice);
    };
}

// Jump deleted, confirmed where the tab asks first.
inline void deleteJump(Journey &j)
{
    jumpMenu(QStringLiteral("删除"))(j);
    if (j.find(QStringLiteral("macroDeleteConfirm")))
        j.click(QStringLiteral("确认"));
}

// Jump renamed in the naming dialog.
inline std::function<void(Journey &)> renameJump(const QString &name)
{
    return [name](Journey &j) {
        jumpMenu(QStringLiteral("重命名"))(j);
        j.idle();
        CreateNewConfigView *dialog = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            for (CreateNewConfigView *d : top->findChildren<CreateNewConfigView *>())
                if (d->isVisible())
                    dialog = d;
        ASSERT_NE(dialog, nullptr);
        dialog->inputTf->selectAll();
        QTest::keyClicks(dialog->inputTf, name);
        j.click(dialog->sureBtn);
    };
}

// Jump (kept in the cache: keepJumpInCache()) bound to A as a setting of
// the first slot: what the controller holds is the macro A runs and
// whether Jump's steps are those recorded ("Jump / Jump's"; "none" while
// A runs no macro). The tab is reached from the profile list.
inline ControllerSettingJourney jumpBoundToA(const ControllerMacroJourney &m)
{
    const JourneyView of = macroOfA(m);
    const JourneyView steps = jumpStepsHeld(m);
    return {
        .setting = QStringLiteral("Jump bound to A"),
        .tab = QStringLiteral("宏"),
        .view = {.name = QStringLiteral("macro of A and its steps"),
                 .device = [of, steps](Journey &j) -> JourneyValue {
                     const JourneyValue bound = of.device(j);
                     if (!bound || *bound == QStringLiteral("none"))
                         return bound;
                     return *bound + QStringLiteral(" / ") + steps.device(j).value_or(QStringLiteral("?"));
                 }},
        .start = QStringLiteral("none"),
        .changed = QStringLiteral("Jump / Jump's"),
        .change = jumpMenu(QStringLiteral("启用")),
        .changeOther = {},
        .undo = {},
        .reopen = [m](Journey &j) { showMacroTab(j, m); },
        .writeKind = m.tableKind,
    };
}

inline QList<JourneyRow> controllerMacroRows(const ControllerMacroJourney &m)
{
    const JourneyView macroOfA = ::macroOfA(m);
    const JourneyView macroNames = ::macroNames(m);
    using Fault = EmulatedDevice::RequestFault;
    const auto failing = [](Fault fault, int count, std::function<void(Journey &)> act) {
        return [fault, count, act](Journey &j) {
            j.fail(1, count, fault);
            act(j);
        };
    };
    const auto bind = jumpMenu(QStringLiteral("启用"));
    const auto reopen = [m](Journey &j) { showMacroTab(j, m); };
    const auto reopenFromHome = [m](Journey &j) {
        ASSERT_TRUE(j.backHome());
        j.idle();
        reopenMacroTab(j, m);
    };
    // Jump bound to A with the request of `kind` meeting `fault` (`count`
    // of them, `lateMs` late), then the tab left at once by `leave`: the
    // user does not wait for the answer.
    const auto bindThenLeave = [bind](quint32 kind, int count, Fault fault, int lateMs,
                                      std::function<void(Journey &)> leave) {
        return [=](Journey &j) {
            if (count > 0)
                j.fail(kind, count, fault, lateMs);
            bind(j);
            leave(j);
        };
    };
    const auto back = [](Journey &j) { j.back(); };
    const auto home = [](Journey &j) { ASSERT_TRUE(j.backHome()); };
    // Home, the carousel turned to the device beside and back.
    const auto carouselTurned = [m](Journey &j) {
        ASSERT_TRUE(j.backHome());
        const QList<DeviceType> shown = j.shell().carousel();
        const auto other = std::find_if(shown.begin(), shown.end(), [&m](DeviceType t) { return t != m.kind; });
        ASSERT_NE(other, shown.end()) << "no other device's card on the carousel";
        ASSERT_TRUE(j.shell().showOnCarousel(*other));
        ASSERT_TRUE(j.shell().showOnCarousel(m.kind));
    };
    const JourneyView steps = jumpStepsHeld(m);
    const QList<JourneyView> held = m.steps ? QList<JourneyView>{macroOfA, macroNames, steps}
                                            : QList<JourneyView>{macroOfA, macroNames};
    // What the views hold with Jump bound and saved (or not).
    const auto holding = [&m](bool bound) -> QList<JourneyValue> {
        QList<JourneyValue> v{bound ? "Jump" : "none", "Jump"};
        if (m.steps)
            v.append(bound ? "Jump's" : "none");
        return v;
    };
    const int lateMs = m.lateMs;
    const auto reopenAtHome = [m](Journey &j) { reopenMacroTab(j, m); };
    // A row's last step: the macro tab again (from where the row left the
    // user: the home page, or a page on the way there).
    const auto reopened = [&](bool atHome, bool bound) -> JourneyStep {
        return {.what = "the macros again, A picked",
                .act = atHome ? std::function<void(Journey &)>(reopenAtHome) : reopenFromHome,
                .holdsEach = holding(bound)};
    };
    QList<JourneyRow> outliving = {
        {"macro bound: back at once, answered on time", held, {
            {.what = "Jump bound to A, back at once", .act = bindThenLeave(m.tableKind, 0, Fault::Late, 0, back),
             .holdsEach = holding(true)},
            reopened(false, true),
        }},
        {"macro bound: back while the bind table's answer is late", held, {
            {.what = "Jump bound to A, its table answered late; back at once",
             .act = bindThenLeave(m.tableKind, 1, Fault::Late, lateMs, back), .holdsEach = holding(true),
             .faultsMet = {m.tableKind}},
            reopened(false, true),
        }},
        {"macro bound: home while the steps' answer is late", held, {
            {.what = "Jump bound to A, its steps answered late; home at once",
             .act = bindThenLeave(m.stepsKind, 1, Fault::Late, lateMs, home), .holdsEach = holding(true),
             .faultsMet = {m.stepsKind}},
            reopened(true, true),
        }},
        {"macro bound: the carousel turned while the erase's answer is late", held, {
            {.what = "a device plugged beside, the macros again",
             .act = [m, reopenFromHome](Journey &j) {
                 ASSERT_NE(j.plug(m.other), nullptr);
                 reopenFromHome(j);
             },
             .holdsEach = holding(false)},
            {.what = "Jump bound to A, its region's erase answered late; home, the carousel turned and back",
             .act = bindThenLeave(m.eraseKind, 1, Fault::Late, lateMs, carouselTurned), .holdsEach = holding(true),
             .faultsMet = {m.eraseKind}},
            reopened(true, true),
        }},
        {"macro bound: back, the tab reopened before the steps' answer", held, {
            {.what = "Jump bound to A, its steps answered late; back, the macros again before the answer",
             .act = bindThenLeave(m.stepsKind, 1, Fault::Late, lateMs,
                                  [back, reopenFromHome](Journey &j) {
                                      // The user does not wait for the answer.
                                      const qint64 limit = std::exchange(j.idleLimitMs, 100);
                                      back(j);
                                      reopenFromHome(j);
                                      j.idleLimitMs = limit;
                                  }),
             .holdsEach = holding(true), .faultsMet = {m.stepsKind}},
        }},
        {"macro bound: back, the steps refused late", held, {
            {.what = "Jump bound to A, its steps refused late; back at once",
             .act = bindThenLeave(m.stepsKind, 1, Fault::Refuse, lateMs, back),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = holding(false), .toldOnce = true,
             .faultsMet = {m.stepsKind}},
            reopened(false, false),
        }},
        {"macro bound: home, the steps never answered", held, {
            {.what = "Jump bound to A, its steps never answered; home at once",
             .act = bindThenLeave(m.stepsKind, 8, Fault::Silent, 0, home),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = holding(false), .toldOnce = true},
            reopened(true, false),
        }},
    };
    // A bind whose request goes unanswered (the program gives up on it,
    // and may be answered after that): the controller may have taken it,
    // so what it holds is read back in the same turn. Holding the change,
    // the bind ends as taken (its save sent when that was the one
    // unanswered), silent; holding what it held, "not taken" is told once;
    // the read unanswered too, the time-out is told once and the tab says
    // it does not know the macros until a read succeeds. Meanwhile the
    // carousel is turned to a controller beside, which receives nothing.
    const JourneyView unknownNotice = unknownValueNote();
    const QList<JourneyView> heldAndKnown = QList<JourneyView>(held) << unknownNotice;
    const auto holdingKnown = [&holding](bool bound, bool known) {
        return holding(bound) << JourneyValue(known ? "hidden" : "shown");
    };
    // Past the program's give-up, the device answering its first sending
    // then (its resends' answers behind it), before the read after it gives
    // up; every sending of a request never answered.
    constexpr int afterTimeOutMs = 9000;
    constexpr int everySending = 8;
    constexpr quint32 tableReadKind = 2;
    const auto besideIndex = std::make_shared<int>(-1);
    const JourneyStep pluggedBeside{
        .what = "a controller plugged beside, the macros again",
        .act = [m, besideIndex, reopenFromHome](Journey &j) {
            int n = 0;
            while (j.device(n))
                ++n;
            *besideIndex = n;
            ASSERT_NE(j.plug(m.other), nullptr);
            reopenFromHome(j);
        },
        .holdsEach = holdingKnown(false, true)};
    const auto besideGotNothing = [besideIndex](Journey &j) {
        EmulatedDevice *beside = j.device(*besideIndex);
        ASSERT_NE(beside, nullptr);
        EXPECT_EQ(beside->stateChangingRequests(), 0) << "the controller beside received a write";
    };
    // Jump bound to A with `faults` set; home and the carousel turned to
    // the one beside and back while the bind is out, the clock run past
    // every give-up.
    const auto timedOutBind = [bind, carouselTurned, besideIndex,
                               besideGotNothing](std::function<void(Journey &)> faults) {
        return [=](Journey &j) {
            if (EmulatedDevice *beside = j.device(*besideIndex))
                beside->clearRecorded();
            faults(j);
            bind(j);
            carouselTurned(j);
            j.shell().settle(3 * qint64(afterTimeOutMs));
            besideGotNothing(j);
        };
    };
    const auto lateAfterTimeOut = [](quint32 kind) {
        return [kind](Journey &j) { j.fail(kind, 1, Fault::Late, afterTimeOutMs); };
    };
    const auto unansweredAndUnread = [](quint32 kind) {
        return [kind](Journey &j) {
            j.fail(kind, everySending, Fault::Silent);
            j.fail(tableReadKind, everySending, Fault::Silent);
        };
    };
    const auto reopenedKnown = [reopenAtHome, besideGotNothing, &holdingKnown](bool bound) -> JourneyStep {
        return {.what = "the macros again, A picked",
                .act = [reopenAtHome, besideGotNothing](Journey &j) {
                    reopenAtHome(j);
                    besideGotNothing(j);
                },
                .holdsEach = holdingKnown(bound, true)};
    };
    struct TimedOut {
        QString what;
        std::function<void(Journey &)> faults;
        bool taken;
        quint32 met;
    };
    const QList<TimedOut> timedOuts{
        // Where the controller's reads answer what it saved, a table taken
        // unsaved reads back as the one it held.
        {"its table answered after the time-out", lateAfterTimeOut(m.tableKind), m.readsWorkingCopy, m.tableKind},
        {"its table never answered", [kind = m.tableKind](Journey &j) { j.fail(kind, everySending, Fault::Silent); },
         false, 0},
        {"its steps answered after the time-out", lateAfterTimeOut(m.stepsKind), true, m.stepsKind},
        {"its steps never answered", [kind = m.stepsKind](Journey &j) { j.fail(kind, everySending, Fault::Silent); },
         false, 0},
        {"its save answered after the time-out", lateAfterTimeOut(m.saveKind), true, m.saveKind},
    };
    QList<JourneyRow> timedOutRows;
    for (const TimedOut &t : timedOuts)
        timedOutRows.append({"macro bound: " + t.what + ", the carousel turned meanwhile", heldAndKnown, {
            pluggedBeside,
            {.what = "Jump bound to A, " + t.what + "; home, the carousel turned and back",
             .act = timedOutBind(t.faults),
             .outcome = t.taken ? JourneyOutcome::Agree : JourneyOutcome::ToldFailure,
             .holdsEach = holdingKnown(t.taken, true), .toldOnce = !t.taken,
             .faultsMet = t.met ? QList<quint32>{t.met} : QList<quint32>{}},
            reopenedKnown(t.taken),
        }});
    // Unanswered, and so was the read after it: told once, the tab marks
    // the macros unknown; a read again (its button, or the tab reopened)
    // once the controller answers shows what it holds.
    const QList<std::pair<QString, quint32>> unread{{"its table", m.tableKind}};
    for (const auto &[what, kind] : unread) {
        const JourneyStep unanswered{
            .what = "Jump bound to A, " + what + " and the read after it never answered",
            .act = [bind, besideIndex, besideGotNothing, faults = unansweredAndUnread(kind)](Journey &j) {
                if (EmulatedDevice *beside = j.device(*besideIndex))
                    beside->clearRecorded();
                faults(j);
                bind(j);
                j.shell().settle(3 * qint64(afterTimeOutMs));
                besideGotNothing(j);
            },
            .outcome = JourneyOutcome::ToldFailure, .holdsEach = holdingKnown(false, false), .toldOnce = true};
        timedOutRows.append({"macro bound: " + what + " and its read-back never answered, read again", heldAndKnown, {
            pluggedBeside,
            unanswered,
            {.what = "read again, answered",
             .act = [besideGotNothing](Journey &j) {
                 if (EmulatedDevice *d = j.device())
                     d->clearFaults();
                 j.click(QStringLiteral("unknownValueReadAgain"));
                 besideGotNothing(j);
             },
             .holdsEach = holdingKnown(false, true)},
            {.what = "Jump bound to A again, answered", .act = bind, .holdsEach = holdingKnown(true, true)},
            reopenedKnown(true),
        }});
        timedOutRows.append({"macro bound: " + what + " and its read-back never answered, reopened", heldAndKnown, {
            pluggedBeside,
            unanswered,
            {.what = "home, the macros again, the controller answering again",
             .act = [reopenFromHome](Journey &j) {
                 if (EmulatedDevice *d = j.device())
                     d->clearFaults();
                 reopenFromHome(j);
             },
             .holdsEach = holdingKnown(false, true)},
        }});
    }
    // The bound Jump's table rewritten (renamed Hop, deleted) and refused:
    // the table itself, or its save after the controller took the table (and
    // this computer's cache followed it); answered on time, or late with the
    // tab left at once. The controller keeps Jump, and so do the tab and the
    // cache.
    const QList<JourneyView> kept{macroOfA, macroNames, cachedMacros(m)};
    const QList<JourneyValue> jumpKept{"Jump", "Jump", "Jump"};
    const auto refusedThen = [](quint32 kind, int lateMs, std::function<void(Journey &)> act,
                                std::function<void(Journey &)> leave) {
        return [=](Journey &j) {
            j.fail(kind, 1, Fault::Refuse, lateMs);
            act(j);
            if (leave)
                leave(j);
        };
    };
    struct Rewrite {
        QString what;
        std::function<void(Journey &)> act;
    };
    const QList<Rewrite> rewrites{{"renamed Hop", renameJump(QStringLiteral("Hop"))},
                                  {"deleted", deleteJump}};
    QList<JourneyRow> refusedRewrites;
    for (const Rewrite &r : rewrites)
        refusedRewrites.append({"macro " + r.what + " while bound, refused: its table, then its save", kept, {
            {.what = "Jump bound to A", .act = bind, .holdsEach = jumpKept},
            {.what = "Jump " + r.what + ", the table refused", .act = refusedThen(m.tableKind, 0, r.act, {}),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = jumpKept, .toldOnce = true,
             .faultsMet = {m.tableKind}},
            {.what = "Jump " + r.what + ", the table's save refused", .act = refusedThen(m.saveKind, 0, r.act, {}),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = jumpKept, .toldOnce = true,
             .faultsMet = {m.saveKind}},
            {.what = "back, the macros again", .act = [reopen](Journey &j) { j.back(); j.idle(); reopen(j); },
             .holdsEach = jumpKept},
        }});
    const QList<std::tuple<Rewrite, QString, std::function<void(Journey &)>, bool>> leftWhileOut{
        {rewrites.at(0), "back", back, false},
        {rewrites.at(1), "home", home, true},
    };
    for (const auto &[r, left, leave, atHome] : leftWhileOut)
        refusedRewrites.append({"macro " + r.what + " while bound: " + left + ", its table's save refused late", kept, {
            {.what = "Jump bound to A", .act = bind, .holdsEach = jumpKept},
            {.what = "Jump " + r.what + ", the table's save refused late; " + left + " at once",
             .act = refusedThen(m.saveKind, lateMs, r.act, leave), .outcome = JourneyOutcome::ToldFailure,
             .holdsEach = jumpKept, .toldOnce = true, .faultsMet = {m.saveKind}},
            {.what = "the macros again, A picked",
             .act = atHome ? std::function<void(Journey &)>(reopenAtHome) : reopenFromHome, .holdsEach = jumpKept},
        }});
    return QList<JourneyRow>{
        {"macro bound: change, leave, reopen", {macroOfA}, {
            {.what = "Jump bound to A", .act = bind, .holds = "Jump"},
            {.what = "back to the profiles", .act = [](Journey &j) { j.back(); }, .holds = "Jump"},
            {.what = "the macros again, A picked", .act = reopen, .holds = "Jump"},
        }},
        {"macro bound: two quick binds, both refused", {macroOfA}, {
            {.what = "Jump bound to A twice, every write refused",
             .act = failing(Fault::Refuse, 2,
                            [bind](Journey &j) {
                                bind(j);
                                bind(j);
                            }),
             .outcome = JourneyOutcome::ToldFailure, .holds = "none"},
        }},
        {"macro bound: refused, then accepted", {macroOfA}, {
            {.what = "Jump bound to A, refused", .act = failing(Fault::Refuse, 1, bind),
             .outcome = JourneyOutcome::ToldFailure, .holds = "none"},
            {.what = "Jump bound to A again", .act = bind, .holds = "Jump"},
        }},
        {"macro bound: unplugged before the answer", {macroOfA}, {
            {.what = "Jump bound to A, the controller leaves as the write arrives",
             .act = failing(Fault::Unplug, 1, bind), .outcome = JourneyOutcome::Settled, .holds = "none"},
        }},
        {"macro renamed while bound", {macroOfA, macroNames}, {
            {.what = "Jump bound to A", .act = bind, .holdsEach = {"Jump", "Jump"}},
            {.what = "renamed Hop", .act = renameJump(QStringLiteral("Hop")), .holdsEach = {"Hop", "Hop"}},
            {.what = "back, the macros again", .act = [reopen](Journey &j) { j.back(); j.idle(); reopen(j); },
             .holdsEach = {"Hop", "Hop"}},
        }},
        {"macro unbound", {macroOfA, macroNames}, {
            {.what = "Jump bound to A", .act = bind, .holdsEach = {"Jump", "Jump"}},
            {.what = "Jump taken off A", .act = jumpMenu(QStringLiteral("移除")), .holdsEach = {"none", "Jump"}},
            {.what = "back, the macros again", .act = [reopen](Journey &j) { j.back(); j.idle(); reopen(j); },
             .holdsEach = {"none", "Jump"}},
        }},
        {"macro deleted", {macroOfA, macroNames}, {
            {.what = "Jump deleted", .act = jumpMenu(QStringLiteral("删除")), .holdsEach = {"none", ""}},
            {.what = "back, the macros again", .act = [reopen](Journey &j) { j.back(); j.idle(); reopen(j); },
             .holdsEach = {"none", ""}},
        }},
        {"macro bound: language switch", {macroOfA, markedTabView()}, {
            {.what = "Jump bound to A", .act = bind, .holdsEach = {"Jump", L(QStringLiteral("宏"))}},
            {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
             .holdsEach = {"Jump", "宏"}},
            {.what = "Jump taken off A, in Chinese", .act = jumpMenu(QStringLiteral("移除")),
             .holdsEach = {"none", "宏"}},
        }},
    } + outliving + timedOutRows + refusedRewrites;
}

