#include "models/mouse/MouseUnreadNotice.h"

#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QHBoxLayout>
#include <QLabel>

MouseUnreadNotice::MouseUnreadNotice(QWidget *parent, const QString &textKey)
    : QWidget(parent), m_textKey(textKey), m_text(new QLabel(this)), m_button(new KTitleButton(this))
{
    setObjectName(QStringLiteral("mouseUnreadNotice"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: #FFB4AB; background: transparent; font-size: 12px;"));
    m_button->setObjectName(QStringLiteral("mouseReadAgain"));
    m_button->setFixedSize(120, 32);
    m_button->clickHandle = [this] {
        if (readAgain)
            readAgain();
    };
    row->addWidget(m_text, 1);
    row->addWidget(m_button);
    relabel();
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { relabel(); });
    hide();
}

void MouseUnreadNotice::relabel()
{
    m_text->setText(L(m_textKey));
    m_button->setTitle(L(readAgainText()), 14, 8);
    m_button->setAccessibleName(L(readAgainText()));
}
