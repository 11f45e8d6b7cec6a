#pragma once

// What the macro journeys of the keyboards on the SNorrow pages (the
// SNorrow and Tamsk keyboards) share: a macro's row acted on for key B, and
// what B does as the key picture and as the emulated keyboard see it.

#include "support/Journey.h"

#include "device/ByteReader.h"
#include "keyboard/KeyLayouts.h"
#include "macro/MacroDataModel.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "kit/CreateNewConfigView.h"
#include "kit/KCustomAlertView.h"
#include "kit/KTextButtons.h"
#include "kit/KeyPictureButtons.h"

#include <QApplication>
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
inline void macroJourneyAction(Journey &j, const QString &name, int action = 0)
{
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    ASSERT_NE(f, nullptr);
    j.click(f->dwonView->buttonFor(KeyConfig::k_B));
    SNorrowKBLeftView *left = f->leftView;
    int row = -1;
    const QList<MacroDataModel> shown = left->macroTb->macroDatas();
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].name == name)
            row = i;
    ASSERT_GE(row, 0) << name.toStdString();
    left->handleMacroAction(row, action);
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
inline void macroJourneyRename(Journey &j, const QString &name, const QString &to)
{
    macroJourneyAction(j, name, 1);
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
inline bool macroJourneyListed(Journey &j, const QString &name)
{
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    if (!f)
        return false;
    const QList<MacroDataModel> shown = f->leftView->macroTb->macroDatas();
    return std::any_of(shown.begin(), shown.end(), [&name](const MacroDataModel &m) { return m.name == name; });
}

// What B does: the name of the macro it runs, else "B".
inline JourneyView macroJourneyKeyB(KeyLayoutTable layout)
{
    return {
        .name = QStringLiteral("what B does"),
        .page = [](Journey &j) -> JourneyValue {
            auto *f = j.pageAs<SNorrowKBFunctionVC>();
            if (!f || !f->dwonView->isVisible())
                return std::nullopt;
            return f->dwonView->tipFor(KeyConfig::k_B).lower;
        },
        .device = [layout](Journey &j) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
            if (!k || !k->isPlugged())
                return std::nullopt;
            const qsizetype at = 40 + 12 * qsizetype(keyLayoutInfo(layout, KeyConfig::k_B).mapIndex);
            const QByteArray entry = k->configBlock().mid(at, 12);
            ByteReader r(entry);
            r.u32();
            const quint32 mapping = r.u32();
            const quint32 type = r.u32();
            if (!r.ok())
                return std::nullopt;
            if (type != 4)
                return QStringLiteral("B");
            const auto m = SNorrowKBMacroManager::decodeMacroRecord(
                k->macroArea().mid(qsizetype(mapping), EmulatedSNorrowKeyboard::macroSlotSize), mapping);
            return m ? m->name : QStringLiteral("(no macro in slot %1)").arg(mapping);
        },
    };
}
