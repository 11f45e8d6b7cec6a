#pragma once

// What the macro journeys of the keyboards share (the SNorrow and Tamsk
// keyboards on the SNorrow pages, the Pavlin keyboard on its own; `Page` is
// the function page, with a key picture `dwonView` and a left panel
// `leftView` holding the macro list): a macro's row acted on for key B,
// what B does as the key picture and as the emulated keyboard see it, and
// the rows of the journeys.

#include "support/FiledProfileJourneys.h"
#include "support/Journey.h"
#include "support/DrawnMessage.h"
#include "support/OutlivingJourneys.h"

#include "device/ByteReader.h"
#include "keyboard/KeyLayouts.h"
#include "macro/MacroDataManager.h"
#include "macro/MacroDataModel.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "kit/CreateNewConfigView.h"
#include "kit/KCustomAlertView.h"
#include "kit/FunctionBtnView.h"
#include "kit/KTextButtons.h"
#include "kit/KeyPictureButtons.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <algorithm>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

// A macro of two steps (A down, A up) that no key runs yet.
inline MacroDataModel unboundJourneyMacro(const QString &name)
{
    MacroDataModel m;
    m.name = name;
    m.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, 0x04, 0, QStringLiteral("A")},
                     {PavlinKeyStatusEnum::KeyUp, 0x04, 0, QStringLiteral("A")}};
    m.timeGap = QStringLiteral("30");
    m.countForloop = QStringLiteral("1");
    return m;
}

// Key B clicked on the key picture, then on the macro list `name`'s row
// the menu's `action` (0: bind for an unbound macro, remove for the bound).
template <class Page = SNorrowKBFunctionVC>
void macroJourneyActionOn(Journey &j, KeyConfig key, const QString &name, int action = 0)
{
    auto *f = j.pageAs<Page>();
    ASSERT_NE(f, nullptr);
    j.click(f->dwonView->buttonFor(key));
    auto *left = f->leftView;
    int row = -1;
    const QList<MacroDataModel> shown = left->macroTb->macroDatas();
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].name == name)
            row = i;
    ASSERT_GE(row, 0) << name.toStdString();
    left->handleMacroAction(row, action);
}

template <class Page = SNorrowKBFunctionVC>
void macroJourneyAction(Journey &j, const QString &name, int action = 0)
{
    macroJourneyActionOn<Page>(j, KeyConfig::k_B, name, action);
}

// The question on show ("确定删除？") answered with its confirm button.
inline void confirmJourneyAlert(Journey &j)
{
    KCustomAlertView *open = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (KCustomAlertView *a : top->findChildren<KCustomAlertView *>())
            if (a->isVisible())
                open = a;
    ASSERT_NE(open, nullptr);
    j.click(static_cast<QWidget *>(open->sureBtn));
}

// `name`'s row renamed `to` through its menu's naming dialog.
template <class Page = SNorrowKBFunctionVC>
void macroJourneyRename(Journey &j, const QString &name, const QString &to)
{
    macroJourneyAction<Page>(j, name, 1);
    CreateNewConfigView *dialog = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (CreateNewConfigView *d : top->findChildren<CreateNewConfigView *>())
            if (d->isVisible())
                dialog = d;
    ASSERT_NE(dialog, nullptr);
    dialog->inputTf->selectAll();
    QTest::keyClicks(dialog->inputTf, to);
    j.click(static_cast<QWidget *>(dialog->sureBtn));
}

// Whether the macro list of the page shown holds `name`.
template <class Page = SNorrowKBFunctionVC>
bool macroJourneyListed(Journey &j, const QString &name)
{
    auto *f = j.pageAs<Page>();
    if (!f)
        return false;
    const QList<MacroDataModel> shown = f->leftView->macroTb->macroDatas();
    return std::any_of(shown.begin(), shown.end(), [&name](const MacroDataModel &m) { return m.name == name; });
}

// Where the macro B runs lies, read from B's 12-byte entry (key, mapping,
// type 4 for a macro) of a configuration block: nothing for a block too
// short, an empty optional for a key that runs no macro.
inline std::optional<std::optional<quint32>> macroOfKey(const QByteArray &block, KeyLayoutTable layout, KeyConfig key)
{
    const qsizetype at = 40 + 12 * qsizetype(keyLayoutInfo(layout, key).mapIndex);
    const QByteArray entry = block.mid(at, 12);
    ByteReader r(entry);
    r.u32();
    const quint32 mapping = r.u32();
    const quint32 type = r.u32();
    if (!r.ok())
        return std::nullopt;
    return type == 4 ? std::optional(mapping) : std::nullopt;
}
inline std::optional<std::optional<quint32>> macroOfKeyB(const QByteArray &block, KeyLayoutTable layout)
{
    return macroOfKey(block, layout, KeyConfig::k_B);
}

// What `key` (named `own`) does on keyboard `k`, as its block and macro
// area hold it: the name of the macro it runs, else `own`.
// The same of a configuration block `block` over the macro area `area`.
inline JourneyValue macroJourneyKeyIn(const QByteArray &block, const QByteArray &area, KeyLayoutTable layout,
                                      KeyConfig key, const QString &own)
{
    const auto mapping = macroOfKey(block, layout, key);
    if (!mapping)
        return std::nullopt;
    if (!*mapping)
        return own;
    const auto m = SNorrowKBMacroManager::decodeMacroRecord(
        area.mid(qsizetype(**mapping), EmulatedSNorrowKeyboard::macroSlotSize), **mapping);
    return m ? m->name : QStringLiteral("(no macro in slot %1)").arg(**mapping);
}
inline JourneyValue macroJourneyKeyHeld(const EmulatedSNorrowKeyboard &k, KeyLayoutTable layout, KeyConfig key,
                                        const QString &own)
{
    return macroJourneyKeyIn(k.configBlock(), k.macroArea(), layout, key, own);
}

// What `key` (named `own`) does: the name of the macro it runs, else `own`.
inline JourneyView macroJourneyKey(KeyLayoutTable layout, KeyConfig key, const QString &own)
{
    return {
        .name = QStringLiteral("what %1 does").arg(own),
        .page = [key](Journey &j) -> JourneyValue {
            auto *f = j.pageAs<SNorrowKBFunctionVC>();
            if (!f || !f->dwonView->isVisible())
                return std::nullopt;
            return f->dwonView->tipFor(key).lower;
        },
        .device = [layout, key, own](Journey &j) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
            if (!k || !k->isPlugged())
                return std::nullopt;
            return macroJourneyKeyHeld(*k, layout, key, own);
        },
    };
}

// What B does: the name of the macro it runs, else "B".
inline JourneyView macroJourneyKeyB(KeyLayoutTable layout)
{
    return macroJourneyKey(layout, KeyConfig::k_B, QStringLiteral("B"));
}

// "Free" bound to B while the keyboard answers the record's write
// (`recordWrite`, two pieces: a 64-byte header and two 4-byte steps in
// 54-byte chunks) late, then the page left, the carousel turned, "Next"
// bound to C, the language switched or the keyboard unplugged: the binding
// belongs to the keyboard and runs to its end.
template <class Page>
OutlivingJourney macroOutlivingJourney(DeviceType kind, KeyLayoutTable layout, quint32 recordWrite,
                                       std::function<bool(Journey &)> openMacros)
{
    return {
        .name = QStringLiteral("macro"),
        .kind = kind,
        .first = {.view = macroJourneyKeyB(layout),
                  .start = QStringLiteral("B"),
                  .changed = QStringLiteral("Free"),
                  .change = [](Journey &j) { macroJourneyAction<Page>(j, QStringLiteral("Free")); },
                  .writeKind = recordWrite,
                  .requestsPerWrite = 2},
        .second = OutlivingSetting{.view = macroJourneyKey(layout, KeyConfig::k_C, QStringLiteral("C")),
                                   .start = QStringLiteral("C"),
                                   .changed = QStringLiteral("Next"),
                                   .change =
                                       [](Journey &j) {
                                           macroJourneyActionOn<Page>(j, KeyConfig::k_C, QStringLiteral("Next"));
                                       },
                                   .writeKind = recordWrite,
                                   .requestsPerWrite = 2},
        .reopen = [openMacros](Journey &j) { ASSERT_TRUE(openMacros(j)); },
        .reopensFromHome = true,
        .button = Journey::CardButton::Extra,
    };
}

// The macro journeys of key B: bound, unbound, shown again, another bound;
// bound, deleted, another bound; bound, renamed; bound with the keyboard
// refusing `macroWrite` (a request kind of the binding), then taken; bound,
// the keyboard unplugged before its answer; a language switch on the macro
// tab; with `renameWrite` (the request a rename's rewrite begins with),
// bound, renamed with that refused late and the page left at once (the
// refusal told once on the page shown, the keyboard's macro kept). The
// macros "Free" and "Next" are stored, unbound, at the start.
template <class Page>
QList<JourneyRow> macroJourneyRows(std::function<bool(Journey &)> openMacros, const JourneyView &keyB,
                                   quint32 macroWrite, quint32 renameWrite = 0)
{
    using Fault = EmulatedDevice::RequestFault;
    const auto on = [](const char *name) {
        return [name](Journey &j) { macroJourneyAction<Page>(j, QString::fromLatin1(name)); };
    };
    const auto reopen = [openMacros](Journey &j) { ASSERT_TRUE(openMacros(j)); };
    QList<JourneyRow> rows;
    if (renameWrite)
        rows.append({"bound, renamed, the rewrite refused after the page was left",
                     {keyB},
                     {
                         {.what = "Free on B", .act = on("Free"), .holds = "Free"},
                         {.what = "Free renamed Gone, refused late; back at once",
                          .act =
                              [renameWrite](Journey &j) {
                                  j.fail(renameWrite, 1, Fault::Refuse, 600);
                                  macroJourneyRename<Page>(j, QStringLiteral("Free"), QStringLiteral("Gone"));
                                  j.back();
                              },
                          .outcome = JourneyOutcome::ToldFailure,
                          .holds = "Free",
                          .toldOnce = true,
                          .faultsMet = {renameWrite}},
                         {.what = "the macros opened again", .act = reopen, .holds = "Free"},
                     }});
    return rows + QList<JourneyRow>{
        {"bound, unbound, the page shown again, another bound",
         {keyB},
         {
             {.what = "Free on B", .act = on("Free"), .holds = "Free"},
             {.what = "the profiles, the macros opened again", .act = reopen, .holds = "Free"},
             {.what = "Free taken off B", .act = on("Free"), .holds = "B"},
             {.what = "Next on B", .act = on("Next"), .holds = "Next"},
         }},
        {"bound, then deleted, another bound",
         {keyB},
         {
             {.what = "Free on B", .act = on("Free"), .holds = "Free"},
             {.what = "Free deleted",
              .act =
                  [](Journey &j) {
                      macroJourneyAction<Page>(j, QStringLiteral("Free"), 3);
                      confirmJourneyAlert(j);
                      j.idle();
                      EXPECT_FALSE(macroJourneyListed<Page>(j, QStringLiteral("Free")));
                  },
              .holds = "B"},
             {.what = "the profiles, the macros opened again",
              .act =
                  [openMacros](Journey &j) {
                      ASSERT_TRUE(openMacros(j));
                      EXPECT_FALSE(macroJourneyListed<Page>(j, QStringLiteral("Free")));
                  },
              .holds = "B"},
             {.what = "Next on B", .act = on("Next"), .holds = "Next"},
         }},
        {"bound, renamed, the page shown again",
         {keyB},
         {
             {.what = "Free on B", .act = on("Free"), .holds = "Free"},
             {.what = "Free renamed Gone",
              .act = [](Journey &j) { macroJourneyRename<Page>(j, QStringLiteral("Free"), QStringLiteral("Gone")); },
              .holds = "Gone"},
             {.what = "the profiles, the macros opened again", .act = reopen, .holds = "Gone"},
         }},
        {"bound, refused, then taken",
         {keyB},
         {
             {.what = "Free on B, the macro write refused",
              .act =
                  [macroWrite](Journey &j) {
                      j.fail(macroWrite, 1, Fault::Refuse);
                      macroJourneyAction<Page>(j, QStringLiteral("Free"));
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = "B"},
             {.what = "Free on B again, taken", .act = on("Free"), .holds = "Free"},
         }},
        {"bound, then unplugged before the answer",
         {keyB},
         {
             {.what = "Free on B, the keyboard leaves unanswered",
              .act =
                  [macroWrite](Journey &j) {
                      j.fail(macroWrite, 8, Fault::Silent);
                      macroJourneyAction<Page>(j, QStringLiteral("Free"));
                      j.scheduler().advance(1);
                      j.unplug();
                  },
              .outcome = JourneyOutcome::Settled},
             {.what = "plugged again, the macros reopened",
              .act =
                  [openMacros](Journey &j) {
                      j.device()->clearFaults();
                      j.replug();
                      j.idle();
                      ASSERT_TRUE(openMacros(j));
                  },
              .holds = "B"},
         }},
        {"language switch on the macro tab",
         {keyB},
         {
             {.what = "Free on B", .act = on("Free"), .holds = "Free"},
             {.what = "switch to Chinese",
              .act =
                  [](Journey &j) {
                      j.switchLanguage(QStringLiteral("zh-Hans"));
                      ASSERT_NE(j.pageAs<Page>(), nullptr);
                      EXPECT_EQ(j.pageAs<Page>()->topView->selected(), FunctionType::macro);
                  },
              .holds = "Free"},
             {.what = "switch back", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("en")); }, .holds = "Free"},
         }},
    };
}

// How long a keyboard of the SNorrow line waits for an answer, over how
// many sendings of a packet (the Tamsk writes an unanswered one again).
// What the macro tab's unknown note says is not known, as the window draws
// it: the key's macro, the macro's steps or its name; hidden.
inline JourneyView macroUnknownNoteSays()
{
    return {
        .name = QStringLiteral("what the unknown note says"),
        .page = [](Journey &j) -> JourneyValue {
            QWidget *note = j.find(QStringLiteral("unknownValueNote"));
            if (!note)
                return QStringLiteral("hidden");
            auto *text = note->findChild<QLabel *>();
            if (!text)
                return QStringLiteral("it has no text");
            if (const QString why = shownMessageNotDrawn(text); !why.isEmpty())
                return QStringLiteral("not drawn: ") + why;
            const std::pair<const char *, const char *> says[] = {
                {"键盘没有应答，无法得知此按键的宏", "the key's macro"},
                {"键盘没有应答，无法得知此宏的步骤", "the macro's steps"},
                {"键盘没有应答，无法得知此宏的名称", "the macro's name"},
            };
            for (const auto &[key, what] : says)
                if (text->text() == L(QString::fromUtf8(key)))
                    return QString::fromLatin1(what);
            return text->text();
        },
    };
}

struct MacroAnswerWait {
    int timeoutMs = SNorrowKBDataManager::answerTimeoutMs;
    int sends = 1;
};

// A macro bound to B (or taken off it) whose binding (0xA3) is answered only
// after its time-out: the keyboard may have taken it, so what B runs is read
// back (its entry, 0x02) and shown, told only when the keyboard did not take
// it. The binding and that read unanswered: told once, the macro tab says
// B's macro is unknown, and nothing is written until a read of it succeeds
// ("Read again", or the read a macro operation makes first). A rename of
// the bound macro (its slot erased, its record written again) whose erase
// is answered after its time-out: the slot, read back, shows the erase was
// taken, and the record goes on; its record's last piece answered late:
// the slot holds the new record. The erase and the read after it
// unanswered: told once, unknown until a read succeeds, another rename
// meanwhile held back (told); that read finds the old record, and the
// macro keeps its old name.
template <class Page>
QList<JourneyRow> macroTimeOutRows(std::function<bool(Journey &)> openMacros, const JourneyView &keyB,
                                   MacroAnswerWait wait = {})
{
    using Fault = EmulatedDevice::RequestFault;
    constexpr quint32 bindWrite = 0xA3;
    constexpr quint32 entryRead = 0x02;
    constexpr quint32 slotErase = 0x05;
    constexpr quint32 recordWrite = 0x06;
    constexpr quint32 slotRead = 0x07;
    const int late = wait.timeoutMs + 1000;
    const int sends = wait.sends;
    const auto bind = [](Journey &j) { macroJourneyAction<Page>(j, QStringLiteral("Free")); };
    // The binding's first sending met `fault`, answered late; those sent
    // again never taken.
    const auto bindAnswered = [bind, late, sends](Fault fault) {
        return [bind, late, sends, fault](Journey &j) {
            j.fail(bindWrite, 1, fault, late);
            j.thenFail(bindWrite, sends - 1, Fault::Silent);
            bind(j);
        };
    };
    // `name`'s row renamed `to` with the first sending of its `nth`
    // request of `kind` answered late, those sent again never taken.
    const auto renamedLate = [late, sends](quint32 kind, int nth, const char *name, const char *to) {
        return [late, sends, kind, nth, name, to](Journey &j) {
            if (nth > 1)
                j.fail(kind, nth - 1, Fault::Late, 0);
            j.thenFail(kind, 1, Fault::Late, late);
            j.thenFail(kind, sends - 1, Fault::Silent);
            macroJourneyRename<Page>(j, QString::fromLatin1(name), QString::fromLatin1(to));
        };
    };
    const auto unanswered = [sends](quint32 kind, std::function<void(Journey &)> act) {
        return [kind, sends, act](Journey &j) {
            j.fail(kind, sends, Fault::Silent);
            act(j);
        };
    };
    const auto reopen = [openMacros](Journey &j) { ASSERT_TRUE(openMacros(j)); };
    const auto readAgain = [](Journey &j) {
        QWidget *button = j.find(QStringLiteral("unknownValueReadAgain"));
        ASSERT_NE(button, nullptr);
        j.click(button);
    };
    const QList<JourneyView> views{keyB, unknownValueNote()};
    // The same, with what the note says it does not know.
    const QList<JourneyView> noteViews{keyB, unknownValueNote(), macroUnknownNoteSays()};
    const QString keyUnknown = QStringLiteral("the key's macro");
    const QString nameUnknown = QStringLiteral("the macro's name");
    const QString hidden = QStringLiteral("hidden");
    const QString shown = QStringLiteral("shown");
    const QString free = QStringLiteral("Free");
    const QString own = QStringLiteral("B");
    const QString gone = QStringLiteral("Gone");
    return {
        {"Free bound to B, the binding answered after its time-out", views, {
            {.what = "Free on B, answered late", .act = bindAnswered(Fault::Late), .holdsEach = {free, hidden},
             .faultsMet = {bindWrite}},
            {.what = "the macros opened again", .act = reopen, .holdsEach = {free, hidden}},
        }},
        {"Free bound to B, the binding refused after its time-out", views, {
            {.what = "Free on B, refused late", .act = bindAnswered(Fault::Refuse),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {own, hidden}, .toldOnce = true,
             .faultsMet = {bindWrite}},
            {.what = "the macros opened again", .act = reopen, .holdsEach = {own, hidden}},
            {.what = "Free on B, taken", .act = bind, .holdsEach = {free, hidden}},
        }},
        {"Free taken off B, answered after its time-out", views, {
            {.what = "Free on B", .act = bind, .holdsEach = {free, hidden}},
            {.what = "Free off B, answered late", .act = bindAnswered(Fault::Late), .holdsEach = {own, hidden},
             .faultsMet = {bindWrite}},
            {.what = "the macros opened again", .act = reopen, .holdsEach = {own, hidden}},
        }},
        {"Free bound to B, the binding and the read after it unanswered", noteViews, {
            {.what = "Free on B, the binding and the read unanswered",
             .act = unanswered(bindWrite, unanswered(entryRead, bind)), .outcome = JourneyOutcome::ToldFailure,
             .holdsEach = {own, shown, keyUnknown}, .toldOnce = true, .faultsMet = {bindWrite, entryRead}},
            {.what = "Free on B again, the read before it unanswered", .act = unanswered(entryRead, bind),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {own, shown, keyUnknown}, .toldOnce = true,
             .faultsMet = {entryRead}},
            {.what = "read again, unanswered once more", .act = unanswered(entryRead, readAgain),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {own, shown, keyUnknown}, .toldOnce = true,
             .faultsMet = {entryRead}},
            {.what = "read again, answered", .act = readAgain, .holdsEach = {own, hidden, hidden}},
            {.what = "Free on B", .act = bind, .holdsEach = {free, hidden, hidden}},
        }},
        {"Free on B renamed Gone, the slot's erase answered after its time-out", views, {
            {.what = "Free on B", .act = bind, .holdsEach = {free, hidden}},
            {.what = "Free renamed Gone, the erase answered late", .act = renamedLate(slotErase, 1, "Free", "Gone"),
             .holdsEach = {gone, hidden}, .faultsMet = {slotErase}},
            {.what = "the macros opened again", .act = reopen, .holdsEach = {gone, hidden}},
        }},
        {"Free on B renamed Gone, the record's last piece answered after its time-out", views, {
            {.what = "Free on B", .act = bind, .holdsEach = {free, hidden}},
            {.what = "Free renamed Gone, its last piece late", .act = renamedLate(recordWrite, 2, "Free", "Gone"),
             .holdsEach = {gone, hidden}, .faultsMet = {recordWrite}},
            {.what = "the macros opened again", .act = reopen, .holdsEach = {gone, hidden}},
        }},
        {"Free on B renamed Gone, the slot's erase and the read after it unanswered", noteViews, {
            {.what = "Free on B", .act = bind, .holdsEach = {free, hidden, hidden}},
            {.what = "Free renamed Gone, the erase and the read unanswered",
             .act = unanswered(slotErase, unanswered(slotRead, [](Journey &j) {
                 macroJourneyRename<Page>(j, QStringLiteral("Free"), QStringLiteral("Gone"));
             })),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {free, shown, nameUnknown}, .toldOnce = true,
             .faultsMet = {slotErase, slotRead}},
            {.what = "Gone renamed Again: held back",
             .act = [](Journey &j) { macroJourneyRename<Page>(j, QStringLiteral("Gone"), QStringLiteral("Again")); },
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {free, shown, nameUnknown}, .toldOnce = true},
            {.what = "read again, answered",
             .act =
                 [readAgain](Journey &j) {
                     readAgain(j);
                     EXPECT_TRUE(macroJourneyListed<Page>(j, QStringLiteral("Free")));
                     EXPECT_FALSE(macroJourneyListed<Page>(j, QStringLiteral("Gone")));
                 },
             .holdsEach = {free, hidden, hidden}},
            {.what = "the macros opened again", .act = reopen, .holdsEach = {free, hidden, hidden}},
        }},
    };
}

// "Free" (kept on the computer) bound to B on the macro tab as a setting
// filed with the keyboard's profile (FiledProfileJourneys.h): the filed
// profile's B runs the macro the keyboard holds where it names, and once a
// profile without macros is applied B is B again. `keyBIn` names what B
// does in a configuration block, over the keyboard's macros; `heldBlock`
// is the keyboard's block (none: no keyboard); `Profile` the family's
// profile record.
template <class Page = SNorrowKBFunctionVC, class Profile = KeyboardMappingInfo>
FiledProfileSetting macroFiledSetting(std::function<JourneyValue(Journey &, const QByteArray &)> keyBIn,
                                      std::function<std::optional<QByteArray>(Journey &)> heldBlock,
                                      std::function<std::optional<Profile>()> filed, quint32 recordWrite)
{
    return {
        .name = QStringLiteral("macro on B"),
        .tab = int(FunctionType::macro),
        .change = [](Journey &j) { macroJourneyAction<Page>(j, QStringLiteral("Free")); },
        .changed = QStringLiteral("Free"),
        .filed = [keyBIn, heldBlock, filed](Journey &j) -> JourneyValue {
            const std::optional<Profile> p = filed();
            if (!p || !heldBlock(j))
                return std::nullopt;
            return keyBIn(j, p->toBytes());
        },
        .held = [keyBIn, heldBlock](Journey &j) -> JourneyValue {
            const std::optional<QByteArray> block = heldBlock(j);
            return block ? keyBIn(j, *block) : std::nullopt;
        },
        .applied = QStringLiteral("B"),
        .writeKind = recordWrite,
    };
}

// The same on a keyboard of the SNorrow line (its macro area, `layout`).
inline FiledProfileSetting macroFiledSetting(KeyLayoutTable layout, std::function<std::optional<KeyboardMappingInfo>()> filed,
                                             quint32 recordWrite)
{
    return macroFiledSetting(
        [layout](Journey &j, const QByteArray &block) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
            if (!k)
                return std::nullopt;
            return macroJourneyKeyIn(block, k->macroArea(), layout, KeyConfig::k_B, QStringLiteral("B"));
        },
        [](Journey &j) -> std::optional<QByteArray> {
            auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
            if (!k || !k->isPlugged())
                return std::nullopt;
            return k->configBlock();
        },
        std::move(filed), recordWrite);
}

// --- A macro editor's save ending after its editor was closed ---------------------------
// (The keyboard, device 0, holds "Old" in its first slot and its page's
// macro list lists it; `Page` has the shared macro editor `macroCreateView`.)

// How many steps a macro has, as text.
inline JourneyValue macroJourneyStepsOf(const std::optional<MacroDataModel> &m)
{
    return m ? QString::number(m->pavlinDatas.size()) : QStringLiteral("(no macro)");
}

// The macro the keyboard at `index` holds in its first slot, by its steps.
inline JourneyValue macroJourneyFirstSlotSteps(Journey &j, int index)
{
    auto *k = j.deviceAs<EmulatedSNorrowKeyboard>(index);
    if (!k || !k->isPlugged())
        return std::nullopt;
    return macroJourneyStepsOf(
        SNorrowKBMacroManager::decodeMacroRecord(k->macroArea().mid(0, EmulatedSNorrowKeyboard::macroSlotSize), 0));
}

// "Old" (in the first keyboard's first slot) by its steps, as that keyboard
// and the store hold it.
inline const JourneyView macroJourneyOldSteps{
    .name = QStringLiteral("Old's steps"),
    .device = [](Journey &j) { return macroJourneyFirstSlotSteps(j, 0); },
    .stored = [](Journey &) -> JourneyValue {
        for (const MacroDataModel &m : MacroDataManager::shared().macros(MacroDeviceType::SNorrowPavlinKb))
            if (m.name == QStringLiteral("Old"))
                return macroJourneyStepsOf(m);
        return std::nullopt;
    },
};

// On the macro tab: "Old" opened in the macro editor from its row and given
// two more steps (B pressed and released).
template <typename Page>
void macroJourneyEditOld(Journey &j)
{
    Page *f = j.pageAs<Page>();
    ASSERT_NE(f, nullptr);
    const QList<MacroDataModel> listed = f->leftView->macroTb->macroDatas();
    const auto old = std::ranges::find_if(listed, [](const MacroDataModel &m) { return m.name == QStringLiteral("Old"); });
    ASSERT_NE(old, listed.end()) << "Old is not listed";
    f->leftView->macroRowClicked(true, int(old - listed.begin()), 0);
    j.idle();
    SNorrowMacroCreateView *editor = f->macroCreateView;
    ASSERT_TRUE(editor->isVisible()) << "the macro editor did not open";
    editor->items += QList<PavlinMacroKeyModel>{{PavlinKeyStatusEnum::KeyDown, 0x05, 0, QStringLiteral("B")},
                                                {PavlinKeyStatusEnum::KeyUp, 0x05, 0, QStringLiteral("B")}};
}

// The open editor's Save.
template <typename Page>
void macroJourneySaveEditor(Journey &j)
{
    Page *f = j.pageAs<Page>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->macroCreateView->isVisible()) << "the macro editor is not open";
    j.click(static_cast<QWidget *>(f->macroCreateView->saveButton));
}

// "Old" opened in the editor, given two more steps and saved, the slot's
// erase (`erase`, each of the `sendings` the keyboard's page makes of it)
// answered (or refused) `lateMs` late; meanwhile the user
// closes the editor with its back, the save running on. Old opened again and
// given two more steps: the first save's end leaves the editor the user
// reopened as it is (open, its six steps unsaved), and saved again the
// keyboard and the store hold the six. Refused: the store goes back to the
// two steps the keyboard kept, and the failure is told once, on the page
// shown.
template <typename Page>
QList<JourneyRow> macroEditorClosedWhileSavingRows(quint32 erase, int lateMs, int sendings)
{
    using Fault = EmulatedDevice::RequestFault;
    const JourneyView editorShows{
        .name = QStringLiteral("the macro editor"),
        .page = [](Journey &j) -> JourneyValue {
            Page *f = j.pageAs<Page>();
            if (!f)
                return std::nullopt;
            SNorrowMacroCreateView *editor = f->macroCreateView;
            return editor->isVisible() ? QStringLiteral("%1 steps").arg(editor->items.size()) : QStringLiteral("closed");
        },
    };
    // Saved with the erase meeting `fault` late, the editor closed by its
    // back while it is out, and `then` done.
    const auto savedThenClosed = [erase, lateMs, sendings](Fault fault, std::function<void(Journey &)> then) {
        return [erase, lateMs, sendings, fault, then](Journey &j) {
            j.fail(erase, sendings, fault, lateMs);
            const qint64 limit = std::exchange(j.idleLimitMs, 200);
            [&] {
                macroJourneyEditOld<Page>(j);
                macroJourneySaveEditor<Page>(j);
                ASSERT_LT(j.device(0)->requestFaultsLeft(erase), sendings) << "the erase is not out";
                Page *f = j.pageAs<Page>();
                ASSERT_NE(f, nullptr);
                j.click(static_cast<QWidget *>(f->macroCreateView->backBtn));
                ASSERT_FALSE(f->macroCreateView->isVisible()) << "the editor's back did not close it";
                if (then)
                    then(j);
            }();
            j.idleLimitMs = limit;
        };
    };
    return {
        {"the editor closed while its save waits, Old opened again", {macroJourneyOldSteps, editorShows}, {
            {.what = "Old given two steps and saved, the erase late; the editor closed, Old opened again and given two more",
             .act = savedThenClosed(Fault::Late, macroJourneyEditOld<Page>),
             .holdsEach = {QStringLiteral("4"), QStringLiteral("6 steps")},
             .faultsMet = {erase}},
            {.what = "saved again", .act = macroJourneySaveEditor<Page>,
             .holdsEach = {QStringLiteral("6"), QStringLiteral("closed")}},
        }},
        {"the editor closed while its save waits, the erase refused", {macroJourneyOldSteps, editorShows}, {
            {.what = "Old given two steps and saved, the erase refused late; the editor closed",
             .act = savedThenClosed(Fault::Refuse, {}),
             .outcome = JourneyOutcome::ToldFailure,
             .holdsEach = {QStringLiteral("2"), QStringLiteral("closed")},
             .toldOnce = true,
             .faultsMet = {erase}},
        }},
    };
}
