// The boxes on a screen nobody can see: the text goes to standard error at
// once, nothing waits for a click.
#include <unistd.h>

#include <QApplication>
#include <QTemporaryFile>
#include <QtTest>

#include <string>

#include "platform/qt/QtBoxes.h"

namespace {

// Runs `show` with standard error sent to a file; returns what was written.
template <typename F>
std::string StandardErrorOf(F show) {
  QTemporaryFile file;
  if (!file.open()) return "(no temporary file)";
  // Text still buffered for standard error has to leave before the descriptor changes, or it would
  // end up in the file and count as output of `show`.
  fflush(stderr);
  int saved = dup(STDERR_FILENO);
  // The redirection is made on the descriptor itself, so text written through stdio and text
  // written straight to the descriptor are both caught.
  dup2(file.handle(), STDERR_FILENO);
  show();
  // This flush has to come before the descriptor is put back. Buffered text would otherwise go to
  // the real standard error and be absent from the result.
  fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  // The duplicated descriptor shares its file position with `file`, so after the writes it stands
  // at the end; without the rewind, nothing would be read.
  file.seek(0);
  return file.readAll().toStdString();
}

}  // namespace

class QtBoxesTest : public QObject {
  Q_OBJECT

 private slots:
  // The number in `kind` picks the function the test calls. An error gains a full stop when it
  // ends in a letter but not after '!', and the expected text has one closing line feed in each
  // row.
  void headlessBoxesWriteTheirTextToStandardError_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("written");
    QTest::newRow("message, as given") << 0 << "Source file does not exists!" << "Source file does not exists!\n";
    QTest::newRow("error, full stop added") << 1 << "Invalid format of INI file" << "Invalid format of INI file.\n";
    QTest::newRow("error, ends in '!'") << 1 << ".INI file does not exists!" << ".INI file does not exists!\n";
    QTest::newRow("application error") << 2 << "Exception ENotValid in module Orvello at x:1.\nBad." << "Exception ENotValid in module Orvello at x:1.\nBad.\n";
  }
  void headlessBoxesWriteTheirTextToStandardError() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, written);
    // A failed QCOMPARE returns from the test, so on another platform plugin no box function is
    // reached.
    QCOMPARE(QGuiApplication::platformName(), QString("offscreen"));
    const std::string text = message.toStdString();
    std::string out = StandardErrorOf([&] {
      if (kind == 0) platform::QtShowMessage(text, "Orvello converter");
      if (kind == 1) platform::QtShowError(text, "Orvello converter");
      if (kind == 2) platform::QtShowApplicationError(text);
    });
    QCOMPARE(QString::fromStdString(out), written);
  }

  void anObserverStillSeesEveryBox() {
    std::vector<platform::BoxRecord> seen;
    platform::SetBoxObserver([&](const platform::BoxRecord& box) { seen.push_back(box); });
    std::string out = StandardErrorOf([] { platform::QtShowError("Invalid format of INI file", "T"); });
    // The observer holds a reference to the local `seen`, so it is removed before the comparisons,
    // which may return early.
    platform::SetBoxObserver({});
    // With an observer set, the box reaches the observer and writes nothing to standard error.
    QCOMPARE(out, std::string());
    QCOMPARE(seen.size(), std::size_t{1});
    QCOMPARE(seen[0].text, std::string("Invalid format of INI file."));
    QCOMPARE(seen[0].caption, std::string("T"));
  }
};

QTEST_MAIN(QtBoxesTest)
#include "QtBoxesTest.moc"
