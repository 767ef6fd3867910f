#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QTextDocument;

// A stored dossier laid out for print at a given width, shown exactly as the dossier tab shows
// it. The layout is made in hundredths of a millimetre, so the lines do not depend on any screen
// or printer resolution and the page can be cut between lines before a device is chosen.
class PrintedRichText
{
public:
    // A stretch of the document no page break may fall into: one line, or lines side by side.
    struct Band
    {
        qreal top = 0;    // mm from the document's top
        qreal bottom = 0;
        QString text;     // the words of its lines, for checks
    };

    // maxHeightMm > 0: only the lines that start within that height are laid out and kept.
    PrintedRichText(const QString& stored, qreal widthMm, qreal maxHeightMm = 0);
    ~PrintedRichText();
    PrintedRichText(const PrintedRichText&) = delete;
    PrintedRichText& operator=(const PrintedRichText&) = delete;

    qreal widthMm() const { return m_width; }
    const QList<Band>& bands() const { return m_bands; }
    // False when the height limit left lines out.
    bool isComplete() const { return m_complete; }

    // Where the part starting at from (mm) ends when it may take room (mm) without cutting a
    // line in two; a negative value when not even one line fits.
    qreal sliceEnd(qreal from, qreal room) const;
    // Where the part after a slice ending at end starts: the top of the next line, end itself
    // when a line had to be cut; a negative value when nothing is left.
    qreal nextStart(qreal end) const;
    // The texts of the lines lying within [from, to).
    QStringList linesBetween(qreal from, qreal to) const;

    // Draws the part [from, to) of the document with its top-left corner at origin, all in the
    // painter's units of hundredths of a millimetre.
    void paint(QPainter& painter, const QPointF& origin, qreal from, qreal to) const;

private:
    QList<Band>::const_iterator firstBandBelow(qreal y) const;

    qreal m_width = 0;
    bool m_complete = true;
    QImage m_device; // the resolution the document is laid out for; outlives its layout
    std::unique_ptr<QTextDocument> m_document;
    QList<Band> m_bands;
};
