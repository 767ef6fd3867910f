#pragma once

#include "data/CAbonne.h"
#include "interchange/CountryLookup.h"

#include <QString>

// A small country table for the tests: France (33) and Belgique (32).
CountryLookup testCountries();

CAbonne makeContact(const QString& name, const QString& firstName);
CAdresse makeAddress(quint16 type, const QString& text, const QString& firstLine = {}, qint32 countryId = 0);
CTelephone makePhone(quint16 type, const QString& number, const QString& annotation = {});
