#pragma once

#include "images/ContactPhoto.h"
#include "interchange/CountryLookup.h"

#include <QString>

#include <memory>

// What a card import takes from the open window: countries to recognise in addresses, the
// envelope format new postal addresses get ("DefaultEnveloppeAdr") and the list selected in the
// main window (0 for "<Tous les abonnés>").
struct VcardImportContext
{
    CountryLookup countries;
    QString defaultEnvelopeFormat;
    quint64 listBit = 0;
    // What the photos of one import may take in all; a reader given none makes its own, so that
    // a caller that reads card after card with new readers (a sync) passes one to share.
    std::shared_ptr<PhotoBudget> photoBudget;
};
