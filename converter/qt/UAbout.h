// The About box: product name, version, maker, a short information text and
// a link to the home page.
#pragma once

#include <QImage>
#include <QString>

#include "converter/forms/windowrules.h"
#include "platform/qt/FormBase.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The home page (the link's caption), the author's page and the address for
// mail, as the About box shows them.
inline const QString kHomePage = QString::fromLatin1(kHomePageText);
inline const QString kAuthorPage = QString::fromLatin1(kAuthorPageText);
inline const QString kContactMail = QString::fromLatin1(kContactMailText);

// The About box's two pictures at `size` x `size` pixels: the page of markup
// (Image1) and the page of text it becomes (Image2). 32 gives the box's own
// pixel-exact 16-colour pictures; other sizes are the same drawing, smoothed.
QImage AboutMarkupPicture(int size);
QImage AboutTextPicture(int size);

class TAboutBox : public platform::TForm {
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QFrame* Panel1;
  QLabel* Image1;  // 32 x 32, 16 colours: a page of markup
  QLabel* Image2;  // 32 x 32, 16 colours: the page of text it becomes
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QPlainTextEdit* mmInfo;
  platform::TLabel* lbMainURL;
  QPushButton* OKButton;  // default and cancel button: Enter and Esc close with mrOk

  // Hands the link's caption to the shell's "open"; the outcome is ignored.
  void lbMainURLClick(QObject* Sender);
};

// The window road's About box; shown modally by the main window.
extern TAboutBox* AboutBox;
