#include "converter/qt/UAbout.h"

#include <QFont>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/qt/Shell.h"

using platform::akBottom;
using platform::akLeft;
using platform::akRight;
using platform::akTop;

TAboutBox* AboutBox = nullptr;

namespace {

// The 16 colours of the classic icon palette.
namespace vga {
const QColor Black(0, 0, 0), Maroon(128, 0, 0), Green(0, 128, 0), Navy(0, 0, 128),
    Gray(128, 128, 128), Silver(192, 192, 192), Red(255, 0, 0), Lime(0, 255, 0),
    Yellow(255, 255, 0), Blue(0, 0, 255), White(255, 255, 255);
}

// A transparent canvas of `size` x `size` pixels whose painter draws on the
// 32 x 32 grid the pictures are designed in. At 32 it paints pixel-exact (no
// smoothing, so only the palette's colours appear); other sizes are smoothed.
QImage Canvas(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

void UseGrid(QPainter& p, int size) {
  if (size == 32) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
}

// A sheet of paper with a folded corner; returns the painter's state as is.
void Sheet(QPainter& p, int left, int top, int width, int height, const QColor& paper) {
  const int fold = 6;
  const QPoint outline[] = {{left, top},
                            {left + width - fold, top},
                            {left + width, top + fold},
                            {left + width, top + height},
                            {left, top + height}};
  p.setPen(vga::Black);
  p.setBrush(paper);
  p.drawPolygon(outline, 5);
  const QPoint corner[] = {{left + width - fold, top},
                           {left + width - fold, top + fold},
                           {left + width, top + fold}};
  p.setBrush(vga::Silver);
  p.drawPolygon(corner, 3);
}

// A page of markup: angle brackets around a slash.
QImage MarkupPicture(int size) {
  QImage image = Canvas(size);
  QPainter p(&image);
  UseGrid(p, size);
  Sheet(p, 4, 1, 22, 29, vga::White);
  p.setPen(QPen(vga::Red, 2));
  p.drawLine(12, 9, 8, 13);
  p.drawLine(8, 13, 12, 17);
  p.drawLine(18, 9, 22, 13);
  p.drawLine(22, 13, 18, 17);
  p.setPen(QPen(vga::Blue, 2));
  p.drawLine(16, 8, 14, 18);
  p.setPen(vga::Navy);
  for (int y = 21; y <= 27; y += 3) p.drawLine(8, y, 22, y);
  p.end();
  return image;
}

// Text coming out of a page: lines of text and a green arrow.
QImage TextPicture(int size) {
  QImage image = Canvas(size);
  QPainter p(&image);
  UseGrid(p, size);
  Sheet(p, 9, 1, 21, 29, vga::Yellow);
  p.setPen(vga::Black);
  for (int y = 6; y <= 26; y += 4) p.drawLine(12, y, y % 8 == 2 ? 26 : 23, y);
  p.setPen(vga::Maroon);
  p.drawLine(12, 26, 19, 26);
  const QPoint arrow[] = {{1, 12}, {8, 12}, {8, 8}, {15, 15}, {8, 22}, {8, 18}, {1, 18}};
  p.setPen(vga::Green);
  p.setBrush(vga::Lime);
  p.drawPolygon(arrow, 7);
  p.end();
  return image;
}

QLabel* Caption(const QString& text, QWidget* parent, const char* name, const QFont& font,
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFont(font);
  label->setAlignment(alignment);
  return label;
}

QFont Font(const char* family, int points, bool bold = false) {
  QFont font(family, points);
  font.setBold(bold);
  return font;
}

void Blue(QLabel* label) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, vga::Blue);
  label->setPalette(palette);
}

}  // namespace

QImage AboutMarkupPicture(int size) { return MarkupPicture(size); }

QImage AboutTextPicture(int size) { return TextPicture(size); }

TAboutBox::TAboutBox(QWidget* parent) : TForm(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(QFont("MS Sans Serif", 8));
  SetCentredOnScreen(true);
  SetClientSize(338, 323);
  SetOuterSizeLimits(346, 350, 346, 500);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  // Lowered outside, raised inside.
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Place(Panel1, 8, 8, 321, 241, akLeft | akTop | akRight | akBottom);

  // The memo first: it is the first control to take the focus.
  mmInfo = new QPlainTextEdit(Panel1);
  mmInfo->setObjectName("mmInfo");
  mmInfo->setReadOnly(true);
  mmInfo->setTabChangesFocus(true);
  mmInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont mono("Courier New", 9);
  mono.setStyleHint(QFont::TypeWriter);
  mono.setFixedPitch(true);
  mmInfo->setFont(mono);
  QStringList info;
  for (const std::string& line : AboutInfoLines()) info << QString::fromLatin1(line.c_str());
  mmInfo->setPlainText(info.join('\n'));
  Place(mmInfo, 8, 96, 305, 137, akLeft | akTop | akRight | akBottom);

  Image1 = new QLabel(Panel1);
  Image1->setObjectName("Image1");
  Image1->setPixmap(QPixmap::fromImage(MarkupPicture(32)));
  Image1->setAlignment(Qt::AlignCenter);
  Place(Image1, 8, 32, 32, 32);

  Image2 = new QLabel(Panel1);
  Image2->setObjectName("Image2");
  Image2->setPixmap(QPixmap::fromImage(TextPicture(32)));
  Image2->setAlignment(Qt::AlignCenter);
  Place(Image2, 43, 16, 32, 32);

  const QFont title = Font("MS Sans Serif", 11, true);
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  ProductName = Caption("Product Name", Panel1, "ProductName", font(), right);
  Place(ProductName, 86, 16, 73, 17);
  Version = Caption("Version", Panel1, "Version", font(), right);
  Place(Version, 86, 36, 73, 17);
  Copyright = Caption("Copyright:", Panel1, "Copyright", Font("MS Sans Serif", 9), right);
  Place(Copyright, 8, 72, 57, 17);
  Label1 = Caption(kProductNameText, Panel1, "Label1", title);
  Blue(Label1);
  Place(Label1, 168, 16, 145, 17);
  Label2 = Caption(kVersionText, Panel1, "Label2", title);
  Blue(Label2);
  Place(Label2, 168, 36, 145, 17);
  Label3 = Caption(kMakerText, Panel1, "Label3",
                   Font("MS Sans Serif", 9, true));
  Blue(Label3);
  Place(Label3, 72, 72, 241, 17);

  lbMainURL = new platform::TLabel(kHomePage, this);
  lbMainURL->setObjectName("lbMainURL");
  lbMainURL->setFont(Font("MS Sans Serif", 10, true));
  lbMainURL->setCursor(Qt::PointingHandCursor);
  lbMainURL->setToolTip("The main URL of homepage");
  lbMainURL->OnClick = [this] { Guarded([this] { lbMainURLClick(lbMainURL); }); };
  Place(lbMainURL, 85, 256, 169, 17);

  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  Place(OKButton, 131, 287, 75, 25, akBottom);
  SetDefaultButton(OKButton);
  SetCancelButton(OKButton);
  SetModalResult(OKButton, platform::mrOk);

  setTabOrder(mmInfo, OKButton);
}

void TAboutBox::lbMainURLClick(QObject*) { platform::ShellOpen(lbMainURL->text()); }
