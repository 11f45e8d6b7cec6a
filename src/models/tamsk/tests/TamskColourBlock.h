#pragma once

// The Tamsk keyboard's per-key light block as the tests give it to the
// emulated keyboard.

#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/KeyLayoutPicture.h"

#include <QByteArray>
#include <QColor>
#include <QList>

#include <utility>

// The fixed per-key effect at full brightness, taken by the keyboard
// (colour flag 1): the keys of `lit` in their colours (the space bar on all
// five of its LEDs), every other LED off.
inline QByteArray tamskColourBlock(const QList<std::pair<KeyConfig, QColor>> &lit)
{
    LEDCustomTheme t;
    t.brightness = 255;
    t.colorFlag = 1;
    t.type = 1;
    t.speed = 5;
    t.number = 100;
    t.isDone = 1;
    const int leds = LEDCustomTheme::colourKeyCount(PavlinType::K_TamskKB);
    t.color = QByteArray(3 * leds, '\0');
    for (const auto &[key, c] : lit)
        for (int led : KeyLayoutPicture::ledsOf(key, keyLayoutInfo(KeyLayoutTable::Compact, key), leds)) {
            t.color[3 * led] = char(c.red());
            t.color[3 * led + 1] = char(c.green());
            t.color[3 * led + 2] = char(c.blue());
        }
    return t.toBytes(PavlinType::K_TamskKB);
}
