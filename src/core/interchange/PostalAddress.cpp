/*
 * Splits a postal address written as free lines into street, town, region and code, and builds
 * lines again from such parts. A country table supplies the layout and code pattern for both
 * directions; find() looks a country up by name, then by number, and styleOf() falls back to a
 * general style. fromLines() tries one or more styles through matchLine(), working from the last
 * line up, and what stands above the code and town is the street. toLines() follows the same
 * layouts when writing, and setFromParts() stores its result together with the country's number.
 */
#include "interchange/PostalAddress.h"

#include "data/CAdresse.h"
#include "interchange/CountryLookup.h"

#include <QRegularExpression>

#include <array>

namespace {

using PostalAddress::Layout;
using PostalAddress::Style;

// The codes most of Europe and Africa write before the town: four or five digits, with or
// without the country letters ("L-1234", "CH-1200"), and the Swedish, Czech, Polish and
// Portuguese forms.
const char GenericCodeFirst[] = R"((?:[A-Za-z]{1,3}-)?(?:\d{4,5}|\d{3} \d{2}|\d{2}-\d{3}|\d{4}-\d{3}))";

struct Country
{
    // A row with twelve numbers has no closing 0, so byId() also stops at the end of the array.
    // Shorter rows are filled up with 0.
    std::array<qint32, 12> ids; // ISO 3166 numbers, 0 ends the list
    const char* names;          // French and English names, '|' between them, lower case, no accents
    Layout layout;
    bool comma;
    // A pattern without capturing groups: matchLine() wraps it in one and reads its captures by
    // position, so a plain "(" in here would shift them.
    const char* code;
};

const Country Countries[] = {
    // France and the territories of the French post.
    {{250, 492, 638, 312, 474, 254, 175, 666, 540, 258, 876, 0},
     "france|monaco|reunion|reunion, ile de la|guadeloupe|martinique|guyane francaise|french guiana|mayotte|"
     "saint-pierre-et-miquelon|nouvelle-caledonie|new caledonia|polynesie francaise|french polynesia|wallis-et-futuna",
     Layout::CodeFirst, false, R"((?:F-)?\d{5}|(?:MC-)?980\d\d)"},
    {{528, 0}, "pays-bas|netherlands|nederland", Layout::CodeFirst, false, R"(\d{4} ?[A-Za-z]{2})"},
    {{56, 756, 276, 40, 380, 724, 620, 442, 208, 752, 578, 0},
     "belgique|belgium|suisse|switzerland|allemagne|germany|deutschland|autriche|austria|italie|italy|espagne|spain|"
     "portugal|luxembourg|danemark|denmark|suede|sweden|norvege|norway",
     Layout::CodeFirst, false, GenericCodeFirst},
    {{246, 616, 203, 703, 300, 792, 504, 12, 788, 686, 438, 191},
     "finlande|finland|pologne|poland|tchequie|czechia|republique tcheque|czech republic|slovaquie|slovakia|"
     "grece|greece|turquie|turkey|turkiye|maroc|morocco|algerie|algeria|tunisie|tunisia|senegal|liechtenstein|"
     "croatie|croatia",
     Layout::CodeFirst, false, GenericCodeFirst},
    {{705, 233, 428, 440, 642, 100, 32, 0}, "slovenie|slovenia|estonie|estonia|lettonie|latvia|lituanie|lithuania|"
     "roumanie|romania|bulgarie|bulgaria|argentine|argentina",
     Layout::CodeFirst, false, GenericCodeFirst},
    {{840, 0}, "etats-unis|united states|usa|etats-unis d'amerique|united states of america", Layout::CodeLast,
     true, R"(\d{5}(?:-\d{4})?)"},
    {{124, 0}, "canada", Layout::CodeLast, false, R"([A-Za-z]\d[A-Za-z] ?\d[A-Za-z]\d)"},
    {{36, 0}, "australie|australia", Layout::CodeLast, false, R"(\d{4})"},
    {{826, 0}, "royaume-uni|united kingdom|grande-bretagne|great britain|angleterre|england|ecosse|scotland",
     Layout::CodeBelow, false, R"([A-Za-z]{1,2}\d[A-Za-z\d]? ?\d[A-Za-z]{2})"},
    {{372, 0}, "irlande|ireland", Layout::CodeBelow, false, R"([A-Za-z]\d[\dWw] ?[A-Za-z\d]{4})"},
};

// Lower case, accents and surrounding blanks removed: names typed by people and read from
// other programs compare with the table's.
QString folded(const QString& text)
{
    // Decomposition turns an accented letter into the letter and a combining mark, and the loop
    // drops the mark: " Réunion " becomes "reunion".
    const QString decomposed = text.trimmed().toLower().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out;
}

const Country* byName(const QString& name)
{
    const QString key = folded(name);
    if (key.isEmpty())
        return nullptr;
    for (const Country& country : Countries) {
        const QString names = QString::fromLatin1(country.names);
        for (const QStringView known : QStringView(names).split(u'|')) {
            if (known == key)
                return &country;
        }
    }
    return nullptr;
}

const Country* byId(qint32 id)
{
    if (id <= 0)
        return nullptr;
    for (const Country& country : Countries) {
        for (const qint32 known : country.ids) {
            if (known == 0)
                break;
            if (known == id)
                return &country;
        }
    }
    return nullptr;
}

const Country* find(qint32 id, const QString& name)
{
    // The name first: a table of the user's own may number its countries otherwise.
    if (const Country* country = byName(name))
        return country;
    // A name the table lacks does not end the search; the number still decides then.
    return byId(id);
}

Style styleOf(const Country* country)
{
    Style style;
    // Layout and comma keep the defaults of Style; just the pattern is set, so an unknown country
    // still has a code to look for.
    if (!country) {
        style.codePattern = QString::fromLatin1(GenericCodeFirst);
        return style;
    }
    style.layout = country->layout;
    style.commaAfterTown = country->comma;
    style.codePattern = QString::fromLatin1(country->code);
    return style;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n').split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// What matchLine() found; index stays -1 until a line matches, which is how fromLines() knows.
struct CodeLine
{
    qsizetype index = -1;      // the line holding the code
    qsizetype townIndex = -1;  // the line holding the town when it is not the code's line
    QString code;
    QString town;
    QString region;
};

bool matchLine(const Style& style, const QStringList& lines, qsizetype i, CodeLine& found)
{
    const QString& line = lines[i];
    // The outer group also holds the pattern's alternatives together; without it, the text before
    // and after would bind to the first and last alternative alone.
    const QString code = QStringLiteral("(") + style.codePattern + QStringLiteral(")");
    switch (style.layout) {
    case Layout::CodeFirst: {
        // "75008 Paris" gives code "75008" and town "Paris"; a code with no text after it does not
        // match.
        const QRegularExpression re(QStringLiteral("^") + code + QStringLiteral("\\s+(\\S.*)$"));
        const QRegularExpressionMatch m = re.match(line);
        if (!m.hasMatch())
            return false;
        found = {i, -1, m.captured(1), m.captured(2), {}};
        return true;
    }
    case Layout::CodeLast: {
        // Tried before the plain form, which would match too and leave the region in the town.
        // "Springfield, IL 62704" gives town "Springfield", region "IL" and code "62704"; "Boston
        // 02110" falls through to the plain form.
        const QRegularExpression withRegion(QStringLiteral("^(.*?)[,\\s]\\s*([A-Za-z]{2,3})\\.?\\s+") + code + QStringLiteral("$"));
        QRegularExpressionMatch m = withRegion.match(line);
        if (m.hasMatch()) {
            found = {i, -1, m.captured(3), m.captured(1).trimmed(), m.captured(2)};
            return true;
        }
        const QRegularExpression plain(QStringLiteral("^(.*?),?\\s+") + code + QStringLiteral("$"));
        m = plain.match(line);
        if (!m.hasMatch())
            return false;
        found = {i, -1, m.captured(2), m.captured(1).trimmed(), {}};
        return true;
    }
    case Layout::CodeBelow: {
        const QRegularExpression alone(QStringLiteral("^") + code + QStringLiteral("$"));
        if (alone.match(line).hasMatch()) {
            found = {i, -1, line, {}, {}};
            // The town is the line above when it is a word, not a numbered street.
            if (i >= 2 || (i == 1 && !lines[0].contains(QRegularExpression(QStringLiteral("\\d"))))) {
                // With "10 High Street", "London" and "SW1A 2AA", London becomes the town; a digit
                // in the line above the code leaves the town empty.
                if (!lines[i - 1].contains(QRegularExpression(QStringLiteral("\\d")))) {
                    found.townIndex = i - 1;
                    found.town = lines[i - 1];
                }
            }
            return true;
        }
        // Town and code on one line, as in "London SW1A 2AA"; a line that starts with a digit is
        // refused, since it reads more like a street.
        const QRegularExpression after(QStringLiteral("^(\\D.*?),?\\s+") + code + QStringLiteral("$"));
        const QRegularExpressionMatch m = after.match(line);
        if (!m.hasMatch())
            return false;
        found = {i, -1, m.captured(2), m.captured(1).trimmed(), {}};
        return true;
    }
    }
    return false;
}

} // namespace

namespace PostalAddress {

Style styleFor(qint32 countryId, const QString& countryName)
{
    return styleOf(find(countryId, countryName));
}

bool knowsCountry(qint32 countryId, const QString& countryName)
{
    return find(countryId, countryName) != nullptr;
}

AdrParts fromLines(const QString& text, const QString& countryName, qint32 countryId)
{
    AdrParts parts;
    parts.country = countryName;
    QStringList lines = splitLines(text);

    // A country written as the last line of the text.
    if (!lines.isEmpty()) {
        const QString last = folded(lines.last());
        // An expected country is dropped even when it is the whole text; one recognised from the
        // table needs a line before it, so a single line such as "Luxembourg" stays part of the
        // address.
        if (!countryName.isEmpty() && last == folded(countryName)) {
            lines.removeLast();
        } else if (countryName.isEmpty() && lines.size() > 1 && byName(lines.last())) {
            parts.country = lines.takeLast();
            countryId = 0;
        }
    }

    const Country* known = find(countryId, parts.country);
    QList<Style> styles{styleOf(known)};
    if (!known) {
        // Without a known country, each layout is tried, the most common first.
        for (const qint32 id : {840, 826})
            styles.append(styleOf(byId(id)));
    }

    CodeLine found;
    // A style is tried on the lines before the next one gets its turn, so the order of the styles
    // outweighs the position of the line.
    for (const Style& style : styles) {
        // The code line is the last line that reads as one: a street number comes before it.
        for (qsizetype i = lines.size() - 1; i >= 0 && found.index < 0; --i) {
            // Otherwise "1200 Main Street" above "Springfield, IL 62704" would read as code 1200
            // with town "Main Street", and the United States style would not be reached.
            if (i == 0 && lines.size() > 1 && style.layout != Layout::CodeLast && !known)
                break; // a lone first line is a street more often than a town
            matchLine(style, lines, i, found);
        }
        if (found.index >= 0)
            break;
    }

    qsizetype streetEnd = lines.size();
    if (found.index >= 0) {
        parts.postalCode = found.code;
        parts.locality = found.town;
        parts.region = found.region;
        streetEnd = found.townIndex >= 0 ? found.townIndex : found.index;
        // Lines below the code line ("CEDEX 08" written apart) stay with the town.
        for (qsizetype i = found.index + 1; i < lines.size(); ++i)
            parts.locality += (parts.locality.isEmpty() ? QString() : QStringLiteral(" ")) + lines[i];
    } else if (lines.size() > 1) {
        // Without a code, the last of several lines is taken for the town; a single line stays
        // whole in the street.
        parts.locality = lines.last();
        streetEnd = lines.size() - 1;
    }
    parts.street = lines.mid(0, streetEnd).join(u'\n');
    return parts;
}

AdrParts fromAddress(const CAdresse& address, const CountryLookup& countries)
{
    return fromLines(address.text, countries.name(address.countryId), address.countryId);
}

QString toLines(const AdrParts& parts, qint32 countryId)
{
    // The country is used here just to choose the style; it is not written to the lines, which
    // leaves that to setFromParts().
    const Style style = styleFor(countryId, parts.country);
    QStringList lines;
    // Blank parts add no line, since splitLines() drops them, and a part with several lines keeps
    // them apart.
    const auto add = [&lines](const QString& text) {
        for (const QString& line : splitLines(text))
            lines.append(line);
    };
    add(parts.extended);
    add(parts.street);
    add(parts.poBox);
    // The town keeps the case it was given: a card read and written again must not change.
    const QString town = parts.locality.trimmed();
    const QString code = parts.postalCode.trimmed();
    const QString region = parts.region.trimmed();
    const auto joined = [](std::initializer_list<QString> pieces, const QString& separator = QStringLiteral(" ")) {
        QStringList kept;
        for (const QString& piece : pieces) {
            if (!piece.isEmpty())
                kept.append(piece);
        }
        return kept.join(separator);
    };
    switch (style.layout) {
    case Layout::CodeFirst:
        add(joined({code, town}));
        add(region);
        break;
    case Layout::CodeLast: {
        const QString rest = joined({region, code});
        // The comma needs text on both sides: "Springfield, IL 62704" for the United States,
        // "Ottawa ON K1A 0B1" for Canada, and the town alone when region and code are missing.
        add(style.commaAfterTown && !town.isEmpty() && !rest.isEmpty() ? town + QStringLiteral(", ") + rest
                                                                       : joined({town, rest}));
        break;
    }
    case Layout::CodeBelow:
        add(town);
        add(region);
        add(code);
        break;
    }
    return lines.join(QLatin1String("\r\n"));
}

void setFromParts(CAdresse& address, const AdrParts& parts, const CountryLookup& countries)
{
    const QString country = parts.country.trimmed();
    const qint32 id = country.isEmpty() ? 0 : countries.id(country);
    QString text = toLines(parts, id);
    // Number 0 means the address cannot refer to the country by number, so its name is kept as the
    // last line of the text instead.
    if (id == 0 && !country.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1String("\r\n");
        text += country;
    }
    address.countryId = id;
    address.text = std::move(text);
}

bool looksLikePostalCode(const QString& text)
{
    const QString code = text.trimmed();
    if (code.isEmpty() || code.size() > 12)
        return false;
    static const QRegularExpression digit(QStringLiteral("\\d"));
    static const QRegularExpression word(QStringLiteral("\\p{L}{4,}"));
    // A rough test of shape: a digit and no run of four letters. "SW1A 2AA" passes, "Paris" has no
    // digit and "Lyon 3" has four letters together.
    return code.contains(digit) && !code.contains(word);
}

} // namespace PostalAddress
