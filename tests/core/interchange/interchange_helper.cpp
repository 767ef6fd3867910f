/*
 * Supplies the contacts, the two-country table and the Python bridge that the interchange tests
 * share. The country table answers in both directions, and the make functions fill a few fields
 * and leave the rest at their defaults.
 */
#include "interchange_helper.h"

#include "data/Collation.h"

#include <QProcess>
#include <QProcessEnvironment>

CountryLookup testCountries()
{
    CountryLookup lookup;
    lookup.nameOf = [](qint32 id) -> QString {
        if (id == 33)
            return QStringLiteral("France");
        if (id == 32)
            return QStringLiteral("Belgique");
        return {};
    };
    // Names go through Collation::compare rather than ==. An unknown name gives 0, the same value
    // makeAddress takes by default for an address without a country.
    lookup.idOf = [](const QString& name) -> qint32 {
        if (Collation::compare(name, QStringLiteral("France")) == 0)
            return 33;
        if (Collation::compare(name, QStringLiteral("Belgique")) == 0)
            return 32;
        return 0;
    };
    return lookup;
}

CAbonne makeContact(const QString& name, const QString& firstName)
{
    CAbonne c;
    c.name = name;
    c.firstName = firstName;
    return c;
}

CAdresse makeAddress(quint16 type, const QString& text, const QString& firstLine, qint32 countryId)
{
    CAdresse a;
    a.type = type;
    a.text = text;
    a.firstLine = firstLine;
    a.countryId = countryId;
    return a;
}

CTelephone makePhone(quint16 type, const QString& number, const QString& annotation)
{
    CTelephone p;
    p.type = type;
    p.number = number;
    p.annotation = annotation;
    return p;
}

QJsonDocument runPython(const QString& script, const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // A timeout after two minutes, a crash and a non-zero exit all end in an empty document, so a
    // caller that checks the row count fails there instead of comparing stale output.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("python: %s", process.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput());
}
