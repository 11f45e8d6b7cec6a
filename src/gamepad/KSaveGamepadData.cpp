#include "gamepad/KSaveGamepadData.h"

#include "platform/Localizer.h"

#include <QFile>

KSaveGamepadData &KSaveGamepadData::shared()
{
    static KSaveGamepadData store;
    return store;
}

KSuperKeyData &KSuperKeyData::shared()
{
    static KSuperKeyData data;
    return data;
}

FunctionDisplayInfo functionDisplayInfo(FunctionType type)
{
    struct Row {
        const char *key;
        const char *normal;
        const char *selected;
    };
    static const Row rows[] = {
        {"映射", "Mapping_Kb", "Mapping_Kb_high"},
        {"宏", "MacroJP_Normal", "MacroJP_Selection"},
        {"音量", "VoiceJP_Normal", "VoiceJP_Selection"},
        {"应用程序", "蒙版组 168", "蒙版组 -3"},
        {"灯光", "灯光", "灯光-切换"},
        {"映射", "Mapping_Mouse", "Mapping_Mouse_high"},
        {"灵敏度", "Dpi_Normal", "Dpi_Selection"},
        {"性能", "Performance_Normal", "Performance_Selection"},
        {"宏", "MacroJP_Normal", "MacroJP_Selection"},
        {"映射", "Mapping_Kb", "Mapping_Kb_high"},
        {"摇杆", "摇杆", "摇杆-切换"},
        {"扳机", "扳机", "扳机-切换"},
        {"振动", "振动", "振动-切换"},
        {"宏", "宏", "宏-切换"},
        {"体感", "体感", "体感-切换"},
        {"SOCD", "SCOD_Normal", "SCOD"},
        {"存档", "savefile", "savefile"},
    };
    const Row &row = rows[int(type)];
    const QString key = QString::fromUtf8(row.key);
    return {L(key), key, QString::fromUtf8(row.normal), QString::fromUtf8(row.selected)};
}

QString functionImagePath(const QString &imageName)
{
    for (const char *ext : {".svg", ".png"}) {
        const QString path = QStringLiteral(":/images/") + imageName + QLatin1String(ext);
        if (QFile::exists(path))
            return path;
    }
    return {};
}
