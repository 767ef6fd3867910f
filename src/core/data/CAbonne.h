#pragma once

#include "data/CAdresse.h"
#include "data/CAlarme.h"
#include "data/CDateNaissance.h"
#include "data/CSecurite.h"
#include "data/CTelephone.h"
#include "images/CImage.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ArchiveReader;
class ArchiveWriter;
class CountryConversion;

// A contact ("abonné") with everything it owns. Copies are deep: the containers share their
// data only until one side changes it.
class CAbonne
{
public:
    qint32 searchMark = 0; // never stored
    QString civility;
    QString name;
    QString firstName;
    QString annotation;
    QString profession;
    QString company;
    QString service;
    quint16 printFlag = 0;
    QString defaultPhoto;
    QString notes;
    QString dossier;
    CImage photo;
    QByteArray voice; // the whole WAV file; empty when there is none
    quint64 listsMask = 0;
    QList<CTelephone> phones;
    QList<CAdresse> addresses;
    QList<CDateNaissance> dates;
    QList<CAlarme> alarms;
    QList<CSecurite> keys;

    // Name, one space, first name: the contact as lists show it.
    QString displayName() const;
    // Civility (and a space when there is one), name, one space, first name.
    QString titleLine() const;
    // The dossier is rich text when it starts with "{\rtf", case ignored.
    bool dossierIsRichText() const;
    bool isMemberOf(quint64 listBit) const { return (listsMask & listBit) != 0; }

    void Serialize(ArchiveWriter& ar) const;
    bool Serialize(ArchiveReader& ar, int version, const CountryConversion* countries);

    // The smallest size of a stored contact: ten empty strings, the reserved items, the flags,
    // the mask, no photo, no voice and five empty counts.
    static constexpr qsizetype MinStoredSize = 53;

    bool operator==(const CAbonne& other) const;
};

// Only Qt containers and plain values inside: the contact arrays may move it with memmove.
Q_DECLARE_TYPEINFO(CAbonne, Q_RELOCATABLE_TYPE);
