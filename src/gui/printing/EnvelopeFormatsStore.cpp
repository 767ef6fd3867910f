/*
 * Keeps the envelope formats in memory together with their file path and a serialised snapshot of
 * the last state read or written. load() fills all three, isChanged() compares the formats with
 * the snapshot, and save() writes only when they differ, then renews the snapshot and the setting.
 * An empty path makes a later save of changed formats ask for a file.
 */
#include "printing/EnvelopeFormatsStore.h"

#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "printing/PrintOutput.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>

EnvelopeFormatsStore& EnvelopeFormatsStore::instance()
{
    static EnvelopeFormatsStore store;
    return store;
}

QPrinter& EnvelopeFormatsStore::currentPrinter()
{
    // One object for the whole process: a page layout or document name set by one print is still
    // there at the next.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void EnvelopeFormatsStore::load(const SettingsStore& settings, QWidget* parent)
{
    path = EnvelopeFormats::configuredPath(settings);
    QFileInfo info(path);
    if (!info.isReadable()) {
        path.clear();
        MessageBoxes::warn(parent, 1069);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const EnvelopeFormats::Result result = formats.load(path);
    QApplication::restoreOverrideCursor();
    if (result == EnvelopeFormats::Result::Ok) {
        // Taken from write() rather than from the file's bytes, so that isChanged() compares two
        // results of the same function.
        m_saved = formats.write();
        return;
    }
    if (result == EnvelopeFormats::Result::CannotOpen)
        formats.formats.clear();
    path.clear();
    MessageBoxes::warn(parent, EnvelopeFormats::messageId(result));
}

bool EnvelopeFormatsStore::isChanged() const
{
    return formats.write() != m_saved;
}

bool EnvelopeFormatsStore::isShipped(const QString& file)
{
    // The files installed with the program, or those of the source tree it runs from.
    const QString shipped = QFileInfo(DataFolder::path()).canonicalFilePath();
    const QString folder = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    // The added slash keeps a sibling folder out: with /app/data shipped, /app/data/x matches but
    // /app/data2 does not.
    return !shipped.isEmpty() && !folder.isEmpty()
        && (folder == shipped || folder.startsWith(shipped + QLatin1Char('/')));
}

bool EnvelopeFormatsStore::save(SettingsStore& settings, QWidget* parent)
{
    // Nothing changed since the file was read or written: nothing to write, nothing to ask.
    if (!isChanged())
        return true;
    const QFileInfo info(path);
    // A file that does not exist yet is judged by its folder's permission.
    const bool writable = !path.isEmpty() && !isShipped(path)
        && (info.exists() ? info.isWritable() : QFileInfo(info.absolutePath()).isWritable());
    if (!writable) {
        QString chosen = testSavePath;
        if (chosen.isEmpty()) {
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            QDir().mkpath(folder);
            chosen = QFileDialog::getSaveFileName(
                parent, QString(), folder + QLatin1Char('/') + QString::fromLatin1(EnvelopeFormats::DefaultFileName),
                PrintOutput::qtFilter(StringTable::text(1068)));
        }
        if (chosen.isEmpty())
            return false;
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".zke");
        path = chosen;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const EnvelopeFormats::Result result = formats.save(path);
    QApplication::restoreOverrideCursor();
    if (result != EnvelopeFormats::Result::Ok) {
        // The snapshot is left alone, so the next save() still sees the change and asks for a path
        // again.
        path.clear();
        MessageBoxes::warn(parent, 1071);
        return false;
    }
    m_saved = formats.write();
    settings.setSetting(QStringLiteral("EnveloppesFile"), path);
    return true;
}
