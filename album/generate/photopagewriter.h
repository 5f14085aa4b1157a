#pragma once

#include <QString>

namespace generate {

class PageContext;
class PageWriter;

// Writes each photo's own page: the photo, its title and description, the
// pull-down list of all photo pages, the navigation buttons, the sound link
// and the slide-show refresh.
class PhotoPageWriter
{
public:
    explicit PhotoPageWriter(PageContext &context) : m_context(context) {}

    // pagePath: the page to write; indexPagePath: the index page showing the
    // photo (the Index button's target); n: the photo's 1-based number. A page
    // that cannot be written is reported and skipped.
    void CreatePhotoPage(const QString &pagePath, const QString &indexPagePath, int n);

    void WritePhotoListbox(PageWriter &page, const QString &pagePath) const;
    // prev and next: relative page names, empty where there is none.
    void WriteNavigationButtons(PageWriter &page, const QString &indexPagePath, const QString &prev,
                                const QString &next) const;

private:
    void writeHead(PageWriter &page, int n, const QString &preload, const QString &next) const;
    void writeBody(PageWriter &page, int n) const;
    void writePhoto(PageWriter &page, const QString &image, bool framed) const;
    void writeDescription(PageWriter &page, int n, const char *opening) const;
    QString frameTarget() const;

    PageContext &m_context;
};

} // namespace generate
