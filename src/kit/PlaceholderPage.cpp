/*
 * Lays out a centred message above a back button that dismisses the page; refreshUI() sets both
 * texts, so it can run only once the two widgets exist, which is why the constructor calls it
 * last.
 */
#include "kit/PlaceholderPage.h"

#include "platform/Localizer.h"

#include <QPushButton>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &pageClass, QWidget *parent)
    : BaseVC(parent), m_pageClass(pageClass)
{
    setObjectName(pageClass);
    // The type selector keeps the black background on the page itself instead of passing it down
    // to the children.
    setStyleSheet(QStringLiteral("PlaceholderPage { background: black; }"));
    messageLb = new QLabel(this);
    messageLb->setAlignment(Qt::AlignCenter);
    messageLb->setWordWrap(true);
    messageLb->setStyleSheet(QStringLiteral("color: white; font-size: 18px; background: transparent;"));
    backBtn = new QPushButton(this);
    backBtn->setCursor(Qt::PointingHandCursor);
    connect(backBtn, &QPushButton::clicked, this, [this] { dismiss(); });

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(messageLb);
    layout->addWidget(backBtn, 0, Qt::AlignHCenter);
    layout->addStretch();
    refreshUI();
}

void PlaceholderPage::refreshUI()
{
    messageLb->setText(L(QStringLiteral("app.placeholder.message")));
    backBtn->setText(L(QStringLiteral("app.back")));
}
