#pragma once

// What an update page's button says while a write runs, looked at each
// time the writer reports progress (each block written): the percent shown
// is that block's at once, not once the event loop turns again (answers
// that come back to back give it no turn, and a grab between them would
// show an older percent).
//
//     UpdatePercentWatch watch(page);
//     ... start the update, run it to its end ...
//     EXPECT_TRUE(watch.mismatches.isEmpty()) << watch.mismatches.join('\n').toStdString();
//     EXPECT_GE(watch.shown.size(), 10);

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "update/UpdateProgressCenter.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <cmath>

class UpdatePercentWatch
{
public:
    explicit UpdatePercentWatch(LegacyReceiverUpdatePage *page) : m_page(page)
    {
        // Connected after the page's own, so the page has had the value.
        QObject::connect(UpdateProgressCenter::instance(), &UpdateProgressCenter::valueDidChange, &m_context,
                         [this](float fraction) { look(fraction); });
    }

    // One line per report the button did not follow (the first few).
    QStringList mismatches;
    // The percents the button showed, in order, each once.
    QList<int> shown;

private:
    void look(float fraction)
    {
        if (!m_page || !m_page->busyCover())
            return; // the percent is shown on the busy button only
        const int percent = int(std::clamp(fraction, 0.0f, 1.0f) * 100.0f + 0.5f);
        const QString wanted = L(QStringLiteral("更新中")) + QStringLiteral(" %1%").arg(percent);
        const QString title = m_page->updateBtn->textField->text();
        if (title != wanted && mismatches.size() < 5)
            mismatches << QStringLiteral("at %1 the button shows \"%2\", not \"%3\"").arg(fraction).arg(title, wanted);
        if (title == wanted && (shown.isEmpty() || shown.last() != percent))
            shown << percent;
    }

    QPointer<LegacyReceiverUpdatePage> m_page;
    QObject m_context;
};
