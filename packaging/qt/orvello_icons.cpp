// Writes Orvello's application icon as PNG files laid out as an icon theme:
//
//   orvello_icons <folder>     gives <folder>/<N>x<N>/apps/orvello.png
//
// for the usual sizes. The icon is the About box's two pictures: the page of
// markup behind, the page of text it becomes in front, the arrow between them.
#include <cstdio>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvello_icons <folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  for (int size : kSizes) {
    const QString dir = folder.filePath(QStringLiteral("%1x%1/apps").arg(size));
    const QString path = dir + QStringLiteral("/orvello.png");
    if (!QDir().mkpath(dir) || !Icon(size).save(path, "PNG")) {
      std::fprintf(stderr, "orvello_icons: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
