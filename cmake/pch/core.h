// The headers nearly every file of the core includes, precompiled once when ZORVIK_PCH is on.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
