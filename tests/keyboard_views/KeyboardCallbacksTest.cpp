/*
 * Installs two handlers in the same shared slot and calls it after each change of owner, to show
 * who is served and when the call does nothing.
 */
#include "keyboard/views/KeyboardCallbacks.h"

#include <gtest/gtest.h>

#include <memory>

// The last installer is served, and a view that is gone is not called.
TEST(KeyboardCallbacks, LastInstallerServedAndGoneOwnerIgnored)
{
    QList<KeyConfig> seenByFirst, seenBySecond;
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    KeyboardCallbacks::install(KeyboardCallbacks::lightKeysChosenHandler, first.get(),
                               [&](const QList<KeyConfig> &keys) { seenByFirst = keys; });
    KeyboardCallbacks::install(KeyboardCallbacks::lightKeysChosenHandler, second.get(),
                               [&](const QList<KeyConfig> &keys) { seenBySecond = keys; });
    KeyboardCallbacks::call(KeyboardCallbacks::lightKeysChosenHandler, QList<KeyConfig>{KeyConfig::k_F1});
    EXPECT_TRUE(seenByFirst.isEmpty());
    EXPECT_EQ(seenBySecond, QList<KeyConfig>{KeyConfig::k_F1});

    second.reset();
    // Still holds F1 from the first call, which would hide whether the second one arrived.
    seenBySecond.clear();
    KeyboardCallbacks::call(KeyboardCallbacks::lightKeysChosenHandler, QList<KeyConfig>{KeyConfig::k_F2});
    EXPECT_TRUE(seenBySecond.isEmpty());
    // The handler refers to local lists, so the static slot must not keep it past this test. The
    // call that follows shows that an empty slot is accepted.
    KeyboardCallbacks::lightKeysChosenHandler = {};
    KeyboardCallbacks::call(KeyboardCallbacks::lightKeysChosenHandler, QList<KeyConfig>{});
}
