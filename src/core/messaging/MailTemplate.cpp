/*
 * Cuts command templates into pieces and replaces their percent placeholders. expand and expandWeb
 * share one scanner, expandWith, and differ only in the lookup they pass to it. splitSegments and
 * splitArguments are meant to run before expansion, so they copy percent pairs unexpanded; forLink
 * prepares values that are to be expanded into a mailto: link.
 */
#include "messaging/MailTemplate.h"

MailValues MailValues::of(const QString& firstName, const QString& name, const QString& email)
{
    MailValues v;
    v.email = email;
    v.name = name;
    v.firstName = firstName;
    // "Ann", "Lee" and "a@b" give "Ann Lee <a@b>"; an empty first name leaves no leading space.
    v.full = (firstName.isEmpty() ? QString() : firstName + u' ') + name + QStringLiteral(" <") + email + u'>';
    return v;
}

MailValues MailValues::forLink() const
{
    MailValues v;
    v.email = MailTemplate::encodeForLink(email);
    v.name = MailTemplate::encodeForLink(name);
    v.firstName = MailTemplate::encodeForLink(firstName);
    v.full = MailTemplate::encodeForLink(full);
    return v;
}

namespace MailTemplate {

bool isMailtoLink(QStringView text)
{
    return text.trimmed().startsWith(u"mailto:", Qt::CaseInsensitive);
}

QString encodeForLink(const QString& value)
{
    static const QString structural = QStringLiteral("%?&=#,");
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        // Two padded hexadecimal digits: "?" becomes "%3F" and a line feed "%0A". The percent sign
        // is encoded too, so a value must pass here only once: a second pass would turn "%3F" into
        // "%253F".
        if (structural.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("%%1").arg(int(c.unicode()), 2, 16, QChar(u'0')).toUpper();
        else
            out += c;
    }
    return out;
}

namespace {

template<typename Lookup>
QString expandWith(QStringView text, Lookup lookup)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'%') {
            result.append(c);
            continue;
        }
        if (i + 1 >= text.size())
            break; // a final lone percent sign is dropped
        // Reading the pair as a unit makes "%%n" give the text "%n", not a name. Inserted values
        // are not scanned again, so a name containing "%e" stays as it is.
        const QChar next = text[++i];
        if (next == u'%') {
            result.append(u'%');
        } else if (const QString* value = lookup(next)) {
            result.append(*value);
        } else {
            result.append(u'%');
            result.append(next);
        }
    }
    return result;
}

} // namespace

QString expand(QStringView text, const MailValues& values)
{
    return expandWith(text, [&](QChar c) -> const QString* {
        switch (c.unicode()) {
        case u'e':
            // These pointers lead into values, which outlives the scan; expandWith appends the
            // text at once.
            return &values.email;
        case u'n':
            return &values.name;
        case u'p':
            return &values.firstName;
        case u'w':
            return &values.full;
        default:
            return nullptr;
        }
    });
}

QString expandWeb(QStringView text, const QString& url)
{
    return expandWith(text, [&](QChar c) -> const QString* { return c == u'w' ? &url : nullptr; });
}

Segments splitSegments(QStringView text)
{
    Segments s;
    int segment = 0;
    // The third and later delimiters are dropped and the text goes on in the tail: a%"b%"c%"d
    // gives "a", "b" and "cd".
    auto current = [&]() -> QString& { return segment == 0 ? s.head : segment == 1 ? s.repeated : s.tail; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'%') {
            current().append(c);
            continue;
        }
        if (i + 1 >= text.size())
            break;
        const QChar next = text[++i];
        if (next == u'"') {
            if (segment < 2)
                ++segment;
        } else {
            // "%%" is copied whole, so the quote in %%" is plain text and not half of a delimiter.
            current().append(c);
            current().append(next);
        }
    }
    return s;
}

QStringList splitArguments(QStringView text)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            // Taking both characters here keeps a quote after a percent sign from switching
            // quoting, and a space after one from ending the argument.
            current.append(c);
            if (i + 1 < text.size())
                current.append(text[++i]);
            inArgument = true;
        } else if (c == u'"') {
            quoted = !quoted;
            inArgument = true; // "" is an empty argument
        } else if (c.isSpace() && !quoted) {
            if (inArgument)
                arguments.append(current);
            // Clearing the flag along with the text makes a run of white space one separator, with
            // no empty arguments.
            current.clear();
            inArgument = false;
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

} // namespace MailTemplate
