/*
 * Loads SVG pictures from compiled-in resources and groups them into lists addressed by position.
 * The icon function registers the resources and keeps each QIcon by name, and the list functions
 * go through it. The order of the names in a list matters, because the pictures are picked by
 * number.
 */
#include "common/ZorvikIcons.h"

#include <QHash>

// The pictures live in resources of this static library, which a program must register itself.
static void registerResources()
{
    // The static initialiser runs the registration once, on the first call. The function stands
    // outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        Q_INIT_RESOURCE(app);
        return true;
    }();
    Q_UNUSED(done);
}

namespace ZorvikIcons {

void initResources()
{
    registerResources();
}

namespace {

QList<QIcon> iconsOf(std::initializer_list<const char*> names)
{
    QList<QIcon> icons;
    for (const char* name : names)
        icons.append(icon(QString::fromLatin1(name)));
    return icons;
}

} // namespace

QIcon icon(const QString& name)
{
    registerResources();
    static QHash<QString, QIcon> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, QIcon(QStringLiteral(":/icons/%1.svg").arg(name)));
    return *it;
}

QList<QIcon> statusImages()
{
    return iconsOf({"blank", "print", "st-bell", "st-candle", "st-gift", "st-candle-bell", "st-gift-bell",
                    "st-gift-candle", "st-gift-bell-candle", "st-light", "st-light-candle", "st-light-gift",
                    "st-light-gift-candle", "st-light-bell", "st-light-candle-bell", "st-light-gift-bell",
                    "st-all"});
}

int statusImageIndex(int status)
{
    // The status reads as four bits: candle 1, gift 2, bell 4, light 8. Status 5 gives picture 5,
    // st-candle-bell, and status 12 gives picture 13, st-light-bell. Picture 1, the print mark, is
    // not a status.
    static constexpr int map[16] = {0, 3, 4, 7, 2, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // A status outside 0 to 15 gives the blank picture.
    return status >= 0 && status < 16 ? map[status] : 0;
}

QList<QIcon> phoneTypeImages()
{
    return iconsOf({"ph-generic", "ph-home", "ph-work", "ph-mobile", "ph-pager", "ph-fax", "ph-answering",
                    "ph-server", "ph-command"});
}

QList<QIcon> addressTypeImages()
{
    return iconsOf({"ad-postal", "ad-home", "ad-work", "ad-email", "ad-web"});
}

QList<QIcon> dateTypeImages()
{
    return iconsOf({"dt-birth", "dt-feast", "dt-other", "dt-otherfeast"});
}

QList<QIcon> numberingRuleImages()
{
    return iconsOf({"nr-normal", "nr-asentered", "nr-longdistance"});
}

QList<QIcon> countryAtEndImages()
{
    return iconsOf({"ce-no", "ce-normal", "ce-capitals", "ce-html"});
}

QList<QIcon> printImages()
{
    return iconsOf({"print-dot", "print"});
}

QList<QIcon> tabImages()
{
    return iconsOf({"tab-phones", "tab-addresses", "tab-alarms", "tab-dossier-empty", "tab-lists", "tab-keys",
                    "tab-dossier"});
}

QList<QList<QIcon>> allImageLists()
{
    // The order must follow the ImageList enum. The status pictures come twice, for StatusImages
    // and AlarmStatusImages, and the last list is the one for WarnImages.
    return {statusImages(), phoneTypeImages(), addressTypeImages(), dateTypeImages(), numberingRuleImages(),
            countryAtEndImages(), printImages(), statusImages(), iconsOf({"blank", "check"})};
}

QList<QIcon> headerIcons()
{
    // Nine icons in the order of ImageList; index 7, AlarmStatusImages, gives the bell.
    return {icon(QStringLiteral("print")), icon(QStringLiteral("ph-generic")), icon(QStringLiteral("ad-postal")),
            icon(QStringLiteral("dt-birth")), icon(QStringLiteral("nr-longdistance")), icon(QStringLiteral("ce-normal")),
            icon(QStringLiteral("print")), icon(QStringLiteral("st-bell")), icon(QStringLiteral("check"))};
}

} // namespace ZorvikIcons
