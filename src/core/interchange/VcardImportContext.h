#pragma once

#include "interchange/CountryLookup.h"

#include <QString>

// What a card import takes from the open window: countries to recognise in addresses, the
// envelope format new postal addresses get ("DefaultEnveloppeAdr") and the list selected in the
// main window (0 for "<Tous les abonnés>").
struct VcardImportContext
{
    CountryLookup countries;
    QString defaultEnvelopeFormat;
    quint64 listBit = 0;
};
