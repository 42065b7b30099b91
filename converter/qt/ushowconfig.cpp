/*
 * Shows the loaded tables as text in a window laid out from a shared design. Each listing button
 * formats its table afresh at the click and hands the lines to List, which replaces whatever the
 * text box held. The tables are only read, through the reference kept at construction.
 */
#include "converter/qt/ushowconfig.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "converter/forms/ShowConfigDesign.h"
#include "platform/qt/AnsiText.h"

TfShowConfig* fShowConfig = nullptr;

TfShowConfig::TfShowConfig(const Tables& tables, QWidget* parent) : TForm(parent), tables_(tables) {
  // Has to come before the Control calls, which look up by name the widgets made here.
  Build(ShowConfigDesign());
  mmConfig = Control<QPlainTextEdit>("mmConfig");
  bTags = Control<QPushButton>("bTags");
  bSymbols = Control<QPushButton>("bSymbols");
  bClose = Control<QPushButton>("bClose");

  OnClick(bTags, [this](QObject* s) { bTagsClick(s); });
  OnClick(bSymbols, [this](QObject* s) { bSymbolsClick(s); });
  OnClick(bClose, [this](QObject* s) { bCloseClick(s); });
}

void TfShowConfig::List(const std::vector<std::string>& lines) {
  // appendPlainText only adds paragraphs, so without this a second click would list below the
  // first.
  mmConfig->clear();
  for (const std::string& line : lines)
    mmConfig->appendPlainText(platform::FromAnsi(line));
  // Show the list from its first line, not where the last one was added.
  mmConfig->moveCursor(QTextCursor::Start);
  mmConfig->ensureCursorVisible();
}

void TfShowConfig::bTagsClick(QObject*) { List(TagsListing(tables_)); }

void TfShowConfig::bSymbolsClick(QObject*) { List(ConfigListing(tables_.Symbols)); }

void TfShowConfig::bCloseClick(QObject*) { done(platform::mrCancel); }
