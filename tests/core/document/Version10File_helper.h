#pragma once

#include <QByteArray>
#include <QString>

// Builds version 1.0 contact files for the tests, one fixed record and its blocks at a time.
class Version10File
{
public:
    struct Record
    {
        QByteArray name, firstName, annotation;
        qint32 birthDate = 0;
        quint16 category = 0;
        QByteArray sharedZone;
        QByteArray numbers[3], phoneAnnotations[3], ownZones[3];
        QByteArray photoPath, voicePath, envelope;
        quint8 flags = 0;
        quint16 daysBefore = 0;
        qint32 alarmDate = 0;
        QByteArray alarmReason;
        QByteArray address, dossier, skipped, notes;
    };

    static QByteArray header(int count);
    static QByteArray record(const Record& r);
};
