/*
 * Builds the main window from its design, binds the fields to the controls, connects the buttons
 * and finally loads the configuration. The two edits get their paths from typing, from the file
 * dialogs or from a dropped file, and StartClick passes them as byte strings to StartRun. The
 * tables filled at creation are the same ones each run uses, held by reference. StartRun reports
 * back through QtRunFace, which turns its calls into a wait cursor and a message box.
 */
#include "converter/qt/mainform.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "converter/core/INIFile.h"
#include "converter/forms/MainFormDesign.h"
#include "converter/qt/UAbout.h"
#include "converter/qt/ushowconfig.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/QtBoxes.h"

TMainForm* MainForm = nullptr;

namespace {

// The first local file among dropped data, or an empty text.
QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  // Links that are not local are skipped: a web link followed by the local file a.htm yields the
  // path of a.htm, and further files are ignored.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return QDir::toNativeSeparators(url.toLocalFile());
  return {};
}

// Lets a file dropped on an edit field replace the field's text by the file's
// full path. Text and everything else dropped keeps Qt's own handling.
class FileDropTarget : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true keeps the event from the edit field; returning false lets the field handle it
  // as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. Both are
        // accepted here, since the edit would otherwise judge a dragged file by its own rules and
        // could refuse the drop.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedFile(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = DroppedFile(drop->mimeData());
        if (file.isEmpty()) return false;
        // The cast holds because the filter is installed on QLineEdit objects only; installing it
        // on another kind of widget would break it.
        static_cast<QLineEdit*>(watched)->setText(file);
        drop->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  }
};

// Run's hourglass and box in Qt.
class QtRunFace final : public RunFace {
 public:
  // Qt stacks override cursors, so each call with true needs one with false, or the wait cursor
  // stays.
  void SetBusy(bool busy) override {
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }
  void ShowMessage(const std::string& text) override {
    platform::QtShowMessage(text, platform::ApplicationTitle());
  }
};

}  // namespace

TMainForm::TMainForm(std::string configPath, Tables& tables, platform::FileSystem& fs, QWidget* parent)
    : TForm(parent), configPath_(std::move(configPath)), tables_(tables), fs_(fs) {
  Build(MainFormDesign());
  Label1 = Control<QLabel>("Label1");
  edFileSour = Control<QLineEdit>("edFileSour");
  BrowseSour = Control<QPushButton>("BrowseSour");
  Label2 = Control<QLabel>("Label2");
  edFileDest = Control<QLineEdit>("edFileDest");
  BrowseDest = Control<QPushButton>("BrowseDest");
  Start = Control<QPushButton>("Start");
  bShowINI = Control<QPushButton>("bShowINI");
  bbAbout = Control<QPushButton>("bbAbout");

  // One filter serves both edits, and the form, as its parent, deletes it.
  auto* drops = new FileDropTarget(this);
  for (QLineEdit* edit : {edFileSour, edFileDest}) edit->installEventFilter(drops);

  OpenFileDialog = new platform::TOpenDialog(this);
  OpenFileDialog->setObjectName("OpenFileDialog");
  OpenFileDialog->SetFilter(kOpenFileFilter);
  SaveFileDialog = new platform::TSaveDialog(this);
  SaveFileDialog->setObjectName("SaveFileDialog");
  SaveFileDialog->SetFilter(kSaveFileFilter);
  SaveFileDialog->SetDefaultExt(kSaveDefaultExt);

  OnClick(BrowseSour, [this](QObject* s) { BrowseSourClick(s); });
  OnClick(BrowseDest, [this](QObject* s) { BrowseDestClick(s); });
  OnClick(Start, [this](QObject* s) { StartClick(s); });
  OnClick(bShowINI, [this](QObject* s) { bShowINIClick(s); });
  OnClick(bbAbout, [this](QObject* s) { bbAboutClick(s); });

  // Comes last, when the controls and dialogs exist. Without Guarded, a configuration error would
  // leave the constructor and there would be no window at all.
  Guarded([this] { FormCreate(this); });
}

void TMainForm::FormCreate(QObject*) { LoadINIFile(configPath_, tables_, fs_); }

void TMainForm::BrowseSourClick(QObject*) {
  // A cancelled dialog leaves the field as it was.
  if (OpenFileDialog->Execute()) edFileSour->setText(OpenFileDialog->FileName());
}

void TMainForm::BrowseDestClick(QObject*) {
  if (SaveFileDialog->Execute()) edFileDest->setText(SaveFileDialog->FileName());
}

void TMainForm::StartClick(QObject*) {
  QtRunFace face;
  // The fields are not checked here: empty texts reach StartRun as they stand.
  StartRun(platform::ToAnsi(edFileSour->text()), platform::ToAnsi(edFileDest->text()), tables_, fs_, face);
}

void TMainForm::bShowINIClick(QObject*) {
  // The viewer is created elsewhere; while the pointer is null, a click does nothing. The About
  // button follows the same rule.
  if (fShowConfig) fShowConfig->ShowModal();
}

void TMainForm::bbAboutClick(QObject*) {
  if (AboutBox) AboutBox->ShowModal();
}
