#include "interchange/VcardExportOptions.h"

#include "app/SettingsStore.h"

namespace {

int readChoice(const SettingsStore& store, const char* key, int defaultValue, int last)
{
    const int value = store.setting(QString::fromLatin1(key), defaultValue);
    return value >= 0 && value <= last ? value : defaultValue;
}

bool readFlag(const SettingsStore& store, const char* key, bool defaultValue)
{
    return store.setting(QString::fromLatin1(key), defaultValue ? 1 : 0) != 0;
}

} // namespace

VcardExportOptions VcardExportOptions::load(const SettingsStore& store)
{
    VcardExportOptions o;
    o.directory = store.setting(QStringLiteral("ExportVcardOptionDirectory"), QString());
    o.nameFormat = readChoice(store, "ExportVcardOptionFormatName", o.nameFormat, 3);
    o.emails = readChoice(store, "ExportVcardOptionEmails", o.emails, 2);
    o.urls = readChoice(store, "ExportVcardOptionUrls", o.urls, 2);
    o.addresses = readChoice(store, "ExportVcardOptionAdresses", o.addresses, 3);
    o.phones = readChoice(store, "ExportVcardOptionTels", o.phones, 3);
    o.photoFormat = readChoice(store, "ExportVcardOptionFormatPhoto", o.photoFormat, 6);
    o.onlyWithEmail = readFlag(store, "ExportVcardOptionCreerSiMail", o.onlyWithEmail);
    o.profession = readFlag(store, "ExportVcardOptionTitre", o.profession);
    o.companyService = readFlag(store, "ExportVcardOptionEntreprise", o.companyService);
    o.birthday = readFlag(store, "ExportVcardOptionBirthday", o.birthday);
    o.notes = readFlag(store, "ExportVcardOptionNotes", o.notes);
    o.photo = readFlag(store, "ExportVcardOptionPhoto", o.photo);
    o.voice = readFlag(store, "ExportVcardOptionVoix", o.voice);
    o.pgpKeys = readFlag(store, "ExportVcardOptionClesPGP", o.pgpKeys);
    o.mozillaHtml = readFlag(store, "ExportVcardOptionExtXMozillaHTML", o.mozillaHtml);
    o.icq = readFlag(store, "ExportVcardOptionICQ", o.icq);
    return o;
}

void VcardExportOptions::save(SettingsStore& store) const
{
    store.setSetting(QStringLiteral("ExportVcardOptionDirectory"), directory);
    store.setSetting(QStringLiteral("ExportVcardOptionFormatName"), nameFormat);
    store.setSetting(QStringLiteral("ExportVcardOptionEmails"), emails);
    store.setSetting(QStringLiteral("ExportVcardOptionUrls"), urls);
    store.setSetting(QStringLiteral("ExportVcardOptionAdresses"), addresses);
    store.setSetting(QStringLiteral("ExportVcardOptionTels"), phones);
    store.setSetting(QStringLiteral("ExportVcardOptionFormatPhoto"), photoFormat);
    store.setSetting(QStringLiteral("ExportVcardOptionCreerSiMail"), onlyWithEmail ? 1 : 0);
    store.setSetting(QStringLiteral("ExportVcardOptionTitre"), profession ? 1 : 0);
    store.setSetting(QStringLiteral("ExportVcardOptionEntreprise"), companyService ? 1 : 0);
    store.setSetting(QStringLiteral("ExportVcardOptionBirthday"), birthday ? 1 : 0);
    store.setSetting(QStringLiteral("ExportVcardOptionNotes"), notes ? 1 : 0);
    store.setSetting(QStringLiteral("ExportVcardOptionPhoto"), photo ? 1 : 0);
    store.setSetting(QStringLiteral("ExportVcardOptionVoix"), voice ? 1 : 0);
    store.setSetting(QStringLiteral("ExportVcardOptionClesPGP"), pgpKeys ? 1 : 0);
    store.setSetting(QStringLiteral("ExportVcardOptionExtXMozillaHTML"), mozillaHtml ? 1 : 0);
    store.setSetting(QStringLiteral("ExportVcardOptionICQ"), icq ? 1 : 0);
}
