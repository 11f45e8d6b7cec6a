#pragma once

// One table body for the keyboards' controls refused: each control of a
// keyboard page is changed once while the keyboard refuses the write it
// sends; the page must then show what the keyboard holds (its view of the
// setting agrees with the keyboard's) and have told the user it failed.
// Each family lists its pages' controls; the rows come from here.

#include "support/Journey.h"
#include "support/KeyboardLightJourneys.h"
#include "models/snorrow/tests/SNorrowMacroJourneys.h"

#include "keyboard/KeyCatalogue.h"
#include "device/GlobalTool.h"
#include "kit/ConfigTableView.h"

#include <QList>
#include <QString>

#include <functional>

struct KeyboardControlRefusal {
    QString control;
    // The keyboard's write kind for the control (its protocol's command
    // number), and how many of them the one change may send.
    quint32 write = 0;
    int writes = 1;
    // The user's change on the control (the page already open).
    std::function<void(Journey &)> change;
    // The setting as the page shows it and as the keyboard holds it.
    JourneyView view;
    // What the user did before, taken by the keyboard (a key given B
    // before it is put back to its default).
    std::function<void(Journey &)> before = {};
    // How many writes of the kind the keyboard takes before it refuses (a
    // transfer of several pieces refused part way).
    int taken = 0;
};

inline QList<JourneyRow> keyboardControlRefusalRows(const QList<KeyboardControlRefusal> &controls)
{
    QList<JourneyRow> rows;
    for (const KeyboardControlRefusal &c : controls) {
        QList<JourneyStep> steps;
        if (c.before)
            steps.append({.what = QStringLiteral("before: ") + c.control + QStringLiteral(", taken"), .act = c.before});
        steps.append({.what = c.control + QStringLiteral(" changed, the keyboard refuses"),
                      .act =
                          [c](Journey &j) {
                              if (c.taken > 0) {
                                  j.fail(c.write, c.taken, EmulatedDevice::RequestFault::Late);
                                  j.thenFail(c.write, c.writes, EmulatedDevice::RequestFault::Refuse);
                              } else {
                                  j.fail(c.write, c.writes, EmulatedDevice::RequestFault::Refuse);
                              }
                              c.change(j);
                          },
                      .outcome = JourneyOutcome::ToldFailure,
                      .toldOnce = true});
        rows.append({c.control + QStringLiteral(" refused"), {c.view}, steps});
    }
    return rows;
}

// The keyboard core's effect view's controls: the effect list, a preset
// swatch (where the keyboard takes colours), the brightness slider; each
// change sends the effect's record (`lightWrite`) and may send the current
// effect too. The keyboard holds the single effect.
inline QList<KeyboardControlRefusal> keyboardEffectControls(KeyboardEffectsOf effects, KeyboardBlockOf block,
                                                            quint32 lightWrite, bool colours)
{
    const JourneyView effect = keyboardEffectJourneyView(effects, block);
    const JourneyView single = singleEffectJourneyView(effects, block);
    QList<KeyboardControlRefusal> controls{
        {.control = "the effect list",
         .write = lightWrite,
         .writes = 2,
         .change = [effects](Journey &j) { chooseJourneyEffect(j, effects(j), 1); },
         .view = effect},
    };
    if (colours)
        controls.append({.control = "a preset swatch",
                         .write = lightWrite,
                         .writes = 2,
                         .change = [effects](Journey &j) { swatchJourney(j, effects(j), 2); },
                         .view = single});
    controls.append({.control = "the brightness slider",
                     .write = lightWrite,
                     .writes = 2,
                     .change = [effects](Journey &j) { halfBrightJourney(j, effects(j)); },
                     .view = single});
    return controls;
}

// Key A on the key tab given `category` (and `entry` of it, where the
// category lists entries), Save pressed.
using KeyTabAssign = std::function<void(Journey &, qint64 category, const QString &entry)>;

// The key tab's controls: A given another key, A switched off, A (given B
// before) put back to its default. Each save sends the key's entry
// (`keyWrite`); `keyA` is what A does as the key picture and the keyboard
// say.
inline QList<KeyboardControlRefusal> keyTabControls(const KeyTabAssign &assign, quint32 keyWrite,
                                                    const JourneyView &keyA)
{
    const auto to = [assign](qint64 category, const QString &entry) {
        return [assign, category, entry](Journey &j) { assign(j, category, entry); };
    };
    return {
        {.control = "key A given B",
         .write = keyWrite,
         .change = to(KeyType::alphanumericKeys, QStringLiteral("B")),
         .view = keyA},
        {.control = "key A switched off", .write = keyWrite, .change = to(KeyType::disabledKeys, {}), .view = keyA},
        {.control = "key A put back to its default",
         .write = keyWrite,
         .change = to(KeyType::defaultKeys, {}),
         .view = keyA,
         .before = to(KeyType::alphanumericKeys, QStringLiteral("B"))},
    };
}

// An accessory key on the key tab (a paired accessory's button on the key
// picture) given B, saved: its entry in the accessory block goes out
// (`accessoryWrite`); `key` is what the button does as its card and the
// keyboard's accessory block say. `before`: what the user did first (a
// keyboard key given B).
inline KeyboardControlRefusal accessoryKeyControl(const std::function<void(Journey &, const QString &entry)> &assign,
                                                  quint32 accessoryWrite, const JourneyView &key,
                                                  std::function<void(Journey &)> before = {})
{
    return {.control = "an accessory key given B",
            .write = accessoryWrite,
            .change = [assign](Journey &j) { assign(j, QStringLiteral("B")); },
            .view = key,
            .before = std::move(before)};
}

// The macro tab's controls on key B (`Page` the function page; the stored
// macro "Free" unbound at the start): Free bound to B, Free (bound before)
// taken off B, Free (bound before) deleted, and renamed where a rename
// rewrites the keyboard's record. Each names the write of the keyboard that
// is refused; `keyB` is what B does.
template <class Page>
QList<KeyboardControlRefusal> macroTabControls(const JourneyView &keyB, quint32 bindWrite, quint32 unbindWrite,
                                               quint32 deleteWrite, std::optional<quint32> renameWrite = std::nullopt)
{
    const auto bind = [](Journey &j) { macroJourneyAction<Page>(j, QStringLiteral("Free")); };
    QList<KeyboardControlRefusal> controls{
        {.control = "a macro bound to B", .write = bindWrite, .change = bind, .view = keyB},
        {.control = "a macro taken off B", .write = unbindWrite, .change = bind, .view = keyB, .before = bind},
        {.control = "a macro of B deleted",
         .write = deleteWrite,
         .change =
             [](Journey &j) {
                 macroJourneyAction<Page>(j, QStringLiteral("Free"), 3);
                 confirmJourneyAlert(j);
             },
         .view = keyB,
         .before = bind},
    };
    if (renameWrite)
        controls.append({.control = "a macro of B renamed",
                         .write = *renameWrite,
                         .change =
                             [](Journey &j) {
                                 macroJourneyRename<Page>(j, QStringLiteral("Free"), QStringLiteral("Gone"));
                             },
                         .view = keyB,
                         .before = bind});
    return controls;
}

// The keyboard's profile as the profile page's first row names it and as
// the keyboard's block names it (the 32-byte name at 4); `Page` is the
// family's profile page.
template <class Page> JourneyView profileNameView(KeyboardBlockOf block)
{
    return {
        .name = QStringLiteral("the keyboard's profile"),
        .page = [](Journey &j) -> JourneyValue {
            auto *p = j.pageAs<Page>();
            if (!p || p->currentTbView->datas.isEmpty())
                return std::nullopt;
            return p->currentTbView->rowText(0).trimmed();
        },
        .device = [block](Journey &j) -> JourneyValue {
            const auto b = block(j);
            if (!b || b->size() < 36)
                return std::nullopt;
            QString name = GlobalTool::utf16BigEndianString(b->mid(4, 32));
            name.remove(QChar(0));
            return shownProfileName(name);
        },
    };
}

// The profile page's controls (the keyboard's profile "Home", the stored
// profile "Game" first in the list): Game applied to the keyboard (refused
// at once, and after the keyboard took the first piece, the name's), Home
// renamed "Work", the keyboard's profile cleared (where clearing writes
// to the keyboard). `profileWrite` is the write of a piece of a whole
// profile, `nameWrite` that of the name.
template <class Page>
QList<KeyboardControlRefusal> profilePageControls(KeyboardBlockOf block, quint32 profileWrite, quint32 nameWrite,
                                                  bool clearWrites = true)
{
    const JourneyView view = profileNameView<Page>(block);
    const auto on = [](std::function<void(Page *)> act) {
        return [act](Journey &j) {
            auto *p = j.pageAs<Page>();
            ASSERT_NE(p, nullptr);
            act(p);
        };
    };
    QList<KeyboardControlRefusal> controls{
        {.control = "a stored profile applied",
         .write = profileWrite,
         .change = on([](Page *p) { p->applyListRow(0); }),
         .view = view},
        {.control = "a stored profile applied, refused part way",
         .write = profileWrite,
         .change = on([](Page *p) { p->applyListRow(0); }),
         .view = view,
         .taken = 1},
        {.control = "the keyboard's profile renamed",
         .write = nameWrite,
         .change = on([](Page *p) { p->renameCurrent(QStringLiteral("Work")); }),
         .view = view},
    };
    if (clearWrites)
        controls.append({.control = "the keyboard's profile cleared",
                         .write = profileWrite,
                         .change = on([](Page *p) { p->clearKeyboard(); }),
                         .view = view});
    return controls;
}
