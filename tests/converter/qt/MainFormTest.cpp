// The main window: its controls, Run and what it shows, the configuration
// loaded at creation, the file dialogs, widening, dropped files, and the two
// windows it opens.
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "converter/qt/UAbout.h"
#include "converter/qt/mainform.h"
#include "converter/qt/ushowconfig.h"
#include "tests/support/qt/WindowTestSupport.h"

using window_tests::BoxLog;
using window_tests::ReadFile;
using window_tests::TabOrder;
using window_tests::WriteFile;

namespace {

// Two tags and one symbol: windowAsDesigned counts them, and
// runConvertsTrimmedNamesUnderTheHourglass expects the bytes they stand for, so a change here has
// to be followed there.
constexpr char kConfig[] =
    "[TAGS]\r\nBR = 13,10\r\nP = 13,10,13,10\r\n[SYMBOLS]\r\nAMP = 38\r\n";

// The real file system, noting the screen cursor whenever a file is opened.
class CursorWatch : public platform::FileSystem {
 public:
  // The shape is noted before the call is passed on, so an open that fails leaves its entry too.
  // Each call adds exactly one entry, which lets a test count the opens as well as check the
  // cursor.
  std::unique_ptr<platform::InputFile> OpenRead(const std::string& path) override {
    const QCursor* c = QApplication::overrideCursor();
    shapes.push_back(c ? c->shape() : -1);
    return real.OpenRead(path);
  }
  std::unique_ptr<platform::OutputFile> Create(const std::string& path) override {
    return real.Create(path);
  }
  bool Exists(const std::string& path) override { return real.Exists(path); }
  bool SameFile(const std::string& a, const std::string& b) override { return real.SameFile(a, b); }
  bool DeleteCreated(const std::string& path, const platform::FileId& id) override {
    return real.DeleteCreated(path, id);
  }

  // A reference to the shared file system, not owned; all five calls end there, so files are
  // really read and written.
  platform::FileSystem& real = platform::RealFileSystem();
  std::vector<int> shapes;  // -1: no override cursor
};

// Runs the file dialogs without showing them: `choose` gives the name the
// user types, or nothing to cancel.
struct DialogScript {
  // Both lambdas hold `this`, so the script must stay where it is for as long as it is installed.
  // Create it before the click that opens a dialog.
  DialogScript() {
    platform::SetDialogRunner([this](QFileDialog& dialog) {
      ++runs;
      // Taken before anything is chosen, so it is the dialog's own starting selection; value(0)
      // gives an empty string when nothing is selected.
      startedWith << dialog.selectedFiles().value(0);
      // Cancelling returns before selectFile, so the dialog keeps the selection it had.
      if (choose.isEmpty()) return int(QDialog::Rejected);
      dialog.selectFile(choose);
      // accept() is protected in QFileDialog but public in QDialog; the call through the base
      // still reaches the override. It can refuse the name, so the outcome is read from the dialog
      // instead of being taken as accepted.
      static_cast<QDialog&>(dialog).accept();  // the OK of the dialog, with its checks
      return dialog.result();
    });
    platform::SetDialogPrompter([this](const platform::DialogPrompt& p) {
      prompts << p;
      return answer;
    });
  }
  // Empty functions replace the lambdas, which would otherwise point to a destroyed script in the
  // next test.
  ~DialogScript() {
    platform::SetDialogRunner({});
    platform::SetDialogPrompter({});
  }
  QString choose;
  // The one reply given to each prompt of the script, whether it is a question or a plain notice.
  bool answer = true;
  int runs = 0;
  // One entry for each run, in order, cancelled runs included.
  QStringList startedWith;
  QList<platform::DialogPrompt> prompts;
};

// Sends the enter and the drop straight to the target, so the window need not be shown. A QVERIFY
// that fails here leaves only this helper: the failure is recorded, but the calling test goes on.
void DropFile(QWidget* target, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPointF at = QRectF(target->rect()).center();
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // Without an accepted enter a real drag would never deliver the drop, so the drop is not sent
  // either.
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QVERIFY(drop.isAccepted());
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once before the first test, while init() runs again before each row of each
  // test.
  void initTestCase() { QApplication::setApplicationDisplayName(OrvelloTitle); }
  void init();

  void controlsAsDesigned_data();
  void controlsAsDesigned();
  void windowAsDesigned();
  void runShowsTheRequestsMessage_data();
  void runShowsTheRequestsMessage();
  void keysDoWhatRunDoes_data();
  void keysDoWhatRunDoes();
  void runConvertsTrimmedNamesUnderTheHourglass();
  void badConfigurationShownWindowOpensAnyway_data();
  void badConfigurationShownWindowOpensAnyway();
  void dialogsAsDesigned();
  void browse_data();
  void browse();
  void saveDialogAddsTxtAndAsksBeforeCreating_data();
  void saveDialogAddsTxtAndAsksBeforeCreating();
  void saveDialogRefusesAMissingFolder();
  void dialogStartsWithTheNameItReturnedLast();
  void wideningKeepsRunCentredAndButtonsRight();
  void droppedFileFillsTheField_data();
  void droppedFileFillsTheField();
  void opensViewerAndAboutModally();

 private:
  // Replaced by init() for each row; the old directory goes away with the files the row before
  // left in it.
  std::unique_ptr<QTemporaryDir> dir_;
  std::string config_;
  // The form fills these tables while it is being created. They belong to the test object and so
  // outlive the forms, which are local to the tests.
  Tables tables_;
};

// Gives each row empty tables, a fresh directory and a good configuration file. Without the reset,
// entries loaded by an earlier row could still be there when a test counts them.
void MainFormTest::init() {
  tables_ = Tables();
  // The new directory is made before the old one is destroyed, so the two never share a path.
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  config_ = WriteFile(*dir_, "Orvello.INI", kConfig);
}

// Places are in design units and go through Px() in the test. The first column is the object name
// the control is looked up by, so renaming a control breaks its row.
void MainFormTest::controlsAsDesigned_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("place");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("hint");
  const QString same = "Source and destination files must not be same!";
  QTest::newRow("Label1") << "Label1" << QRect(8, 8, 257, 17) << "Source file (HTML):" << "";
  QTest::newRow("edFileSour") << "edFileSour" << QRect(8, 24, 257, 21) << "" << same;
  QTest::newRow("BrowseSour") << "BrowseSour" << QRect(272, 24, 57, 21) << "Browse..." << "";
  QTest::newRow("Label2") << "Label2" << QRect(8, 56, 257, 17) << "Destination file (text):" << "";
  QTest::newRow("edFileDest") << "edFileDest" << QRect(8, 72, 257, 21) << "" << same;
  QTest::newRow("BrowseDest") << "BrowseDest" << QRect(272, 72, 57, 21) << "Browse..." << "";
  QTest::newRow("Start") << "Start" << QRect(138, 116, 65, 33) << "&Run" << "";
  QTest::newRow("bShowINI") << "bShowINI" << QRect(8, 120, 81, 25) << "Show config..."
                            << "from INI file";
  QTest::newRow("bbAbout") << "bbAbout" << QRect(272, 120, 57, 25) << "About..." << "";
}

void MainFormTest::controlsAsDesigned() {
  QFETCH(QString, name);
  QFETCH(QRect, place);
  QFETCH(QString, text);
  QFETCH(QString, hint);
  TMainForm form(config_, tables_, platform::RealFileSystem());
  QWidget* control = form.findChild<QWidget*>(name);
  QVERIFY(control);
  // Each of the four numbers is scaled on its own, so rounding is the same as for a control placed
  // with Px(x), Px(y), Px(width), Px(height).
  QCOMPARE(control->geometry(), QRect(form.Px(place.x()), form.Px(place.y()),
                                      form.Px(place.width()), form.Px(place.height())));
  // Text is read according to the kind of control; a control of another kind leaves this empty and
  // fails the rows that expect a text.
  QString shown;
  if (auto* l = qobject_cast<QLabel*>(control)) {
    shown = l->text();
    QCOMPARE(l->alignment(), Qt::Alignment(Qt::AlignCenter));
  } else if (auto* e = qobject_cast<QLineEdit*>(control)) {
    shown = e->text();
  } else if (auto* b = qobject_cast<QPushButton*>(control)) {
    shown = b->text();
  }
  QCOMPARE(shown, text);
  QCOMPARE(control->toolTip(), hint);
}

void MainFormTest::windowAsDesigned() {
  TMainForm form(config_, tables_, platform::RealFileSystem());
  QCOMPARE(form.windowTitle(), QString(OrvelloTitle));
  QCOMPARE(TabOrder(&form), (QStringList{"edFileSour", "BrowseSour", "edFileDest", "BrowseDest",
                                         "Start", "bShowINI", "bbAbout"}));
  QCOMPARE(form.DefaultButton(), form.Start);
  QVERIFY(form.Start->isDefault());
  // No button answers Esc in the main window, unlike the viewer, where Close does.
  QCOMPARE(form.CancelButton(), nullptr);
  QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  // Client 341 x 162; outer height 189 exactly, width at least 349.
  QCOMPARE(form.size(), QSize(form.Px(341), form.Px(162)));
  // The frame takes 8 x 27 of the outer size: 349 - 8 = 341 and 189 - 27 = 162.
  QCOMPARE(form.minimumSize(), QSize(form.Px(341), form.Px(162)));
  // Minimum and maximum height are equal, which fixes the height, while QWIDGETSIZE_MAX is Qt's
  // value for no limit, so the width may grow.
  QCOMPARE(form.maximumSize(), QSize(QWIDGETSIZE_MAX, form.Px(162)));
  // The configuration was loaded by the creation.
  QCOMPARE(tables_.Tags.Count(), std::size_t(2));
  QCOMPARE(tables_.Symbols.Count(), std::size_t(1));
}

// "@dir" stands for the temporary directory, which cannot be named here: Qt Test calls a _data
// function before init() has made the directory for the row. The first rows also fix the order of
// the checks: with both names empty, the source is reported.
void MainFormTest::runShowsTheRequestsMessage_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("dest");
  QTest::addColumn<QString>("message");
  QTest::newRow("both empty") << "" << "" << "Not specified source file!";
  // Blanks and tabs are trimmed before the check, so " \t " counts as empty.
  QTest::newRow("blanks only in the source") << " \t " << "out.txt" << "Not specified source file!";
  QTest::newRow("only the destination empty") << "page.htm" << "" << "Not specified destination file!";
  // Plain relative names that do not lead to the temporary directory: equal text is reported as
  // such, not as a missing source.
  QTest::newRow("the same text") << "page.htm" << "page.htm"
                                 << "Source and destination files must not be same!";
  QTest::newRow("no such source") << "@dir/none.htm" << "@dir/out.txt"
                                  << "Source file does not exists!";
  // The source exists here, so the request passes its own checks and the failure comes from
  // creating a file in a folder that is not there.
  QTest::newRow("the engine's own message") << "@dir/page.htm" << "@dir/no-folder/out.txt"
                                            << "Can't create destination file!";
}

void MainFormTest::runShowsTheRequestsMessage() {
  QFETCH(QString, source);
  QFETCH(QString, dest);
  QFETCH(QString, message);
  // Needed by the last row only; the other rows are refused before the file matters.
  WriteFile(*dir_, "page.htm", "x");
  source.replace("@dir", dir_->path());
  dest.replace("@dir", dir_->path());
  TMainForm form(config_, tables_, platform::RealFileSystem());
  form.edFileSour->setText(source);
  form.edFileDest->setText(dest);
  BoxLog log;
  bool cursorRestoredFirst = false;
  // This observer adds each record to the log itself, because the checks below read log.boxes. It
  // must be set after the log is made and before the click.
  platform::SetBoxObserver([&](const platform::BoxRecord& r) {
    log.boxes.push_back(r);
    // Sampled at the moment the box is reported; a look after the click could not tell whether the
    // cursor was restored before the box or after it.
    cursorRestoredFirst = QApplication::overrideCursor() == nullptr;
  });
  QTest::mouseClick(form.Start, Qt::LeftButton);
  QCOMPARE(log.boxes.size(), std::size_t(1));
  QCOMPARE(log.boxes[0].kind, platform::BoxRecord::Message);
  QCOMPARE(log.boxes[0].caption, std::string(OrvelloTitle));
  QCOMPARE(QString::fromStdString(log.boxes[0].text), message);  // no full stop added
  QVERIFY(cursorRestoredFirst);
  // A refused run leaves both fields exactly as typed, blanks included.
  QCOMPARE(form.edFileSour->text(), source);
  QCOMPARE(form.edFileDest->text(), dest);
}

// Keys and modifiers travel as int and are cast back in the test. Return and the keypad's Enter
// are two different keys in Qt, and Alt+R comes from the "&Run" caption.
void MainFormTest::keysDoWhatRunDoes_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::newRow("Return in the source field") << "edFileSour" << int(Qt::Key_Return) << 0;
  QTest::newRow("keypad Enter in the destination field")
      << "edFileDest" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
  QTest::newRow("Alt+R in the source field") << "edFileSour" << int(Qt::Key_R) << int(Qt::AltModifier);
  QTest::newRow("Alt+R on About") << "bbAbout" << int(Qt::Key_R) << int(Qt::AltModifier);
}

void MainFormTest::keysDoWhatRunDoes() {
  QFETCH(QString, target);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  TMainForm form(config_, tables_, platform::RealFileSystem());
  // With only the destination filled, Run stops at the missing source. Its message proves that Run
  // was triggered, and no file is touched.
  form.edFileDest->setText("out.txt");
  form.show();
  // Focus and access keys work only in the active window, so being exposed would not be enough
  // here.
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QWidget* w = form.findChild<QWidget*>(target);
  w->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), w);
  BoxLog log;
  QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  // The access key animates the press: the click comes a moment later.
  QTRY_COMPARE(log.boxes.size(), std::size_t(1));
  QCOMPARE(log.boxes[0].text, std::string("Not specified source file!"));
  QCOMPARE(form.edFileDest->text(), QString("out.txt"));  // the key typed nothing
  // Together with the check above this covers both fields: the R of Alt+R must not end up as text
  // in either of them.
  QCOMPARE(form.edFileSour->text(), QString());
}

void MainFormTest::runConvertsTrimmedNamesUnderTheHourglass() {
  const std::string source = WriteFile(*dir_, "page.htm", "a<br>b&amp;c<p>d");
  const QString dest = dir_->filePath("page.txt");
  // Declared before the form, so it is destroyed after it; the form works with this object
  // throughout the test.
  CursorWatch fs;
  TMainForm form(config_, tables_, fs);
  fs.shapes.clear();  // the configuration's opening
  // Blanks and a tab surround both names, so the conversion can find its files only if the names
  // are trimmed.
  const QString typedSource = "  " + QString::fromStdString(source) + " \t";
  const QString typedDest = "\t" + dest + "  ";
  form.edFileSour->setText(typedSource);
  form.edFileDest->setText(typedDest);
  BoxLog log;
  QTest::mouseClick(form.Start, Qt::LeftButton);
  QCOMPARE(log.boxes.size(), std::size_t(0));  // success is not announced
  // Traced through kConfig: "a", BR as 13,10, "b", AMP as 38 which is "&", "c", P as 13,10,13,10,
  // then "d". The last CR LF is in neither the source nor the configuration; the conversion ends
  // the text with it.
  QCOMPARE(ReadFile(dest), QByteArray("a\r\nb&c\r\n\r\nd\r\n"));
  // A list of one element: the run opens one file for reading, and the wait cursor is already set
  // by then.
  QCOMPARE(fs.shapes, std::vector<int>{Qt::WaitCursor});  // the source, opened under it
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  // Trimming applies to the names used, not to what the fields show.
  QCOMPARE(form.edFileSour->text(), typedSource);
  QCOMPARE(form.edFileDest->text(), typedDest);
}

// "-" marks a missing file, since empty content would mean a file that exists and is empty. The
// last column is the number of tags loaded, which also decides what <br> becomes in the conversion
// at the end of the test.
void MainFormTest::badConfigurationShownWindowOpensAnyway_data() {
  QTest::addColumn<QByteArray>("content");  // "-" for no file
  QTest::addColumn<QString>("shown");
  QTest::addColumn<int>("tags");
  QTest::newRow("no configuration") << QByteArray("-") << ".INI file does not exists!" << 0;
  // BR stands before any section header, so it belongs to no table: the box is shown and no tag is
  // loaded.
  QTest::newRow("entry before a header")
      << QByteArray("BR = 13,10\r\n[TAGS]\r\n") << "Invalid format of INI file." << 0;
  QTest::newRow("entries before the fault stay")
      << QByteArray("[TAGS]\r\nBR = 13,10\r\n") << "" << 1;
}

void MainFormTest::badConfigurationShownWindowOpensAnyway() {
  QFETCH(QByteArray, content);
  QFETCH(QString, shown);
  QFETCH(int, tags);
  const std::string path = content == "-" ? dir_->filePath("None.INI").toStdString()
                                          : WriteFile(*dir_, "Bad.INI", content);
  // The log has to exist before the form, because the configuration is loaded, and its fault
  // shown, during creation.
  BoxLog log;
  TMainForm form(path, tables_, platform::RealFileSystem());
  if (shown.isEmpty()) {
    QCOMPARE(log.boxes.size(), std::size_t(0));
  } else {
    QCOMPARE(log.boxes.size(), std::size_t(1));
    // Faults of the configuration come as an Error box, while the refusals of Run come as a
    // Message box.
    QCOMPARE(log.boxes[0].kind, platform::BoxRecord::Error);
    QCOMPARE(log.boxes[0].caption, std::string(OrvelloTitle));
    QCOMPARE(QString::fromStdString(log.boxes[0].text), shown);
  }
  QCOMPARE(tables_.Tags.Count(), std::size_t(tags));
  // The window opens and works.
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const std::string source = WriteFile(*dir_, "page.htm", "a<br>b");
  form.edFileSour->setText(QString::fromStdString(source));
  form.edFileDest->setText(dir_->filePath("page.txt"));
  form.Start->click();
  // Still the same count as before the click: a conversion that succeeds adds no box.
  QCOMPARE(log.boxes.size(), std::size_t(shown.isEmpty() ? 0 : 1));
  // With BR loaded, <br> becomes CR LF. With no tags loaded it simply disappears and "a<br>b"
  // gives "ab"; the closing CR LF is written in both cases.
  QCOMPARE(ReadFile(dir_->filePath("page.txt")), tags ? QByteArray("a\r\nb\r\n") : QByteArray("ab\r\n"));
}

void MainFormTest::dialogsAsDesigned() {
  TMainForm form(config_, tables_, platform::RealFileSystem());
  QFileDialog* open = form.OpenFileDialog;
  QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
  QCOMPARE(open->fileMode(), QFileDialog::ExistingFile);
  QCOMPARE(open->defaultSuffix(), QString());
  // Qt takes the last pair of parentheses as the patterns, so the list is written twice: once to
  // be seen and once to be matched. "All Files (*.*) (*)" shows *.* but matches names without a
  // dot too.
  QCOMPARE(open->nameFilters(),
           (QStringList{"HTML Files (*.htm *.html *.shtml *.phtml *.xml *.htt *.mht *.eml) "
                        "(*.htm *.html *.shtml *.phtml *.xml *.htt *.mht *.eml)",
                        "All Files (*.*) (*)"}));
  // This option drops the last parentheses from what is shown. Without it the user would see the
  // patterns twice.
  QVERIFY(open->testOption(QFileDialog::HideNameFilterDetails));
  // Shown as stored, and selected first.
  QCOMPARE(open->selectedNameFilter(),
           QString("HTML Files (*.htm *.html *.shtml *.phtml *.xml *.htt *.mht *.eml)"));
  QFileDialog* save = form.SaveFileDialog;
  QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
  QCOMPARE(save->fileMode(), QFileDialog::AnyFile);
  // Added to a typed name that has no extension; saveDialogAddsTxtAndAsksBeforeCreating checks the
  // effect.
  QCOMPARE(save->defaultSuffix(), QString("txt"));
  // Qt's own overwrite question is off, which is why browse() expects no prompt for an existing
  // destination.
  QVERIFY(save->testOption(QFileDialog::DontConfirmOverwrite));
  QCOMPARE(save->nameFilters(), (QStringList{"Text Files (*.txt) (*.txt)", "All Files (*.*) (*)"}));
  QCOMPARE(save->selectedNameFilter(), QString("Text Files (*.txt)"));
}

void MainFormTest::browse_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("field");
  QTest::addColumn<bool>("confirm");
  QTest::newRow("source cancelled") << "BrowseSour" << "edFileSour" << false;
  QTest::newRow("source confirmed") << "BrowseSour" << "edFileSour" << true;
  QTest::newRow("destination cancelled") << "BrowseDest" << "edFileDest" << false;
  QTest::newRow("destination confirmed, no overwrite prompt") << "BrowseDest" << "edFileDest" << true;
}

void MainFormTest::browse() {
  QFETCH(QString, button);
  QFETCH(QString, field);
  QFETCH(bool, confirm);
  // The file must exist for both dialogs: the open dialog accepts only existing files, and the
  // save dialog would ask before creating a new one.
  const std::string existing = WriteFile(*dir_, "page.htm", "x");
  TMainForm form(config_, tables_, platform::RealFileSystem());
  auto* edit = form.findChild<QLineEdit*>(field);
  // The field that belongs to the other button, watched to show that each button fills its own
  // field.
  auto* other = edit == form.edFileSour ? form.edFileDest : form.edFileSour;
  edit->setText("typed before");
  other->setText("other field");
  DialogScript script;
  if (confirm) script.choose = QString::fromStdString(existing);
  QTest::mouseClick(form.findChild<QPushButton*>(button), Qt::LeftButton);
  QCOMPARE(script.runs, 1);
  QCOMPARE(edit->text(), confirm ? QString::fromStdString(existing) : QString("typed before"));
  QCOMPARE(other->text(), QString("other field"));
  QCOMPARE(script.prompts.size(), 0);  // an existing file: no question
}

// The last column is the name expected in the field, empty where the user declines and the field
// must stay as it was.
void MainFormTest::saveDialogAddsTxtAndAsksBeforeCreating_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("answer");
  QTest::addColumn<QString>("field");
  QTest::newRow("no extension, create: yes") << "result" << true << "result.txt";
  QTest::newRow("own extension kept") << "result.log" << true << "result.log";
  QTest::newRow("create: no") << "result" << false << "";
}

void MainFormTest::saveDialogAddsTxtAndAsksBeforeCreating() {
  QFETCH(QString, typed);
  QFETCH(bool, answer);
  QFETCH(QString, field);
  TMainForm form(config_, tables_, platform::RealFileSystem());
  DialogScript script;
  script.choose = dir_->filePath(typed);
  script.answer = answer;
  form.BrowseDest->click();
  // The form is new and its field empty, so a declined creation leaves an empty string.
  QCOMPARE(form.edFileDest->text(), field.isEmpty() ? QString() : dir_->filePath(field));
  QCOMPARE(script.prompts.size(), 1);
  QVERIFY(script.prompts[0].question);
  // The suffix is added before the question: "result" is asked about as "result.txt", while
  // "result.log" is asked about unchanged. Only the start of the text is compared, so the wording
  // after the name is free.
  QVERIFY2(script.prompts[0].text.startsWith(dir_->filePath(typed.contains('.') ? typed : typed + ".txt")),
           qPrintable(script.prompts[0].text));
  // filePath("") is the directory itself, which does exist; the second condition lets that row
  // pass.
  QVERIFY(!QFileInfo::exists(dir_->filePath(field)) || field.isEmpty());  // asked, not created
}

// A missing folder brings a notice, not a question, so the script's default answer of true cannot
// let the name through. The dialog ends without a result and the field keeps its text.
void MainFormTest::saveDialogRefusesAMissingFolder() {
  TMainForm form(config_, tables_, platform::RealFileSystem());
  DialogScript script;
  script.choose = dir_->filePath("no-folder/result.txt");
  form.edFileDest->setText("before");
  form.BrowseDest->click();
  QCOMPARE(form.edFileDest->text(), QString("before"));
  QCOMPARE(script.prompts.size(), 1);
  QVERIFY(!script.prompts[0].question);
}

void MainFormTest::dialogStartsWithTheNameItReturnedLast() {
  const std::string first = WriteFile(*dir_, "first.htm", "x");
  TMainForm form(config_, tables_, platform::RealFileSystem());
  DialogScript script;
  script.choose = QString::fromStdString(first);
  form.BrowseSour->click();
  form.edFileSour->setText("typed over");  // the dialog does not take the field's text
  // An empty choice cancels the second run, so what it started with is the dialog's own memory of
  // the first.
  script.choose.clear();
  form.BrowseSour->click();
  QCOMPARE(script.runs, 2);
  QCOMPARE(script.startedWith.last(), QString::fromStdString(first));
  QCOMPARE(form.edFileSour->text(), QString("typed over"));
}

void MainFormTest::wideningKeepsRunCentredAndButtonsRight() {
  TMainForm form(config_, tables_, platform::RealFileSystem());
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const int w = form.width();
  // right() is the last pixel inside the control, so this is one more than the visible gap. At
  // scale 1 Browse gives 341 - 328 = 13. Only differences matter, since the same measure is taken
  // before and after.
  const auto rightGap = [&form](QWidget* c) { return form.width() - c->geometry().right(); };
  const int browseGap = rightGap(form.BrowseSour);
  const int aboutGap = rightGap(form.bbAbout);
  const QRect showIni = form.bShowINI->geometry();
  const int editWidth = form.edFileSour->width();
  // The extra height is asked for on purpose, to show that it is not granted.
  form.resize(w + 200, form.height() + 50);
  QTRY_COMPARE(form.width(), w + 200);
  QCOMPARE(form.height(), form.Px(162));  // the height is fixed
  // Compared in doubled units to avoid halves, so 2 means one pixel. At the designed size Run
  // spans 138 to 202, its centre is 170, and 170 * 2 + 1 is exactly the width of 341.
  QVERIFY(qAbs(form.Start->geometry().center().x() * 2 + 1 - form.width()) <= 2);
  QCOMPARE(rightGap(form.BrowseSour), browseGap);
  QCOMPARE(rightGap(form.BrowseDest), browseGap);
  QCOMPARE(rightGap(form.bbAbout), aboutGap);
  QCOMPARE(form.bShowINI->geometry(), showIni);
  // The fields take the whole extra width, which is what keeps the gaps to the Browse buttons
  // unchanged.
  QCOMPARE(form.edFileSour->width(), editWidth + 200);
  QCOMPARE(form.edFileDest->width(), editWidth + 200);
  // The label grows with its field; its text is centred, so it stays over the middle of the field.
  QCOMPARE(form.Label1->width(), editWidth + 200);
  form.resize(form.Px(300), form.height());  // not narrower than designed
  QCOMPARE(form.width(), form.Px(341));
}

void MainFormTest::droppedFileFillsTheField_data() {
  QTest::addColumn<QString>("field");
  QTest::newRow("source") << "edFileSour";
  QTest::newRow("destination") << "edFileDest";
}

void MainFormTest::droppedFileFillsTheField() {
  QFETCH(QString, field);
  // The blank in the name matters: a file URL encodes it, and the field must receive the plain
  // local path.
  const std::string file = WriteFile(*dir_, "dropped page.htm", "x");
  TMainForm form(config_, tables_, platform::RealFileSystem());
  form.edFileSour->setText("source before");
  form.edFileDest->setText("destination before");
  auto* edit = form.findChild<QLineEdit*>(field);
  auto* other = edit == form.edFileSour ? form.edFileDest : form.edFileSour;
  const QString otherText = other->text();
  BoxLog log;
  DropFile(edit, QString::fromStdString(file));
  QCOMPARE(edit->text(), QString::fromStdString(file));
  QCOMPARE(other->text(), otherText);
  // A drop only fills the field; it neither starts a run nor reports anything.
  QCOMPARE(log.boxes.size(), std::size_t(0));
}

void MainFormTest::opensViewerAndAboutModally() {
  TMainForm form(config_, tables_, platform::RealFileSystem());
  TAboutBox about;
  TfShowConfig viewer(tables_);
  // The buttons open the windows these globals point to. Here they point to locals, so they are
  // cleared before the test returns.
  AboutBox = &about;
  fShowConfig = &viewer;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QStringList seen;
  // The second round shows that the same windows open again after they have been closed.
  for (int round = 0; round < 2; ++round) {
    for (auto [button, window, key] :
         {std::tuple<QPushButton*, QWidget*, Qt::Key>{form.bShowINI, &viewer, Qt::Key_Escape},
          {form.bbAbout, &about, Qt::Key_Return}}) {
      // Queued before the click, because click() does not return while the window is open. The
      // call then runs inside the window's own modal loop, the only place from which the test can
      // close it.
      QMetaObject::invokeMethod(
          &form,
          [&seen, window, key] {
            // The name is noted only for a visible window that is the active modal one; a window
            // opened any other way would be missing from the list compared at the end.
            if (QApplication::activeModalWidget() == window && window->isVisible())
              seen << window->objectName();
            QTest::keyClick(window, key);
            if (window->isVisible()) {  // the key did not close it: fail, do not hang
              seen << "still open";
              window->close();
            }
          },
          Qt::QueuedConnection);
      button->click();  // returns when the window is closed
      QVERIFY(!window->isVisible());
    }
  }
  AboutBox = nullptr;
  fShowConfig = nullptr;
  QCOMPARE(seen, (QStringList{"fShowConfig", "AboutBox", "fShowConfig", "AboutBox"}));
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output must be included after it.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
