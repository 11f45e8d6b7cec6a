#pragma once

#include "gamepad/views/FunctionTabPage.h"
#include "kit/SOCDCell.h"

#include <QList>

#include <array>

// The SOCD tab of an arcade controller's function page: four rows saying
// what the controller reports when up and down, or left and right, are
// held together, each row one SOCD bit of the edited slot's special-feature
// word (none for the first row, "默认"). The row in force is the one of the
// highest SOCD bit set in the word (other bits do not count); none gives
// the first row. The row is read again whenever the tab is shown or the
// profile changes, and the titles again on a language change.
//
// The model's tab gives its rows (their order, titles, bits and pictures)
// and the edited word (featureWord()), calls refreshFromModel() at the end
// of its constructor and decides what a click on a row writes
// (chooseRow()). GUI thread.
class SOCDTabPage : public FunctionTabPage
{
    Q_OBJECT
public:
    static constexpr quint32 socdBits = 0x70000;
    static constexpr int rowCount = 4;

    struct Row {
        const char *title; // string-table key
        quint32 feature;   // the row's SOCD bit
        SOCDCell::ImagePair upDown;    // what up + down becomes
        SOCDCell::ImagePair leftRight; // what left + right becomes
    };
    using Rows = std::array<Row, rowCount>;

    // The marked row.
    int selectRow = 0;
    QList<SOCDCell *> cells;

    // The SOCD bit of a row (0 outside the rows) and the row a feature
    // word shows.
    static quint32 featureOfRow(const Rows &rows, int row);
    static int rowOfFeature(const Rows &rows, quint32 feature);

    // The click on a row.
    virtual void chooseRow(int row) = 0;

    void tabShown() override { refreshFromModel(); }
    void refreshFromModel() override;
    bool wantsInputPoll() const override { return false; }

protected:
    // `rows` must outlive the tab.
    SOCDTabPage(const Rows &rows, QWidget *parent);

    // The special-feature word of the slot being edited.
    virtual quint32 featureWord() const = 0;
    // Marks selectRow and sets the titles in the current language.
    void reloadCells();

    void resizeEvent(QResizeEvent *event) override;

private:
    const Rows &m_rows;
};
