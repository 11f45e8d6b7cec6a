// The Pavlin keyboard with a SNorrow plugged beside it: two changes made on
// the Pavlin's page, the first answered late and the second waiting behind
// it, while the user turns the carousel to the SNorrow, opens its page or
// unplugs the Pavlin. Each change goes to the Pavlin it was made on or fails
// as its loss: the SNorrow receives no request that changes what it holds,
// and what is told is true. The configuration check after a key save reads
// the Pavlin the save went to, and never covers another page.

#include "models/snorrow/tests/SNorrowJourneySteps.h"
#include "models/snorrow/tests/SNorrowMacroJourneys.h"
#include "models/pavlin_keyboard/tests/PavlinJourneySteps.h"

#include "keyboard/KeyboardStores.h"
#include "keyboard/views/SegmentedSlider.h"
#include "kit/KOpenConfigView.h"
#include "macro/MacroDataManager.h"

#include <QApplication>
#include <QTest>

namespace {

using Fault = EmulatedDevice::RequestFault;

constexpr int pvBesideLateMs = 2800; // inside the 3 s a keyboard's request waits
constexpr int pvBesideIndex = 1;     // the SNorrow: plugged after the Pavlin

EmulatedSNorrowKeyboard *pvBesideSNorrow(Journey &j) { return j.deviceAs<EmulatedSNorrowKeyboard>(pvBesideIndex); }

// The Pavlin holds "Home", the SNorrow beside it holds its "Home" with its
// configuration switched off (a check reading it would ask for the
// configuration key); the Pavlin's `tab` opened from its card.
JourneyStart pvBesideStart(FunctionType tab)
{
    return [tab](Journey &j) {
        KeyboardProfileStore::pavlin().saveConfigs({});
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        MacroDataManager::shared().saveMacros(
            {unboundJourneyMacro(QStringLiteral("Free")), unboundJourneyMacro(QStringLiteral("Next"))},
            MacroDeviceType::PavlinKb);
        ASSERT_NE(j.plug(QStringLiteral("pavlin-keyboard")), nullptr);
        pvJourneyKeyboard(j)->setConfigBlock(pvJourneyHomeBlock());
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        KeyboardMappingInfo held = *KeyboardMappingInfo::fromBytes(snJourneyHomeBlock());
        held.enable = 0;
        pvBesideSNorrow(j)->setConfigBlock(held.toBytes());
        pvBesideSNorrow(j)->clearRecorded();
        j.idle();
        ASSERT_TRUE(pvJourneyOpenTab(j, tab));
    };
}

// What the SNorrow was sent that changes what it holds.
JourneyView pvBesideUntouched()
{
    return {
        .name = QStringLiteral("requests that change the SNorrow"),
        .device = [](Journey &j) -> JourneyValue {
            EmulatedSNorrowKeyboard *k = pvBesideSNorrow(j);
            return k ? std::optional(QString::number(k->stateChangingRequests())) : std::nullopt;
        },
    };
}

// What the Pavlin holds of one setting (its block read, whatever the page
// shows: the page is compared once reopened).
JourneyView pvBesideHeld(const QString &name, std::function<JourneyValue(const QByteArray &)> of)
{
    return {
        .name = name,
        .device = [of](Journey &j) -> JourneyValue {
            EmulatedPavlinFlashKeyboard *k = pvJourneyKeyboard(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            return of(k->configBlock());
        },
    };
}

// What `key` does on the Pavlin: the name of the macro it runs (its record
// in the macro flash), else its own name.
JourneyView pvBesideMacroOn(KeyConfig key, const QString &own)
{
    return {
        .name = own + QStringLiteral(" on the Pavlin"),
        .device = [key, own](Journey &j) { return pvJourneyMacroOn(j, key, own); },
    };
}

// The volume level at its place in a profile block.
JourneyValue pvBesideVolumeOf(const QByteArray &block)
{
    if (block.size() <= qsizetype(KeyboardLeftPanel::volumeOffset))
        return std::nullopt;
    return QString::number(quint8(block.at(KeyboardLeftPanel::volumeOffset)));
}

// The volume slider of the Pavlin's page stepped up once.
void pvBesideVolumeUp(Journey &j)
{
    PavlinFunctionVC *f = pvJourneyPage(j);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->leftView->slider->isVisible());
    f->leftView->slider->setFocus();
    QTest::keyClick(f->leftView->slider, Qt::Key_Right);
}

// Two changes of one kind on the Pavlin's page: the first's request answered
// late, the second asked for while it is out (it waits behind it).
struct PvBesidePair {
    QString name;
    FunctionType tab;
    quint32 writeKind;
    // How many requests of `writeKind` the first change sends (a light
    // record follows its effect switch).
    int firstRequests = 1;
    std::function<void(Journey &)> first;
    std::function<void(Journey &)> second;
    QList<JourneyView> views;
    QList<JourneyValue> start;
    QList<JourneyValue> changed;
};

QList<PvBesidePair> pvBesidePairs()
{
    const auto keyEntry = [](KeyConfig key, const QString &own) {
        return [key, own](const QByteArray &block) { return keyEntryName(block, pvJourneyKeyEntry(key), own); };
    };
    const auto effect = [](const QByteArray &block) -> JourneyValue {
        constexpr qsizetype effectAt = 1482;
        return block.size() > effectAt ? std::optional(QString::number(quint8(block.at(effectAt)))) : std::nullopt;
    };
    return {
        {.name = QStringLiteral("key saves"),
         .tab = FunctionType::key,
         .writeKind = 0xA0,
         .first = [](Journey &j) { pvJourneyAssignA(j, QStringLiteral("B")); },
         .second = [](Journey &j) { pvJourneyAssign(j, KeyConfig::k_B, QStringLiteral("C")); },
         .views = {pvBesideHeld(QStringLiteral("A on the Pavlin"), keyEntry(KeyConfig::k_A, QStringLiteral("A"))),
                   pvBesideHeld(QStringLiteral("B on the Pavlin"), keyEntry(KeyConfig::k_B, QStringLiteral("B")))},
         .start = {QStringLiteral("A"), QStringLiteral("B")},
         .changed = {QStringLiteral("B"), QStringLiteral("C")}},
        {.name = QStringLiteral("light records"),
         .tab = FunctionType::light,
         .writeKind = 0xA6,
         .first = [](Journey &j) { chooseJourneyEffect(j, pvJourneyEffects(j), 6); },
         .second = [](Journey &j) { chooseJourneyEffect(j, pvJourneyEffects(j), 7); },
         .views = {pvBesideHeld(QStringLiteral("the Pavlin's effect"), effect)},
         .start = {QStringLiteral("3")},
         .changed = {QStringLiteral("7")}},
        // The volume stepped up twice: the second level's write waits for
        // the first's turn on the Pavlin.
        {.name = QStringLiteral("volume steps"),
         .tab = FunctionType::volume,
         .writeKind = 0x01,
         .first = [](Journey &j) { pvBesideVolumeUp(j); },
         .second = [](Journey &j) { pvBesideVolumeUp(j); },
         .views = {pvBesideHeld(QStringLiteral("the Pavlin's volume"), pvBesideVolumeOf)},
         .start = {QStringLiteral("2")},
         .changed = {QStringLiteral("4")}},
        // A binding's record (0x06, two chunks) answered late, the second
        // binding waiting for the macro operation out.
        {.name = QStringLiteral("macro bindings"),
         .tab = FunctionType::macro,
         .writeKind = 0x06,
         .first = [](Journey &j) { macroJourneyActionOn<PavlinFunctionVC>(j, KeyConfig::k_B, QStringLiteral("Free")); },
         .second = [](Journey &j) { macroJourneyActionOn<PavlinFunctionVC>(j, KeyConfig::k_C, QStringLiteral("Next")); },
         .views = {pvBesideMacroOn(KeyConfig::k_B, QStringLiteral("B")), pvBesideMacroOn(KeyConfig::k_C, QStringLiteral("C"))},
         .start = {QStringLiteral("B"), QStringLiteral("C")},
         .changed = {QStringLiteral("Free"), QStringLiteral("Next")}},
    };
}

// While both wait, what the user does.
struct PvBesideWhile {
    QString what;
    std::function<void(Journey &)> act;
    // The Pavlin left meanwhile: its changes end as it went (told or not),
    // and the views agree once it is back.
    bool unplugs = false;
};

QList<PvBesideWhile> pvBesideWhiles()
{
    return {
        {QStringLiteral("home, the carousel turned to the SNorrow until both ended"),
         [](Journey &j) {
             ASSERT_TRUE(j.backHome());
             ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::S_NorrowKeyBoard, 0, 50));
         }},
        {QStringLiteral("home, the carousel turned to the SNorrow and back"),
         [](Journey &j) {
             ASSERT_TRUE(j.backHome());
             ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::S_NorrowKeyBoard, 0, 50));
             ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::PavlinKeyBoard, 0, 50));
         }},
        {QStringLiteral("the SNorrow's profiles opened"),
         [](Journey &j) {
             ASSERT_TRUE(j.backHome());
             ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra));
         }},
        {QStringLiteral("the Pavlin unplugged"), [](Journey &j) { j.unplug(); }, true},
    };
}

QList<JourneyRow> pvBesideRows()
{
    QList<JourneyRow> rows;
    for (const PvBesidePair &pair : pvBesidePairs())
        for (const PvBesideWhile &meanwhile : pvBesideWhiles()) {
            QList<JourneyView> views = pair.views;
            views.append(pvBesideUntouched());
            const auto with = [](QList<JourneyValue> values) {
                values.append(QStringLiteral("0"));
                return values;
            };
            QList<JourneyStep> steps{
                {.what = QStringLiteral("the first changed, answered late; the second changed; ") + meanwhile.what,
                 .act = [pair, meanwhile](Journey &j) {
                     j.fail(pair.writeKind, pair.firstRequests, Fault::Late, pvBesideLateMs);
                     // The user does not wait for the answer.
                     const qint64 limit = std::exchange(j.idleLimitMs, 200);
                     const qint64 turn = std::exchange(j.turnSettleMs, 50);
                     pair.first(j);
                     awaitWriteOut(j, pair.writeKind);
                     pair.second(j);
                     meanwhile.act(j);
                     j.idleLimitMs = limit;
                     j.turnSettleMs = turn;
                 },
                 .outcome = meanwhile.unplugs ? JourneyOutcome::Settled : JourneyOutcome::Agree,
                 .holdsEach = meanwhile.unplugs ? QList<JourneyValue>{} : with(pair.changed),
                 .faultsMet = {pair.writeKind}},
            };
            if (meanwhile.unplugs)
                steps.append({.what = QStringLiteral("plugged back"),
                              .act = [](Journey &j) { j.replug(); },
                              .outcome = JourneyOutcome::Settled});
            steps.append({.what = QStringLiteral("the Pavlin's page reopened"),
                          .act = [pair](Journey &j) {
                              if (!j.pageAs<RootVC>())
                                  ASSERT_TRUE(j.backHome());
                              ASSERT_TRUE(pvJourneyOpenTab(j, pair.tab));
                          },
                          .holdsEach = meanwhile.unplugs ? QList<JourneyValue>{} : with(pair.changed)});
            // Whatever became of the Pavlin's changes, the SNorrow was never
            // written.
            for (JourneyStep &s : steps)
                if (s.holdsEach.isEmpty()) {
                    s.holdsEach = QList<JourneyValue>(pair.views.size(), std::nullopt);
                    s.holdsEach.append(QStringLiteral("0"));
                }
            rows.append({pair.name + QStringLiteral(": first late, second queued, ") + meanwhile.what, views, steps});
        }
    return rows;
}

// The rows of the pair named `pair`, walked on its page's tab.
void expectPvBesideRows(const QString &pair)
{
    for (const PvBesidePair &p : pvBesidePairs()) {
        if (p.name != pair)
            continue;
        QList<JourneyRow> rows;
        for (const JourneyRow &r : pvBesideRows())
            if (r.name.startsWith(pair + QLatin1Char(':')))
                rows.append(r);
        return expectJourneys(pvBesideStart(p.tab), rows);
    }
    ADD_FAILURE() << "no pair " << pair.toStdString();
}

TEST(PavlinBesideJourneys, KeySavesGoToTheirOwnKeyboard) { expectPvBesideRows(QStringLiteral("key saves")); }
TEST(PavlinBesideJourneys, MacroBindingsGoToTheirOwnKeyboard) { expectPvBesideRows(QStringLiteral("macro bindings")); }
TEST(PavlinBesideJourneys, LightRecordsGoToTheirOwnKeyboard) { expectPvBesideRows(QStringLiteral("light records")); }
TEST(PavlinBesideJourneys, VolumeStepsGoToTheirOwnKeyboard) { expectPvBesideRows(QStringLiteral("volume steps")); }

// The "press the configuration key" notice on screen (over any page).
JourneyView pvBesideNotice()
{
    return {
        .name = QStringLiteral("the configuration notice"),
        .page = [](Journey &) -> JourneyValue {
            for (QWidget *w : QApplication::allWidgets())
                if (qobject_cast<KKBOpenConfigView *>(w) && w->isVisible())
                    return QStringLiteral("shown");
            return QStringLiteral("none");
        },
    };
}

// A key saved and answered; before its configuration check (0.9 s later)
// the Pavlin unplugged and plugged back at once (its page stays: the same
// keyboard back under a new id, its configuration switched off by then),
// or the user gone home and the carousel turned to the SNorrow, whose
// configuration is off: the check reads the Pavlin the save went to, or
// nothing once that one has gone, and the notice never covers another
// page.
TEST(PavlinBesideJourneys, TheConfigurationCheckReadsTheSavedKeyboard)
{
    const auto saved = [](Journey &j) {
        const qint64 limit = std::exchange(j.idleLimitMs, 100);
        pvJourneyAssignA(j, QStringLiteral("B"));
        j.shell().settle(100);
        j.idleLimitMs = limit;
    };
    const QList<JourneyView> views{pvBesideNotice(), pvBesideUntouched()};
    const QList<JourneyValue> none{QStringLiteral("none"), QStringLiteral("0")};
    expectJourneys(pvBesideStart(FunctionType::key), {
        {"key saved, the Pavlin unplugged and plugged back before its check", views, {
            {.what = "A given B, answered; its configuration off; unplugged and plugged back at once",
             .act = [saved](Journey &j) {
                 saved(j);
                 QByteArray block = pvJourneyKeyboard(j)->configBlock();
                 block[36] = '\0';
                 pvJourneyKeyboard(j)->setConfigBlock(block);
                 j.unplug();
                 j.replug();
                 // Past the check's time, as the replugged keyboard is taken in.
                 j.shell().settle(2000);
             },
             .outcome = JourneyOutcome::Settled, .holdsEach = none},
        }},
        {"key saved, home and the carousel turned to the SNorrow before its check", views, {
            {.what = "A given B, answered; home, the SNorrow's card shown at once",
             .act = [saved](Journey &j) {
                 saved(j);
                 ASSERT_TRUE(j.backHome());
                 ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::S_NorrowKeyBoard, 0, 50));
             },
             .holdsEach = none},
        }},
    });
}

// The same for the light page's check after a light write (0.5 s later):
// it reads the Pavlin the write went to, or nothing once that one has gone.
TEST(PavlinBesideJourneys, TheLightPagesCheckReadsTheWrittenKeyboard)
{
    // The effect's speed stepped up: written once the user pauses, or as
    // the page is left.
    const auto written = [](Journey &j) {
        KeyboardLightEffectView *v = pvJourneyEffects(j);
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(v->speedSlider()->isVisible());
        v->speedSlider()->setFocus();
        QTest::keyClick(v->speedSlider(), Qt::Key_Right);
    };
    const QList<JourneyView> views{pvBesideNotice(), pvBesideUntouched()};
    const QList<JourneyValue> none{QStringLiteral("none"), QStringLiteral("0")};
    const JourneyStart start = [](Journey &j) {
        pvBesideStart(FunctionType::light)(j);
        // An effect with a speed, and past the time the page waits before
        // it checks.
        chooseJourneyEffect(j, pvJourneyEffects(j), 6);
        j.shell().settle(2000);
    };
    expectJourneys(start, {
        {"the speed changed, home and the carousel turned to the SNorrow before its check", views, {
            {.what = "the speed stepped up; home, the SNorrow's card shown at once",
             .act = [written](Journey &j) {
                 written(j);
                 ASSERT_TRUE(j.backHome());
                 ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::S_NorrowKeyBoard, 0, 50));
                 j.shell().settle(2000);
             },
             .holdsEach = none},
        }},
        {"the speed changed, the Pavlin unplugged and plugged back before its check", views, {
            {.what = "the speed stepped up, written; its configuration off; unplugged and plugged back at once",
             .act = [written](Journey &j) {
                 written(j);
                 j.shell().settle(200);
                 QByteArray block = pvJourneyKeyboard(j)->configBlock();
                 block[36] = '\0';
                 pvJourneyKeyboard(j)->setConfigBlock(block);
                 j.unplug();
                 j.replug();
                 j.shell().settle(2000);
             },
             .outcome = JourneyOutcome::Settled, .holdsEach = none},
        }},
    });
}

} // namespace

namespace {

// The SNorrow's page left for (or the stored "Office" of the SNorrow,
// edited and left); the Pavlin's write ends meanwhile.
void pvBesideToTheSNorrowsKeys(Journey &j, bool office)
{
    j.back();
    ASSERT_TRUE(j.backHome());
    j.turnSettleMs = 30;
    ASSERT_TRUE(j.openCard(DeviceType::S_NorrowKeyBoard, Journey::CardButton::Extra));
    j.shell().settle(100);
    auto *profiles = j.pageAs<SNorrowKBConfigVC>();
    ASSERT_NE(profiles, nullptr);
    if (office)
        profiles->handleListTableClick(true, 0, {}, 0);
    else
        profiles->handleCurrentTableClick(true, 0, {}, 0);
    j.shell().settle(300);
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    ASSERT_NE(f, nullptr);
    j.click(f->topView->button(FunctionType::key));
    j.shell().settle(3000);
    // Office, edited on the computer, is filed as its page leaves it.
    if (office) {
        j.back();
        j.idle();
    }
}

} // namespace

// A UK Pavlin (volume 2, A its own) with a SNorrow beside it (volume 4, A
// its own) and a stored SNorrow profile "Office" (volume 4). The Pavlin's
// volume stepped up or its A given B, answered late; at once the SNorrow's
// own profile is opened on its keys, or its Office edited and left. When
// the Pavlin's write ends, the profile the SNorrow's pages edit, and the
// Office filed from it, still hold the SNorrow's own values: the Pavlin's
// change is the Pavlin's alone.
TEST(PavlinBesideJourneys, ALateWriteStaysOffTheSNorrowsProfile)
{
    const JourneyStart start = [](Journey &j) {
        KeyboardProfileStore::pavlin().saveConfigs({});
        KeyboardMappingInfo office = SNorrowKBConfigVC::newProfile(QStringLiteral("Office"));
        office.volumeLv = 4;
        KeyboardProfileStore::sNorrow().saveConfigs({office});
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        ASSERT_NE(j.plug(QStringLiteral("pavlin-keyboard-uk")), nullptr);
        KeyboardMappingInfo home = *KeyboardMappingInfo::fromBytes(pvJourneyHomeBlock());
        home.volumeLv = 2;
        pvJourneyKeyboard(j)->setConfigBlock(home.toBytes());
        ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
        KeyboardMappingInfo beside = *KeyboardMappingInfo::fromBytes(snJourneyHomeBlock());
        beside.volumeLv = 4;
        pvBesideSNorrow(j)->setConfigBlock(beside.toBytes());
        j.idle();
    };
    const JourneyView pavlinVolume = pvBesideHeld(QStringLiteral("the Pavlin's volume"), pvBesideVolumeOf);
    const JourneyView pavlinA =
        pvBesideHeld(QStringLiteral("A on the Pavlin"), [](const QByteArray &block) {
            return keyEntryName(block, pvJourneyKeyAEntry(), QStringLiteral("A"));
        });
    // The profile the SNorrow's pages edit (filed as it is left, or written
    // from), while they are on show, beside what the SNorrow holds.
    const auto edited = [](const QString &name, std::function<JourneyValue(const KeyboardMappingInfo &)> page,
                           std::function<JourneyValue(const QByteArray &)> held) {
        return JourneyView{
            .name = name,
            .page = [page](Journey &j) -> JourneyValue {
                if (!j.pageAs<SNorrowKBFunctionVC>())
                    return std::nullopt;
                return page(KSaveKeyData::shared().currentPavlinKbConfig);
            },
            .device = [held](Journey &j) -> JourneyValue {
                EmulatedSNorrowKeyboard *k = pvBesideSNorrow(j);
                return k && k->isPlugged() ? held(k->configBlock()) : std::nullopt;
            },
        };
    };
    const JourneyView snorrowVolume = edited(
        QStringLiteral("the volume of the SNorrow's edited profile"),
        [](const KeyboardMappingInfo &p) { return pvBesideVolumeOf(p.toBytes()); }, pvBesideVolumeOf);
    const JourneyView snorrowA = edited(
        QStringLiteral("A in the SNorrow's edited profile"),
        [](const KeyboardMappingInfo &p) { return keyEntryName(p.toBytes(), snJourneyKeyAEntry, QStringLiteral("A")); },
        [](const QByteArray &block) { return keyEntryName(block, snJourneyKeyAEntry, QStringLiteral("A")); });
    const auto office = [](const QString &name, std::function<JourneyValue(const QByteArray &)> of) {
        return JourneyView{
            .name = name,
            .stored = [of](Journey &) -> JourneyValue {
                for (const KeyboardMappingInfo &p : KeyboardProfileStore::sNorrow().loadConfigs())
                    if (GlobalTool::utf16BigEndianString(p.profileName).remove(QChar(0)) == QStringLiteral("Office"))
                        return of(p.toBytes());
                return std::nullopt;
            },
        };
    };
    const JourneyView officeVolume = office(QStringLiteral("the stored Office's volume"), pvBesideVolumeOf);
    const JourneyView officeA = office(QStringLiteral("A in the stored Office"), [](const QByteArray &block) {
        return keyEntryName(block, snJourneyKeyAEntry, QStringLiteral("A"));
    });
    const auto volumeUp = [](Journey &j) {
        ASSERT_TRUE(pvJourneyOpenTab(j, FunctionType::volume));
        j.fail(0x01, 1, Fault::Late, 2500);
        PavlinFunctionVC *f = pvJourneyPage(j);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->leftView->slider->isVisible());
        f->leftView->slider->setFocus();
        QTest::keyClick(f->leftView->slider, Qt::Key_Right);
    };
    const auto aToB = [](Journey &j) {
        ASSERT_TRUE(pvJourneyOpenKeys(j));
        j.fail(0xA0, 1, Fault::Late, 2500);
        pvJourneyAssignA(j, QStringLiteral("B"));
    };
    struct Case {
        const char *what;
        std::function<void(Journey &)> change;
        quint32 writeKind;
        JourneyView pavlin;
        JourneyValue changed;
        JourneyView snorrow;
        JourneyView filed;
        JourneyValue own;
    };
    const QList<Case> cases{
        {"the Pavlin's volume stepped up", volumeUp, 0x01, pavlinVolume, QStringLiteral("3"), snorrowVolume,
         officeVolume, QStringLiteral("4")},
        {"the Pavlin's A given B", aToB, 0xA0, pavlinA, QStringLiteral("B"), snorrowA, officeA, QStringLiteral("A")},
    };
    QList<JourneyRow> rows;
    for (const Case &c : cases) {
        const auto step = [c](bool toOffice) {
            return JourneyStep{
                .what = QStringLiteral("%1, answered late; at once the SNorrow's %2")
                            .arg(QString::fromLatin1(c.what),
                                 toOffice ? QStringLiteral("Office edited and left") : QStringLiteral("own keys")),
                .act = [c, toOffice](Journey &j) {
                    // The user does not wait for the answer.
                    const qint64 limit = std::exchange(j.idleLimitMs, 200);
                    c.change(j);
                    pvBesideToTheSNorrowsKeys(j, toOffice);
                    j.idleLimitMs = limit;
                },
                .holdsEach = {c.changed, c.own},
                .faultsMet = {c.writeKind},
            };
        };
        rows.append({QString::fromLatin1(c.what) + QStringLiteral(" ends while the SNorrow's own profile is edited"),
                     {c.pavlin, c.snorrow}, {step(false)}});
        rows.append({QString::fromLatin1(c.what) + QStringLiteral(" ends while the SNorrow's stored profile is edited"),
                     {c.pavlin, c.filed}, {step(true)}});
    }
    expectJourneys(start, rows);
}
