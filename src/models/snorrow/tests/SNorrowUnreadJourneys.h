#pragma once

// A keyboard page of the SNorrow line whose opening read failed knows
// nothing of what its keyboard holds, so it writes nothing over it: each
// control that writes the keyboard (or files its profile) is used once the
// read was refused, and nothing is written (the emulator's count of the
// requests that change what it holds stays 0), nothing stored changes and
// the page shows what it showed, with its notice offering "Read again";
// then "Read again" pressed, the read succeeds and the same control works.
//
// The family says how its profiles page is reached and what its keyboard
// holds; the rows are the profile page's controls. (The journeys of a page
// that reads first when a write is asked over a failed read, the Pavlin's
// and the Trevel's, are support/UnreadPageJourneys.h, whose count of the
// requests that change the device these take.)

#include "support/Journey.h"
#include "support/KeyMapJourneys.h"
#include "support/UnreadPageJourneys.h"

#include "models/snorrow/tests/SNorrowMacroJourneys.h"

#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "device/KeyboardMapping.h"
#include "keyboard/KeyboardStores.h"
#include "kit/BaseVC.h"
#include "kit/KCustomAlertView.h"
#include "kit/KTextButtons.h"
#include "kit/UnreadNotice.h"
#include "macro/MacroDataManager.h"
#include "platform/Localizer.h"

#include <QApplication>

struct UnreadProfilesPage {
    // From the home page: the keyboard's profiles page.
    std::function<void(Journey &)> open;
    KeyboardProfileStore &(*store)();
    // The request that reads the keyboard's block (the family's kind).
    quint32 readKind = 0x02;
};

// A control of the profiles page, and what the keyboard and the store hold
// once it worked (the keyboard's profile by name, the placeholder's as the
// page names it).
struct UnreadProfileControl {
    QString name;
    std::function<void(SNorrowKBConfigVC &)> use;
    QString held;
    QString stored;
    // The page on top once it worked (its object name; empty: the profiles).
    QString shown = {};
};

inline QString unreadProfileName(const KeyboardMappingInfo &p)
{
    if (p.flag != KeyboardMappingInfo::storedFlag)
        return L(QStringLiteral("空"));
    return GlobalTool::utf16BigEndianString(p.profileName).remove(QChar(0));
}

inline SNorrowKBConfigVC *unreadProfilesShown(Journey &j) { return qobject_cast<SNorrowKBConfigVC *>(j.page()); }

inline QList<JourneyView> unreadProfileViews(const UnreadProfilesPage &o)
{
    return {
        unreadDeviceWrites(),
        {.name = QStringLiteral("profiles stored"),
         .stored = [o](Journey &) -> JourneyValue {
             QStringList names;
             for (const KeyboardMappingInfo &p : o.store().loadConfigs())
                 names << unreadProfileName(p);
             return names.join(QLatin1Char(','));
         }},
        {.name = QStringLiteral("the keyboard's profile"),
         .page = [](Journey &j) -> JourneyValue {
             SNorrowKBConfigVC *p = unreadProfilesShown(j);
             if (!p || p->currentRows.isEmpty())
                 return std::nullopt;
             return unreadProfileName(p->currentRows.first());
         },
         .device = [](Journey &j) -> JourneyValue {
             auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
             if (!k)
                 return std::nullopt;
             const auto held = KeyboardMappingInfo::fromBytes(k->configBlock());
             return held ? JourneyValue(unreadProfileName(*held)) : std::nullopt;
         }},
        // The notice as drawn: its text's colour inside it in a grab of the
        // window (a notice laid out at no size draws nothing).
        {.name = QStringLiteral("the notice that the keyboard was not read"),
         .page = [](Journey &j) -> JourneyValue {
             SNorrowKBConfigVC *p = unreadProfilesShown(j);
             if (!p)
                 return std::nullopt;
             UnreadNotice *n = p->unreadNotice();
             if (!n->isVisible() || n->width() < 100 || n->height() < 20)
                 return QStringLiteral("hidden");
             const QImage shot = p->window()->grab().toImage();
             const QRect box(n->mapTo(p->window(), QPoint(0, 0)), n->size());
             int white = 0;
             for (int y = box.top(); y <= box.bottom() && y < shot.height(); ++y)
                 for (int x = box.left(); x <= box.right() && x < shot.width(); ++x)
                     white += QColor(shot.pixel(x, y)).lightness() > 200 ? 1 : 0;
             return white > 20 ? QStringLiteral("shown") : QStringLiteral("hidden");
         }},
        {.name = QStringLiteral("the page on top"),
         .page = [](Journey &j) -> JourneyValue {
             BaseVC *p = j.page();
             return p ? JourneyValue(p->objectName()) : std::nullopt;
         }},
    };
}

// The profile page's controls that write the keyboard or file its profile:
// the keyboard holds "Gaming", the store "Office".
inline QList<UnreadProfileControl> unreadProfileControls(const QString &functionPage)
{
    const auto confirm = [](SNorrowKBConfigVC &p) {
        QApplication::processEvents();
        if (auto *alert = p.findChild<KCustomAlertView *>())
            alert->confirmAction();
    };
    const QString blank = L(QStringLiteral("空"));
    return {
        {QStringLiteral("create"), [](SNorrowKBConfigVC &p) { p.createProfile(QStringLiteral("Work")); },
         QStringLiteral("Work"), QStringLiteral("Office,Gaming")},
        {QStringLiteral("use"), [](SNorrowKBConfigVC &p) { p.handleListMenu(0, 0); }, QStringLiteral("Office"),
         QStringLiteral("Gaming")},
        {QStringLiteral("remove"), [](SNorrowKBConfigVC &p) { p.handleCurrentMenu(2); }, blank,
         QStringLiteral("Office,Gaming")},
        {QStringLiteral("delete"), [confirm](SNorrowKBConfigVC &p) {
             p.handleCurrentMenu(3);
             confirm(p);
         }, blank, QStringLiteral("Office")},
        {QStringLiteral("rename"), [](SNorrowKBConfigVC &p) { p.renameCurrent(QStringLiteral("Play")); },
         QStringLiteral("Play"), QStringLiteral("Office")},
        {QStringLiteral("copy"), [](SNorrowKBConfigVC &p) { p.handleCurrentMenu(1); }, QStringLiteral("Gaming"),
         QStringLiteral("Office,Gaming") + L(QStringLiteral("副本"))},
        {QStringLiteral("open"), [](SNorrowKBConfigVC &p) { p.handleCurrentTableClick(true, 0, {}, 0); },
         QStringLiteral("Gaming"), QStringLiteral("Office"), functionPage},
    };
}

// The rows: the read refused at the page's first show, or at a later one
// (the rows of the earlier read still shown).
inline QList<JourneyRow> unreadProfileRows(const UnreadProfilesPage &o, const QList<UnreadProfileControl> &controls)
{
    using Fault = EmulatedDevice::RequestFault;
    const QList<JourneyView> views = unreadProfileViews(o);
    QList<JourneyRow> rows;
    for (const bool shownBefore : {false, true}) {
        for (const UnreadProfileControl &c : controls) {
            const QString page = o.store == &KeyboardProfileStore::sTamsk ? QStringLiteral("STamskConfigVC")
                                                                          : QStringLiteral("SNorrowKBConfigVC");
            QList<JourneyStep> steps;
            if (shownBefore)
                steps.append({.what = "the profiles opened and read",
                              .act = [o](Journey &j) { o.open(j); },
                              .holdsEach = {QStringLiteral("0"), QStringLiteral("Office"), QStringLiteral("Gaming"),
                                            QStringLiteral("hidden"), page}});
            steps.append({.what = shownBefore ? "read again (as the page shows again), the read refused"
                                              : "the profiles opened, their read refused",
                          .act = [o, shownBefore](Journey &j) {
                              j.fail(o.readKind, 1, Fault::Refuse);
                              if (shownBefore)
                                  unreadProfilesShown(j)->readKeyboardConfig();
                              else
                                  o.open(j);
                          },
                          .outcome = JourneyOutcome::ToldFailure,
                          .holdsEach = {QStringLiteral("0"), QStringLiteral("Office"), QStringLiteral("Gaming"),
                                        QStringLiteral("shown"), page},
                          .faultsMet = {o.readKind}});
            steps.append({.what = c.name + QStringLiteral(" used: nothing written, nothing stored"),
                          .act = [c](Journey &j) {
                              SNorrowKBConfigVC *p = unreadProfilesShown(j);
                              ASSERT_NE(p, nullptr);
                              c.use(*p);
                          },
                          .holdsEach = {QStringLiteral("0"), QStringLiteral("Office"), QStringLiteral("Gaming"),
                                        QStringLiteral("shown"), page}});
            steps.append({.what = "\"Read again\" pressed, the read answered",
                          .act = [](Journey &j) {
                              SNorrowKBConfigVC *p = unreadProfilesShown(j);
                              ASSERT_NE(p, nullptr);
                              ASSERT_TRUE(p->unreadNotice()->isVisible());
                              j.click(p->unreadNotice()->readAgainButton());
                          },
                          .holdsEach = {QStringLiteral("0"), QStringLiteral("Office"), QStringLiteral("Gaming"),
                                        QStringLiteral("hidden"), page}});
            steps.append({.what = c.name + QStringLiteral(" used again: it works"),
                          .act = [c](Journey &j) {
                              SNorrowKBConfigVC *p = unreadProfilesShown(j);
                              ASSERT_NE(p, nullptr);
                              c.use(*p);
                          },
                          .holdsEach = {std::nullopt, c.stored, c.held, std::nullopt,
                                        c.shown.isEmpty() ? page : c.shown}});
            rows.append({(shownBefore ? QStringLiteral("read again refused, then ") : QStringLiteral("opening read refused, then ")) + c.name,
                         views, steps});
        }
    }
    return rows;
}

// --- The function page's macros ------------------------------------------

// What `key` (named `own`) does as the keyboard holds it: the macro it runs
// by name, else `own`.
inline JourneyView unreadKeyHeld(KeyLayoutTable layout, KeyConfig key, const QString &own)
{
    return {
        .name = QStringLiteral("what %1 does on the keyboard").arg(own),
        .device = [layout, key, own](Journey &j) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
            if (!k || !k->isPlugged())
                return std::nullopt;
            return macroJourneyKeyHeld(*k, layout, key, own);
        },
    };
}

struct UnreadMacroFamily {
    KeyLayoutTable layout;
    MacroDeviceType store;
    // A profile of the family named `name`.
    std::function<KeyboardMappingInfo(const QString &name)> profile;
    // Plugs the keyboard (the journey's device 0).
    std::function<void(Journey &)> plug;
    // From wherever the user is: the keyboard's own profile's macro tab.
    std::function<bool(Journey &)> openMacros;
    quint32 recordRead = 0x07;
};

// Key C runs the macro "Old" from slot 0; the store on this computer knows
// only "Free" and "Next", neither bound. The function page's read of C's
// macro refused: binding Free to B writes nothing (the store counts slot 0
// free, but the keyboard runs it); once read again, Free goes into a slot
// of its own and C still runs Old.
inline QList<JourneyRow> unreadMacroRows(const UnreadMacroFamily &f)
{
    using Fault = EmulatedDevice::RequestFault;
    const JourneyView stored{
        .name = QStringLiteral("macros stored (* bound)"),
        .stored = [f](Journey &) -> JourneyValue {
            QStringList names;
            for (const MacroDataModel &m : MacroDataManager::shared().macros(f.store))
                names << m.name + (m.isOpen ? QStringLiteral("*") : QString());
            names.sort();
            return names.join(QLatin1Char(','));
        },
    };
    const JourneyView written = unreadDeviceWrites();
    const QList<JourneyView> views{unreadKeyHeld(f.layout, KeyConfig::k_B, QStringLiteral("B")),
                                   unreadKeyHeld(f.layout, KeyConfig::k_C, QStringLiteral("C")), stored, written};
    const auto bindFree = [](Journey &j) { macroJourneyAction<SNorrowKBFunctionVC>(j, QStringLiteral("Free")); };
    return {{QStringLiteral("the macro read refused, then a macro bound"), views, {
        {.what = "the macro tab opened, the read of C's macro refused",
         .act = [f](Journey &j) {
             j.fail(f.recordRead, 1, Fault::Refuse);
             ASSERT_TRUE(f.openMacros(j));
         },
         .outcome = JourneyOutcome::ToldFailure,
         .holdsEach = {QStringLiteral("B"), QStringLiteral("Old"), QStringLiteral("Free,Next"), QStringLiteral("0")},
         .faultsMet = {f.recordRead}},
        {.what = "Free bound to B: nothing written", .act = bindFree,
         .holdsEach = {QStringLiteral("B"), QStringLiteral("Old"), QStringLiteral("Free,Next"), QStringLiteral("0")}},
        {.what = "\"Read again\" pressed, the macros read",
         .act = [](Journey &j) {
             auto *page = j.pageAs<SNorrowKBFunctionVC>();
             ASSERT_NE(page, nullptr);
             ASSERT_TRUE(page->unreadNotice()->isVisible());
             j.click(page->unreadNotice()->readAgainButton());
         },
         .holdsEach = {QStringLiteral("B"), QStringLiteral("Old"), QStringLiteral("Free,Next,Old*"), QStringLiteral("0")}},
        {.what = "Free bound to B: in a slot of its own", .act = bindFree,
         .holdsEach = {QStringLiteral("Free"), QStringLiteral("Old"), QStringLiteral("Free*,Next,Old*"), std::nullopt}},
    }}};
}

// How a row of unreadMacroRows starts: the macros stored, the keyboard
// plugged holding "Home" with C running Old from slot 0, home shown.
inline JourneyStart unreadMacroStart(const UnreadMacroFamily &f)
{
    return [f](Journey &j) {
        MacroDataManager::shared().saveMacros(
            {unboundJourneyMacro(QStringLiteral("Free")), unboundJourneyMacro(QStringLiteral("Next"))}, f.store);
        f.plug(j);
        auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
        ASSERT_NE(k, nullptr);
        KeyboardMappingInfo home = f.profile(QStringLiteral("Home"));
        const auto at = std::size_t(keyLayoutInfo(f.layout, KeyConfig::k_C).mapIndex);
        home.keyboardMappings[at] = KeyboardMapping{quint32(KeyConfig::k_C), 0, SNorrowKBMacroManager::mappingMacro};
        k->setConfigBlock(home.toBytes());
        MacroDataModel old = unboundJourneyMacro(QStringLiteral("Old"));
        old.isOpen = true;
        old.mapping = 0;
        k->setMacroSlot(0, SNorrowKBMacroManager::encodeMacroRecord(old));
    };
}

// --- A refused write --------------------------------------------------------

// The profile page's writes refused by the keyboard (create, use, remove,
// delete: its first chunk; rename: its name field), alone or with the read
// after it refused too: the refusal is told once (not the read's failure
// after it), and the page shows what the keyboard holds -- read again, or
// when that read failed, the rows as they were before, with the notice.
inline QList<JourneyRow> refusedProfileRows(const UnreadProfilesPage &o, const QList<UnreadProfileControl> &controls)
{
    using Fault = EmulatedDevice::RequestFault;
    const QList<JourneyView> views = unreadProfileViews(o);
    const QString page = o.store == &KeyboardProfileStore::sTamsk ? QStringLiteral("STamskConfigVC")
                                                                  : QStringLiteral("SNorrowKBConfigVC");
    QList<JourneyRow> rows;
    for (const bool readRefused : {false, true}) {
        for (const UnreadProfileControl &c : controls) {
            if (c.name == QLatin1String("copy") || c.name == QLatin1String("open"))
                continue; // nothing written
            const quint32 write = c.name == QLatin1String("rename") ? 0xA4 : 0x01;
            QList<quint32> met{write};
            if (readRefused)
                met.append(o.readKind);
            rows.append({c.name + (readRefused ? QStringLiteral(" refused, the read after it refused too")
                                               : QStringLiteral(" refused")),
                         views,
                         {
                             {.what = "the profiles opened and read",
                              .act = [o](Journey &j) { o.open(j); },
                              .holdsEach = {QStringLiteral("0"), QStringLiteral("Office"), QStringLiteral("Gaming"),
                                            QStringLiteral("hidden"), page}},
                             {.what = c.name + QStringLiteral(" used, the keyboard refusing it"),
                              .act = [o, c, write, readRefused](Journey &j) {
                                  j.fail(write, 1, Fault::Refuse);
                                  if (readRefused)
                                      j.fail(o.readKind, 1, Fault::Refuse);
                                  SNorrowKBConfigVC *p = unreadProfilesShown(j);
                                  ASSERT_NE(p, nullptr);
                                  c.use(*p);
                              },
                              .outcome = JourneyOutcome::ToldFailure,
                              .holdsEach = {std::nullopt, QStringLiteral("Office"), QStringLiteral("Gaming"),
                                            readRefused ? QStringLiteral("shown") : QStringLiteral("hidden"), page},
                              .toldOnce = true,
                              .faultsMet = met},
                         }});
        }
    }
    return rows;
}

// A profile write (create, use, remove) that fails part way -- its first,
// a middle or its last chunk refused after the chunks before it were
// taken -- leaves the keyboard holding the block it held before (`held`):
// it is written back, then read, and the refusal is told once.
inline QList<JourneyRow> partWrittenProfileRows(const UnreadProfilesPage &o, const QByteArray &held,
                                                const QList<UnreadProfileControl> &controls)
{
    using Fault = EmulatedDevice::RequestFault;
    constexpr int chunks = (1532 + 53) / 54;
    const JourneyView block{
        .name = QStringLiteral("the keyboard's block"),
        .device = [held](Journey &j) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
            if (!k)
                return std::nullopt;
            return k->configBlock() == held ? QStringLiteral("as held before") : QStringLiteral("changed");
        },
    };
    QList<JourneyView> views = unreadProfileViews(o);
    views.removeFirst(); // every chunk is a request that changes it
    views.append(block);
    const QString page = o.store == &KeyboardProfileStore::sTamsk ? QStringLiteral("STamskConfigVC")
                                                                  : QStringLiteral("SNorrowKBConfigVC");
    QList<JourneyRow> rows;
    for (const int at : {1, chunks / 2, chunks}) {
        for (const UnreadProfileControl &c : controls) {
            if (c.name != QLatin1String("create") && c.name != QLatin1String("use") && c.name != QLatin1String("remove"))
                continue;
            rows.append({c.name + QStringLiteral(" refused at chunk %1 of %2").arg(at).arg(chunks), views, {
                {.what = "the profiles opened and read", .act = [o](Journey &j) { o.open(j); },
                 .holdsEach = {QStringLiteral("Office"), QStringLiteral("Gaming"), QStringLiteral("hidden"), page,
                               QStringLiteral("as held before")}},
                {.what = c.name + QStringLiteral(" used, the keyboard refusing a chunk part way"),
                 .act = [c, at](Journey &j) {
                     if (at > 1)
                         j.fail(0x01, at - 1, Fault::Late, 0);
                     j.thenFail(0x01, 1, Fault::Refuse);
                     SNorrowKBConfigVC *p = unreadProfilesShown(j);
                     ASSERT_NE(p, nullptr);
                     c.use(*p);
                 },
                 .outcome = JourneyOutcome::ToldFailure,
                 .holdsEach = {QStringLiteral("Office"), QStringLiteral("Gaming"), QStringLiteral("hidden"), page,
                               QStringLiteral("as held before")},
                 .toldOnce = true,
                 .faultsMet = {0x01}},
            }});
        }
    }
    return rows;
}

// --- The function page's keys and lights --------------------------------------

struct UnreadFunctionFamily {
    // From wherever the user is: the keyboard's own profile on `tab`.
    std::function<bool(Journey &, FunctionType tab)> openTab;
    std::function<void(Journey &, const QString &entry)> assignA;
    // The entry of A in the keyboard's block.
    qsizetype keyA;
    quint32 accessoryRead = 0x11;
};

// The function page's opening read (the accessory keys) refused: Save on
// the key tab and the light tab's effect list write nothing and take no
// input; once read again, A given B is written.
inline QList<JourneyRow> unreadFunctionRows(const UnreadFunctionFamily &f)
{
    using Fault = EmulatedDevice::RequestFault;
    const qsizetype keyA = f.keyA;
    const JourneyView aKey{
        .name = QStringLiteral("what A does on the keyboard"),
        .device = [keyA](Journey &j) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
            if (!k || !k->isPlugged())
                return std::nullopt;
            return keyEntryName(k->configBlock(), keyA, QStringLiteral("A"));
        },
    };
    const JourneyView written = unreadDeviceWrites();
    const auto page = [](Journey &j) { return j.pageAs<SNorrowKBFunctionVC>(); };
    return {{QStringLiteral("the accessory read refused, then keys and lights used"), {aKey, written}, {
        {.what = "the key tab opened, the page's accessory read refused",
         .act = [f](Journey &j) {
             // (The profiles read the accessory block before they open the
             // page: that read is answered.)
             j.fail(f.accessoryRead, (EmulatedSNorrowKeyboard::quorlBlockSize + 53) / 54, Fault::Late, 0);
             j.thenFail(f.accessoryRead, 1, Fault::Refuse);
             ASSERT_TRUE(f.openTab(j, FunctionType::key));
         },
         .outcome = JourneyOutcome::ToldFailure,
         .holdsEach = {QStringLiteral("A"), QStringLiteral("0")},
         .faultsMet = {f.accessoryRead}},
        {.what = "A clicked, Save pressed: nothing written", .act = [page](Journey &j) {
             SNorrowKBFunctionVC *p = page(j);
             ASSERT_NE(p, nullptr);
             j.click(p->dwonView->buttonFor(KeyConfig::k_A));
             EXPECT_FALSE(p->leftView->isEnabled());
             p->leftView->saveKeyAssignment();
         }, .holdsEach = {QStringLiteral("A"), QStringLiteral("0")}},
        {.what = "the light tab, its effect list clicked: it does not open", .act = [page](Journey &j) {
             SNorrowKBFunctionVC *p = page(j);
             ASSERT_NE(p, nullptr);
             j.click(p->topView->button(FunctionType::light));
             j.idle();
             KeyboardLightEffectView *effects = p->lightView->lightView();
             ASSERT_NE(effects, nullptr);
             j.click(static_cast<QWidget *>(effects->effectRow()->selectBtn));
             EXPECT_FALSE(effects->effectList()->isVisible());
             EXPECT_TRUE(p->unreadNotice()->isVisible()) << "the notice is not shown over the light tab";
         }, .holdsEach = {QStringLiteral("A"), QStringLiteral("0")}},
        {.what = "\"Read again\", the key tab, A given B", .act = [f, page](Journey &j) {
             SNorrowKBFunctionVC *p = page(j);
             ASSERT_NE(p, nullptr);
             j.click(p->topView->button(FunctionType::key));
             j.idle();
             ASSERT_TRUE(p->unreadNotice()->isVisible());
             j.click(p->unreadNotice()->readAgainButton());
             j.idle();
             ASSERT_TRUE(p->knowsKeyboard());
             j.click(p->topView->button(FunctionType::key));
             j.idle();
             f.assignA(j, QStringLiteral("B"));
         }, .holdsEach = {QStringLiteral("B"), std::nullopt}},
    }}};
}
