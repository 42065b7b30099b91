/*
 * Creates the viewer's controls in code, at fixed design coordinates with anchors for resizing,
 * and fills the text box on request. The two listing buttons turn a table into lines and pass them
 * to List, which replaces the previous listing. Closing ends the dialog with mrCancel.
 */
#include "converter/ushowconfig.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

using platform::akBottom;
using platform::akLeft;
using platform::akRight;
using platform::akTop;

TfShowConfig* fShowConfig = nullptr;

TfShowConfig::TfShowConfig(const Tables& tables, QWidget* parent) : TForm(parent), tables_(tables) {
  setObjectName("fShowConfig");
  setWindowTitle("Show Configuration");
  // CustomizeWindowHint drops the default title bar buttons, so just the hints named here apply: a
  // system menu and a close button, but no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(QFont("MS Sans Serif", 8));
  SetCentredOnScreen(true);
  // Outer 325 x 198, at least 300 x 150.
  SetClientSize(325 - platform::kDesignFrameWidth, 198 - platform::kDesignFrameHeight);
  SetOuterSizeLimits(300, 150, 0, 0);

  // Created in the order of the Tab key: the buttons, then the list.
  bTags = new QPushButton("Show &Tags", this);
  bTags->setObjectName("bTags");
  // The right anchor keeps the button column beside the list: the list ends at 8 + 209 = 217, and
  // the buttons start at 224.
  Place(bTags, 224, 16, 89, 25, akTop | akRight);

  bSymbols = new QPushButton("Show &Symbols", this);
  bSymbols->setObjectName("bSymbols");
  Place(bSymbols, 224, 48, 89, 25, akTop | akRight);

  bClose = new QPushButton("&Close", this);
  bClose->setObjectName("bClose");
  bClose->setToolTip("press ESC to close window");
  Place(bClose, 224, 136, 89, 25, akRight | akBottom);
  SetCancelButton(bClose);

  mmConfig = new QPlainTextEdit(this);
  mmConfig->setObjectName("mmConfig");
  mmConfig->setReadOnly(true);
  // Keeps one table entry on one visual line; long values are reached with the horizontal scroll
  // bar.
  mmConfig->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmConfig->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmConfig->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont mono("Courier New", 8);
  // Guides Qt to another typewriter face where Courier New is not installed.
  mono.setStyleHint(QFont::TypeWriter);
  mono.setFixedPitch(true);
  mmConfig->setFont(mono);
  // Anchored on four sides, so the list takes up the extra space when the window grows. Its bottom
  // edge, 8 + 153 = 161, lines up with that of bClose, 136 + 25.
  Place(mmConfig, 8, 8, 209, 153, akLeft | akTop | akRight | akBottom);

  OnClick(bTags, [this](QObject* s) { bTagsClick(s); });
  OnClick(bSymbols, [this](QObject* s) { bSymbolsClick(s); });
  OnClick(bClose, [this](QObject* s) { bCloseClick(s); });
}

void TfShowConfig::List(const std::vector<std::string>& lines) {
  // Empties the box first, because the loop below only appends.
  mmConfig->clear();
  for (const std::string& line : lines)
    mmConfig->appendPlainText(QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size())));
  // Show the list from its first line, not where the last one was added.
  mmConfig->moveCursor(QTextCursor::Start);
  mmConfig->ensureCursorVisible();
}

void TfShowConfig::bTagsClick(QObject*) { List(TagsListing(tables_)); }

void TfShowConfig::bSymbolsClick(QObject*) { List(ConfigListing(tables_.Symbols)); }

void TfShowConfig::bCloseClick(QObject*) { done(platform::mrCancel); }
