// The window module as the executable sees it: its entry points and nothing
// else, so that its copy of the converter core never meets the executable's.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "converter/program/module.h"

namespace {

class EntryWindowModule : public ::testing::Test {
 protected:
  void SetUp() override {
    handle = ::dlopen(ORVELLO_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
  }
  void* handle = nullptr;  // never closed: Qt must not be unloaded
};

TEST_F(EntryWindowModule, ExportsItsEntryPointsForThisBuild) {
  for (const char* symbol : {ORVELLO_RUN_WINDOW_ROAD_SYMBOL, ORVELLO_SHOW_MESSAGE_SYMBOL,
                             ORVELLO_SHOW_APPLICATION_ERROR_SYMBOL})
    EXPECT_NE(::dlsym(handle, symbol), nullptr) << symbol;
  auto abi = reinterpret_cast<OrvelloModuleAbiFn>(::dlsym(handle, ORVELLO_MODULE_ABI_SYMBOL));
  ASSERT_NE(abi, nullptr);
  EXPECT_EQ(abi(), ORVELLO_MODULE_ABI);
}

TEST_F(EntryWindowModule, KeepsItsCopyOfTheConverterCoreToItself) {
  for (const char* symbol :
       {"_Z9UpperCharc", "_Z7FindTagB5cxx11RK6TablesSt17basic_string_viewIcSt11char_traitsIcEE",
        "_Z11LoadINIFileRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEER6TablesRN8platform10FileSystemE"})
    EXPECT_EQ(::dlsym(handle, symbol), nullptr) << symbol;
}

}  // namespace
