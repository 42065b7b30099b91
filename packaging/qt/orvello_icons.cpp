// Writes Orvello's application icon as PNG files laid out as an icon theme:
//
//   orvello_icons <folder>             gives <folder>/<N>x<N>/apps/orvello.png
//
// for the usual sizes, or, for the Windows icon (scripts/make-windows-icons.sh
// packs them into an .ico), at the sizes given:
//
//   orvello_icons <folder> N...        gives <folder>/orvello-<N>.png The icon is the About box's two pictures: the page of
// markup behind, the page of text it becomes in front, the arrow between them.
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "converter/qt/UAbout.h"

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Each picture takes three quarters of the square: the markup page top left,
// the text page bottom right.
QImage Icon(int size) {
  const int part = size * 3 / 4;
  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.drawImage(0, 0, AboutMarkupPicture(part));
  p.drawImage(size - part, size - part, AboutTextPicture(part));
  p.end();
  return icon;
}

bool Write(int size, const QString& path) {
  if (Icon(size).save(path, "PNG")) return true;
  std::fprintf(stderr, "orvello_icons: cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: orvello_icons <folder> [size...]\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (argc > 2) {
    if (!QDir().mkpath(folder.path())) return 1;
    for (int i = 2; i < argc; ++i) {
      const int size = std::atoi(argv[i]);
      if (size < 1 || size > 1024) {
        std::fprintf(stderr, "orvello_icons: not a size: %s\n", argv[i]);
        return 2;
      }
      if (!Write(size, folder.filePath(QStringLiteral("orvello-%1.png").arg(size)))) return 1;
    }
    return 0;
  }
  for (int size : kSizes) {
    const QString dir = folder.filePath(QStringLiteral("%1x%1/apps").arg(size));
    const QString path = dir + QStringLiteral("/orvello.png");
    if (!QDir().mkpath(dir)) {
      std::fprintf(stderr, "orvello_icons: cannot make %s\n", qPrintable(dir));
      return 1;
    }
    if (!Write(size, path)) return 1;
  }
  return 0;
}
