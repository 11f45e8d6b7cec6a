/*
 * Fills four fixed rows from the table given by the model. refreshFromModel() turns the feature
 * word into selectRow and reloadCells() draws it; a language change repeats just the second step,
 * so the marked row stays.
 */
#include "gamepad/views/SOCDTabPage.h"

#include "platform/Localizer.h"

namespace {

const SOCDCell::ImagePair kUpDown{QStringLiteral("Up_Down"), QStringLiteral("Up_Down_High")};
const SOCDCell::ImagePair kLeftRight{QStringLiteral("Left_Right"), QStringLiteral("Left_Right_High")};

} // namespace

// featureWord() is pure virtual, so the word is not read here but by the derived constructor's
// refreshFromModel() call.
SOCDTabPage::SOCDTabPage(const Rows &rows, QWidget *parent) : FunctionTabPage(parent), m_rows(rows)
{
    // A QWidget subclass needs this attribute to paint its style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("SOCDTabPage { background: #000000; }"));
    for (int i = 0; i < rowCount; ++i) {
        auto *cell = new SOCDCell(this);
        cell->setObjectName(QStringLiteral("socdRow_%1").arg(i));
        connect(cell, &SOCDCell::clicked, this, [this, i](SOCDCell *) { chooseRow(i); });
        cells << cell;
    }
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { reloadCells(); });
}

quint32 SOCDTabPage::featureOfRow(const Rows &rows, int row)
{
    return row > 0 && row < rowCount ? rows[row].feature : 0;
}

int SOCDTabPage::rowOfFeature(const Rows &rows, quint32 feature)
{
    // The highest SOCD bit decides.
    int shown = 0;
    quint32 highest = 0;
    // Row 0 is left out and serves as the fallback. With rows for 0x10000 and 0x40000, the word
    // 0x50000 shows the latter.
    for (int r = 1; r < rowCount; ++r)
        if ((feature & rows[r].feature) && rows[r].feature > highest) {
            highest = rows[r].feature;
            shown = r;
        }
    return shown;
}

void SOCDTabPage::refreshFromModel()
{
    selectRow = rowOfFeature(m_rows, featureWord());
    reloadCells();
}

void SOCDTabPage::reloadCells()
{
    for (int i = 0; i < cells.size(); ++i) {
        const Row &r = m_rows[i];
        cells[i]->configure(L(QString::fromUtf8(r.title)), {kUpDown, r.upDown, kLeftRight, r.leftRight},
                            i == selectRow);
    }
}

void SOCDTabPage::resizeEvent(QResizeEvent *event)
{
    FunctionTabPage::resizeEvent(event);
    for (int i = 0; i < cells.size(); ++i)
        cells[i]->setGeometry(0, i * SOCDCell::rowHeight, width(), SOCDCell::rowHeight);
}
