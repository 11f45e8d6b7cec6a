#pragma once

#include "PavlinKeyboardFixture.h"
#include "support/KeyboardProfileFixture.h"

#include "kit/ConfigTableView.h"

// The Pavlin pages on the hub's keyboard, the shared hub set to the test's
// and the stored profiles emptied (KeyboardProfileFixture).
class PavlinPageTest : public KeyboardProfileFixture<PavlinKeyboardTest, &KeyboardProfileStore::pavlin>
{
protected:
    void SetUp() override
    {
        KeyboardProfileFixture::SetUp();
        testHub.setShared();
        KSaveKeyData::shared().isNeedSync = true;
        KData::shared().configName.clear();
    }
    void TearDown() override
    {
        Hud::shared()->hideLoading();
        TestHub::clearShared();
        KeyboardProfileFixture::TearDown();
    }
    // Moves virtual time on in small steps, delivering queued work between.
    void settle(int ms = 0)
    {
        QApplication::processEvents();
        for (int t = 0; t < ms; t += 10)
            advance(10);
        advance(0);
        QApplication::processEvents();
    }
    // The parameters of the key-report switches (08 p) the keyboard got.
    QList<int> keyReports() const
    {
        QList<int> out;
        for (const PavlinHeader &h : headersOf(0x08))
            out.append(h.cmdParams);
        return out;
    }
};
