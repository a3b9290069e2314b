#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

/// Runs ffmpeg with `arguments`, writing to its standard input every chunk `next` hands out until
/// it returns false. Fails with ffmpeg's own last lines of output when it cannot start or exits
/// with an error.
bool runFfmpeg(const QStringList& arguments, const std::function<bool(QByteArray&)>& next,
               QString* error);
