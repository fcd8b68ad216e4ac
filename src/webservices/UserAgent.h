#pragma once

#include <QString>

// The user agent pages see: the engine's own, as a Chrome of the same version sends it. Sign-in
// pages and sites that look for embedded browsers treat an engine token beside "Chrome/" as a
// different browser.
namespace UserAgent {

// userAgent without its "QtWebEngine/x.y" token; anything else is kept as it is.
QString withoutEngineToken(const QString &userAgent);

} // namespace UserAgent
