#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One entry of the chosen field list of a delimited text file.
struct TextFieldEntry
{
    int type = 0;
    int number = 1; // for the numbered types, the n-th item (export only)

    bool operator==(const TextFieldEntry&) const = default;
};

// The layout of a delimited text file: the fields of each record in order and the two separators.
struct TextFormat
{
    enum FieldType {
        Name = 0, FirstName = 1, Annotation = 2, Profession = 3, Company = 4, Service = 5, DefaultPhoto = 6,
        Phone = 7, FirstLine = 8, PostalAddress = 9, Nickname = 10, Email = 11, Url = 12, BirthDate = 13,
        FeastDate = 14, Notes = 15, Dossier = 16, Lists = 17, Ignored = 18
    };
    static constexpr int ExportTypeCount = 18; // "Non reconnu" exists for import only
    static constexpr int ImportTypeCount = 19;
    static constexpr int MaxNumber = 30000;

    QList<TextFieldEntry> fields;
    QString fieldSeparator = QStringLiteral("\t");
    QString recordSeparator = QStringLiteral("\r\n");

    static bool isNumbered(int type) { return type >= Phone && type <= FeastDate; }
    // The names of the field types (texts 1136 for export, 1137 for import).
    static QStringList typeNames(bool import);
    // "Numéro de téléphone 2": the type's name, and its number when numbered in export.
    static QString entryText(const TextFieldEntry& entry, bool exportMode);
    // The number the dialog offers after adding an entry: a first line or a nickname shares its
    // number with the address that follows, every other numbered type moves on by one.
    static int numberAfterAdding(int type, int number);

    // Separators from the dialog's combo items: field 0 TAB, 1 CR LF, 2 the other text; record
    // 0 CR LF, 1 TAB, 2 the other text.
    static QString fieldSeparatorFor(int item, const QString& other);
    static QString recordSeparatorFor(int item, const QString& other);

    bool hasNameField() const;
};
