// Brisvane's figures: loading a 20000-line menu file and filling the
// description list, and one filter run over 20000 rows. Printed in
// milliseconds; nothing is asserted.
//
//   build/bench/viewer_bench
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; the window is shown, as
// in the program, and each timed step includes the events it leaves behind
// (the lists' layout and painting).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "viewer/qt/Unit1.h"
#include "viewer/lists/lists.h"

namespace {

constexpr int kRows = 20000;
constexpr int kCategories = 50;

// A browser that shows nothing: the figures are the window's own.
class NoBrowser final : public platform::WebBrowserControl {
 public:
  using WebBrowserControl::WebBrowserControl;
  void Navigate(const std::u16string&) override {}
};

std::string Category(int k) { return "Category number " + std::to_string(k % kCategories); }

// Writes the two list files into `folder`: 20000 items whose descriptions take
// `distinct` values in turn (1: every item has the same description), and the
// 50 categories.
void WriteLists(const QString& folder, int distinct) {
  std::ofstream menu((folder + "/menu_items.txt").toStdString(), std::ios::binary);
  for (int k = 0; k < kRows; ++k) {
    menu << "item-" << k << ".htm;" << Category(k % distinct) << "\r\n";
  }
  std::ofstream dropDown((folder + "/drop_down_items.txt").toStdString(), std::ios::binary);
  for (int k = 0; k < kCategories; ++k) dropDown << Category(k) << "\r\n";
}

std::unique_ptr<TForm1> NewForm() {
  ResetItemTables();
  auto form = std::make_unique<TForm1>([](QWidget* parent) { return new NoBrowser(parent); });
  form->show();
  QCoreApplication::processEvents();
  return form;
}

template <typename Step>
double Milliseconds(Step step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  QCoreApplication::processEvents();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "Load menu items" on a 20000-line menu file: read both files, fill the
// description list and the category box.
void BM_LoadMenuFileAndFillList(benchmark::State& state) {
  QTemporaryDir folder;
  WriteLists(folder.path(), kCategories);
  QDir::setCurrent(folder.path());
  for (auto _ : state) {
    auto form = NewForm();
    state.SetIterationTime(Milliseconds([&] { form->Button1->click(); }));
    if (form->ListBox1->count() != kRows) state.SkipWithError("the list was not filled");
  }
}
BENCHMARK(BM_LoadMenuFileAndFillList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The file reading alone, without the window.
void BM_LoadMenuEntriesOnly(benchmark::State& state) {
  QTemporaryDir folder;
  WriteLists(folder.path(), kCategories);
  const std::string path = (folder.path() + "/menu_items.txt").toStdString();
  for (auto _ : state) {
    ResetItemTables();
    std::ifstream menu(path, std::ios::binary);
    benchmark::DoNotOptimize(LoadMenuEntries(menu));
  }
}
BENCHMARK(BM_LoadMenuEntriesOnly)->Unit(benchmark::kMillisecond);

// One filter run over 20000 description rows. The argument is how many rows
// match: one in 50, or all of them (every item in the chosen category).
void BM_FilterRun(benchmark::State& state) {
  const int distinct = state.range(0) == kRows ? 1 : kCategories;
  QTemporaryDir folder;
  WriteLists(folder.path(), distinct);
  QDir::setCurrent(folder.path());
  auto form = NewForm();
  form->Button1->click();
  form->ComboBox1->setCurrentIndex(0);
  for (auto _ : state) {
    state.SetIterationTime(Milliseconds([&] { emit form->ComboBox1->activated(0); }));
  }
  if (form->ListBox2->count() != state.range(0)) state.SkipWithError("unexpected number of matches");
  state.counters["matches"] = form->ListBox2->count();
}
BENCHMARK(BM_FilterRun)->Arg(kRows / kCategories)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
