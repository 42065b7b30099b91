/*
 * Builds the About box from its design description, then ties the class's fields to the finished
 * controls by name. The link's click handler hands its text to the shell, and two free functions
 * draw the box's pictures at a requested size.
 */
#include "converter/qt/UAbout.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "converter/forms/AboutBoxDesign.h"
#include "platform/qt/Shell.h"

TAboutBox* AboutBox = nullptr;

QImage AboutMarkupPicture(int size) { return platform::PictureImage(AboutMarkupPictureDesign(), size, size); }

QImage AboutTextPicture(int size) { return platform::PictureImage(AboutTextPictureDesign(), size, size); }

TAboutBox::TAboutBox(QWidget* parent) : TForm(parent) {
  Build(AboutBoxDesign());
  // The lookups must follow Build, and each name must match the one in the design.
  Panel1 = Control<QFrame>("Panel1");
  Image1 = Control<QLabel>("Image1");
  Image2 = Control<QLabel>("Image2");
  ProductName = Control<QLabel>("ProductName");
  Version = Control<QLabel>("Version");
  Copyright = Control<QLabel>("Copyright");
  Label1 = Control<QLabel>("Label1");
  Label2 = Control<QLabel>("Label2");
  Label3 = Control<QLabel>("Label3");
  mmInfo = Control<QPlainTextEdit>("mmInfo");
  lbMainURL = Control<platform::TLabel>("lbMainURL");
  OKButton = Control<QPushButton>("OKButton");

  lbMainURL->setCursor(Qt::PointingHandCursor);
  // Guarded keeps an error in the handler from unwinding into Qt's event handling.
  lbMainURL->OnClick = [this] { Guarded([this] { lbMainURLClick(lbMainURL); }); };
}

// The label's text is both caption and target, so changing the caption changes what is opened.
void TAboutBox::lbMainURLClick(QObject*) { platform::ShellOpen(lbMainURL->text()); }
