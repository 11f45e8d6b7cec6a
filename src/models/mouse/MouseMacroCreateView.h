#pragma once

#include "macro/MacroEditorBase.h"
#include "macro/PavlinMacroDataUpdate.h"

#include <QPointer>

#include <memory>
#include <optional>

class CommandKeyMonitor;
class KRecordImgButton;

// The mouse macro step editor: records a macro from this computer's keys
// (a key monitor that exists only while recording), lets the user edit,
// delete, move and clear steps and choose how the macro repeats, and saves
// it into the macro store under the kind `Mouse`, replacing a stored macro
// of the same name in place. It talks to no device. Built once; a host
// loads each macro with setMacroModel() and hears closed() when it closes.
class MouseMacroCreateView : public MacroEditorBase
{
    Q_OBJECT
public:
    static constexpr int maxItemsCount = 123;

    explicit MouseMacroCreateView(QWidget *parent = nullptr);
    ~MouseMacroCreateView() override;

    MacroDataModel mmodel;
    MacroLoopSettings loop;
    KRecordImgButton *deleteButton;
    KRecordImgButton *recordButton;

    void setMacroModel(const MacroDataModel &macro);
    void toggleRecording();
    bool isRecording() const { return recordStatus; }
    // Whether a key monitor is installed (only while recording).
    bool hasKeyMonitor() const { return bool(m_keyMonitor); }
    // One key change from the monitor: its catalogue index (141: a key that
    // cannot be mapped), pressed or released, how long it was held (a
    // release) and the interval since the previous press (a press), in ms.
    void handleKeyEvent(int keyIndex, bool pressed, qint64 holdMs, qint64 intervalMs);
    void setLoopMode(int mode);
    void saveMacro();
    void close();

    // The HID usage recorded for a key index (0 for an index not listed).
    static quint8 usageForKeyIndex(int keyIndex);
    // The key's label from the keyboard catalogue (of "xVVy" only "y").
    static QString labelForKeyIndex(int keyIndex);

    int maxSteps() const override { return maxItemsCount; }
    QSize stepSize(int index) const override;

signals:
    // The editor closed (from the back button or after a save).
    void closed(int value);

protected:
    void configureCell(MacroCollectionCell *cell, int index) override;
    QString unifiedDelayText() const override { return QStringLiteral("30"); }
    void onLoopModeChosen(int row) override { setLoopMode(row == 0 ? 0 : (row == 1 ? 1 : 2)); }
    void layoutRecordButton() override;

private:
    void applyRecordImages();
    void setRecording(bool on);

    std::unique_ptr<CommandKeyMonitor> m_keyMonitor;
};
