#pragma once

// The key-map journeys every keyboard family walks: key A of the keyboard's
// own profile given another job on the function page's key tab, and after
// each step what the page says A does, what the emulated keyboard holds for
// it and the stored profiles agree. A family says how its page is opened,
// how A is assigned, how its keyboard refuses or leaves a key write
// unanswered, and how the three views read A. The same description, with
// key B as a second setting, makes the rows of a key save that outlives its
// page (keyMapOutlivingRows).

#include "support/Journey.h"
#include "support/OutlivingJourneys.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "gamepad/views/FunctionTopView.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyboardFunctionPage.h"
#include "kit/KTextButtons.h"
#include "kit/SelectTableView.h"

#include <gtest/gtest.h>

// On a key panel whose lists are shown one after the other (the SNorrow's,
// the Trevel's), for the key picked: `category` (and `entry` of it, where
// given) chosen, saved.
template <class Panel> void chooseOnKeyPanel(Journey &j, Panel *panel, qint64 category, const QString &entry)
{
    const auto pick = [panel](const QString &text) {
        const qsizetype row = panel->selectTb->datas.indexOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        panel->selectTb->clickHandle(int(row));
    };
    panel->showCategoryList();
    pick(KeyPanelRules::categoryTitle(category));
    if (!entry.isEmpty()) {
        panel->showEntryList();
        pick(entry);
    }
    j.click(static_cast<QWidget *>(panel->sureBtn));
}

// The same: `key` clicked on the key grid `keys`, `entry` chosen among the
// letters, saved.
template <class KeyGrid, class Panel>
void assignLetterOnKeyPanel(Journey &j, KeyGrid *keys, Panel *panel, KeyConfig key, const QString &entry)
{
    j.click(keys->buttonFor(key));
    chooseOnKeyPanel(j, panel, KeyType::alphanumericKeys, entry);
}

struct KeyMapJourney {
    // The keyboard's own profile shown on the function page, key tab (from
    // wherever the user is: the function page, the profile page, home).
    std::function<bool(Journey &)> openKeys;
    // A clicked on the key picture, `entry` chosen, Save pressed.
    std::function<void(Journey &, const QString &entry)> assignA;
    // The keyboard refuses key writes (an error answer) while `on`.
    std::function<void(Journey &, bool on)> refuseKeyWrites = {};
    std::function<KeyboardFunctionPage *(Journey &)> functionPage = {};
    JourneyView keyA;
    // The keyboard's A made to do B beside the program (another computer,
    // an earlier run), and why the row cannot pass yet, if it cannot.
    std::function<void(Journey &)> remapBeside = {};
    QString remapBesideDisabled = {};
    // Why leaving the function page and coming back cannot be walked yet.
    QString leaveReopenDisabled = {};

    // --- A key save that outlives its page (keyMapOutlivingRows) ---------
    // The keyboard's card and the button that leads to its profiles.
    DeviceType kind = DeviceType::Keyboard;
    Journey::CardButton button = Journey::CardButton::Configure;
    // The kind of request a key save begins with (the unplug rows leave it
    // unanswered), and how many of them one save sends (a block written in
    // chunks).
    quint32 keyWrite = 0;
    int requestsPerSave = 1;
    // Key B clicked, `entry` chosen, saved; what B does in the three views
    // (the second setting of the rows).
    std::function<void(Journey &, const QString &entry)> assignB = {};
    JourneyView keyB = {};
    // Back to the home page (none: back buttons until there).
    std::function<void(Journey &)> home = {};
    // Another tab of the function page that reads the keyboard shown (the
    // lighting), for the row of a save refused late.
    std::function<void(Journey &)> otherTab = {};
};

// What a 12-byte key entry (key code, mapping, mapping type: u32 each) at
// `offset` of a configuration block makes its key do, as the key picture
// names it: a letter for a key assignment, `own` for an empty entry.
inline JourneyValue keyEntryName(const QByteArray &block, qsizetype offset, const QString &own)
{
    const QByteArray entry = block.mid(offset, 12);
    ByteReader r(entry);
    r.u32();
    const quint32 mapping = r.u32();
    const quint32 type = r.u32();
    if (!r.ok())
        return std::nullopt;
    if (type == 0 && mapping == 0)
        return own;
    if (type == 1 && mapping >= 0x04 && mapping <= 0x1D)
        return QString(QChar(u'A' + int(mapping - 0x04)));
    return QStringLiteral("%1/0x%2").arg(type).arg(mapping, 0, 16);
}

// `block` with the key entry at `offset` assigning the key usage `usage`
// (B is 0x05): an assignment made beside the program.
inline QByteArray withKeyAssigned(QByteArray block, qsizetype offset, quint32 usage)
{
    ByteWriter w;
    w.u32(0);
    w.u32(usage);
    w.u32(1);
    return block.replace(offset, 12, w.result());
}

// The language switch on the key tab: the back button's text follows the
// language, the tab bar still marks the key tab.
inline void expectKeyTabIn(Journey &j, const KeyMapJourney &k, bool chinese)
{
    KeyboardFunctionPage *f = k.functionPage(j);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->topView->selected(), FunctionType::key);
    EXPECT_EQ(f->backBtn->accessibleName() == QStringLiteral("返回"), chinese);
}

inline QList<JourneyRow> keyMapJourneyRows(const KeyMapJourney &k)
{
    const QList<JourneyView> views{k.keyA};
    return {
        {"change, leave, reopen",
         views,
         {
             {.what = "A does B", .act = [k](Journey &j) { k.assignA(j, QStringLiteral("B")); }, .holds = "B"},
             {.what = "back to the profiles", .act = [](Journey &j) { j.back(); }, .holds = "B"},
             {.what = "open the keys again", .act = [k](Journey &j) { ASSERT_TRUE(k.openKeys(j)); }, .holds = "B"},
         },
         k.leaveReopenDisabled},
        {"two quick changes, both refused",
         views,
         {
             {.what = "A does B, then C, refused",
              .act =
                  [k](Journey &j) {
                      k.refuseKeyWrites(j, true);
                      k.assignA(j, QStringLiteral("B"));
                      j.scheduler().advance(1);
                      k.assignA(j, QStringLiteral("C"));
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = "A"},
         }},
        {"refused, then taken",
         views,
         {
             {.what = "A does B, refused",
              .act =
                  [k](Journey &j) {
                      k.refuseKeyWrites(j, true);
                      k.assignA(j, QStringLiteral("B"));
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = "A"},
             {.what = "A does C, taken",
              .act =
                  [k](Journey &j) {
                      k.refuseKeyWrites(j, false);
                      k.assignA(j, QStringLiteral("C"));
                  },
              .holds = "C"},
         }},
        {"unplugged before the answer",
         views,
         {
             {.what = "A does B, the keyboard leaves with the key write unanswered",
              .act =
                  [k](Journey &j) {
                      j.fail(k.keyWrite, 1, EmulatedDevice::RequestFault::Silent);
                      k.assignA(j, QStringLiteral("B"));
                      awaitWriteOut(j, k.keyWrite);
                      j.unplug();
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .faultsMet = {k.keyWrite}},
             {.what = "plugged again, the keys reopened",
              .act =
                  [k](Journey &j) {
                      j.device()->clearFaults();
                      j.replug();
                      j.idle();
                      ASSERT_TRUE(k.openKeys(j));
                  },
              .holds = "A"},
         }},
        {"language switch on the page",
         views,
         {
             {.what = "A does B", .act = [k](Journey &j) { k.assignA(j, QStringLiteral("B")); }, .holds = "B"},
             {.what = "switch to Chinese",
              .act =
                  [k](Journey &j) {
                      j.switchLanguage(QStringLiteral("zh-Hans"));
                      expectKeyTabIn(j, k, true);
                  },
              .holds = "B"},
             {.what = "switch back",
              .act =
                  [k](Journey &j) {
                      j.switchLanguage(QStringLiteral("en"));
                      expectKeyTabIn(j, k, false);
                  },
              .holds = "B"},
         }},
        {"remapped beside the program, then opened",
         views,
         {
             {.what = "the keyboard's A does B, the keys reopened",
              .act =
                  [k](Journey &j) {
                      k.remapBeside(j);
                      ASSERT_TRUE(k.openKeys(j));
                  },
              .holds = "B"},
         },
         k.remapBesideDisabled},
    };
}

// A key save that outlives its page, as OutlivingJourneys.h describes it:
// A given B, and key B given C as its second setting.
inline OutlivingJourney keyMapOutlivingJourney(const KeyMapJourney &k, QHash<OutlivingRow, QString> disabled = {})
{
    OutlivingJourney o{
        .name = QStringLiteral("key map"),
        .kind = k.kind,
        .first = {.view = k.keyA,
                  .start = QStringLiteral("A"),
                  .changed = QStringLiteral("B"),
                  .change = [k](Journey &j) { k.assignA(j, QStringLiteral("B")); },
                  .writeKind = k.keyWrite,
                  .requestsPerWrite = k.requestsPerSave},
        .reopen = [k](Journey &j) { ASSERT_TRUE(k.openKeys(j)); },
        .reopensFromHome = true,
        .home = k.home,
        .button = k.button,
        .otherTab = k.otherTab,
        .disabled = std::move(disabled),
    };
    if (k.assignB)
        o.second = OutlivingSetting{.view = k.keyB,
                                    .start = QStringLiteral("B"),
                                    .changed = QStringLiteral("C"),
                                    .change = [k](Journey &j) { k.assignB(j, QStringLiteral("C")); },
                                    .writeKind = k.keyWrite,
                                    .requestsPerWrite = k.requestsPerSave};
    return o;
}

// The key-map rows of a save that outlives its page: A given B while the
// keyboard answers late, then the page left, the carousel turned, key B
// given C, the language switched or the keyboard unplugged.
inline QList<JourneyRow> keyMapOutlivingRows(const KeyMapJourney &k, QHash<OutlivingRow, QString> disabled = {})
{
    return outlivingRows(keyMapOutlivingJourney(k, std::move(disabled)));
}

// A given B while the keyboard answers late, and meanwhile a keyboard
// beside (`besides`: its card, its key tab, its own key written) given its
// own change: each save ends on its own keyboard.
inline QList<JourneyRow> keyMapBesideRows(const KeyMapJourney &k, QList<OutlivingBeside> besides)
{
    OutlivingJourney o = keyMapOutlivingJourney(k);
    o.besides = std::move(besides);
    o.besideLateMs = keyboardBesideLateMs;
    return besideRows(o);
}
