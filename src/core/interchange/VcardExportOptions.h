#pragma once

#include <QString>

class SettingsStore;

// Everything the export of business cards can be told, as the export dialog shows it. The
// settings hold the same values under the names below (section "Settings").
struct VcardExportOptions
{
    enum NameFormat { FirstLast = 0, LastFirst = 1, CivFirstLast = 2, CivLastFirst = 3 };
    enum EmailChoice { NoEmail = 0, FirstEmail = 1, AllEmailsFirstPreferred = 2 };
    enum UrlChoice { NoUrl = 0, FirstUrl = 1, AllUrls = 2 };
    // Postal addresses and phones share these choices.
    enum ItemChoice { NoItem = 0, FirstItem = 1, FirstOfEachType = 2, AllItems = 3 };
    enum PhotoFormat {
        PhotoBmp = 0, PhotoGif = 1, PhotoJpeg = 2, PhotoTiff = 3, PhotoTiffPackBits = 4, PhotoTiffLzw = 5,
        PhotoTiffJpeg = 6
    };

    QString directory;
    int nameFormat = FirstLast;
    int emails = FirstEmail;
    int urls = AllUrls;
    int addresses = FirstOfEachType;
    int phones = FirstOfEachType;
    int photoFormat = PhotoBmp;
    bool onlyWithEmail = true;
    bool profession = true;
    bool companyService = true;
    bool birthday = false;
    bool notes = false;
    bool photo = false;
    bool voice = false;
    bool pgpKeys = false;
    bool mozillaHtml = true;
    bool icq = false;

    // Missing values read as the defaults above; values out of range fall back to them too.
    static VcardExportOptions load(const SettingsStore& store);
    void save(SettingsStore& store) const;
};
