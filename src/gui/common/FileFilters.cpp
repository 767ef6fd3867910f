#include "common/FileFilters.h"

#include <QStringList>

namespace FileFilters {

QString fromText(const QString& text)
{
    const QStringList parts = text.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        // The description names the patterns in parentheses; add them when it does not.
        filters.append(parts[i].contains(u'(') ? parts[i]
                                               : parts[i] + QStringLiteral(" (") + parts[i + 1] + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace FileFilters
