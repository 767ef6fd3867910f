#pragma once

#include "printing/CEnveloppe.h"

#include <QList>
#include <QString>

class SettingsStore;

// The envelope formats, sorted by name, and their file (.zke). The same formats serve every
// contact file.
class EnvelopeFormats
{
public:
    enum class Result { Ok, CannotOpen, BadMagic, Damaged, CannotWrite };

    static constexpr auto Magic = "ZORVIK2.0 - Nordalune Software System - ZKE";
    static constexpr int MaxFormats = 5000;
    static constexpr auto DefaultFileName = "Enveloppes.zke";
    // 5000 formats with their pictures stay below; a larger file is refused unread.
    static constexpr qint64 MaxFileSize = 512LL * 1024 * 1024;

    QList<CEnveloppe> formats;

    // Replaces the formats with the file's. A wrong magic leaves none; a file that ends early or
    // holds a damaged record keeps the formats read before it and reports Damaged.
    Result load(const QString& path);
    Result read(QByteArrayView bytes);
    QByteArray write() const;
    // Written to a temporary file renamed over the old one: a failed save leaves the old file.
    Result save(const QString& path) const;

    int count() const { return static_cast<int>(formats.size()); }
    QString name(int index) const { return formats.at(index).name; }
    QStringList names() const;
    // Index of the first format with that name, case ignored; -1 when none.
    int indexOf(const QString& name) const;
    bool canAdd() const { return formats.size() < MaxFormats; }
    // Before the first format whose name compares greater (case ignored, locale collation), so
    // equal names keep the order they were added in. Returns the new index.
    int insertSorted(const CEnveloppe& format);
    // The duplicate of format index, named with text 1076 appended, inserted sorted.
    int duplicate(int index);

    // The file the formats come from: setting "EnveloppesFile", else "Enveloppes.zke" of the
    // data folder.
    static QString configuredPath(const SettingsStore& settings);

    // Text numbers of the messages for a failed load or save: 1069, 1070, 1030, 1071.
    static int messageId(Result result);
};
