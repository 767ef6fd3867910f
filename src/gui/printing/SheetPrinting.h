#pragma once

#include "printing/PrintOutput.h"

class CAbonne;
class SettingsStore;
struct CountryLookup;

// "&Abonné courant..." (32853): the sheet of one contact with the settings of dialog 322.
namespace SheetPrinting {

bool print(QWidget* parent, const CAbonne& contact, const SettingsStore& settings, const CountryLookup& countries,
           PrintOutput::Target target, const QString& pdfPath = {});

} // namespace SheetPrinting
