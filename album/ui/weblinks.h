#pragma once

#include <QString>

namespace albumui {

// The web pages the Help menu and the About box open. They belong to the
// installation, not to an album.
namespace weblinks {

inline QString website()
{
    return QStringLiteral("http://www.morvane.example/");
}
inline QString faq()
{
    return QStringLiteral("http://www.morvane.example/pixoria/faq.htm");
}
inline QString newerVersion()
{
    return QStringLiteral("http://www.morvane.example/pixoria/version.htm");
}

} // namespace weblinks

} // namespace albumui
