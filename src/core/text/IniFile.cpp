/*
 * Keeps an INI text as an ordered list of sections and lines, answers lookups from that list and
 * turns it back into bytes. Each line holds its text as read beside the parsed key and value;
 * setValue() empties that text, which tells serialize() to build the line from key and value
 * instead. parse() also records the encoding and the byte-order mark for serialize() to use.
 * Lookups and changes by name go through findSection(), which takes the first section that
 * matches.
 */
#include "text/IniFile.h"

#include "data/SafeSave.h"
#include "text/Cp1252.h"
#include "text/WholeFile.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Blanks are trimmed outside the quotes only: `" a "` gives ` a ` with its blanks. A quote without
// its partner stays in the value, and the size test keeps a lone `"` from serving as both ends.
QString unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

bool IniFile::load(const QString& path)
{
    // Emptied before the read, so that a failed load leaves no sections of an earlier file behind.
    m_sections.clear();
    // Names files hold a few hundred lines; a larger file is no names file.
    const WholeFile::Result file = WholeFile::read(path, MaxFileSize);
    m_exists = file.ok();
    if (!m_exists)
        return false;
    parse(file.bytes);
    return true;
}

void IniFile::parse(const QByteArray& raw)
{
    m_sections.clear();
    // Lines above the first header need a section to go to; the back() calls below rely on the
    // list never being empty.
    m_sections.append(Section{});
    QByteArray bytes = raw;
    // The byte-order mark is written back as it was read, so that the file reads the same again.
    m_byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    if (m_byteOrderMark)
        bytes.remove(0, 3);
    // Files written by the old program are in code page 1252; ours are UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Valid only after decode() has run. One bad sequence, such as 0xE9 followed by a plain
    // letter, makes the whole file code page 1252; a pure ASCII file counts as UTF-8.
    m_utf8 = !utf8.hasError();
    if (!m_utf8)
        text = Cp1252::decode(bytes);

    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Splitting "a=1\r\n" gives "a=1\r" and an empty last piece, which is no line: kept, it
        // would add a blank line on every save.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            // For "[Main] ; x" the bracket is at 5 and mid(1, 4) gives "Main". Without a "]" the
            // length -1 takes the rest of the line as the name.
            m_sections.append(Section{trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed(), {}, line});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // The first "=" splits the line, so a value may hold more of them. A line starting with
        // "=" or ";" is no pair.
        if (eq > 0 && !trimmed.startsWith(u';')) {
            const QString key = line.left(eq).trimmed();
            if (!key.isEmpty()) {
                m_sections.back().lines.append(Line{line, key, unquote(line.mid(eq + 1))});
                continue;
            }
        }
        // Comments, blank lines and lines without a key are kept under an empty key, which lookups
        // skip and serialize() writes back.
        m_sections.back().lines.append(Line{line, {}, {}});
    }
}

QByteArray IniFile::serialize() const
{
    QString text;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        const Section& section = m_sections[i];
        if (i > 0)
            text += (section.header.isEmpty() ? QStringLiteral("[") + section.name + u']' : section.header)
                + QStringLiteral("\r\n");
        // A line without a key is written from its text even when blank; only a pair with emptied
        // text is rebuilt. Lines end in CR LF however they were read.
        for (const Line& line : section.lines)
            text += (line.key.isEmpty() || !line.text.isEmpty() ? line.text : line.key + u'=' + line.value)
                + QStringLiteral("\r\n");
    }
    // One character outside code page 1252 turns the whole output to UTF-8, so no character is
    // lost.
    const QByteArray bytes = m_utf8 ? text.toUtf8() : Cp1252::encode(text).value_or(text.toUtf8());
    return m_byteOrderMark ? QByteArray("\xEF\xBB\xBF") + bytes : bytes;
}

bool IniFile::save(const QString& path) const
{
    return SafeSave::save(path, serialize()) == SafeSave::Status::Ok;
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    // The first entry holds the lines before any section header; it is never found by name.
    for (qsizetype i = 1; i < m_sections.size(); ++i) {
        if (m_sections[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return &m_sections[i];
    }
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

// The pointer leads into m_sections and holds only until the sections or lines change. With
// duplicate keys the first one counts.
const QString* IniFile::find(const QString& section, const QString& key) const
{
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0)
                return &line.value;
        }
    }
    return nullptr;
}

// The default stands in for a missing key only: "key=" gives an empty string.
QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QString* found = find(section, key);
    return found ? *found : defaultValue;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return find(section, key) != nullptr;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // An object that was never loaded has no entry 0 yet. Without it the new section would take
    // that place, where findSection() never looks and serialize() writes no header.
    if (m_sections.isEmpty())
        m_sections.append(Section{});
    Section* s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}, {}});
        s = &m_sections.back();
    }
    for (Line& line : s->lines) {
        if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0) {
            line.value = value;
            // The key keeps the spelling it has in the file, whatever case the caller used.
            line.text.clear();
            return;
        }
    }
    // New pairs go after the last pair, so trailing blank lines stay at the end of the section.
    qsizetype at = s->lines.size();
    // Only blank lines are stepped over: after "a=1", ";note" and a blank line, the new pair goes
    // in at index 2, below the note.
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].text.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line{{}, key, value});
}

void IniFile::remove(const QString& section, const QString& key)
{
    if (Section* s = findSection(section)) {
        // Every match in the section goes, not just the first, or a duplicate further down would
        // become the value.
        s->lines.removeIf([&](const Line& line) {
            return !line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0;
        });
    }
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty())
                result.append(line.key);
        }
    }
    return result;
}

QStringList IniFile::sections() const
{
    QStringList result;
    for (qsizetype i = 1; i < m_sections.size(); ++i)
        result.append(m_sections[i].name);
    return result;
}
