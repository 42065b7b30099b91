/*
 * Runs Qt's file dialogs by the framework's rules. Execute preselects the last name, runs the
 * dialog through a replaceable runner and keeps the chosen path only when a file was confirmed.
 * The save dialog checks its choice in accept(), speaks to the user through Prompt, and closes
 * only once the checks pass. The runner and the prompter are shared by the whole process; an empty
 * one means the real dialog or message box.
 */
#include "platform/qt/FileDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/qt/AnsiText.h"

namespace platform {

namespace {

DialogRunner& Runner() {
  // Built at first use, so a setter called while other statics are still being initialised finds
  // it ready.
  static DialogRunner runner;
  return runner;
}

DialogPrompter& Prompter() {
  static DialogPrompter prompter;
  return prompter;
}

bool Prompt(QWidget* parent, bool question, const QString& text) {
  if (Prompter()) return Prompter()(DialogPrompt{question, text});
  const QString title = parent->windowTitle();
  if (question)
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  QMessageBox::warning(parent, title, text);
  return false;
}

}  // namespace

QStringList NameFilters(const std::string& filter) {
  const QStringList parts = FromAnsi(filter).split(QLatin1Char('|'));
  QStringList result;
  // Takes the parts in pairs; an odd last part has no partner and is dropped. "Text|*.txt;*.log"
  // gives "Text (*.txt *.log)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");
    }
    // Qt takes the patterns from the last parentheses and, with
    // HideNameFilterDetails, shows only what stands before them.
    result << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return result;
}

TFileDialog::TFileDialog(QWidget* parent) : QFileDialog(parent) {
  setOption(QFileDialog::HideNameFilterDetails);
}

void TFileDialog::SetFilter(const std::string& filter) {
  setNameFilters(NameFilters(filter));
}

bool TFileDialog::Execute() {
  if (!fileName_.isEmpty()) selectFile(fileName_);
  const int result = Runner() ? Runner()(*this) : exec();
  if (result != QDialog::Accepted) return false;
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return false;
  fileName_ = QDir::toNativeSeparators(QFileInfo(files.first()).absoluteFilePath());
  return true;
}

TOpenDialog::TOpenDialog(QWidget* parent) : TFileDialog(parent) {
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
}

TSaveDialog::TSaveDialog(QWidget* parent) : TFileDialog(parent) {
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setOption(QFileDialog::DontConfirmOverwrite);
  // The checks of accept() below run only in Qt's own dialog.
  setOption(QFileDialog::DontUseNativeDialog);
}

void TSaveDialog::accept() {
  const QStringList files = selectedFiles();
  if (!files.isEmpty()) {
    const QFileInfo file(files.first());
    const QFileInfo folder(file.absolutePath());
    const QString name = QDir::toNativeSeparators(file.absoluteFilePath());
    if (!file.isDir()) {  // a folder: Qt's dialog opens it
      if (!folder.isDir()) {
        Prompt(this, false, name + QStringLiteral("\nPath does not exist.\nCheck the path and try again."));
        // Leaving without QFileDialog::accept() keeps the dialog open, so the user can give
        // another name.
        return;
      }
      // An existing file is judged by its own permission, a new one by that of the folder it would
      // be made in.
      if (file.exists() ? !file.isWritable() : !folder.isWritable()) {
        Prompt(this, false,
               name + QStringLiteral("\nThe file is read-only or the folder is write-protected.\n"
                         "Try again with a different file name."));
        return;
      }
      if (!file.exists() &&
          !Prompt(this, true, name + QStringLiteral("\nThis file does not exist.\nDo you want to create it?")))
        return;
    }
  }
  QFileDialog::accept();
}

void SetDialogRunner(DialogRunner runner) { Runner() = std::move(runner); }

void SetDialogPrompter(DialogPrompter prompter) { Prompter() = std::move(prompter); }

}  // namespace platform
