// The open-file and save-file dialogs of the window framework, on Qt.
//
// Both remember, for the whole run, the file name they last returned and the
// filter entry last chosen, and start from them at the next use. Tests replace
// the modal run and the dialog's own questions through the two seams below.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace platform {

// Qt's name filters for a filter of the framework, pairs of a description and
// a pattern list: "Text Files (*.txt)|*.txt|All Files (*.*)|*.*". Each entry
// shows its description exactly as stored (QFileDialog::HideNameFilterDetails
// hides the pattern part that Qt needs); the patterns are the host's, "*.*"
// (every file on Windows) becoming "*".
QStringList NameFilters(const std::string& filter);

class TFileDialog : public QFileDialog {
 public:
  void SetFilter(const std::string& filter);
  // Without a dot: "txt". Added to a name typed without an extension.
  void SetDefaultExt(const QString& ext) { setDefaultSuffix(ext); }

  // Runs the dialog modally. True when the user confirmed a file; FileName()
  // is then its full path. False when cancelled; nothing changes then.
  bool Execute();
  const QString& FileName() const { return fileName_; }

 protected:
  explicit TFileDialog(QWidget* parent);

 private:
  QString fileName_;
};

// Accepts only an existing file.
class TOpenDialog : public TFileDialog {
 public:
  explicit TOpenDialog(QWidget* parent = nullptr);
};

// Accepts a file in an existing folder that may be written; asks before
// accepting the name of a file that does not exist yet; never asks before
// replacing one that does.
class TSaveDialog : public TFileDialog {
 public:
  explicit TSaveDialog(QWidget* parent = nullptr);

 protected:
  void accept() override;
};

// How a dialog is run modally: returns QDialog::Accepted or Rejected.
// The default runs exec(). An empty function restores it.
using DialogRunner = std::function<int(QFileDialog& dialog)>;
void SetDialogRunner(DialogRunner runner);

// The dialogs' own messages: a question (true: the user said yes) or a
// warning (the result is not used). The default shows a message box.
struct DialogPrompt {
  bool question;
  QString text;
};
using DialogPrompter = std::function<bool(const DialogPrompt& prompt)>;
void SetDialogPrompter(DialogPrompter prompter);

}  // namespace platform
