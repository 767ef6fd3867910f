#pragma once

#include <QIcon>
#include <QList>
#include <QString>

// The program's pictures, drawn as SVG files in the resources, and the picture lists the
// column lists index.
namespace ZorvikIcons {

// Makes the pictures of the resources available (done by every function here as well).
void initResources();
QIcon icon(const QString& name);

// Indices of the picture lists attached to the five column lists.
enum ImageList { StatusImages = 0, PhoneTypeImages, AddressTypeImages, DateTypeImages, NumberingImages,
                 CountryAtEndImages, PrintImages, AlarmStatusImages, WarnImages,
                 ImageListCount };

// 17 pictures: blank, print mark, then the reminder combinations (bell, candle, gift, light).
QList<QIcon> statusImages();
// Picture of a reminder status value (0 to 15).
int statusImageIndex(int status);
QList<QIcon> phoneTypeImages();      // 9 phone types
QList<QIcon> addressTypeImages();    // postal, home, work, e-mail, web
QList<QIcon> dateTypeImages();       // birth, feast, other date, other feast
QList<QIcon> numberingRuleImages();  // normal, as entered, long distance forced
QList<QIcon> countryAtEndImages();   // no, as written, capitals, HTML e-mail
QList<QIcon> printImages();          // not printed (a dot), printed
// The tab pictures: 0 to 5 for the six tabs, 6 for a dossier that has content.
QList<QIcon> tabImages();
// Every list above, indexed by ImageList.
QList<QList<QIcon>> allImageLists();
QList<QIcon> headerIcons();

} // namespace ZorvikIcons
