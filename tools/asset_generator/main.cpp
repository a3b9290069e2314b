// asset-generator: paints every picture, synthesises every sound and renders every clip under
// assets/, or draws a contact sheet of the pictures there.
//
//   asset-generator generate [--assets DIR] [--only TEXT]
//   asset-generator contact-sheet OUT.png [--assets DIR]
//
// Sounds and clips are encoded by ffmpeg (libmp3lame, libx264), found on PATH.

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include "asset_generator/clip_maker.h"
#include "asset_generator/contact_sheet.h"
#include "asset_generator/picture_catalog.h"
#include "asset_generator/sound_maker.h"

namespace {

QTextStream& out() {
  // Static, so the callers share one stream and one buffer for the whole run.
  static QTextStream stream(stdout);
  return stream;
}

QTextStream& err() {
  static QTextStream stream(stderr);
  return stream;
}

// Renders and writes the catalog's pictures one by one under `root`. A failed picture is reported
// and turns the result false, but the loop goes on to the rest.
bool generatePictures(const QString& root, const QString& only) {
  bool ok = true;
  for (const PictureSpec& item : pictureCatalog()) {
    // An empty `only` is contained in every path, so leaving out the option selects everything.
    // The match is case-sensitive and covers folder names too.
    if (!item.path.contains(only)) continue;
    QString error;
    if (!writePicture(renderPicture(item), root + QLatin1Char('/') + item.path, &error)) {
      err() << "failed: " << item.path << ": " << error << Qt::endl;
      ok = false;
      continue;
    }
    out() << "wrote " << item.path << Qt::endl;
  }
  return ok;
}

// Shared loop for sounds and clips, with the same filtering and error handling as
// generatePictures. `Entry` needs a `path`, and `make` takes the entry, the full output path and
// an error string, and returns whether it succeeded.
template <typename Entry, typename Make>
bool generateMedia(const std::vector<Entry>& specs, const QString& root, const QString& only,
                   Make make) {
  bool ok = true;
  for (const Entry& item : specs) {
    if (!item.path.contains(only)) continue;
    QString error;
    if (!make(item, root + QLatin1Char('/') + item.path, &error)) {
      err() << "failed: " << item.path << ": " << error << Qt::endl;
      ok = false;
      continue;
    }
    out() << "wrote " << item.path << Qt::endl;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // The generator never opens a window; it only needs fonts and a painter.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform plugin is chosen while this object is constructed, so the environment variable
  // has to be set before it.
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("asset-generator"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Generates the application's assets."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("command"),
                               QStringLiteral("generate | contact-sheet OUT.png"));
  // The default path is joined at compile time, so ZV_SOURCE_DIR must be defined as a string
  // literal.
  const QCommandLineOption assetsOption(
      QStringLiteral("assets"), QStringLiteral("The assets folder (default: the source tree's)."),
      QStringLiteral("dir"), QStringLiteral(ZV_SOURCE_DIR "/assets"));
  const QCommandLineOption onlyOption(
      QStringLiteral("only"), QStringLiteral("Generate only files whose path contains TEXT."),
      QStringLiteral("text"));
  parser.addOption(assetsOption);
  parser.addOption(onlyOption);
  // Exits the process itself on --help or an unknown option, so the code below sees only options
  // that parsed.
  parser.process(app);

  const QStringList args = parser.positionalArguments();
  const QString root = QDir(parser.value(assetsOption)).absolutePath();
  // value(0) yields an empty string when no command was given, so that case falls through to the
  // help text instead of indexing out of range.
  if (args.value(0) == QStringLiteral("generate")) {
    const QString only = parser.value(onlyOption);
    bool ok = generatePictures(root, only);
    // The call stands left of `&& ok` so that it still runs after an earlier failure; swapped, one
    // bad picture would skip all the sounds.
    ok = generateMedia(soundCatalog(), root, only, makeSound) && ok;
    ok = generateMedia(clipCatalog(), root, only, makeClip) && ok;
    return ok ? 0 : 1;
  }
  if (args.value(0) == QStringLiteral("contact-sheet") && args.size() == 2) {
    QString error;
    if (!writeContactSheet(root, args.at(1), &error)) {
      err() << "failed: " << error << Qt::endl;
      return 1;
    }
    out() << "wrote " << args.at(1) << Qt::endl;
    return 0;
  }
  // Ends the process with code 2, so no return follows; codes 0 and 1 report the outcome of a
  // command that ran.
  parser.showHelp(2);
}
