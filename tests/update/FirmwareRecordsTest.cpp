#include "device/DevVersion.h"
#include "update/FirmwareRecords.h"

#include "platform/Localizer.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(FirmwareRecords, DecodesAListEntryByItsKeys)
{
    const auto model = UpdateModel::fromJson(object(R"({"code":0,"message":"ok","data":[{
        "created_at":"2024-05-01 10:00:00","fileName":"Pad V1.02","firmware_type":86,"firmware_key":"k1",
        "file_version":"1.02","ic_version":"ic","fileSize":1234,"fileURL":"https://h/f.bin","exists":true,
        "readme":"说明","readme_en":"notes","beta":1,"md5":"abc","update_type":3}]})"));
    ASSERT_TRUE(model.has_value()) << model.error().toStdString();
    ASSERT_EQ(model->entries().size(), 1);
    const FirmwareListModel e = model->entries().first();
    EXPECT_EQ(e.createdAt, QStringLiteral("2024-05-01 10:00:00"));
    EXPECT_EQ(e.fileName, QStringLiteral("Pad V1.02"));
    EXPECT_EQ(e.firmwareType, 86);
    EXPECT_EQ(e.firmwareKey, QStringLiteral("k1"));
    EXPECT_EQ(e.fileVersion, QStringLiteral("1.02"));
    EXPECT_EQ(e.icVersion, QStringLiteral("ic"));
    EXPECT_EQ(e.fileSize, 1234);
    EXPECT_EQ(e.fileURL, QStringLiteral("https://h/f.bin"));
    EXPECT_TRUE(e.exists);
    EXPECT_EQ(e.readme, QStringLiteral("说明"));
    EXPECT_EQ(e.readmeEn, QStringLiteral("notes"));
    EXPECT_EQ(e.beta, 1);
    EXPECT_EQ(e.md5, QStringLiteral("abc"));
    EXPECT_EQ(e.update_type, 3);
    EXPECT_FALSE(e.isSelect);
}

TEST(FirmwareRecords, MissingKeysKeepTheirDefaults)
{
    const auto onlyCode = UpdateModel::fromJson(object(R"({"code":0})"));
    ASSERT_TRUE(onlyCode.has_value());
    EXPECT_FALSE(onlyCode->message.has_value());
    EXPECT_FALSE(onlyCode->data.has_value());
    EXPECT_TRUE(onlyCode->entries().isEmpty());

    // The version is read from "file_version" only, the time from "created_at" only.
    const auto entry = FirmwareListModel::fromJson(object(R"({"fileVersion":"1.5","createdAt":"x","fileSize":null})"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_FALSE(entry->fileVersion.has_value());
    EXPECT_FALSE(entry->createdAt.has_value());
    EXPECT_EQ(entry->fileSize, 0);
}

TEST(FirmwareRecords, ValuesOfTheWrongTypeAreAnError)
{
    const char *const replies[] = {
        R"({"code":"0"})",
        R"({"code":0,"data":{}})",
        R"({"code":0,"data":[1]})",
        R"({"code":0,"data":[{"fileSize":"12"}]})",
        R"({"code":0,"data":[{"fileSize":1.5}]})",
        R"({"code":0,"data":[{"fileURL":7}]})",
        R"({"code":0,"data":[{"exists":1}]})",
        R"({"code":0,"message":[]})",
    };
    for (const char *reply : replies)
        EXPECT_FALSE(UpdateModel::fromJson(object(reply)).has_value()) << reply;
}

TEST(FirmwareRecords, EncodingWritesPresentFieldsAndNeverTheSelection)
{
    FirmwareListModel e;
    e.fileName = QStringLiteral("f");
    e.isSelect = true;
    const QJsonObject o = e.toJson();
    EXPECT_EQ(o.keys(), (QStringList{"beta", "exists", "fileName", "fileSize", "firmware_type", "update_type"}));

    UpdateModel m;
    EXPECT_EQ(m.toJson().keys(), QStringList{"code"});
    m.data = QList<FirmwareListModel>{e};
    const auto back = UpdateModel::fromJson(m.toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->entries().first().fileName, QStringLiteral("f"));
}

TEST(FirmwareRecords, FormatsTheFileVersion)
{
    struct Case {
        std::optional<QString> version;
        int places;
        const char *expected;
    };
    const Case cases[] = {
        {QStringLiteral("1.5"), 2, "1.50"},
        {QStringLiteral("1.02"), 2, "1.02"},
        {QStringLiteral("V1.5"), 2, "0.00"},
        {QStringLiteral(" 1.5"), 2, "0.00"},
        {QStringLiteral("1.5 "), 2, "0.00"},
        {QStringLiteral("1,5"), 2, "0.00"},
        {QStringLiteral(""), 2, "0.00"},
        {std::nullopt, 2, "0.00"},
        {QStringLiteral("1.5"), 3, "1.500"},
        {QStringLiteral("2"), 0, "2"},
    };
    for (const Case &c : cases) {
        FirmwareListModel e;
        e.fileVersion = c.version;
        EXPECT_EQ(e.formattedFileVersion(c.places), QLatin1String(c.expected)) << c.version.value_or("<none>").toStdString();
    }
}

TEST(FirmwareRecords, SortsNewestFirstWithUndatedEntriesLast)
{
    auto entry = [](std::optional<QString> at, const char *name) {
        FirmwareListModel e;
        e.createdAt = at;
        e.fileName = QString::fromLatin1(name);
        return e;
    };
    QList<FirmwareListModel> list{entry(std::nullopt, "a"), entry("2023-01-01", "b"), entry("2024-06-01", "c"),
                                  entry(std::nullopt, "d")};
    sortFirmwareListNewestFirst(list);
    QStringList names;
    for (const auto &e : list)
        names << *e.fileName;
    EXPECT_EQ(names, (QStringList{"c", "b", "a", "d"}));
}

TEST(DevVersion, ReadsTheRecordAndShowsItsText)
{
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    const QString prefix = L(QStringLiteral("当前固件版本"));
    struct Case {
        QByteArray bytes;
        const char *text;
    };
    const Case cases[] = {
        {QByteArray::fromHex("660000000500"), "V1.02"},       // 102, beta 0, revision 5
        {QByteArray::fromHex("fa0003000000"), "V2.50 beta 3"}, // 250, beta 3
        {QByteArray::fromHex("000000000000"), "V0.00"},
    };
    for (const Case &c : cases) {
        const auto v = readDevVersion(c.bytes);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->versionText(), prefix + QLatin1String(c.text));
    }
    EXPECT_FALSE(readDevVersion(QByteArray(5, '\0')).has_value());
}

TEST(DevVersion, ReadsTheDeviceInformationBlock)
{
    const QByteArray block = QByteArray::fromHex("6600000000006700010000006800020000000301020304030201") + "extra";
    const auto info = parseDeviceInfoBlock(block);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->controller.mainVersion, 0x66);
    EXPECT_EQ(info->second.mainVersion, 0x67);
    EXPECT_EQ(info->receiver.mainVersion, 0x68);
    EXPECT_EQ(info->receiver.betaVersion, 2);
    EXPECT_EQ(info->lighting.lightmode, 3);
    EXPECT_EQ(info->lighting.color[0], 1);
    EXPECT_EQ(info->lighting.color[2], 3);
    EXPECT_EQ(info->lighting.product_id, 0x01020304u);
    EXPECT_FALSE(parseDeviceInfoBlock(block.left(25)).has_value());
}

} // namespace
