#pragma once

// An accessory key on the key tab of a keyboard of the SNorrow line (the
// SNorrow, the Tamsk): a paired accessory's record in the keyboard's Quorl
// key block, its card on the key picture, its first button given an entry
// on the key panel and saved, and what that button does as its card and
// the keyboard's block say.

#include "support/Journey.h"
#include "support/KeyMapJourneys.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/KData.h"
#include "keyboard/views/SuperKeyEditor.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

// An accessory record of the Quorl key block: paired (the flag), its
// identifier, a single-key accessory, connected.
inline QByteArray accessoryJourneyRecord(quint32 uuid)
{
    ByteWriter w;
    w.u32(SNorrowKBMacroManager::macroFlag);
    w.u32(uuid);
    w.zeros(4);
    w.u8(0x89);
    w.u8(1);
    w.u8(1);
    w.u8(0);
    w.zeros(48);
    return w.result();
}

// The card of accessory `uuid` on the key picture of the function page
// shown (none while the picture or the card is hidden).
inline CustomSuperKeyView *accessoryJourneyCard(Journey &j, quint32 uuid)
{
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    if (!f || !f->dwonView->isVisible())
        return nullptr;
    for (CustomSuperKeyView *card : f->dwonView->accessoryCards())
        if (card->model.uuid == uuid && card->isVisible())
            return card;
    return nullptr;
}

// A left click at the centre of `w` as the pointer gives it: through the
// window, which hands it to whatever widget lies there.
inline void clickJourneyAtCentre(QWidget *w)
{
    QWidget *top = w->window();
    ASSERT_NE(top->windowHandle(), nullptr);
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
}

// The mouse wheel turned down over the right edge of `picture` (where a
// short picture shows its scroll bar), notch after notch, until `target`
// (on the picture) lies whole inside it; false when it never does.
inline bool wheelJourneyIntoView(QWidget *picture, QWidget *target)
{
    const auto whole = [&] {
        return picture->rect().contains(QRect(target->mapTo(picture, QPoint(0, 0)), target->size()));
    };
    for (int notch = 0; notch < 20 && !whole(); ++notch) {
        const QPoint at(picture->width() - 6, picture->height() / 2);
        QWidget *under = picture->childAt(at);
        QWidget *to = under ? under : picture;
        QWheelEvent wheel(to->mapFrom(picture, QPointF(at)), picture->mapToGlobal(QPointF(at)), {}, {0, -120},
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(to, &wheel);
    }
    return whole();
}

// On the key panel of the function page shown: `category` (and `entry` of
// it) chosen, saved.
inline void chooseAndSaveJourneyKey(Journey &j, qint64 category, const QString &entry)
{
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    ASSERT_NE(f, nullptr);
    chooseOnKeyPanel(j, f->leftView, category, entry);
}

// Accessory `uuid`'s button clicked on the key picture (scrolled down to
// its card with the wheel where the window is short), `entry` among the
// letters chosen, saved.
inline void assignJourneyAccessoryKey(Journey &j, quint32 uuid, const QString &entry)
{
    CustomSuperKeyView *card = accessoryJourneyCard(j, uuid);
    ASSERT_NE(card, nullptr) << "no card of the paired accessory on the key picture";
    ASSERT_TRUE(wheelJourneyIntoView(j.pageAs<SNorrowKBFunctionVC>()->dwonView, card));
    clickJourneyAtCentre(card->btn1);
    j.idle();
    ASSERT_TRUE(std::get<0>(KSaveKeyData::shared().quorlKeyInfo)) << "the accessory key was not selected";
    chooseAndSaveJourneyKey(j, KeyType::alphanumericKeys, entry);
}

// What accessory `uuid`'s button does, as its card's record and the
// keyboard's accessory block say ("1": its own job).
inline JourneyView accessoryJourneyKey(quint32 uuid)
{
    return {
        .name = QStringLiteral("what the accessory key does"),
        .page = [uuid](Journey &j) -> JourneyValue {
            CustomSuperKeyView *card = accessoryJourneyCard(j, uuid);
            if (!card)
                return std::nullopt;
            const KeyboardMapping &m = card->model.keyboard_mappings[0];
            ByteWriter w;
            w.u32(m.keyCode);
            w.u32(m.mapping);
            w.u32(m.mappingType);
            return keyEntryName(w.result(), 0, QStringLiteral("1"));
        },
        .device = [uuid](Journey &j) -> JourneyValue {
            auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
            if (!k || !k->isPlugged())
                return std::nullopt;
            const QByteArray block = k->quorlBlock();
            for (qsizetype at = 0; at + 64 <= block.size(); at += 64) {
                ByteReader r(QByteArrayView(block).sliced(at, 8));
                r.u32();
                if (r.u32() == uuid)
                    return keyEntryName(block, at + 16, QStringLiteral("1"));
            }
            return std::nullopt;
        },
    };
}
