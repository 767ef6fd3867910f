#pragma once

#include "data/ContactDocument.h"

namespace Sentinel {

// A document that must not change when a read fails.
inline ContactDocument document()
{
    ContactDocument doc;
    doc.lists = {CListe{QStringLiteral("Garder"), 2}};
    CAbonne c;
    c.name = QStringLiteral("Témoin");
    doc.contacts = {c};
    return doc;
}

} // namespace Sentinel
