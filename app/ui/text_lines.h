#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

/// `text` broken into lines of at most `width` in `font`, keeping at most `maxLines`; when text
/// is left over, the last kept line ends with an ellipsis.
QStringList elidedLines(const QString& text, const QFont& font, double width, int maxLines);
