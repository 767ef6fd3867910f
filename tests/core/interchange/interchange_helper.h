#pragma once

#include "data/CAbonne.h"
#include "interchange/CountryLookup.h"

#include <QJsonDocument>
#include <QString>
#include <QStringList>

// A small country table for the tests: France (33) and Belgique (32).
CountryLookup testCountries();

CAbonne makeContact(const QString& name, const QString& firstName);
CAdresse makeAddress(quint16 type, const QString& text, const QString& firstLine = {}, qint32 countryId = 0);
CTelephone makePhone(quint16 type, const QString& number, const QString& annotation = {});

// Runs Debian's Python (where python3-vobject and python3-ldap live) on a script; its standard
// output read as JSON, or an empty document (with the error output as a warning) when it failed.
QJsonDocument runPython(const QString& script, const QStringList& args = {});
