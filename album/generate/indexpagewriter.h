#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <ctime>
#include <vector>

namespace generate {

class IndexPictures;
class PageContext;
class PageWriter;

// Writes one index page: the album title, the navigation bar between index
// pages, the page number, the thumbnails of a run of photos (a table in the
// basic album, an image map over the composite picture in a template album)
// and the custom links. It has the frames page written at the album's first
// placed photo. The photo pages come afterwards, once every index page knows
// which photos it placed: a photo that cannot be read gets no cell and no page.
class IndexPageWriter
{
public:
    IndexPageWriter(PageContext &context, IndexPictures &pictures) : m_context(context), m_pictures(pictures) {}

    // A photo that got a cell, and the index page that holds it.
    struct Placed
    {
        int photo; // 0-based
        QString indexPage;
    };
    // Every photo placed so far, in album order.
    const std::vector<Placed> &placed() const { return m_placed; }
    // Photos that could not be read and so were left out (0-based).
    const std::vector<int> &leftOut() const { return m_leftOut; }

    // first: 0-based index of the page's first photo; end: the first photo of
    // the next page (the walk stops there, so no photo shows on two pages).
    // Names are full paths; previous and next are empty where there is none.
    // False on a cancel or a page that could not be written.
    bool CreateIndexPage(int first, int end, const QString &pictureName, const QString &pageName,
                         const QString &previousPage, const QString &nextPage, const QString &firstPage,
                         const QString &lastPage, int pageNumber, int pageCount);

    // The four names are relative.
    void WriteIndexNavigation(PageWriter &page, const QString &firstPage, const QString &previousPage,
                              const QString &nextPage, const QString &lastPage) const;
    void WriteThumbnailCell(int cellWidth, PageWriter &page, const QRect &area, const QString &photoPage,
                            const QString &target, const QString &workingPath, bool lastPhoto, int fillerCount,
                            const QString &linkText) const;
    void WriteThumbnailLabel(PageWriter &page, const QString &caption, const QString &workingPath) const;

    // Number of the image map (0..99); by default taken from the clock.
    void setMapNumber(int number) { m_mapNumber = number; }

private:
    void writeHead(PageWriter &page) const;
    void writeBodyStart(PageWriter &page, const QString &pictureName, const QString &pageName,
                        const QString &previousPage, const QString &nextPage, const QString &firstPage,
                        const QString &lastPage, int pageNumber, int pageCount) const;
    // The start of the thumbnails: the composite picture of a template album, the table of a
    // basic one. False when the picture cannot be made.
    bool beginThumbnails(PageWriter &page, bool basic);
    // The thumbnails of photos first to end, row by row. False on a cancel or a failure.
    bool writeThumbnailRows(PageWriter &page, int first, int end, const QString &pageName, bool basic);
    enum class Cell { Placed, LeftOut, Failed };
    // One photo's cell at the given place; cellsLeft: the cells left in its row after it. A photo
    // that cannot be read is left out: it gets no cell and no page.
    Cell placeThumbnail(PageWriter &page, int photo, QPoint at, int cellsLeft, const QString &pageName, bool basic);
    // Closes a basic album's row of thumbnails and writes the row of their labels.
    void writeLabelRow(PageWriter &page, const std::vector<int> &labelled) const;
    // Saves the composite picture of a template album's page, as the page names it.
    void saveComposite(const QString &pictureName);
    void writeCustomLinks(PageWriter &page) const;
    QString mapName() const;

    PageContext &m_context;
    IndexPictures &m_pictures;
    std::vector<Placed> m_placed;
    std::vector<int> m_leftOut;
    int m_mapNumber = -1;
};

// The label under a thumbnail: each word cut to 15 characters, "_" and "-"
// shown as blanks.
QString ShortenedLabel(const QString &text);

} // namespace generate
